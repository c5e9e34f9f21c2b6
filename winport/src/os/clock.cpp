/*
 * Supplies the program's time from one replaceable clock, either the real one or a manual one that
 * moves only when told to. The tick count, sleeps, local time and deadlines all go through
 * GetClock, so installing another clock redirects them together. Waits use ClockCondition, which
 * registers itself as a wake target; setting or advancing the clock wakes every live target, and
 * each wait then checks its condition and deadline again. The rest converts between calendar dates
 * and milliseconds since 1970.
 */
#include "winport/os/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "os/idle_wait.h"

namespace winport {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: 2026-01-05 becomes day 310 of year
  // 2025, and the result is 20458.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct ClockHolder {
  std::mutex mutex;
  // Clocks are kept for good because GetClock hands out plain references, which a thread may still
  // be using after a switch.
  std::vector<std::shared_ptr<Clock>> all;  // every clock ever installed
  std::atomic<Clock*> current{nullptr};

  ClockHolder() {
    all.push_back(std::make_shared<RealClock>());
    current = all.back().get();
  }
};

ClockHolder& Holder() {
  // Never deleted, so threads and static destructors can still read the clock while the process
  // exits.
  static ClockHolder* holder = new ClockHolder;
  return *holder;
}

struct WakeRegistry {
  std::mutex mutex;
  std::vector<std::weak_ptr<WakeTarget>> targets;
};

WakeRegistry& Wakers() {
  static WakeRegistry* registry = new WakeRegistry;
  return *registry;
}

}  // namespace

std::int64_t RealClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The zone's offset from UTC at a second of the real-time clock, for the whole
// process: every log line reads the local time, and an offset changes only
// from one second to the next.  The second and its offset share one word, so a
// reader never takes one second's offset for another's.
constexpr int kOffsetBits = 24;
// Added to the offset so that negative ones fit the unsigned field: one hour east, 3600, is kept
// as 8392208.
constexpr std::int64_t kOffsetBias = std::int64_t{1} << (kOffsetBits - 1);
constexpr std::int64_t kCachedSeconds = std::int64_t{1} << (64 - kOffsetBits);
constinit std::atomic<std::uint64_t> offset_of_second{0};

// Relaxed order is enough, as the single word is all that is shared. Threads that miss together
// each work out the offset and store it.
long ZoneOffsetAt(time_t second) {
  const std::uint64_t cached = offset_of_second.load(std::memory_order_relaxed);  // 0: none kept yet
  if (static_cast<time_t>(cached >> kOffsetBits) == second && cached != 0) {
    return static_cast<long>(static_cast<std::int64_t>(cached & ((1u << kOffsetBits) - 1)) - kOffsetBias);
  }
  tm local{};
  localtime_r(&second, &local);
  // Values that do not fit their bits are returned but not kept. The strict lower bound also keeps
  // the stored offset field above zero, so a kept word is never mistaken for the empty one.
  if (second >= 0 && second < kCachedSeconds && local.tm_gmtoff > -kOffsetBias && local.tm_gmtoff < kOffsetBias) {
    offset_of_second.store(static_cast<std::uint64_t>(second) << kOffsetBits |
                               static_cast<std::uint64_t>(local.tm_gmtoff + kOffsetBias),
                           std::memory_order_relaxed);
  }
  return local.tm_gmtoff;
}

}  // namespace

std::int64_t RealClock::LocalMs() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return (static_cast<std::int64_t>(ts.tv_sec) + ZoneOffsetAt(ts.tv_sec)) * 1000 + ts.tv_nsec / 1000000;
}

void RealClock::Sleep(std::int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  else std::this_thread::yield();
}

ManualClock::ManualClock() {
  SYSTEMTIME start;
  start.wYear = 2026;
  start.wMonth = 1;
  start.wDay = 5;
  start.wHour = 9;
  local_offset_ms_ = SystemTimeToLocalMs(start);
}

std::int64_t ManualClock::NowMs() const { return now_ms_.load(); }

std::int64_t ManualClock::LocalMs() const { return now_ms_.load() + local_offset_ms_.load(); }

// Zero or a negative step leaves the time alone but still wakes the waiters.
void ManualClock::Advance(std::int64_t ms) {
  if (ms > 0) now_ms_ += ms;
  WakeAllTargets();
}

bool ManualClock::AdvanceWhenIdle(std::int64_t deadline) {
  if (!auto_advance_ || deadline == kNoDeadline) return false;
  std::int64_t now = now_ms_.load();
  // Time only moves forward here: if another thread has already passed this deadline, the loop
  // ends without setting the clock back.
  while (now < deadline && !now_ms_.compare_exchange_weak(now, deadline)) {
  }
  WakeAllTargets();
  return true;
}

// Patience is measured in real time, since the manual clock may be standing still.
bool ManualClock::AwaitIdleWaits(std::size_t count, std::chrono::milliseconds patience) {
  std::unique_lock<std::mutex> lock(idle_mutex_);
  return idle_changed_.wait_for(lock, patience, [&] { return idle_waits_ >= count; });
}

void ManualClock::BeginIdleWait() {
  {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    ++idle_waits_;
  }
  idle_changed_.notify_all();
}

