/*
 * Stands in for showing a popup menu by asking a process-wide chooser for an item, then posts the
 * pick to the owner as WM_COMMAND.
 */
#include "winport/shell/popup_menu.h"

#include <algorithm>
#include <mutex>

#include "winport/base/messages.h"
#include "winport/ui/window.h"

namespace winport {

namespace {

struct ChooserHolder {
  std::mutex mutex;
  MenuChooser chooser;
};

ChooserHolder& Holder() {
  static ChooserHolder* holder = new ChooserHolder;
  return *holder;
}

}  // namespace

void SetMenuChooser(MenuChooser chooser) {
  ChooserHolder& holder = Holder();
  std::lock_guard<std::mutex> guard(holder.mutex);
  holder.chooser = std::move(chooser);
}

UINT TrackPopupMenu(const PopupMenu& menu, HWND owner) {
  MenuChooser chooser;
  {
    ChooserHolder& holder = Holder();
    std::lock_guard<std::mutex> guard(holder.mutex);
    // Copied so the chooser runs unlocked and may call SetMenuChooser or open another menu.
    chooser = holder.chooser;
  }
  const UINT picked = chooser ? chooser(owner, menu) : 0;
  const bool listed = std::any_of(menu.items.begin(), menu.items.end(),
                                  [picked](const MenuItem& item) { return item.id == picked; });
  // No chooser, a pick of 0 or an id not among the top-level items counts as dismissed, and
  // nothing is posted.
  if (picked == 0 || !listed) return 0;
  PostMessage(owner, WM_COMMAND, MAKELONG(static_cast<WORD>(picked), 0), 0);
  return picked;
}

}  // namespace winport
