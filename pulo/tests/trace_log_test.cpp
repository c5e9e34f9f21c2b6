// The trace records and the daily trace file.
#include "trace_log.h"

#include <gtest/gtest.h>

#include "winport/testing/scoped_clock.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/os/clock.h"
#include "winport/os/system_time.h"
#include "winport/base/text.h"

namespace pulo {
namespace {

winport::SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second, int ms) {
  winport::SYSTEMTIME t;
  t.wYear = static_cast<winport::WORD>(year);
  t.wMonth = static_cast<winport::WORD>(month);
  t.wDay = static_cast<winport::WORD>(day);
  t.wHour = static_cast<winport::WORD>(hour);
  t.wMinute = static_cast<winport::WORD>(minute);
  t.wSecond = static_cast<winport::WORD>(second);
  t.wMilliseconds = static_cast<winport::WORD>(ms);
  return t;
}

// Nine hours separate the two times: 00:01:02 UTC is written as 09:01:02. At 23:30 UTC on 31
// December the record says 08:30, but the file keeps the date of the 31st. Without a title the
// text gets neither a time nor a line end.
TEST(TraceRecordTest, RecordsCarryKoreanTimeAndFilesTheUtcDate) {
  struct Case {
    const char* name;
    winport::SYSTEMTIME utc;
    const char* title;
    const char* record;
    const char* file;
  } cases[] = {
      {"a morning record", Time(2026, 1, 5, 0, 1, 2, 3), "title", "[09:01:02:003  title]\ttext\r\n",
       "C:\\Logs\\RTFLOG20260105.log"},
      {"23:30 UTC is 08 the next morning, filed under the UTC day", Time(2026, 12, 31, 23, 30, 0, 999), "t",
       "[08:30:00:999  t]\ttext\r\n", "C:\\Logs\\RTFLOG20261231.log"},
      {"an empty title leaves the text alone", Time(2026, 1, 5, 0, 0, 0, 0), "", "text",
       "C:\\Logs\\RTFLOG20260105.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatTraceRecord(c.utc, c.title, "text"), c.record);
    EXPECT_EQ(TraceFilePath(c.utc), c.file);
  }
}

class TraceFileTest : public winport::testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    // 540 minutes are the nine hours of Korean time. The offset is set first so that the local
    // time below stands for the intended UTC time.
    winport::SetUtcOffsetMinutes(540);
    // 08:30 in Seoul on 6 January is 23:30 UTC on the 5th.
    clock_->SetLocalTime(Time(2026, 1, 6, 8, 30, 15, 250));
  }
  void TearDown() override {
    // The offset is shared by the whole process and would otherwise carry over into later tests.
    winport::SetUtcOffsetMinutes(std::nullopt);
    TempSandboxTest::TearDown();
  }
  winport::testing::ScopedManualClock clock_;
};

TEST_F(TraceFileTest, RecordsAreAppendedToTheFileOfTheUtcDayInAFolderMadeOnDemand) {
  const std::string title = winport::cp949(u8"리얼 등록");
  WriteLog(title, "first");
  // One millisecond turns 250 into 251 in the last record, which shows that the time is taken at
  // each write. The untitled text has no line end, so that record follows it directly.
  clock_->Advance(1);
  WriteLog("", "raw");
  WriteLog("second", "text");
  EXPECT_EQ(ReadHostFile("C/Logs/RTFLOG20260105.log"),
            "[08:30:15:250  " + title + "]\tfirst\r\nraw[08:30:15:251  second]\ttext\r\n");
}

TEST_F(TraceFileTest, ARecordThatCannotBeWrittenIsLostQuietly) {
  // A plain file named Logs keeps the folder from being made, so WriteLog has nowhere to write; it
  // must return normally and leave that file as it was.
  WriteHostFile("C/Logs", "a file where the folder should be");
  WriteLog("title", "text");
  EXPECT_EQ(ReadHostFile("C/Logs"), "a file where the folder should be");
}

}  // namespace
}  // namespace pulo
