// Worker threads and waking a thread's loop from another thread.
#include "winport/loop/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "winport/os/clock.h"
#include "winport/ui/message_loop.h"
#include "winport/os/sync.h"
#include "winport/testing/pump.h"
#include "winport/testing/recording_window.h"

namespace winport {
namespace {

using testing::PumpUntilPatient;
using testing::RecordingWindow;

// On a manual clock a pump has no time-out to fall back on: only a wake-up
// makes it look at its condition again.
class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { UseManualClock(); }
  void TearDown() override { UseRealClock(); }
};

TEST_F(ThreadTest, AWakerMakesAnotherThreadsPumpLookAgain) {
  std::atomic<bool> ready{false};
  Event release(Event::ResetMode::kManual);
  const Waker waker = CurrentThreadWaker();
  Thread worker;
  // The worker stays alive past its wake, so its end cannot be what wakes us.
  ASSERT_TRUE(worker.Start([&] {
    ready = true;
    waker.Wake();
    release.Wait(INFINITE);
  }));
  EXPECT_TRUE(PumpUntilPatient([&] { return ready.load(); }));
  release.Set();
  EXPECT_TRUE(worker.Join());
}

TEST_F(ThreadTest, WakersOfNothingOrOfAnEndedThreadDoNothing) {
  Waker of_ended;
  Thread worker;
  ASSERT_TRUE(worker.Start([&] { of_ended = CurrentThreadWaker(); }));
  ASSERT_TRUE(worker.Join());
  of_ended.Wake();
  Waker().Wake();
}

TEST_F(ThreadTest, JoinAnswersWhatTheWorkerSendsAndLeavesPostsForTheLoop) {
  RecordingWindow window;
  ASSERT_TRUE(window.CreateTopLevel());
  window.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 1) return 7;
    return std::nullopt;
  };
  std::atomic<LRESULT> answer{0};
  Thread worker;
  ASSERT_TRUE(worker.Start([&] {
    PostMessage(window.hwnd(), WM_USER + 2);
    answer = SendMessage(window.hwnd(), WM_USER + 1);
  }));
  // Joining at once, before this thread pumps: the send is answered inside
  // the join, or the two threads would wait for each other.
  ASSERT_TRUE(worker.Join());
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(window.Count(WM_USER + 1), 1u);
  EXPECT_EQ(window.Count(WM_USER + 2), 0u) << "a posted message waits for the loop";
  PumpPending();
  EXPECT_EQ(window.Count(WM_USER + 2), 1u);
}

TEST_F(ThreadTest, AStopWakesAPumpingWorkerAndItsEndWakesTheStarter) {
  Thread worker;
  ASSERT_TRUE(worker.Start([](std::stop_token stop) { PumpUntil([&] { return stop.stop_requested(); }); }));
  EXPECT_TRUE(worker.running());
  worker.RequestStop();
  EXPECT_TRUE(worker.stop_requested());
  EXPECT_TRUE(PumpUntilPatient([&] { return !worker.running(); }));
  EXPECT_TRUE(worker.Join());
}

TEST_F(ThreadTest, StartAndJoinRules) {
  Thread worker;
  EXPECT_FALSE(worker.Join()) << "nothing started";
  std::atomic<bool> joined_itself{true};
  Event release(Event::ResetMode::kManual);
  ASSERT_TRUE(worker.Start([&] {
    joined_itself = worker.Join();
    release.Wait(INFINITE);
  }));
  EXPECT_FALSE(worker.Start([] {})) << "one worker at a time";
  EXPECT_TRUE(worker.joinable());
  release.Set();
  EXPECT_TRUE(worker.Join());
  EXPECT_FALSE(joined_itself) << "a worker cannot join itself";
  EXPECT_FALSE(worker.joinable());
  EXPECT_FALSE(worker.running());
  EXPECT_TRUE(worker.Start([] {})) << "a joined Thread starts again";
}

TEST_F(ThreadTest, DestroyingAThreadStopsAndJoinsIt) {
  std::atomic<bool> stopped{false};
  {
    Thread worker;
    ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
      PumpUntil([&] { return stop.stop_requested(); });
      stopped = true;
    }));
  }
  EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace winport
