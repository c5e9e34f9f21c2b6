// UTC as local time on winport's clock less the settled zone offset.
#include "winport/os/system_time.h"

#include <gtest/gtest.h>

#include "winport/os/clock.h"
#include "winport/testing/scoped_clock.h"

namespace winport {
namespace {

// Reads UTC through GetSystemTime while a manual clock holds 08:30 on 1 January 2026, once each
// for a positive, a zero and a negative zone offset.
TEST(SystemTimeTest, UtcIsLocalTimeLessTheZoneOffset) {
  const testing::ScopedManualClock scoped_clock;
  ManualClock& clock = *scoped_clock;
  SYSTEMTIME local;
  local.wYear = 2026;
  local.wMonth = 1;
  local.wDay = 1;
  local.wHour = 8;
  local.wMinute = 30;
  clock.SetLocalTime(local);
  struct Case {
    const char* name;
    int offset_minutes;
    WORD year, month, day, hour, minute;
  } cases[] = {
      {"Seoul, the day before in UTC", 540, 2025, 12, 31, 23, 30},
      {"UTC itself", 0, 2026, 1, 1, 8, 30},
      {"west of Greenwich", -300, 2026, 1, 1, 13, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 08:30 less 540 minutes is 23:30 on 31 December 2025, so day, month and year all change; less
    // -300 minutes it is 13:30 the same day.
    SetUtcOffsetMinutes(c.offset_minutes);
    EXPECT_EQ(GetUtcOffsetMinutes(), c.offset_minutes);
    const SYSTEMTIME utc = GetSystemTime();
    EXPECT_EQ(utc.wYear, c.year);
    EXPECT_EQ(utc.wMonth, c.month);
    EXPECT_EQ(utc.wDay, c.day);
    EXPECT_EQ(utc.wHour, c.hour);
    EXPECT_EQ(utc.wMinute, c.minute);
  }
  // The offset is set apart from the scoped clock, so it is cleared here.
  SetUtcOffsetMinutes(std::nullopt);
}

}  // namespace
}  // namespace winport
