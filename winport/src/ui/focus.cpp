#include "winport/ui/window.h"

namespace winport {

namespace {

// Handles are never reused, so a stale focus handle is simply not a window.
thread_local HWND focus = 0;

}  // namespace

HWND SetFocus(HWND hwnd) {
  const HWND previous = GetFocus();
  if (hwnd != 0 && !IsOwnedByCurrentThread(hwnd)) return 0;
  if (hwnd == previous) return previous;
  focus = hwnd;
  if (previous != 0) SendMessage(previous, WM_KILLFOCUS, hwnd, 0);
  if (hwnd != 0 && focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, previous, 0);
  return previous;
}

HWND GetFocus() {
  if (focus != 0 && !IsWindow(focus)) focus = 0;
  return focus;
}

}  // namespace winport
