#include "terminal/logbook/logbook.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support.h"
#include "winport/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

class LogbookTest : public SandboxTest {
 protected:
  void TearDown() override {
    FFlushLog();
    SandboxTest::TearDown();
  }
  std::string DayFile(const char* day) const {
    std::ifstream in(root() / "C" / "Terminal" / "user" / "log" / (std::string(day) + ".txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ScopedManualClock clock_;
};

TEST_F(LogbookTest, LinesCarryIndexTimeTypeTextAndSource) {
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "%s", winport::cp949(u8"자동주문시작").c_str()), 1);
  FSetFileNameAndLine("TradepilotView", 120);
  FWriteLogToFile("User ID : [%s]", "user1");
  FSetFileNameAndLine("SetOrder", 7);
  FWriteLogToFile("Error %s", "tab\there\r\nbreak");
  FFlushLog();
  EXPECT_EQ(DayFile("20260105"),
            "1\t09:00:00\tInforMation\t" + winport::cp949(u8"자동주문시작") +
                "\t:0\r\n"
                "2\t09:00:00\tInforMation\tUser ID : [user1]\tTradepilotView:120\r\n"
                "3\t09:00:00\tError\tError tab here  break\tSetOrder:7\r\n");
}

TEST_F(LogbookTest, LinesAreBufferedForASecond) {
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  FFlushLog();
  FWriteLogToFile("one");
  FWriteLogToFile("two");
  EXPECT_EQ(DayFile("20260105").find("two"), std::string::npos);
  clock_->Advance(1000);
  FWriteLogToFile("three");
  EXPECT_NE(DayFile("20260105").find("three"), std::string::npos);
}

TEST_F(LogbookTest, ANewDayStartsANewFile) {
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  clock_->Advance(15 * 3600 * 1000);  // 24:00
  FWriteLogToFile("after midnight");
  FFlushLog();
  EXPECT_EQ(DayFile("20260105").find("after midnight"), std::string::npos);
  EXPECT_EQ(DayFile("20260106").rfind("1\t00:00:00\tInforMation\tafter midnight", 0), 0u);
}

TEST_F(LogbookTest, AStartInAnotherFolderNumbersFromOneAndCountsItsSecondFromTheStart) {
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "first"), 1);
  clock_->Advance(5000);
  FWriteLogToFile("later");
  {
    // A new clock behind the last write, as for a screen started by the next test or session.
    const ScopedManualClock restarted;
    ASSERT_EQ(FCreateDailyFile("C:\\Other\\", "second"), 1);
    FWriteLogToFile("one");
    restarted->Advance(1000);
    FWriteLogToFile("two");
    std::ifstream in(root() / "C" / "Other" / "20260105.txt", std::ios::binary);
    const std::string other((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(other.rfind("1\t09:00:00\tInforMation\tsecond\t:0\r\n", 0), 0u) << other;
    EXPECT_NE(other.find("3\t09:00:01\tInforMation\ttwo"), std::string::npos) << other;
  }
  EXPECT_NE(DayFile("20260105").find("later"), std::string::npos);
}

TEST_F(LogbookTest, ACaptureSeesEveryLineAtOnce) {
  LogCapture capture;
  FSetFileNameAndLine("Engine", 3);
  FWriteLogToFile("signal %d", 5);
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "signal 5");
  EXPECT_EQ(lines[0].source, "Engine");
  EXPECT_EQ(lines[0].line, 3);
  EXPECT_EQ(lines[0].time, "09:00:00");
}

}  // namespace
}  // namespace terminal
