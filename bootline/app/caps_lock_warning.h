// The login window's Caps Lock warning: a balloon under the password edit,
// shown when the password edit gets the focus or Caps Lock is pressed in it
// while Caps Lock is on.  The balloon closes itself on the next key that
// goes down (turning Caps Lock off included).  UI thread.
#ifndef BOOTLINE_APP_CAPS_LOCK_WARNING_H_
#define BOOTLINE_APP_CAPS_LOCK_WARNING_H_

#include <cstddef>

#include "winport/base/types.h"

namespace bootline {

// When Caps Lock is on (the key state the loop keeps), opens the warning
// balloon pinned, in screen coordinates, at the bottom edge of the password
// edit of `login_window`, 7 pixels right of its left edge per character
// typed into it.
void WarnIfCapsLockOn(winport::HWND login_window, std::size_t typed);

}  // namespace bootline

#endif  // BOOTLINE_APP_CAPS_LOCK_WARNING_H_