// No notification is needed, because a falling count cannot satisfy AwaitIdleWaits.
void ManualClock::EndIdleWait() {
  std::lock_guard<std::mutex> lock(idle_mutex_);
  --idle_waits_;
}

void ManualClock::SetLocalTime(const SYSTEMTIME& local) {
  // Only the offset changes, so tick counts and pending deadlines stay where they were.
  local_offset_ms_ = SystemTimeToLocalMs(local) - now_ms_.load();
  WakeAllTargets();
}

// Must not be called with a ClockCondition's mutex held, because waking the targets takes that
// mutex.
std::shared_ptr<Clock> SetClock(std::shared_ptr<Clock> clock) {
  ClockHolder& holder = Holder();
  std::lock_guard<std::mutex> guard(holder.mutex);
  std::shared_ptr<Clock> previous = holder.all.back();  // the last installed is the current one
  holder.all.push_back(std::move(clock));
  holder.current = holder.all.back().get();
  WakeAllTargets();
  return previous;
}

Clock& GetClock() { return *Holder().current.load(); }

ManualClock& UseManualClock() {
  auto clock = std::make_shared<ManualClock>();
  ManualClock& ref = *clock;
  SetClock(std::move(clock));
  return ref;
}

void UseRealClock() { SetClock(std::make_shared<RealClock>()); }

void RegisterWakeTarget(const std::shared_ptr<WakeTarget>& target) {
  WakeRegistry& registry = Wakers();
  std::lock_guard<std::mutex> guard(registry.mutex);
  // Targets are held weakly; expired entries are cleared at each registration to keep the list
  // from growing.
  std::erase_if(registry.targets, [](const auto& weak) { return weak.expired(); });
  registry.targets.push_back(target);
}

void WakeAllTargets() {
  std::vector<std::shared_ptr<WakeTarget>> live;
  {
    WakeRegistry& registry = Wakers();
    std::lock_guard<std::mutex> guard(registry.mutex);
    for (const auto& weak : registry.targets) {
      // The strong reference keeps the target alive until its Wake has returned.
      if (auto target = weak.lock()) live.push_back(std::move(target));
    }
  }
  // Woken outside the registry's lock: a target takes its own lock to wake.
  for (const auto& target : live) target->Wake();
}

std::shared_ptr<ClockCondition> ClockCondition::Create() {
  std::shared_ptr<ClockCondition> condition(new ClockCondition);
  // Registration needs a shared pointer to the finished object, so the constructor could not do
  // it.
  RegisterWakeTarget(condition);
  return condition;
}

// The lock must hold this condition's mutex, so that Wake cannot slip in between the check and the
// wait. A condition that is ready at the deadline still counts as success, and the clock is
// fetched anew on each pass because it may have been replaced.
bool ClockCondition::WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadline_ms,
                               const std::function<bool()>& ready) {
  for (;;) {
    if (ready()) return true;
    Clock& clock = GetClock();
    const std::int64_t now = clock.NowMs();
    if (now >= deadline_ms) return false;
    if (clock.IsManual() || deadline_ms == kNoDeadline) {
      internal::IdleWait idle(clock, deadline_ms);
      // Real time says nothing about a manual deadline, so this wait has no timeout and relies on
      // a wake.
      cv_.wait(lock);
    } else {
      cv_.wait_for(lock, std::chrono::milliseconds(deadline_ms - now));
    }
  }
}

void ClockCondition::Wake() {
  std::lock_guard<std::mutex> guard(mutex_);
  cv_.notify_all();
}

// Wraps to zero after 2^32 ms, about 49.7 days, so compare ticks by unsigned subtraction.
DWORD GetTickCount() { return static_cast<DWORD>(GetClock().NowMs()); }

void Sleep(DWORD ms) { GetClock().Sleep(ms); }

SYSTEMTIME GetLocalTime() { return LocalMsToSystemTime(GetClock().LocalMs()); }

std::int64_t DeadlineAfter(DWORD ms) {
  return ms == INFINITE ? kNoDeadline : GetClock().NowMs() + ms;
}

SYSTEMTIME LocalMsToSystemTime(std::int64_t local_ms) {
  std::int64_t days = local_ms / 86400000;
  std::int64_t rest = local_ms % 86400000;
  // Division truncates toward zero, so times before 1970 are moved to the day below: -1 ms becomes
  // day -1 with 86399999 ms left, 23:59:59.999.
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  // Civil date from days since 1970-01-01.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);

  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(m);
  t.wDay = static_cast<WORD>(d);
  // Sunday is 0. Adding 11, which is 4 plus a full week, keeps the sum positive for negative days;
  // day 20458 gives 15 % 7 = 1, a Monday.
  t.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.wHour = static_cast<WORD>(rest / 3600000);
  t.wMinute = static_cast<WORD>(rest / 60000 % 60);
  t.wSecond = static_cast<WORD>(rest / 1000 % 60);
  t.wMilliseconds = static_cast<WORD>(rest % 1000);
  return t;
}

// The day of the week is ignored. 2026-01-05 09:00 gives 1767603600000.
std::int64_t SystemTimeToLocalMs(const SYSTEMTIME& t) {
  const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay);
  return ((days * 24 + t.wHour) * 60 + t.wMinute) * 60000 + t.wSecond * 1000 + t.wMilliseconds;
}

}  // namespace winport
