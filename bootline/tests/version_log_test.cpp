/*
 * Drives VersionLog against a sandboxed host folder with a hand-set clock, so file names and
 * deletions follow from dates the tests choose. The fixture swaps in the manual clock before each
 * test and puts the previous one back afterwards. A test sets the date before calling Start, then
 * compares the folder C:\Quillon\Bin\log, seen as C/Quillon/Bin/log under the sandbox root, with
 * what should remain.
 */
#include "install/version_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sandbox.h"
#include "winport/os/clock.h"

namespace bootline {
namespace {

namespace fs = std::filesystem;

class VersionLogTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    clock_ = std::make_shared<winport::ManualClock>();
    previous_clock_ = winport::SetClock(clock_);
  }
  void TearDown() override { winport::SetClock(previous_clock_); }

  void SetDate(winport::WORD year, winport::WORD month, winport::WORD day, winport::WORD hour = 9) {
    winport::SYSTEMTIME t;
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    clock_->SetLocalTime(t);
  }
  // Directory iteration has no fixed order, so the names are sorted to compare with a literal
  // list.
  std::vector<std::string> LogNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root() / "C/Quillon/Bin/log")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::shared_ptr<winport::ManualClock> clock_;
  std::shared_ptr<winport::Clock> previous_clock_;
};

// With March 2026 as the date, the 202602 files go, the lower-case name included, while 20260131
// stays and Start adds 20260301.
TEST_F(VersionLogTest, StartDeletesThePreviousMonthOnly) {
  struct Case {
    winport::WORD year, month;
    std::vector<std::string> before;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {2026, 3, {"VerLog.20260131", "VerLog.20260201", "VerLog.20260228", "verlog.20260210"},
       {"VerLog.20260131", "VerLog.20260301"}},
      // In January the previous month is December of the year before.
      {2027, 1, {"VerLog.20251201", "VerLog.20261105", "VerLog.20261205", "VerLog.20261231"},
       {"VerLog.20251201", "VerLog.20261105", "VerLog.20270101"}},
  };
  for (const Case& c : cases) {
    // The fixture is set up once for the whole loop, so the first case's files must be cleared
    // here.
    fs::remove_all(root() / "C/Quillon");
    for (const std::string& name : c.before) WriteHostFile("C/Quillon/Bin/log/" + name, "old\r\n");
    SetDate(c.year, c.month, 1);
    VersionLog log("C:\\Quillon\\Bin", true);
    log.Start();
    EXPECT_EQ(LogNames(), c.after) << c.year;
  }
}

TEST_F(VersionLogTest, StartKeepsFoldersAndMakesTheLogFolder) {
  fs::create_directories(root() / "C/Quillon/Bin/log/VerLog.20260201.d");
  SetDate(2026, 3, 1);
  VersionLog("C:\\Quillon\\Bin", true).Start();
  EXPECT_EQ(LogNames(), (std::vector<std::string>{"VerLog.20260201.d", "VerLog.20260301"}));
}

TEST_F(VersionLogTest, LinesGoToTheFileOfTheirDay) {
  SetDate(2026, 12, 31, 23);
  VersionLog log("C:\\Quillon\\Bin", true);
  log.Start();
  log.Write("first");
  // One hour and five seconds takes 23:00:00 to 00:00:05 on 1 January 2027; Write must change
  // files without another Start.
  clock_->Advance(3'600'000 + 5'000);  // past midnight, into the new year
  log.Write("second");
  EXPECT_EQ(ReadHostFile("C/Quillon/Bin/log/VerLog.20261231"), "[23:00:00]:first\r\n");
  EXPECT_EQ(ReadHostFile("C/Quillon/Bin/log/VerLog.20270101"), "[00:00:05]:second\r\n");
  EXPECT_EQ(log.TodayPath(), "C:\\Quillon\\Bin\\log\\VerLog.20270101");
}

// The February file would be deleted in March if logging were on, so its survival shows the switch
// also stops the clean-up.
TEST_F(VersionLogTest, NothingIsWrittenWhileSwitchedOff) {
  WriteHostFile("C/Quillon/Bin/log/VerLog.20260201", "old");
  SetDate(2026, 3, 1);
  VersionLog log("C:\\Quillon\\Bin", false);
  log.Start();
  log.Write("line");
  EXPECT_EQ(LogNames(), std::vector<std::string>{"VerLog.20260201"});
}

}  // namespace
}  // namespace bootline
