/*
 * Checks the daily log, one file for each date, with the columns index, time, type, text and
 * source. Lines go in through FSetFileNameAndLine followed by FWriteLogToFile, or through a
 * LogSite and WriteLog. They wait in a buffer, so a test has to call FFlushLog, or write again
 * after a second has passed, before it reads the file. A LogCapture sees each line at once,
 * whether or not a log was started. The index can run on from one test to the next, so many tests
 * compare the lines without it.
 */
#include "terminal/logbook/logbook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "test_support.h"
#include "winport/base/debug_output.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

class LogbookTest : public SandboxTest {
 protected:
  void TearDown() override {
    // The flush has to come before the base class tears down, while the sandbox and the manual
    // clock that the waiting lines belong to are still in place.
    FFlushLog();
    SandboxTest::TearDown();
  }
  // The file's lines without their first column, the index, which runs on
  // through the day whatever test wrote before.
  std::string DayFileWithoutIndexes(const char* day) const {
    std::string text = DayFile(day);
    // Each round cuts from the start of a line through its first tab and then steps past the next
    // line feed, so 12, a tab and 09:00:00 becomes 09:00:00. It relies on each line holding a tab
    // and ending in a line feed.
    for (std::size_t line = 0; line < text.size(); line = text.find('\n', line) + 1) {
      text.erase(line, text.find('\t', line) + 1 - line);
    }
    return text;
  }
  std::string DayFile(const char* day) const {
    return ReadHostFile(std::filesystem::path("C/Terminal/user/log") / (std::string(day) + ".txt"));
  }
  // The expected texts rest on this clock: it starts at 09:00:00 on 5 January 2026 and moves only
  // when a test moves it.
  ScopedManualClock clock_;
};

TEST_F(LogbookTest, LinesCarryIndexTimeTypeTextAndSource) {
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "%s", winport::cp949(u8"자동주문시작").c_str()), 1);
  FSetFileNameAndLine("TradepilotView", 120);
  FWriteLogToFile("User ID : [%s]", "user1");
  FSetFileNameAndLine("SetOrder", 7);
  // Text that begins with Error gets the type Error. The tab becomes one blank and CR LF becomes
  // two, one for each character, so the columns and lines of the file stay intact.
  FWriteLogToFile("Error %s", "tab\there\r\nbreak");
  // A line its caller formatted is taken as it is, percent signs and all.
  FSetFileNameAndLine("CommOrderFO", 9);
  FWriteLogToFile("%s", "rate 50%d %s");
  FFlushLog();
  EXPECT_EQ(DayFile("20260105"),
            "1\t09:00:00\tInforMation\t" + winport::cp949(u8"자동주문시작") +
                "\t:0\r\n"
                "2\t09:00:00\tInforMation\tUser ID : [user1]\tTradepilotView:120\r\n"
                "3\t09:00:00\tError\tError tab here  break\tSetOrder:7\r\n"
                "4\t09:00:00\tInforMation\trate 50%d %s\tCommOrderFO:9\r\n");
}

TEST_F(LogbookTest, LinesAreBufferedForASecond) {
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  // Empties the buffer first, so that the second is counted from a known write.
  FFlushLog();
  FWriteLogToFile("one");
  FWriteLogToFile("two");
  EXPECT_EQ(DayFile("20260105").find("two"), std::string::npos);
  clock_->Advance(1000);
  // No flush is called here: this write finds that a second has passed and sends out the waiting
  // lines together with its own.
  FWriteLogToFile("three");
  EXPECT_NE(DayFile("20260105").find("three"), std::string::npos);
}

TEST_F(LogbookTest, ANewDayStartsANewFile) {
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  // 15 hours in milliseconds, counted from 09:00.
  clock_->Advance(15 * 3600 * 1000);  // 24:00
  FWriteLogToFile("after midnight");
  FFlushLog();
  EXPECT_EQ(DayFile("20260105").find("after midnight"), std::string::npos);
  // rfind with position 0 tests for a prefix. The new day's file numbers its lines from 1 again.
  EXPECT_EQ(DayFile("20260106").rfind("1\t00:00:00\tInforMation\tafter midnight", 0), 0u);
}

