// The message queue of one thread (internal to winport).
//
// Other threads add to it (posted and sent messages, timers, descriptor
// watches) under its mutex and wake it through an eventfd; only the owner
// thread takes messages out.  It is also a clock WakeTarget, so a manual
// clock's advance wakes a waiting loop to look at its timers again.  Any
// wake-up makes the owner's wait return, so a loop waiting for a condition
// that another thread makes true looks at it again (Waker).
#ifndef WINPORT_SRC_THREAD_QUEUE_H_
#define WINPORT_SRC_THREAD_QUEUE_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "winport/os/clock.h"
#include "winport/ui/message_loop.h"

namespace winport::internal {

class ThreadQueue;

struct SentMessage {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool answered = false;  // false: the receiving thread ended first
  std::atomic<bool> done{false};
  std::shared_ptr<ThreadQueue> sender;
  // Set for a message sent without a waiting thread (SendAsync): runs on the
  // receiving thread once the message is answered, instead of waking a sender.
  std::function<void(const SentMessage&)> finished;
};

class ThreadQueue final : public WakeTarget, public std::enable_shared_from_this<ThreadQueue> {
 public:
  // The calling thread's queue, created on first use.
  static std::shared_ptr<ThreadQueue> Current();

  ThreadQueue();
  ~ThreadQueue() override;

  bool IsCurrentThread() const { return owner_ == std::this_thread::get_id(); }

  // Any thread.  `first` puts the message before every posted one (a
  // character made from the key-down just taken comes before later input).
  bool Post(const MSG& msg, bool first = false);
  // Called on the sending thread; runs the message on this queue's thread and
  // waits for its result, answering what is sent to the sending thread
  // meanwhile.  False when this queue's thread has ended, or has not taken
  // the message by `deadline` (winport clock): the message is then withdrawn
  // and never handled.  A message taken in time is waited for to its end,
  // since lParam's data must live while the procedure reads it.
  bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::int64_t deadline, LRESULT* result);
  // Queues the message for this queue's thread without waiting: `finished`
  // runs on that thread with the answer (or at once, answered false, when the
  // thread has ended).  The returned message may be withdrawn until taken.
  std::shared_ptr<SentMessage> SendAsync(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         std::function<void(const SentMessage&)> finished);
  // Takes `sent` out of the queue if its thread has not begun it.
  bool Withdraw(const std::shared_ptr<SentMessage>& sent);
  void SetTimer(HWND hwnd, std::uintptr_t id, std::int64_t interval_ms, TIMERPROC proc);
  bool KillTimer(HWND hwnd, std::uintptr_t id);
  void KillTimersOf(HWND hwnd);
  void Watch(int fd, short events, FdCallback callback);
  void SetFdEvents(int fd, short events);
  void Unwatch(int fd);
  void Wake() override;

  // Owner thread.
  // kHandled: sent messages or descriptor callbacks ran, or a wake-up came;
  // a caller waiting for a condition looks at it again.
  enum class Step { kMessage, kHandled, kTimeout, kQuit };
  // Takes the next message, waiting at most until `deadline` (winport clock).
  Step Next(MSG* msg, std::int64_t deadline, bool remove = true);
  // Waits until `done()` or `deadline`, handling only the messages other
  // threads send here; posted messages, timers and descriptors wait for the
  // loop.  Returns done().
  bool AnswerSentUntil(const std::function<bool()>& done, std::int64_t deadline);
  // The same, until descriptor `fd` is readable or hung up; true then.
  bool AnswerSentUntilReadable(int fd, std::int64_t deadline);
  // Marks the queue dead: later sends fail at once, pending ones are answered 0.
  void Shutdown();

 private:
  bool HandleSentMessages();
  static void Finish(SentMessage& sent, bool answered);
  bool RunReadyDescriptors(int timeout_ms);
  // Waits for the wake descriptor (and `fd` when not -1) until `deadline`;
  // true when `fd` became readable.
  bool WaitForWake(Clock& clock, std::int64_t now, std::int64_t deadline, int fd = -1);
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
