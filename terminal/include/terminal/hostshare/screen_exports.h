// The entry points a screen library exports and the main program calls.
//
// The main program loads the library, calls CreateScreen with one of its
// screen windows as parent and keeps the host window it gets back; the screen
// owns and frees that window, which DestroyScreen destroys.  Both run on the
// main program's UI thread.
#ifndef TERMINAL_HOSTSHARE_SCREEN_EXPORTS_H_
#define TERMINAL_HOSTSHARE_SCREEN_EXPORTS_H_

#include "winport/base/types.h"
#include "winport/ui/window.h"

namespace terminal {

// CreateScreen(out host window, out view, parent, text, int, text, int):
// 0 on success with both outs set, E_FAIL when the window cannot be made.
// The two texts and integers carry nothing the screens use.
using CreateScreenFn = winport::HRESULT (*)(winport::Window** host, winport::Window** view, winport::Window* parent,
                                            const char* text1, int value1, const char* text2, int value2);
// DestroyScreen(host window): destroys it; 0.
using DestroyScreenFn = int (*)(winport::Window* host);

inline constexpr const char* kCreateScreenExport = "CreateScreen";
inline constexpr const char* kDestroyScreenExport = "DestroyScreen";

}  // namespace terminal

#endif  // TERMINAL_HOSTSHARE_SCREEN_EXPORTS_H_
