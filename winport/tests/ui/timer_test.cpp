// Timers, the message loop and modal pumping on the manual clock.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>

#include "winport/os/clock.h"
#include "winport/ui/message_loop.h"
#include "winport/os/sync.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_clock.h"
#include "winport/loop/thread.h"

namespace winport {
namespace {

using testing::RecordingWindow;

// Time stands still here until the manual clock is moved, so due times can be checked to the
// millisecond. clock_ is declared before window_, so it exists before the window and outlives it.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window_.CreateTopLevel()); }

  // Each comparison adds 0 or 1. The count covers everything the window has recorded and a read
  // does not reset it, so tests expect 1 and then 2.
  std::size_t Ticks(std::uintptr_t id) {
    std::size_t n = 0;
    for (const auto& r : window_.UserMessages()) n += r.message == WM_TIMER && r.wParam == id;
    return n;
  }

  testing::ScopedManualClock clock_;
  RecordingWindow window_;
};

TEST_F(TimerTest, TenSecondTimerFiresAfterTenSecondsAndNotBefore) {
  ASSERT_NE(SetTimer(window_.hwnd(), 99999, 10000), 0u);
  clock_->Advance(9999);
  PumpPending();
  EXPECT_EQ(Ticks(99999), 0u);
  clock_->Advance(1);
  PumpPending();
  EXPECT_EQ(Ticks(99999), 1u);
  clock_->Advance(10000);
  PumpPending();
  EXPECT_EQ(Ticks(99999), 2u);
}

TEST_F(TimerTest, MissedPeriodsAreNotCaughtUp) {
  SetTimer(window_.hwnd(), 1, 1000);
  // Five whole periods pass, yet one tick comes. The next is due at 5500 + 1000 = 6500, so 6499
  // still shows one tick; a timer kept to multiples of 1000 would have fired again at 6000.
  clock_->Advance(5500);
  PumpPending();
  EXPECT_EQ(Ticks(1), 1u);
  clock_->Advance(999);
  PumpPending();
  EXPECT_EQ(Ticks(1), 1u) << "the next period counts from the last firing";
  clock_->Advance(1);
  PumpPending();
  EXPECT_EQ(Ticks(1), 2u);
}

TEST_F(TimerTest, KillStopsAndSetAgainRestartsThePeriod) {
  SetTimer(window_.hwnd(), 5, 1000);
  clock_->Advance(800);
  // The due time moves from 1000 to 1800, so nothing has fired at 1600 and the next 200 bring the
  // tick.
  SetTimer(window_.hwnd(), 5, 1000);  // restarts from now
  clock_->Advance(800);
  PumpPending();
  EXPECT_EQ(Ticks(5), 0u);
  clock_->Advance(200);
  PumpPending();
  EXPECT_EQ(Ticks(5), 1u);
  EXPECT_TRUE(KillTimer(window_.hwnd(), 5));
  EXPECT_FALSE(KillTimer(window_.hwnd(), 5));
  clock_->Advance(5000);
  PumpPending();
  EXPECT_EQ(Ticks(5), 1u);
}

TEST_F(TimerTest, DestroyingTheWindowKillsItsTimers) {
  SetTimer(window_.hwnd(), 7, 100);
  const HWND hwnd = window_.hwnd();
  DestroyWindow(hwnd);
  EXPECT_FALSE(KillTimer(hwnd, 7));
}

TEST_F(TimerTest, ThreadTimerWithCallbackGetsItsOwnId) {
  // A lambda without captures can still reach a static. Clearing it in the body keeps a repeated
  // run in the same process from starting at the old count.
  static int calls;
  calls = 0;
  // With no window and an id of 0 the timer picks its own id, which KillTimer needs later.
  const auto id = SetTimer(0, 0, 50, [](HWND, UINT, std::uintptr_t, DWORD) { ++calls; });
  ASSERT_NE(id, 0u);
  clock_->Advance(50);
  PumpPending();
  EXPECT_EQ(calls, 1);
  KillTimer(0, id);
}

TEST_F(TimerTest, TimersComeAfterPostedMessages) {
  SetTimer(window_.hwnd(), 3, 100);
  // The timer is already due before the message is posted, yet the post must be handled first.
  clock_->Advance(100);
  PostMessage(window_.hwnd(), WM_USER + 9);
  PumpPending();
  const auto got = window_.UserMessages();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_USER + 9);
  EXPECT_EQ(got[1].message, WM_TIMER);
}

