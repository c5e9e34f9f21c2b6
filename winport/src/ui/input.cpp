/*
 * Keeps a chain of hooks and a mouse capture for each thread, and one cursor position and shape
 * for the whole process. RunHooks calls only the newest hook of a kind; an older one runs when the
 * newer passes the call on through CallNextHookEx with its own handle. The first hook's result is
 * the answer of the chain.
 */
#include "winport/ui/input.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace winport {
namespace {

struct Hook {
  HHOOK handle;
  int kind;
  // Shared, so a hook that removes itself during its call keeps running.
  std::shared_ptr<HookProc> proc;
};

// Installation order: the newest hook is last.
thread_local std::vector<Hook> thread_hooks;
thread_local HWND capture = 0;
std::atomic<HHOOK> next_hook{1};
std::mutex cursor_mutex;
POINT cursor;
std::atomic<UINT> cursor_shape{IDC_ARROW};

bool KnownKind(int kind) { return kind == WH_KEYBOARD || kind == WH_MOUSE || kind == WH_CALLWNDPROCRET; }

// The newest hook of `kind` installed before position `end`.
LRESULT CallFrom(std::size_t end, int kind, int code, WPARAM wParam, LPARAM lParam) {
  // Testing before the decrement keeps the unsigned index from wrapping below 0; with `end` 0 the
  // body does not run.
  for (std::size_t i = end; i-- > 0;) {
    if (thread_hooks[i].kind != kind) continue;
    const std::shared_ptr<HookProc> proc = thread_hooks[i].proc;
    return (*proc)(code, wParam, lParam);
  }
  return 0;
}

}  // namespace

HHOOK SetWindowsHookEx(int kind, HookProc proc) {
  if (!KnownKind(kind) || !proc) return 0;
  // Counting starts at 1, which leaves 0 free to report failure.
  const HHOOK handle = next_hook++;
  thread_hooks.push_back({handle, kind, std::make_shared<HookProc>(std::move(proc))});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  const auto found = std::find_if(thread_hooks.begin(), thread_hooks.end(), [&](const Hook& h) { return h.handle == hook; });
  if (found == thread_hooks.end()) return FALSE;
  thread_hooks.erase(found);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  const auto found = std::find_if(thread_hooks.begin(), thread_hooks.end(), [&](const Hook& h) { return h.handle == hook; });
  // A hook that removed itself during its call has no place in the chain any more, so passing on
  // ends here with 0.
  if (found == thread_hooks.end()) return 0;
  // The hook's own position is the exclusive end: from position 2 the search starts at 1, so a
  // hook never calls itself.
  return CallFrom(static_cast<std::size_t>(found - thread_hooks.begin()), found->kind, code, wParam, lParam);
}

LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam) {
  return CallFrom(thread_hooks.size(), kind, code, wParam, lParam);
}

std::size_t HookCount(int kind) {
  return static_cast<std::size_t>(
      std::count_if(thread_hooks.begin(), thread_hooks.end(), [&](const Hook& h) { return h.kind == kind; }));
}

HWND GetCapture() { return capture; }
HWND SetCapture(HWND hwnd) { return std::exchange(capture, hwnd); }
BOOL ReleaseCapture() {
  capture = 0;
  return TRUE;
}

POINT GetCursorPos() {
  std::lock_guard lock(cursor_mutex);
  return cursor;
}

void SetCursorPos(int x, int y) {
  std::lock_guard lock(cursor_mutex);
  cursor = {x, y};
}

UINT SetCursor(UINT shape) { return cursor_shape.exchange(shape); }

UINT GetCursor() { return cursor_shape; }

}  // namespace winport