TEST_F(LogbookTest, AFileThatCannotBeWrittenKeepsItsLinesAndSaysWhy) {
  const auto faults = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(faults);
  // Clears the source an earlier test may have left on this thread, so the lines end in :0.
  FSetFileNameAndLine("", 0);
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  // The start line is still in the buffer at this point, so it must wait with the others and turn
  // up first once the file can be written.
  faults->MakeUnwritable(MapPath("C:\\Terminal\\user\\log\\20260105.txt"));
  const DebugOutputCapture debug;
  FWriteLogToFile("one");
  EXPECT_EQ(FFlushLog(), 0) << "the lines are not claimed written";
  clock_->Advance(1000);
  FWriteLogToFile("two");  // tried again a second later, and told once
  EXPECT_EQ(FFlushLog(), 0);
  EXPECT_EQ(DayFile("20260105"), "");
  ASSERT_EQ(debug.lines().size(), 1u);
  EXPECT_NE(debug.lines()[0].find("20260105.txt: Permission denied"), std::string::npos) << debug.lines()[0];

  faults->Clear();
  EXPECT_EQ(FFlushLog(), 1);
  // Each line keeps the time at which it was logged and not that of the late flush: one has
  // 09:00:00, two has 09:00:01.
  EXPECT_EQ(DayFileWithoutIndexes("20260105"),
            "09:00:00\tInforMation\tstart\t:0\r\n"
            "09:00:00\tInforMation\tone\t:0\r\n"
            "09:00:01\tInforMation\ttwo\t:0\r\n");
  EXPECT_EQ(debug.lines().size(), 2u) << "the end of the trouble is told as well";
}

TEST_F(LogbookTest, ALineCutByAFullDiskGoesOnWhereItStopped) {
  const auto faults = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(faults);
  // With a one-digit index the start line takes 33 bytes, so 7 bytes of the second line still fit
  // and the cut falls inside it.
  faults->FillDiskAfter(root(), 40);
  FSetFileNameAndLine("", 0);
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  FWriteLogToFile("a line longer than the room that is left on the disk");
  EXPECT_EQ(FFlushLog(), 0);
  EXPECT_EQ(DayFile("20260105").size(), 40u);
  faults->Clear();
  // The 40 bytes already in the file count as written. The flush must go on with the next byte;
  // starting the line over would leave a torn copy in front of it.
  EXPECT_EQ(FFlushLog(), 1);
  EXPECT_EQ(DayFileWithoutIndexes("20260105"),
            "09:00:00\tInforMation\tstart\t:0\r\n"
            "09:00:00\tInforMation\ta line longer than the room that is left on the disk\t:0\r\n");
}

TEST_F(LogbookTest, LinesWaitingForAFileUpTo4MegabytesThenTheOldestGo) {
  const auto faults = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(faults);
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  faults->MakeUnwritable(MapPath("C:\\Terminal\\user\\log\\20260105.txt"));
  const DebugOutputCapture debug;
  const std::string text(1000, 'x');
  constexpr int kLines = 5000;  // about 5 MB
  // Each line takes a little over 1000 bytes, so 5000 of them pass the limit of 4194304 bytes by
  // roughly a million, and about a fifth have to go.
  for (int i = 1; i <= kLines; ++i) FWriteLogToFile("%d %s", i, text.c_str());
  EXPECT_EQ(FFlushLog(), 0);
  faults->Clear();
  EXPECT_EQ(FFlushLog(), 1);

  const std::string file = DayFile("20260105");
  EXPECT_LE(file.size(), 4u * 1024 * 1024);
  // The slack lets the dropping overshoot by 64 KiB and about one line, so at least 4127668 bytes
  // must be left.
  EXPECT_GT(file.size(), 4u * 1024 * 1024 - 64 * 1024 - 1100) << "no more went than had to";
  EXPECT_EQ(file.find("start"), std::string::npos) << "the oldest lines went first";
  // The tabs on both sides make this match the whole text column of the last line, which must
  // survive.
  EXPECT_NE(file.find(winport::Format("\t%d %s\t", kLines, text.c_str())), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n") << "only whole lines went";
  bool told = false;
  // Searches all messages, because the failed write is reported through the same output.
  for (const std::string& line : debug.lines()) told = told || line.find("lines dropped") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(LogbookTest, AFolderThatCannotBeMadeStartsNoLog) {
  // A plain file takes the name of the parent folder, so the log folder below it cannot be
  // created.
  WriteHostFile("C/Terminal/user", "a file where the folder should be");
  const DebugOutputCapture debug;
  EXPECT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 0);
  ASSERT_EQ(debug.lines().size(), 1u);
  EXPECT_NE(debug.lines()[0].find("Logbook: cannot start the daily log"), std::string::npos) << debug.lines()[0];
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
    const std::string other = ReadHostFile("C/Other/20260105.txt");
    EXPECT_EQ(other.rfind("1\t09:00:00\tInforMation\tsecond\t:0\r\n", 0), 0u) << other;
    EXPECT_NE(other.find("3\t09:00:01\tInforMation\ttwo"), std::string::npos) << other;
  }
  EXPECT_NE(DayFile("20260105").find("later"), std::string::npos);
}