TEST_F(TimerTest, PumpUntilTimesOutOnTheClockWithoutRealWaiting) {
  // Another thread moves the clock once the wait has begun, as a test
  // driving a modal wait would.
  Thread mover;
  // The idle waits keep the threads in step: the clock moves once the main thread sits in its
  // timed wait. After 19999 the loop must go back to waiting, and the last 1 reaches the limit of
  // 20000.
  ASSERT_TRUE(mover.Start([&] {
    ASSERT_TRUE(clock_->AwaitIdleWaits(1));
    clock_->Advance(19999);
    ASSERT_TRUE(clock_->AwaitIdleWaits(1));
    clock_->Advance(1);
  }));
  EXPECT_FALSE(PumpUntil([] { return false; }, 20000));
  EXPECT_EQ(clock_->NowMs(), 20000);
  mover.Join();
}

TEST_F(TimerTest, AutoAdvanceJumpsToTheNextDeadlineWhenIdle) {
  clock_->SetAutoAdvance(true);
  SetTimer(window_.hwnd(), 11, 5000);
  EXPECT_TRUE(PumpUntil([&] { return Ticks(11) == 1; }, 60000));
  EXPECT_EQ(clock_->NowMs(), 5000);
  // The timer still ticks every 5000 during this wait without ending it. The limit counts from the
  // current 5000, so the clock stops at 25000.
  EXPECT_FALSE(PumpUntil([] { return false; }, 20000));
  EXPECT_EQ(clock_->NowMs(), 25000);
}

TEST_F(TimerTest, QuitEndsAModalLoopAndReachesTheOuterLoop) {
  PostQuitMessage(3);
  // With no time limit and a condition that never holds, the quit message is what ends this pump.
  // It must also be left for RunMessageLoop, which takes its result 3 from it.
  EXPECT_FALSE(PumpUntil([] { return false; }));
  EXPECT_EQ(RunMessageLoop(), 3);
}

TEST_F(TimerTest, ModalLoopKeepsHandlingPostsAndTimers) {
  SetTimer(window_.hwnd(), 1, 1000);
  PostMessage(window_.hwnd(), WM_USER);
  bool closed = false;
  window_.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_TIMER) closed = true;
    return std::nullopt;
  };
  // The pump has no limit and nothing else moves the clock, so without this the timer would never
  // come due and the test would hang.
  clock_->SetAutoAdvance(true);
  EXPECT_TRUE(PumpUntil([&] { return closed; }));
  EXPECT_EQ(window_.Count(WM_USER), 1u);
}

TEST(ClockTest, LocalTimeBreaksDownAndRoundTrips) {
  // The third field, the day of the week, is 0 in each input, so the expected day must come from
  // the date: 29 February 2024 is a Thursday, 4. The last case lies before 1970, where a count
  // from that year is negative and division truncating towards zero would give the wrong day.
  struct Case {
    const char* name;
    SYSTEMTIME time;
    WORD day_of_week;
  } cases[] = {
      {"epoch", {1970, 1, 0, 1, 0, 0, 0, 0}, 4},
      {"leap day", {2024, 2, 0, 29, 23, 59, 59, 999}, 4},
      {"year end", {2026, 12, 0, 31, 12, 0, 0, 0}, 4},
      {"before epoch", {1969, 12, 0, 31, 1, 2, 3, 4}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SYSTEMTIME back = LocalMsToSystemTime(SystemTimeToLocalMs(c.time));
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wMonth, c.time.wMonth);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wHour, c.time.wHour);
    EXPECT_EQ(back.wMinute, c.time.wMinute);
    EXPECT_EQ(back.wSecond, c.time.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
    EXPECT_EQ(back.wDayOfWeek, c.day_of_week);
  }
}

