// The one clock behind every timer, wait, time-out, "today" and time stamp.
//
// Production runs on RealClock.  Tests install a ManualClock and advance it, so
// a 20-second wait costs no real time.  No code of the system reads the
// operating system's time directly; it asks GetClock().
//
// Waits that must end when the clock passes a deadline register a WakeTarget:
// whenever a manual clock moves, every live target is woken so it can look at
// the time again.  Clock methods are safe to call from any thread.
#ifndef WINPORT_CLOCK_H_
#define WINPORT_CLOCK_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "winport/base/types.h"

namespace winport {

namespace internal {
class IdleWait;
}

// A deadline that never comes.
constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();
constexpr DWORD INFINITE = 0xFFFFFFFF;

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale that starts at an arbitrary point.
  virtual std::int64_t NowMs() const = 0;
  // Local wall time, milliseconds since 1970-01-01 00:00 local time.
  virtual std::int64_t LocalMs() const = 0;
  // Lets `ms` pass: a real sleep, or a manual clock moving on by `ms`.
  virtual void Sleep(std::int64_t ms) = 0;
  // True for a clock that moves only when told to.
  virtual bool IsManual() const { return false; }
  // Called by a message loop that has nothing to do before `deadline`.  A
  // manual clock in auto-advance mode jumps there and returns true.
  virtual bool AdvanceWhenIdle(std::int64_t /*deadline*/) { return false; }
};

class RealClock final : public Clock {
 public:
  std::int64_t NowMs() const override;
  std::int64_t LocalMs() const override;
  void Sleep(std::int64_t ms) override;
};

// A clock that moves only when Advance() is called (or, in auto-advance mode,
// when every loop that waits on it is idle until a deadline).
class ManualClock final : public Clock {
 public:
  // Starts at monotonic time 0 and local time 2026-01-05 09:00:00 (a Monday).
  ManualClock();
  std::int64_t NowMs() const override;
  std::int64_t LocalMs() const override;
  void Sleep(std::int64_t ms) override { Advance(ms); }
  bool IsManual() const override { return true; }
  bool AdvanceWhenIdle(std::int64_t deadline) override;

  void Advance(std::int64_t ms);
  void SetLocalTime(const SYSTEMTIME& local);
  // In auto-advance mode an idle loop with a pending timer or wait deadline
  // moves the clock straight to it, so a time-out happens without a test
  // driving the clock step by step.
  void SetAutoAdvance(bool on) { auto_advance_ = on; }

  // Waits until at least `count` waits with a deadline are idle on this clock
  // (message loops, SendMessageTimeout, events, process waits), so a test
  // moves the clock only once the waits it means to end have begun.  False
  // when `patience` of real time ran out first (a test that fails ends).
  [[nodiscard]] bool AwaitIdleWaits(std::size_t count,
                                    std::chrono::milliseconds patience = std::chrono::seconds(10));

 private:
  friend class internal::IdleWait;
  void BeginIdleWait();
  void EndIdleWait();

  std::atomic<std::int64_t> now_ms_{0};
  std::atomic<std::int64_t> local_offset_ms_;
  std::atomic<bool> auto_advance_{false};
  std::mutex idle_mutex_;
  std::condition_variable idle_changed_;
  std::size_t idle_waits_ = 0;
};

// Installs the clock every part of the process reads from now on and returns
// the one it replaces, so a caller can put that back.  Clocks that were
// installed before are kept alive, so a thread that still holds one is never
// left with a dangling reference.
std::shared_ptr<Clock> SetClock(std::shared_ptr<Clock> clock);
Clock& GetClock();

// Installs a fresh ManualClock and returns it (tests).
ManualClock& UseManualClock();
// Goes back to the real clock.
void UseRealClock();

// Something that waits on the clock and must look again when a manual clock
// moves.  Register it with RegisterWakeTarget; it is dropped when it dies.
class WakeTarget {
 public:
  virtual ~WakeTarget() = default;
  virtual void Wake() = 0;
};
void RegisterWakeTarget(const std::shared_ptr<WakeTarget>& target);
// Wakes every live target (a manual clock calls this whenever it moves).
void WakeAllTargets();

// A condition variable whose timed waits read winport's clock.
class ClockCondition : public WakeTarget {
 public:
  static std::shared_ptr<ClockCondition> Create();
  // Waits with `lock` (on mutex()) held until `ready()` or the clock reaches
  // `deadline_ms`.  Returns ready().
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadline_ms,
                 const std::function<bool()>& ready);
  void NotifyAll() { cv_.notify_all(); }
  std::mutex& mutex() { return mutex_; }
  void Wake() override;

 private:
  ClockCondition() = default;
  std::mutex mutex_;
  std::condition_variable cv_;
};

// Win32-style helpers on the installed clock.
DWORD GetTickCount();
void Sleep(DWORD ms);
SYSTEMTIME GetLocalTime();
// Deadline `ms` from now; INFINITE gives kNoDeadline.
std::int64_t DeadlineAfter(DWORD ms);

// Conversions between local milliseconds and broken-down local time.
SYSTEMTIME LocalMsToSystemTime(std::int64_t local_ms);
std::int64_t SystemTimeToLocalMs(const SYSTEMTIME& t);

}  // namespace winport

#endif  // WINPORT_CLOCK_H_
