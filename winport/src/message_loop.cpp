/*
 * Runs the calling thread's message loop and offers timers and descriptor watches on top of
 * ThreadQueue. GetMessage, PeekMessage and PumpUntil turn the steps returned by ThreadQueue::Next
 * into their own results, and DispatchMessage hands a taken message to a timer procedure or a
 * window procedure. A shared map remembers which queue watches a descriptor.
 */
#include "winport/message_loop.h"

#include <atomic>
#include <map>
#include <mutex>

#include "thread_queue.h"

namespace winport {

namespace {

using internal::ThreadQueue;

// Which queue watches each descriptor, so a watch can be changed from any
// thread.
struct FdOwners {
  std::mutex mutex;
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
  if (auto old = OwnerOf(fd); old && old != queue) old->Unwatch(fd);
  {
    FdOwners& o = Owners();
    std::lock_guard<std::mutex> guard(o.mutex);
    o.owners[fd] = queue;
  }
  queue->Watch(fd, events, std::move(callback));
}

}  // namespace

BOOL GetMessage(MSG* msg) {
  auto queue = ThreadQueue::Current();
  for (;;) {
    switch (queue->Next(msg, kNoDeadline)) {
      case ThreadQueue::Step::kMessage:
        return TRUE;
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
  // Fixed once, so a repeat after kHandled still does not wait for later input.
  const std::int64_t now = GetClock().NowMs();
  for (;;) {
    switch (queue->Next(msg, now, remove == PM_REMOVE)) {
      case ThreadQueue::Step::kMessage:
      // A quit counts as a message here, unlike in GetMessage.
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
  // A nonzero lParam is taken as the address of a timer procedure and called in place of the
  // window's, so a timer without a window works too.
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
    proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
    return 0;
  }
  // A window procedure runs only on the thread that owns its window; other messages end here with
  // 0.
  if (msg.hwnd == 0 || !IsOwnedByCurrentThread(msg.hwnd)) return 0;
  return internal::CallWindowProcedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void PostQuitMessage(int exit_code) {
  ThreadQueue::Current()->Post(MSG{0, WM_QUIT, static_cast<WPARAM>(exit_code), 0});
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessage(&msg)) DispatchMessage(msg);
  // The loop ended on the quit, whose wParam is the exit code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  auto queue = ThreadQueue::Current();
  const std::int64_t deadline = DeadlineAfter(timeout_ms);
  MSG msg;
  while (!done()) {
    switch (queue->Next(&msg, deadline)) {
      case ThreadQueue::Step::kMessage:
        DispatchMessage(msg);
        break;
      case ThreadQueue::Step::kQuit:
        // Leave the quit for the outer loop, as a modal loop does.
        queue->Post(msg);
        return done();
      case ThreadQueue::Step::kHandled:
        break;
      case ThreadQueue::Step::kTimeout:
        // Asked once more, since sent messages handled inside Next may have made the condition
        // true.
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
    // A timer without a window ignores the id passed in and takes one from a process-wide counter,
    // the first being 0x7FFF0001. The caller needs the returned id to kill it.
    static std::atomic<std::uintptr_t> next_thread_timer{0x7FFF0000};
    id = ++next_thread_timer;
    queue = ThreadQueue::Current();
  } else {
    queue = internal::QueueOfWindow(hwnd);
    if (!queue) return 0;
  }
  queue->SetTimer(hwnd, id, elapse_ms, proc);
  // Zero means failure, so a window timer set with id 0 returns 1.
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, std::uintptr_t id) {
  // With no window the caller's own queue is searched, so a thread timer must be killed on the
  // thread that set it.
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
    queue = it->second.lock();
    // Erased under the lock, while the queue itself is told only after the lock is released.
    o.owners.erase(it);
  }
  if (queue) queue->Unwatch(fd);
}

}  // namespace winport
