/*
 * Gives a thread a queue for posted messages, sent messages, timers and watched descriptors, which
 * the thread works through in Next. A send waits in sent_ until the owner runs it in
 * HandleSentMessages; Finish then wakes the sender or calls the finished function. One mutex
 * guards these lists and is released before window procedures and callbacks run, so they may use
 * the queue themselves. An eventfd interrupts the owner's poll when another thread adds work.
 * Shutdown marks the queue dead and answers the sends left in it, so their senders do not wait for
 * ever.
 */
#include "loop/thread_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "os/idle_wait.h"
#include "winport/base/debug_output.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace winport::internal {

namespace {

// Ends the thread's queue when the thread ends, so senders waiting on it are
// answered instead of hanging.
struct CurrentQueueHolder {
  // Senders may hold the queue too, so it can outlive its thread; Shutdown makes it refuse work
  // from then on.
  std::shared_ptr<ThreadQueue> queue;
  ~CurrentQueueHolder() {
    if (queue) queue->Shutdown();
  }
};

thread_local CurrentQueueHolder current_queue;

// How long a poll may sleep until `deadline`: -1 for ever (a manual clock
// wakes it when it moves), or nothing when an auto-advancing manual clock has
// just jumped to the deadline and there is nothing to sleep for.
std::optional<int> PollTimeoutUntil(Clock& clock, std::int64_t now, std::int64_t deadline) {
  if (clock.IsManual()) return clock.AdvanceWhenIdle(deadline) ? std::nullopt : std::optional<int>(-1);
  if (deadline == kNoDeadline) return -1;
  // With now 1000 and deadline 1250 the poll sleeps 250 ms. A deadline beyond INT_MAX ms away
  // gives a shorter sleep, which does no harm because the callers loop and read the clock again.
  return static_cast<int>(std::clamp<std::int64_t>(deadline - now, 0, INT_MAX));
}

}  // namespace

std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
  if (!current_queue.queue) {
    // Must be made on the thread it serves, as the constructor records the calling thread as
    // owner.
    current_queue.queue = std::make_shared<ThreadQueue>();
    RegisterWakeTarget(current_queue.queue);
  }
  return current_queue.queue;
}

ThreadQueue::ThreadQueue()
    : owner_(std::this_thread::get_id()), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ThreadQueue::~ThreadQueue() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void ThreadQueue::Wake() {
  // The owner is not waiting while it runs, and it looks at its messages,
  // sockets and timers again before it waits: only other threads need the
  // wake-up (a message loop posts to itself several times an order).
  if (IsCurrentThread()) return;
  const std::uint64_t one = 1;
  // A full counter already means "wake up"; nothing else can go wrong here.
  [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);
}

void ThreadQueue::DrainWakeFd() {
  // One read takes the whole count and resets it, so several wake-ups become one; the owner must
  // then look at everything, not at a single item.
  std::uint64_t count;
  [[maybe_unused]] ssize_t n = read(wake_fd_, &count, sizeof count);
}

bool ThreadQueue::Post(const MSG& msg, bool first) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Tested under the lock that guards the push, so Shutdown cannot empty the queue in between
    // and leave this message stranded.
    if (dead_) return false;
    if (first) posted_.push_front(msg);
    else posted_.push_back(msg);
  }
  Wake();
  return true;
}

bool ThreadQueue::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::int64_t deadline,
                       LRESULT* result) {
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  // Creates the calling thread's queue if it has none, since Finish needs one to wake.
  sent->sender = Current();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (dead_) return false;
    sent_.push_back(sent);
  }
  Wake();

  // While waiting, answer what other threads send to us, but take no posted
  // message: that is what keeps two threads sending to each other alive.
  ThreadQueue& self = *sent->sender;
  const auto answered = [&] { return sent->done.load(); };
  // A thread sending to its own queue also gets its answer here: the wait runs the message itself.
  if (!self.AnswerSentUntil(answered, deadline)) {
    const std::string window = Format("window %08X (%s)", static_cast<unsigned>(hwnd), GetClassName(hwnd).c_str());
    // Success means the procedure never began, so the sender may leave. Otherwise the owner has
    // already taken the message, and lParam may point into the sender's memory, so the sender must
    // stay until it is done.
    if (Withdraw(sent)) {
      OutputDebugString(Format("SendMessageTimeout: the thread of %s did not take message %04X in time; "
                               "the message is withdrawn",
                               window.c_str(), message));
      return false;
    }
    OutputDebugString(Format("SendMessageTimeout: %s is still handling message %04X after the time-out; "
                             "waiting for its answer",
                             window.c_str(), message));
    self.AnswerSentUntil(answered, kNoDeadline);
  }
  *result = sent->result;
  // False when the receiving thread ended before it took the message.
  return sent->answered;
}

