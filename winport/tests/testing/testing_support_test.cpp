// What winport_testing promises every test binary: its own temporary sandbox,
// and scoped clock, responder and sandbox that put back what they change.
#include <gtest/gtest.h>

#include <filesystem>

#include "winport/os/clock.h"
#include "winport/shell/message_box.h"
#include "winport/os/path.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/testing/temp_sandbox.h"

namespace winport {
namespace {

namespace fs = std::filesystem;

// Checks that the test support isolates the sandbox root, current folder, clock and responder.
// This test uses no helper and so sees the sandbox that the test binary sets up by itself. The
// others note the current value, replace it inside an inner block and compare again once the
// helper's destructor has run.
TEST(TestingSupportTest, ATestWithoutAFixtureRunsInATemporarySandbox) {
  const fs::path root = SandboxRoot();
  EXPECT_NE(root, DefaultSandboxRoot());
  const fs::path temp = fs::weakly_canonical(fs::temp_directory_path());
  // Both sides are made canonical, because a symbolic link in the temporary path would make the
  // same folder compare as different.
  EXPECT_EQ(fs::weakly_canonical(root).parent_path(), temp) << root;
  EXPECT_TRUE(fs::is_directory(root / "C"));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\");
}

TEST(TestingSupportTest, ScopedClocksNestAndPutBackTheClockBefore) {
  // Held by address, so the very same clock object has to come back.
  const Clock* before = &GetClock();
  {
    const testing::ScopedManualClock outer;
    EXPECT_EQ(&GetClock(), &outer.get());
    {
      const testing::ScopedManualClock inner;
      inner->Advance(5000);
      EXPECT_EQ(GetClock().NowMs(), 5000);
    }
    EXPECT_EQ(&GetClock(), &outer.get());
    // The inner clock's 5000 ms left the outer one at 0.
    EXPECT_EQ(GetClock().NowMs(), 0);
  }
  EXPECT_EQ(&GetClock(), before);
}

TEST(TestingSupportTest, AScopedResponderAnswersOnlyWhileItLives) {
  const std::shared_ptr<Responder> before = GetResponder();
  {
    const testing::ScopedResponder responder;
    responder->QueueAnswer(IDNO);
    // The default of MB_YESNO is IDYES, so IDNO can only come from the queue.
    EXPECT_EQ(MessageBox(0, "text", "caption", MB_YESNO), IDNO);
    EXPECT_EQ(responder->boxes().size(), 1u);
  }
  EXPECT_EQ(GetResponder(), before);
}

TEST(TestingSupportTest, AScopedSandboxPutsBackTheRootAndFolderAndLeavesNothing) {
  const fs::path root_before = SandboxRoot();
  const std::string current_before = GetCurrentDirectory();
  // Declared outside the block so that the path can still be tested after the sandbox is gone.
  fs::path inside;
  {
    const testing::ScopedSandbox sandbox;
    ASSERT_TRUE(sandbox.ok());
    inside = sandbox.root();
    EXPECT_EQ(SandboxRoot(), inside);
    EXPECT_EQ(GetCurrentDirectory(), "C:\\");
    fs::create_directories(MapPath("C:\\Work"));
    // Moving away from the starting folder gives the destructor something to undo.
    ASSERT_TRUE(SetCurrentDirectory("C:\\Work"));
  }
  EXPECT_EQ(SandboxRoot(), root_before);
  EXPECT_EQ(GetCurrentDirectory(), current_before);
  // The sandbox still held C:\Work, so removal has to cover its contents as well.
  EXPECT_FALSE(fs::exists(inside));
}

}  // namespace
}  // namespace winport