// The source is kept from one line to the next; a caller that names its file
// from a buffer it then changes must still see each line under the new name.
TEST_F(LogbookTest, TheSourceFollowsItsBufferAndLosesItsBreaks) {
  LogCapture capture;
  char buffer[32] = "OrderControl";
  FSetFileNameAndLine(buffer, 1);
  FWriteLogToFile("one");
  // The pointer stays the same and only the characters behind it change, so comparing pointers
  // alone would keep OrderControl as the source.
  std::strcpy(buffer, "Order\tView");
  FSetFileNameAndLine(buffer, 2);
  FWriteLogToFile("two");
  // A null name is accepted and gives an empty source, not the one set before.
  FSetFileNameAndLine(nullptr, 3);
  FWriteLogToFile("three");
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].source, "OrderControl");
  EXPECT_EQ(lines[1].source, "Order View");
  EXPECT_EQ(lines[2].source, "");
}

// Breaks are looked for a block of bytes at a time: one at each edge of a
// block, in a text shorter than a block and in the block that overlaps the one
// before it must all become blanks, in the file as in a capture.
TEST_F(LogbookTest, EveryTabAndBreakOfATextBecomesABlank) {
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  // cp949 characters have lead bytes above 0x7F; the search must leave them as they are while it
  // blanks the breaks beside them.
  const std::string korean = winport::cp949(u8"주문");
  // The lengths are laid out round 16 bytes. The third text has its break at index 15 and the
  // fifth at index 16. The sixth is 22 bytes long, so a last block of 16 starts at index 6 and
  // overlaps the first.
  const std::vector<std::string> texts = {
      "\t",
      "a\rb",
      "0123456789abcde\n",
      "\t123456789abcdef0123456789abcdef",
      "0123456789abcdef\t123456789abcdef",
      "0123456789abcdef0123\r\n",
      korean + "\t" + korean + "0123456789abcdef\n" + korean,
  };
  // Opened after the log was started, so it holds the texts alone, while the file begins with the
  // start line as well.
  LogCapture capture;
  FSetFileNameAndLine("Engine", 3);
  for (const std::string& text : texts) FWriteLogToFile("%s", text.c_str());
  FFlushLog();
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), texts.size());
  std::string expected = "09:00:00\tInforMation\tstart\t:0\r\n";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string blank = texts[i];
    // One blank for each character, so the text keeps its length and CR LF leaves two.
    for (char& c : blank) c = c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    EXPECT_EQ(lines[i].text, blank) << i;
    expected += "09:00:00\tInforMation\t" + blank + "\tEngine:3\r\n";
  }
  EXPECT_EQ(DayFileWithoutIndexes("20260105"), expected);
}

// The time is put together once a second: a line a second or a day later
// must not keep the last one's.
TEST_F(LogbookTest, EachLineTakesTheClocksTime) {
  FSetFileNameAndLine("", 0);
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  // 999 ms stays within 09:00:00, and the one millisecond added next reaches 09:00:01.
  clock_->Advance(999);
  FWriteLogToFile("same second");
  clock_->Advance(1);
  FWriteLogToFile("next second");
  winport::SYSTEMTIME next_day{};
  next_day.wYear = 2026;
  next_day.wMonth = 1;
  next_day.wDay = 6;
  next_day.wHour = 9;
  next_day.wSecond = 1;
  // Only the date differs from the line before. A time kept by hour, minute and second alone would
  // look current and put this line into the old day's file.
  clock_->SetLocalTime(next_day);  // the same second of the next day
  FWriteLogToFile("next day");
  FFlushLog();
  EXPECT_EQ(DayFileWithoutIndexes("20260105"),
            "09:00:00\tInforMation\tstart\t:0\r\n"
            "09:00:00\tInforMation\tsame second\t:0\r\n"
            "09:00:01\tInforMation\tnext second\t:0\r\n");
  EXPECT_EQ(DayFile("20260106"), "1\t09:00:01\tInforMation\tnext day\t:0\r\n");
}