std::shared_ptr<SentMessage> ThreadQueue::SendAsync(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                    std::function<void(const SentMessage&)> finished) {
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  // Must be callable: no sender is set here, so Finish would have no queue to wake instead.
  sent->finished = std::move(finished);
  bool queued = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!dead_) sent_.push_back(sent);
    queued = !dead_;
  }
  if (!queued) {
    // On a dead queue the finished function runs on the calling thread, before this returns.
    // Otherwise it runs on the owner's thread, possibly also before this returns.
    Finish(*sent, false);
    return sent;
  }
  Wake();
  return sent;
}

void ThreadQueue::Finish(SentMessage& sent, bool answered) {
  sent.answered = answered;
  // Set after result and answered, because the sender reads those without a lock once it sees
  // done. The sender may leave at that moment; the caller's shared pointer keeps the message alive
  // for the lines below.
  sent.done = true;
  if (sent.finished) {
    sent.finished(sent);
  } else {
    sent.sender->Wake();
  }
}

bool ThreadQueue::Withdraw(const std::shared_ptr<SentMessage>& sent) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Taking and withdrawing use the same mutex, so a message is either removed here unseen or run
  // by the owner, not both.
  return std::erase(sent_, sent) > 0;
}

bool ThreadQueue::AnswerSentUntil(const std::function<bool()>& done, std::int64_t deadline) {
  for (;;) {
    // Whoever makes the condition true from another thread must wake this queue afterwards. A
    // wake-up that comes before the poll is not lost, as the eventfd keeps its count.
    if (done()) return true;
    if (HandleSentMessages()) continue;
    Clock& clock = GetClock();
    const std::int64_t now = clock.NowMs();
    // Asks once more, for a condition that came true since the top of the loop.
    if (now >= deadline) return done();
    WaitForWake(clock, now, deadline);
  }
}

bool ThreadQueue::AnswerSentUntilReadable(int fd, std::int64_t deadline) {
  for (;;) {
    if (HandleSentMessages()) continue;
    Clock& clock = GetClock();
    const std::int64_t now = clock.NowMs();
    // Polls even when the deadline has passed, then with a timeout of 0, so an answer that is
    // already there still counts.
    if (WaitForWake(clock, now, deadline, fd)) return true;
    if (now >= deadline) return false;
  }
}

bool ThreadQueue::WaitForWake(Clock& clock, std::int64_t now, std::int64_t deadline, int fd) {
  const std::optional<int> timeout_ms = now >= deadline ? 0 : PollTimeoutUntil(clock, now, deadline);
  if (!timeout_ms) return false;
  internal::IdleWait idle(clock, deadline);
  pollfd polled[2] = {{wake_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
  if (poll(polled, fd < 0 ? 1 : 2, *timeout_ms) <= 0) return false;
  if (polled[0].revents != 0) DrainWakeFd();
  // A hang-up or error also sets revents, so the caller is sent to read and finds the stream's end
  // instead of waiting on.
  return fd >= 0 && polled[1].revents != 0;
}

bool ThreadQueue::HandleSentMessages() {
  bool handled = false;
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (sent_.empty()) break;
      // Off the queue before the procedure starts; from here on Withdraw fails and the sender has
      // to wait.
      sent = std::move(sent_.front());
      sent_.pop_front();
    }
    // Called without the lock, because the procedure may post, send or handle further sent
    // messages on this same queue.
    sent->result = CallWindowProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    Finish(*sent, true);
    handled = true;
  }
  return handled;
}

void ThreadQueue::SetTimer(HWND hwnd, std::uintptr_t id, std::int64_t interval_ms, TIMERPROC proc) {
  // An interval of 0 becomes 10 ms; 250 stays 250.
  interval_ms = std::max<std::int64_t>(interval_ms, 10);
  const std::int64_t due = GetClock().NowMs() + interval_ms;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A window and id name one timer: setting it again replaces it and restarts its interval.
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != timers_.end()) {
      *it = Timer{hwnd, id, interval_ms, due, proc};
    } else {
      timers_.push_back(Timer{hwnd, id, interval_ms, due, proc});
    }
  }
  // The owner may be asleep until an older, later due time and must work out its wait again.
  Wake();
}

