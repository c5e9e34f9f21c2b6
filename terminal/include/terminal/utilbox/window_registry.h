// The window registry by name: pages register themselves so that other pages
// can find them ("StrategyEditorDlg", "OrderLogDlg" ...).
//
// A registration holds the window's handle; FGetWindowObject answers null once
// the window is destroyed.  Registering a name again replaces the entry.  Any
// thread may call; the window object found belongs to its creator.
#ifndef TERMINAL_UTILBOX_WINDOW_REGISTRY_H_
#define TERMINAL_UTILBOX_WINDOW_REGISTRY_H_

#include <string_view>

#include "winport/ui/window.h"

namespace terminal {

// 1 when registered; 0 for an empty name or a window without a handle.
int FRegWindow(std::string_view name, winport::Window* window);
winport::Window* FGetWindowObject(std::string_view name);

}  // namespace terminal

#endif  // TERMINAL_UTILBOX_WINDOW_REGISTRY_H_
