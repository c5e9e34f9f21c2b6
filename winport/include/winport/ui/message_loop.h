// Per-thread message queues, the message loop and timers.
//
// Every thread that owns windows has one queue.  Its loop handles, in this
// order: messages sent from other threads, posted messages (socket
// notifications arrive as posted messages), then due timers as WM_TIMER, and
// otherwise waits for any of them (a manual clock's advance wakes the wait).
//
// A key message taken from the queue first turns the key state (keyboard.h)
// and goes through the thread's keyboard hooks; a hook that answers non-zero
// drops it.  RunMessageLoop and PumpUntil then offer each posted message to
// PreTranslate, and unless a window takes it there, translate it
// (TranslateMessage) and dispatch it, as the loop of an application framework
// does.
//
// Modal loops — dialogs, message boxes, waits with a time-out — use PumpUntil,
// which keeps handling everything of the thread until its condition holds,
// as a modal loop of the original platform does.  A WM_QUIT seen by a modal loop ends it and is
// posted again for the outer loop, as on the original platform.
//
// PumpUntil looks at its condition after every message, descriptor callback
// and wake-up.  A condition that this thread's own messages make true needs
// nothing more; one that another thread makes true needs that thread to wake
// the loop: it sets what the condition reads, then calls Wake on a Waker of
// the pumping thread.
#ifndef WINPORT_MESSAGE_LOOP_H_
#define WINPORT_MESSAGE_LOOP_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "winport/os/clock.h"
#include "winport/ui/window.h"

namespace winport {

namespace internal {
class ThreadQueue;
}

struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Blocks until a message is there.  Returns FALSE for WM_QUIT.
BOOL GetMessage(MSG* msg);
// Handles sent messages, then takes a posted message or due timer if any.
BOOL PeekMessage(MSG* msg, UINT remove = PM_REMOVE);
LRESULT DispatchMessage(const MSG& msg);
// Posts WM_CHAR (same window, same lParam, ahead of every posted message)
// for a WM_KEYDOWN of a key that makes a character: Enter '\r', Escape,
// Backspace, Tab, Space, digits, and letters (capital when Shift is down or
// Caps Lock on, not both).  TRUE when it posted one.
BOOL TranslateMessage(const MSG& msg);
// Offers the message to Window::PreTranslateMessage of its window, then of
// each parent up to the top-level window; true when one took it.
bool PreTranslate(MSG& msg);
void PostQuitMessage(int exit_code);

// Runs the thread's loop until WM_QUIT; returns its exit code.
int RunMessageLoop();

// Handles the thread's messages until `done()` holds or `timeout_ms` has
// passed on winport's clock (INFINITE: no time-out).  Returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = INFINITE);
// Handles everything that is ready now, without waiting.
void PumpPending();

// Wakes one thread's message loop from any thread; the loop's PumpUntil then
// looks at its condition again.  Copyable; waking a thread that has ended, or
// a default-made Waker, does nothing.
class Waker {
 public:
  Waker() = default;
  void Wake() const;

 private:
  friend Waker CurrentThreadWaker();
  explicit Waker(std::weak_ptr<internal::ThreadQueue> queue);
  std::weak_ptr<internal::ThreadQueue> queue_;
};

// A Waker of the calling thread's loop.
Waker CurrentThreadWaker();

// Timers.  With a window, WM_TIMER goes to the window (the window's thread);
// with hwnd 0 a new id is returned and the timer belongs to the calling
// thread.  A timer fires once per period, never catching up missed periods; a
// period below 10 ms is taken as 10 ms.  Setting an existing id restarts it.
using TIMERPROC = void (*)(HWND, UINT, std::uintptr_t, DWORD);
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse_ms, TIMERPROC proc = nullptr);
BOOL KillTimer(HWND hwnd, std::uintptr_t id);

// Watching file descriptors from the loop (the socket layer's hook).  The
// callback runs on the watching thread inside its loop when `fd` is ready for
// the poll events asked; it may change or remove its own watch.
using FdCallback = std::function<void(int fd, short revents)>;
void WatchFd(int fd, short poll_events, FdCallback callback);
void UnwatchFd(int fd);
// Watches on the thread that owns `hwnd` rather than the calling thread.
bool WatchFdForWindow(HWND hwnd, int fd, short poll_events, FdCallback callback);
// Changes the events of an existing watch (on whichever thread holds it).
void SetFdEvents(int fd, short poll_events);

}  // namespace winport

#endif  // WINPORT_MESSAGE_LOOP_H_
