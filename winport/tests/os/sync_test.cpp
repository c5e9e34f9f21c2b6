/*
 * Tests the critical section, the events and the wait on several events, with std::async supplying
 * the other threads. Where a timeout matters, a manual clock replaces the real one: the test waits
 * until the waiters are idle, moves the clock by hand and then collects the results from the
 * futures. Other tests use a timeout of 0 to probe a state without blocking, which itself consumes
 * the signal of an auto-reset event.
 */
#include "winport/os/sync.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "winport/os/clock.h"
#include "winport/testing/scoped_clock.h"

namespace winport {
namespace {

TEST(SyncTest, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
  CriticalSection section;
  // Tries from a new thread, because the owning thread would get in again. It leaves on the thread
  // that entered, and get() waits for the outcome before the test goes on.
  const auto other_thread_enters = [&] {
    return std::async(std::launch::async, [&] {
      const bool entered = section.TryEnter();
      if (entered) section.Leave();
      return entered;
    }).get();
  };

  section.Enter();
  {
    // The depth goes 1 with Enter, 2 with the lock, 3 with TryEnter, then back to 2 and, at the
    // end of the block, 1. The section is therefore still held at the next check and becomes free
    // only with the last Leave.
    CriticalSection::Lock again(section);
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
  }
  EXPECT_FALSE(other_thread_enters());
  section.Leave();
  EXPECT_TRUE(other_thread_enters());
}

TEST(SyncTest, AutoResetSetReleasesExactlyOneWaiter) {
  // Installed before the waiters start, so their deadlines are measured on the manual clock.
  const testing::ScopedManualClock scoped_clock;
  ManualClock& clock = *scoped_clock;
  Event event(Event::ResetMode::kAuto);
  std::vector<std::future<bool>> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.push_back(std::async(std::launch::async, [&] { return event.Wait(1000); }));
  }
  // Set once every waiter waits and before the clock moves, so none can have
  // timed out yet; the others time out once the clock passes their deadline.
  ASSERT_TRUE(clock.AwaitIdleWaits(4));
  event.Set();
  clock.Advance(1000);
  int released = 0;
  // get() blocks until each waiter has returned, so the sum counts finished waits: one true and
  // three timeouts.
  for (auto& waiter : waiters) released += waiter.get() ? 1 : 0;
  EXPECT_EQ(released, 1);
  // The signal went to the released waiter and must not be left over for a later one.
  EXPECT_FALSE(event.Wait(0));
}

TEST(SyncTest, ManualResetSetReleasesEveryWaiterAndStaysSet) {
  Event event(Event::ResetMode::kManual);
  std::vector<std::future<bool>> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.push_back(std::async(std::launch::async, [&] { return event.Wait(INFINITE); }));
  }
  // There is no need to wait until the threads are blocked: the event stays set, so a thread that
  // arrives late passes too.
  event.Set();
  for (auto& waiter : waiters) EXPECT_TRUE(waiter.get());
  EXPECT_TRUE(event.Wait(0));
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

TEST(SyncTest, InitialStateCountsAsSet) {
  // Starts set. The first wait takes the signal, so the second finds none.
  Event event(Event::ResetMode::kAuto, true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
}

TEST(SyncTest, TimedWaitEndsWhenTheClockPassesTheDeadlineAndNotBefore) {
  const testing::ScopedManualClock scoped_clock;
  ManualClock& clock = *scoped_clock;
  Event event(Event::ResetMode::kManual);
  auto waiter = std::async(std::launch::async, [&] {
    // Read inside the thread before it waits. The test moves the clock only once that wait is
    // idle, so the difference is exactly the time advanced, 999 + 1 = 1000.
    const std::int64_t start = GetClock().NowMs();
    const bool set = event.Wait(1000);
    return std::pair(set, GetClock().NowMs() - start);
  });
  ASSERT_TRUE(clock.AwaitIdleWaits(1));
  clock.Advance(999);
  // A zero timeout polls the future without blocking.
  EXPECT_EQ(waiter.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "not before the deadline";
  clock.Advance(1);
  const auto [signalled, waited_ms] = waiter.get();
  EXPECT_FALSE(signalled);
  EXPECT_EQ(waited_ms, 1000);
}

TEST(SyncTest, SetEndsATimedWaitWhileTheClockStandsStill) {
  const testing::ScopedManualClock scoped_clock;
  const ManualClock& clock = *scoped_clock;
  Event event(Event::ResetMode::kAuto);
  auto waiter = std::async(std::launch::async, [&] { return event.Wait(1000); });
  // May run before or after the waiter begins to wait. An auto-reset event stays set until a wait
  // takes it, so either order ends in true.
  event.Set();
  EXPECT_TRUE(waiter.get());
  // The clock never moved, so the wait cannot have ended by its deadline.
  EXPECT_EQ(clock.NowMs(), 0);
}

TEST(SyncTest, WaitForMultipleEventsTakesWhatEndsTheWait) {
  // Events 0 and 1 reset automatically, event 2 by hand.
  struct Case {
    const char* name;
    std::array<bool, 3> set_before;
    bool wait_all;
    DWORD result;
    std::array<bool, 3> set_after;
  };
  // Waiting for any takes only the event that ended the wait: with events 1 and 2 set the result
  // is index 1, and event 1 alone is reset. Waiting for all takes everything or nothing, so with
  // event 1 missing, event 0 stays set. Event 2 keeps its state in each case because it is reset
  // by hand.
  static const Case kCases[] = {
      {"any, none set", {false, false, false}, false, WAIT_TIMEOUT, {false, false, false}},
      {"any, lowest set index wins", {false, true, true}, false, WAIT_OBJECT_0 + 1,
       {false, false, true}},
      {"any, manual event stays set", {false, false, true}, false, WAIT_OBJECT_0 + 2,
       {false, false, true}},
      {"all, one missing resets nothing", {true, false, true}, true, WAIT_TIMEOUT,
       {true, false, true}},
      {"all set", {true, true, true}, true, WAIT_OBJECT_0, {false, false, true}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // New events for each case, so no state carries over from the one before.
    Event e0(Event::ResetMode::kAuto, c.set_before[0]);
    Event e1(Event::ResetMode::kAuto, c.set_before[1]);
    Event e2(Event::ResetMode::kManual, c.set_before[2]);
    std::vector<Event*> events = {&e0, &e1, &e2};
    EXPECT_EQ(WaitForMultipleEvents(events, c.wait_all, 0), c.result);
    // Each Wait(0) reads the state but also resets an auto-reset event, so each event is probed
    // just once.
    EXPECT_EQ((std::array<bool, 3>{e0.Wait(0), e1.Wait(0), e2.Wait(0)}), c.set_after);
  }
}

TEST(SyncTest, WaitForAllEndsOnlyWhenTheLastEventIsSet) {
  Event first(Event::ResetMode::kAuto), second(Event::ResetMode::kAuto);
  std::vector<Event*> events = {&first, &second};
  auto waiter =
      std::async(std::launch::async, [&] { return WaitForMultipleEvents(events, true, INFINITE); });
  first.Set();
  // The waiter must not take `first` alone: it can still be taken here.
  EXPECT_TRUE(first.Wait(0));
  // Set again because the probe above consumed the signal; without this the waiter would never
  // finish.
  first.Set();
  second.Set();
  EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
  // Both signals must have been taken together when the wait ended.
  EXPECT_FALSE(first.Wait(0));
  EXPECT_FALSE(second.Wait(0));
}

TEST(SyncTest, WaitForMultipleEventsRefusesAnEmptyListOrANullEvent) {
  Event event(Event::ResetMode::kManual, true);
  std::vector<Event*> none;
  // The valid event is already set, so a wait that looked at it first and stopped there would
  // succeed. The null entry has to make the whole call fail.
  std::vector<Event*> with_null = {&event, nullptr};
  EXPECT_EQ(WaitForMultipleEvents(none, false, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleEvents(with_null, false, 0), WAIT_FAILED);
}

}  // namespace
}  // namespace winport
