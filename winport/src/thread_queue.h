// The message queue of one thread (internal to winport).
//
// Other threads add to it (posted and sent messages, timers, descriptor
// watches) under its mutex and wake it through an eventfd; only the owner
// thread takes messages out.  It is also a clock WakeTarget, so a manual
// clock's advance wakes a waiting loop to look at its timers again.
#ifndef WINPORT_SRC_THREAD_QUEUE_H_
#define WINPORT_SRC_THREAD_QUEUE_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "winport/clock.h"
#include "winport/message_loop.h"

namespace winport::internal {

class ThreadQueue;

struct SentMessage {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  std::atomic<bool> done{false};
  std::shared_ptr<ThreadQueue> sender;
};

class ThreadQueue final : public WakeTarget, public std::enable_shared_from_this<ThreadQueue> {
 public:
  // The calling thread's queue, created on first use.
  static std::shared_ptr<ThreadQueue> Current();

  ThreadQueue();
  ~ThreadQueue() override;

  bool IsCurrentThread() const { return owner_ == std::this_thread::get_id(); }

  // Any thread.
  bool Post(const MSG& msg);
  // Called on the sending thread; runs the message on this queue's thread and
  // waits for the result.  Returns 0 when this queue's thread has ended.
  LRESULT SendAndWait(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void SetTimer(HWND hwnd, std::uintptr_t id, std::int64_t interval_ms, TIMERPROC proc);
  bool KillTimer(HWND hwnd, std::uintptr_t id);
  void KillTimersOf(HWND hwnd);
  void Watch(int fd, short events, FdCallback callback);
  void SetFdEvents(int fd, short events);
  void Unwatch(int fd);
  void Wake() override;

  // Owner thread.
  enum class Step { kMessage, kHandledSent, kTimeout, kQuit };
  // Takes the next message, waiting at most until `deadline` (winport clock).
  Step Next(MSG* msg, std::int64_t deadline, bool remove = true);
  // Marks the queue dead: later sends fail at once, pending ones are answered 0.
  void Shutdown();

 private:
  bool HandleSentMessages();
  bool RunReadyDescriptors(int timeout_ms);
  bool TakeDueTimer(MSG* msg);
  std::int64_t NextTimerDue();
  void DrainWakeFd();

  const std::thread::id owner_;
  const int wake_fd_;
  std::mutex mutex_;
  std::deque<MSG> posted_;
  std::deque<std::shared_ptr<SentMessage>> sent_;
  struct Timer {
    HWND hwnd;
    std::uintptr_t id;
    std::int64_t interval;
    std::int64_t due;
    TIMERPROC proc;
  };
  std::vector<Timer> timers_;
  struct FdWatch {
    short events;
    std::shared_ptr<FdCallback> callback;
  };
  std::map<int, FdWatch> fds_;
  bool dead_ = false;
};

// Calls the window procedure of `hwnd` on the calling thread (window.cpp).
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The queue of the thread that owns `hwnd`, or null.
std::shared_ptr<ThreadQueue> QueueOfWindow(HWND hwnd);

}  // namespace winport::internal

#endif  // WINPORT_SRC_THREAD_QUEUE_H_