// A site's line is printed from its format read once, or by vsnprintf when
// the format holds a conversion that reading does not take; either way it is
// the line the pair of calls writes.
TEST_F(LogbookTest, ASiteWritesTheLinesOfThePairOfCalls) {
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 1);
  LogCapture capture;
  static constexpr char8_t kOrder[] = u8"주문 전송 계좌:[%s] 수량:[%d] 번호:[%ld] 100%%";
  // The site holds the format in cp949 while WriteLog is handed the UTF-8 literal; the line comes
  // out in cp949, as the pair of calls would write it.
  const LogSite order("order_sender", 120, winport::cp949(kOrder));
  WriteLog(order, kOrder, "00712345", -3, -42L);
  static constexpr char kTexts[] = "[%s][%s]\t%s";
  const LogSite texts("Order\tView", 7, kTexts);
  const char* const null_text = nullptr;
  // A null text prints as (null), and the breaks inside an argument are blanked just like those in
  // the format.
  WriteLog(texts, kTexts, "", null_text, "x\r\ny");
  static constexpr char kError[] = "%s: %c%u";
  const LogSite error("engine", 9, kError);
  // The type is judged by the finished text: the format says nothing of an error, but ERROR as its
  // first argument makes the line one, whatever the letter case.
  WriteLog(error, kError, "ERROR", 'E', 5u);
  // The tab passed through %c becomes a blank, and -1 printed as unsigned gives 4294967295.
  WriteLog(error, kError, "Errors", '\t', -1);
  static constexpr char kWidth[] = "[%05d][%s]";
  const LogSite width("engine", 10, kWidth);
  // The width of 5 includes the sign, so -42 becomes -0042.
  WriteLog(width, kWidth, -42, "a\tb");
  static constexpr char kDouble[] = "price %.2f";
  const LogSite price("engine", 11, kDouble);
  WriteLog(price, kDouble, 250.1);
  static constexpr char kNothing[] = "no arguments";
  const LogSite nothing("engine", 12, kNothing);
  WriteLog(nothing, kNothing);
  FFlushLog();
  EXPECT_EQ(DayFileWithoutIndexes("20260105"),
            "09:00:00\tInforMation\tstart\t:0\r\n"
            "09:00:00\tInforMation\t" +
                winport::cp949(u8"주문 전송 계좌:[00712345] 수량:[-3] 번호:[-42] 100%") +
                "\torder_sender:120\r\n"
                "09:00:00\tInforMation\t[][(null)] x  y\tOrder View:7\r\n"
                "09:00:00\tError\tERROR: E5\tengine:9\r\n"
                "09:00:00\tError\tErrors:  4294967295\tengine:9\r\n"
                "09:00:00\tInforMation\t[-0042][a b]\tengine:10\r\n"
                "09:00:00\tInforMation\tprice 250.10\tengine:11\r\n"
                "09:00:00\tInforMation\tno arguments\tengine:12\r\n");
  const auto lines = capture.lines();
  // Seven WriteLog calls; the start line was written before the capture began.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1].text, "[][(null)] x  y");
  EXPECT_EQ(lines[1].source, "Order View");
  EXPECT_EQ(lines[1].line, 7);
  EXPECT_EQ(lines[2].type, "Error");
  EXPECT_EQ(lines[2].text, "ERROR: E5");
  EXPECT_EQ(lines[4].text, "[-0042][a b]");
  EXPECT_EQ(lines[4].type, "InforMation");
}

// A site names its own source and line: the thread's, set for the pair of
// calls, stays for the next of them.
TEST_F(LogbookTest, ASiteLeavesTheThreadsSourceAsItWas) {
  LogCapture capture;
  FSetFileNameAndLine("Engine", 3);
  static constexpr char kFormat[] = "site %d";
  const LogSite site("order_sender", 120, kFormat);
  // This call comes between the pair's two halves in time. If it stored its own source on the
  // thread, the next line would claim order_sender:120.
  WriteLog(site, kFormat, 1);
  FWriteLogToFile("pair");
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].source, "order_sender");
  EXPECT_EQ(lines[1].source, "Engine");
  EXPECT_EQ(lines[1].line, 3);
}

// Before a log is started its lines reach no file, but a capture sees them.
TEST_F(LogbookTest, ACaptureSeesASitesLinesBeforeTheLogStarts) {
  WriteHostFile("C/Terminal/user", "a file where the folder should be");
  const DebugOutputCapture debug;
  ASSERT_EQ(FCreateDailyFile("C:\\Terminal\\user\\log\\", "start"), 0);
  LogCapture capture;
  static constexpr char kFormat[] = "Error %s\t%d";
  const LogSite site("engine", 4, kFormat);
  // The type and the blanked tab show that the line is fully built even though no log file takes
  // it.
  WriteLog(site, kFormat, "code", 7);
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].type, "Error");
  EXPECT_EQ(lines[0].text, "Error code 7");
  EXPECT_EQ(lines[0].source, "engine");
}

TEST_F(LogbookTest, ACaptureSeesEveryLineAtOnce) {
  LogCapture capture;
  FSetFileNameAndLine("Engine", 3);
  // Neither a start nor a flush is called in this test, so the line can only have reached the
  // capture directly from the write.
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