// The zone's offset is kept from one read to the next within a second: each
// read, the one that looks it up and those that reuse it, must be the zone's
// time of the C library.
TEST(ClockTest, RealClockReadsTheZonesLocalTime) {
  const RealClock clock;
  // The clock's own second, not time(): that one may lag a tick behind it.
  const auto now = [] {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
  };
  for (int read = 0; read < 3; ++read) {
    SCOPED_TRACE(read);
    const time_t before = now();
    const std::int64_t local_ms = clock.LocalMs();
    const time_t after = now();
    tm zone{};
    localtime_r(&before, &zone);
    // The two outer reads bracket the clock's own. With before and after both 100 and an offset of
    // 3600, local_ms must lie from 3700000 to 3700999; the 1 added to after admits the
    // milliseconds within that second.
    EXPECT_GE(local_ms, (before + zone.tm_gmtoff) * 1000);
    EXPECT_LT(local_ms, (after + 1 + zone.tm_gmtoff) * 1000);
  }
}

TEST(ClockTest, ManualClockMovesLocalTimeAndTicksTogether) {
  const testing::ScopedManualClock scoped_clock;
  ManualClock& clock = *scoped_clock;
  SYSTEMTIME start{2026, 12, 0, 17, 15, 29, 0, 0};
  clock.SetLocalTime(start);
  const DWORD ticks = GetTickCount();
  // The 61 seconds carry into the minute, so 15:29:00 becomes 15:30:01.
  Sleep(61000);  // a manual clock's sleep moves it on
  EXPECT_EQ(GetTickCount() - ticks, 61000u);
  const SYSTEMTIME now = GetLocalTime();
  EXPECT_EQ(now.wHour, 15);
  EXPECT_EQ(now.wMinute, 30);
  EXPECT_EQ(now.wSecond, 1);
}

TEST(ClockTest, ClockConditionTimedWaitEndsWhenTheClockPassesTheDeadline) {
  const testing::ScopedManualClock scoped_clock;
  ManualClock& clock = *scoped_clock;
  auto condition = ClockCondition::Create();
  std::atomic<bool> timed_out{false};
  const std::int64_t deadline = clock.NowMs() + 3000;
  Thread waiter;
  ASSERT_TRUE(waiter.Start([&] {
    std::unique_lock<std::mutex> lock(condition->mutex());
    timed_out = !condition->WaitUntil(lock, deadline, [] { return false; });
  }));
  // Without this the check at 2999 could pass merely because the waiter had not begun to wait.
  ASSERT_TRUE(clock.AwaitIdleWaits(1));
  clock.Advance(2999);
  EXPECT_FALSE(timed_out);
  clock.Advance(1);
  waiter.Join();
  EXPECT_TRUE(timed_out);
}

TEST(ClockTest, AwaitIdleWaitsCountsOnlyWaitsWithADeadline) {
  const testing::ScopedManualClock scoped_clock;
  ManualClock& clock = *scoped_clock;
  Event never(Event::ResetMode::kManual);
  Thread forever;
  ASSERT_TRUE(forever.Start([&] { never.Wait(INFINITE); }));
  EXPECT_FALSE(clock.AwaitIdleWaits(1, std::chrono::milliseconds(0))) << "a wait without a deadline";
  Thread timed;
  ASSERT_TRUE(timed.Start([&] { never.Wait(1000); }));
  EXPECT_TRUE(clock.AwaitIdleWaits(1));
  clock.Advance(1000);
  timed.Join();
  // The untimed wait ends by this event and not by the clock, so it must be set before the join.
  never.Set();
  forever.Join();
}

}  // namespace
}  // namespace winport
