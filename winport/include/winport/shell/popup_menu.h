// Shortcut menus as headless models.
//
// Nothing is drawn: TrackPopupMenu asks the installed menu chooser which item
// the user picks.  The default chooser picks none, as a user who dismisses
// the menu.  A picked item's command reaches the owner as a posted
// WM_COMMAND, as on the original platform once the menu has closed.  The
// chooser is process-wide; set it before a menu can appear.
#ifndef WINPORT_POPUP_MENU_H_
#define WINPORT_POPUP_MENU_H_

#include <functional>
#include <string>
#include <vector>

#include "winport/base/types.h"

namespace winport {

struct MenuItem {
  UINT id = 0;
  std::string text;  // CP949
};

struct PopupMenu {
  std::string text;  // the popup's own title, CP949
  std::vector<MenuItem> items;
};

// Returns the id of the item picked, or 0 for none.
using MenuChooser = std::function<UINT(HWND owner, const PopupMenu& menu)>;
void SetMenuChooser(MenuChooser chooser);

// Shows the menu for `owner` and returns the id picked (0: none).
UINT TrackPopupMenu(const PopupMenu& menu, HWND owner);

}  // namespace winport

#endif  // WINPORT_POPUP_MENU_H_
