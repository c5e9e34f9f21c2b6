// Hostshare: the screens' access to the main program's frame window.
//
// The frame is the top-level window that holds a screen: the outermost
// ancestor of the window given.  Any thread may ask.
#ifndef TERMINAL_HOSTSHARE_HOSTSHARE_H_
#define TERMINAL_HOSTSHARE_HOSTSHARE_H_

#include "winport/base/types.h"

namespace terminal {

// The frame window that holds `window`; 0 when `window` is not inside one
// (it does not exist or has no parent).
winport::HWND GetFrameWnd(winport::HWND window);

}  // namespace terminal

#endif  // TERMINAL_HOSTSHARE_HOSTSHARE_H_
