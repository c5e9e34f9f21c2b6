#include "winport/ui/message_loop.h"

#include <atomic>

#include "loop/thread_queue.h"
#include "ui/key_input.h"
#include "ui/window_table.h"
#include "winport/ui/input.h"
#include "winport/ui/keyboard.h"
#include "winport/ui/window.h"

namespace winport {

namespace {

using internal::ThreadQueue;

// A message taken out of the queue as input: a key message turns the key
// state and passes the keyboard hooks.  False when a hook drops it.
bool TakeInput(const MSG& msg) {
  if (!internal::ApplyKeyMessage(msg)) return true;
  return RunHooks(WH_KEYBOARD, HC_ACTION, msg.wParam, msg.lParam) == 0;
}

void TranslateAndDispatch(MSG& msg) {
  if (PreTranslate(msg)) return;
  TranslateMessage(msg);
  DispatchMessage(msg);
}

// The character a key-down makes, or 0.
WPARAM CharacterOf(int vk) {
  switch (vk) {
    case VK_RETURN: return '\r';
    case VK_ESCAPE:
    case VK_BACK:
    case VK_TAB:
    case VK_SPACE: return static_cast<WPARAM>(vk);
    default: break;
  }
  if (vk >= '0' && vk <= '9') return static_cast<WPARAM>(vk);
  if (vk < 'A' || vk > 'Z') return 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  return static_cast<WPARAM>(shift != caps ? vk : vk - 'A' + 'a');
}

}  // namespace

BOOL GetMessage(MSG* msg) {
  auto queue = ThreadQueue::Current();
  for (;;) {
    switch (queue->Next(msg, kNoDeadline)) {
      case ThreadQueue::Step::kMessage:
        if (TakeInput(*msg)) return TRUE;
        break;
      case ThreadQueue::Step::kQuit:
        return FALSE;
      case ThreadQueue::Step::kHandled:
      case ThreadQueue::Step::kTimeout:
        break;
    }
  }
}

BOOL PeekMessage(MSG* msg, UINT remove) {
  auto queue = ThreadQueue::Current();
  const std::int64_t now = GetClock().NowMs();
  for (;;) {
    switch (queue->Next(msg, now, remove == PM_REMOVE)) {
      case ThreadQueue::Step::kMessage:
        if (remove != PM_REMOVE || TakeInput(*msg)) return TRUE;
        break;
      case ThreadQueue::Step::kQuit:
        return TRUE;
      case ThreadQueue::Step::kHandled:
        break;
      case ThreadQueue::Step::kTimeout:
        return FALSE;
    }
  }
}

LRESULT DispatchMessage(const MSG& msg) {
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
    proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
    return 0;
  }
  if (msg.hwnd == 0 || !IsOwnedByCurrentThread(msg.hwnd)) return 0;
  return internal::CallWindowProcedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

BOOL TranslateMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return FALSE;
  const WPARAM character = CharacterOf(static_cast<int>(msg.wParam));
  const auto queue = internal::QueueOfWindow(msg.hwnd);
  return character != 0 && queue && queue->Post(MSG{msg.hwnd, WM_CHAR, character, msg.lParam}, true) ? TRUE : FALSE;
}

bool PreTranslate(MSG& msg) {
  for (HWND hwnd = msg.hwnd; hwnd != 0 && IsOwnedByCurrentThread(hwnd); hwnd = GetParent(hwnd)) {
    Window* window = FromHandle(hwnd);
    if (window && window->PreTranslateMessage(msg)) return true;
  }
  return false;
}

void PostQuitMessage(int exit_code) {
  ThreadQueue::Current()->Post(MSG{0, WM_QUIT, static_cast<WPARAM>(exit_code), 0});
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessage(&msg)) TranslateAndDispatch(msg);
  return static_cast<int>(msg.wParam);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  auto queue = ThreadQueue::Current();
  const std::int64_t deadline = DeadlineAfter(timeout_ms);
  MSG msg;
  while (!done()) {
    switch (queue->Next(&msg, deadline)) {
      case ThreadQueue::Step::kMessage:
        if (TakeInput(msg)) TranslateAndDispatch(msg);
        break;
      case ThreadQueue::Step::kQuit:
        // Leave the quit for the outer loop, as a modal loop does.
        queue->Post(msg);
        return done();
      case ThreadQueue::Step::kHandled:
        break;
      case ThreadQueue::Step::kTimeout:
        return done();
    }
  }
  return true;
}

void PumpPending() {
  // A deadline of "now" handles what is ready and never waits.
  PumpUntil([] { return false; }, 0);
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse_ms, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd == 0) {
    static std::atomic<std::uintptr_t> next_thread_timer{0x7FFF0000};
    id = ++next_thread_timer;
    queue = ThreadQueue::Current();
  } else {
    queue = internal::QueueOfWindow(hwnd);
    if (!queue) return 0;
  }
  queue->SetTimer(hwnd, id, elapse_ms, proc);
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, std::uintptr_t id) {
  auto queue = hwnd == 0 ? ThreadQueue::Current() : internal::QueueOfWindow(hwnd);
  return queue && queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

bool WatchFdForWindow(HWND hwnd, int fd, short poll_events, FdCallback callback) {
  auto queue = internal::QueueOfWindow(hwnd);
  if (!queue) return false;
  internal::WatchFdOn(queue, fd, poll_events, std::move(callback));
  return true;
}

}  // namespace winport
