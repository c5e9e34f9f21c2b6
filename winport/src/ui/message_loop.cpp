/*
 * Runs a thread's message loop on top of its ThreadQueue. GetMessage, PeekMessage and PumpUntil
 * take steps from the queue, and a removed key message turns the key state and passes the keyboard
 * hooks before it counts. RunMessageLoop and PumpUntil then offer the message to PreTranslate,
 * translate it and dispatch it to the window's procedure. Timers and descriptor watches go to the
 * queue of the window's thread, or to the caller's own queue when no window is given.
 */
#include "winport/ui/message_loop.h"

#include <atomic>
#include <map>
#include <mutex>

#include "ui/key_input.h"
#include "loop/thread_queue.h"
#include "winport/ui/input.h"
#include "winport/ui/keyboard.h"

namespace winport {

namespace {

using internal::ThreadQueue;

// Which queue watches each descriptor, so a watch can be changed from any
// thread.
struct FdOwners {
  std::mutex mutex;
  // Weak, so an entry does not keep a queue alive; OwnerOf then answers null for one that is gone.
  std::map<int, std::weak_ptr<ThreadQueue>> owners;
};

FdOwners& Owners() {
  static FdOwners* owners = new FdOwners;
  return *owners;
}

std::shared_ptr<ThreadQueue> OwnerOf(int fd) {
  FdOwners& o = Owners();
  std::lock_guard<std::mutex> guard(o.mutex);
  auto it = o.owners.find(fd);
  return it == o.owners.end() ? nullptr : it->second.lock();
}

void WatchOn(const std::shared_ptr<ThreadQueue>& queue, int fd, short events, FdCallback callback) {
  // A descriptor has one watching queue at a time, so the old watch ends before the new one
  // starts. The map's lock is not held while either queue is called.
  if (auto old = OwnerOf(fd); old && old != queue) old->Unwatch(fd);
  {
    FdOwners& o = Owners();
    std::lock_guard<std::mutex> guard(o.mutex);
    o.owners[fd] = queue;
  }
  queue->Watch(fd, events, std::move(callback));
}

// A message taken out of the queue as input: a key message turns the key
// state and passes the keyboard hooks.  False when a hook drops it.
bool TakeInput(const MSG& msg) {
  if (!internal::ApplyKeyMessage(msg)) return true;
  // The key state has already turned at this point, so a key-down that a hook drops still reads as
  // held.
  return RunHooks(WH_KEYBOARD, HC_ACTION, msg.wParam, msg.lParam) == 0;
}

void TranslateAndDispatch(MSG& msg) {
  // Comes before translation, so a window that claims a key here also keeps it from making a
  // WM_CHAR.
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
    // These key codes equal their ASCII characters, as do those of the digits and capital letters
    // below.
    case VK_SPACE: return static_cast<WPARAM>(vk);
    default: break;
  }
  if (vk >= '0' && vk <= '9') return static_cast<WPARAM>(vk);
  if (vk < 'A' || vk > 'Z') return 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  // Shift and Caps Lock cancel each other: with neither or both, 'A' (65) becomes 65 - 65 + 97 =
  // 97, 'a'; with exactly one it stays 65.
  return static_cast<WPARAM>(shift != caps ? vk : vk - 'A' + 'a');
}

}  // namespace

// Returns only for a message or a quit; handled steps and dropped keys go round again. On a quit,
// msg holds the quit message, whose wParam RunMessageLoop returns as the exit code.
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
  // Read once, so the deadline stays fixed however many steps the loop takes.
  const std::int64_t now = GetClock().NowMs();
  for (;;) {
    switch (queue->Next(msg, now, remove == PM_REMOVE)) {
      case ThreadQueue::Step::kMessage:
        // A message that is only looked at stays in the queue, so it must not turn the key state
        // or run the hooks yet; that happens when it is removed.
        if (remove != PM_REMOVE || TakeInput(*msg)) return TRUE;
        break;
      case ThreadQueue::Step::kQuit:
        // A quit counts as a message here, unlike in GetMessage, so the caller has to look for
        // WM_QUIT itself.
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
    // A nonzero lParam is the address of the timer's callback, which is called in place of the
    // window procedure.
    auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
    proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
    return 0;
  }
  // A window procedure runs on its window's own thread only, so a message for another thread's
  // window is answered with 0.
  if (msg.hwnd == 0 || !IsOwnedByCurrentThread(msg.hwnd)) return 0;
  return internal::CallWindowProcedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

BOOL TranslateMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return FALSE;
  const WPARAM character = CharacterOf(static_cast<int>(msg.wParam));
  const auto queue = internal::QueueOfWindow(msg.hwnd);
  // The character is posted, not dispatched here, so the window gets it as a separate message
  // after the key-down.
  return character != 0 && queue && queue->Post(MSG{msg.hwnd, WM_CHAR, character, msg.lParam}, true) ? TRUE : FALSE;
}

bool PreTranslate(MSG& msg) {
  // Goes from the target up through its parents, so a dialog can claim the keys of its controls.
  // It stops at a window of another thread, whose object must not be called from this one.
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
  // Asked before each step, so a condition that already holds returns without touching the queue.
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

Waker::Waker(std::weak_ptr<internal::ThreadQueue> queue) : queue_(std::move(queue)) {}

void Waker::Wake() const {
  if (auto queue = queue_.lock()) queue->Wake();
}

Waker CurrentThreadWaker() { return Waker(ThreadQueue::Current()); }

void PumpPending() {
  // A deadline of "now" handles what is ready and never waits.
  PumpUntil([] { return false; }, 0);
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse_ms, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd == 0) {
    static std::atomic<std::uintptr_t> next_thread_timer{0x7FFF0000};
    // The caller's id is ignored for a thread timer: the first gets 0x7FFF0001, and the caller
    // must keep the returned id for KillTimer.
    id = ++next_thread_timer;
    queue = ThreadQueue::Current();
  } else {
    queue = internal::QueueOfWindow(hwnd);
    if (!queue) return 0;
  }
  queue->SetTimer(hwnd, id, elapse_ms, proc);
  // 0 means failure, so a window timer with id 0 reports 1, although the queue was given 0 as its
  // id.
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, std::uintptr_t id) {
  // A thread timer is looked for in the caller's own queue, so it has to be stopped on the thread
  // that set it.
  auto queue = hwnd == 0 ? ThreadQueue::Current() : internal::QueueOfWindow(hwnd);
  return queue && queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

void WatchFd(int fd, short poll_events, FdCallback callback) {
  WatchOn(ThreadQueue::Current(), fd, poll_events, std::move(callback));
}

bool WatchFdForWindow(HWND hwnd, int fd, short poll_events, FdCallback callback) {
  auto queue = internal::QueueOfWindow(hwnd);
  if (!queue) return false;
  WatchOn(queue, fd, poll_events, std::move(callback));
  return true;
}

void SetFdEvents(int fd, short poll_events) {
  if (auto queue = OwnerOf(fd)) queue->SetFdEvents(fd, poll_events);
}

void UnwatchFd(int fd) {
  std::shared_ptr<ThreadQueue> queue;
  {
    FdOwners& o = Owners();
    std::lock_guard<std::mutex> guard(o.mutex);
    auto it = o.owners.find(fd);
    if (it == o.owners.end()) return;
    // The entry leaves the map under the lock, while the queue is called only after the lock is
    // released.
    queue = it->second.lock();
    o.owners.erase(it);
  }
  if (queue) queue->Unwatch(fd);
}

}  // namespace winport
