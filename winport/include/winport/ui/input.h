// Thread input hooks, the mouse capture and the cursor position.
//
// A hook is installed for the calling thread and sees the input that reaches
// that thread: whatever delivers keyboard or mouse input (the host's input
// source, or a test acting as the user) calls RunHooks, which hands the call
// to the newest hook of its kind; each hook passes it on with CallNextHookEx.
// A hook may be removed from inside its own call.  The capture is per thread,
// as the platform's is; the cursor position and shape are one for the process.
#ifndef WINPORT_INPUT_HOOK_H_
#define WINPORT_INPUT_HOOK_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "winport/base/types.h"

namespace winport {

constexpr int WH_KEYBOARD = 2;
constexpr int WH_MOUSE = 7;
constexpr int WH_CALLWNDPROCRET = 12;
// Hook codes: a hook acts on HC_ACTION and passes every code on.
constexpr int HC_ACTION = 0;

using HHOOK = std::uint32_t;
using HookProc = std::function<LRESULT(int code, WPARAM wParam, LPARAM lParam)>;

// What a WH_MOUSE hook gets in lParam.
struct MOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd = 0;
};
// What a WH_CALLWNDPROCRET hook gets in lParam: a message a window procedure
// has just answered.
struct CWPRETSTRUCT {
  LRESULT lResult = 0;
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = 0;
};

// Installs a hook for the calling thread; 0 for an unknown kind.
HHOOK SetWindowsHookEx(int kind, HookProc proc);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes a call to the next older hook of the same chain (0 at its end).
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Delivers a call to the calling thread's newest hook of `kind`.
LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
// Hooks of `kind` installed on the calling thread.
std::size_t HookCount(int kind);

// The window of the calling thread that holds the mouse capture, or 0.
HWND GetCapture();
// Returns the previous holder.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();

POINT GetCursorPos();
void SetCursorPos(int x, int y);

// The cursor shown, named by its resource id (the system's or a program's
// own); one for the process, the arrow at start.  The default window
// procedure shows the arrow over a client area on WM_SETCURSOR.
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_HAND = 32649;
// Returns the previous cursor.
UINT SetCursor(UINT cursor);
UINT GetCursor();

}  // namespace winport

#endif  // WINPORT_INPUT_HOOK_H_