bool ThreadQueue::KillTimer(HWND hwnd, std::uintptr_t id) {
  std::lock_guard<std::mutex> guard(mutex_);
  return std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

void ThreadQueue::KillTimersOf(HWND hwnd) {
  std::lock_guard<std::mutex> guard(mutex_);
  std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool ThreadQueue::TakeDueTimer(MSG* msg) {
  const std::int64_t now = GetClock().NowMs();
  std::lock_guard<std::mutex> guard(mutex_);
  Timer* due = nullptr;
  for (Timer& t : timers_) {
    // The timer longest overdue goes first, so a short interval cannot starve the others.
    if (t.due <= now && (due == nullptr || t.due < due->due)) due = &t;
  }
  if (due == nullptr) return false;
  *msg = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc)};
  // Counted from now, so missed ticks are dropped: a 100 ms timer due at 1000 but taken at 1350 is
  // next due at 1450, not 1100.
  due->due = now + due->interval;
  return true;
}

std::int64_t ThreadQueue::NextTimerDue() {
  std::lock_guard<std::mutex> guard(mutex_);
  // With no timers this stays kNoDeadline, which leaves the caller's own deadline in force.
  std::int64_t next = kNoDeadline;
  for (const Timer& t : timers_) next = std::min(next, t.due);
  return next;
}

void ThreadQueue::Watch(int fd, short events, FdCallback callback) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Shared so that a callback may unwatch or replace itself while running: RunReadyDescriptors
    // holds its own reference.
    fds_[fd] = FdWatch{events, std::make_shared<FdCallback>(std::move(callback))};
  }
  Wake();
}

void ThreadQueue::SetFdEvents(int fd, short events) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = fds_.find(fd);
    if (it == fds_.end()) return;
    // Zero pauses the watch but keeps its callback.
    it->second.events = events;
  }
  Wake();
}

void ThreadQueue::Unwatch(int fd) {
  std::lock_guard<std::mutex> guard(mutex_);
  fds_.erase(fd);
}

bool ThreadQueue::RunReadyDescriptors(int timeout_ms) {
  std::vector<pollfd> polled;
  polled.push_back(pollfd{wake_fd_, POLLIN, 0});
  {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [fd, watch] : fds_) {
      // Paused descriptors are left out altogether, since poll reports hang-ups and errors even
      // when no events are asked for.
      if (watch.events != 0) polled.push_back(pollfd{fd, watch.events, 0});
    }
  }
  if (poll(polled.data(), polled.size(), timeout_ms) <= 0) return false;
  // A wake-up may stand for a message queued after the caller looked: report
  // it, so the caller looks again before it sleeps.
  bool ran = false;
  if (polled[0].revents != 0) {
    DrainWakeFd();
    ran = true;
  }

  for (std::size_t i = 1; i < polled.size(); ++i) {
    if (polled[i].revents == 0) continue;
    std::shared_ptr<FdCallback> callback;
    {
      // An earlier callback of this round may have removed or re-armed it.
      std::lock_guard<std::mutex> guard(mutex_);
      auto it = fds_.find(polled[i].fd);
      if (it == fds_.end() || it->second.events == 0) continue;
      callback = it->second.callback;
    }
    (*callback)(polled[i].fd, polled[i].revents);
    ran = true;
  }
  return ran;
}

ThreadQueue::Step ThreadQueue::Next(MSG* msg, std::int64_t deadline, bool remove) {
  for (;;) {
    // Sent messages come before posted ones, and timers last. The return, instead of another
    // round, lets the caller test whatever it is waiting for.
    if (HandleSentMessages()) return Step::kHandled;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!posted_.empty()) {
        *msg = posted_.front();
        // Without remove the message stays at the front and the next call finds it again.
        if (remove) posted_.pop_front();
        return msg->message == WM_QUIT ? Step::kQuit : Step::kMessage;
      }
    }
    // Ready sockets turn into posted notifications, and a wake-up may stand
    // for a message queued since or a condition made true: either way, the
    // caller looks again.
    if (RunReadyDescriptors(0)) return Step::kHandled;
    if (TakeDueTimer(msg)) return Step::kMessage;

    Clock& clock = GetClock();
    const std::int64_t now = clock.NowMs();
    // Reached only after every source was looked at once, so a deadline already past makes this a
    // check without waiting.
    if (now >= deadline) return Step::kTimeout;
    const std::int64_t wake_at = std::min(deadline, NextTimerDue());
    const std::optional<int> wait_ms = PollTimeoutUntil(clock, now, wake_at);
    // The manual clock has jumped to wake_at, so the next round finds the timer due or the
    // deadline reached.
    if (!wait_ms) continue;
    internal::IdleWait idle(clock, wake_at);
    if (RunReadyDescriptors(*wait_ms)) return Step::kHandled;
  }
}

void ThreadQueue::Shutdown() {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    dead_ = true;
    // Swapped out under the lock but answered after it, because Finish may call a finished
    // function that uses this queue.
    pending.swap(sent_);
    timers_.clear();
    fds_.clear();
    posted_.clear();
  }
  for (auto& sent : pending) {
    sent->result = 0;
    Finish(*sent, false);
  }
}

}  // namespace winport::internal
