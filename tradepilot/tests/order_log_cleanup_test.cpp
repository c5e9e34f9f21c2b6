/*
 * Checks the range of order log entries to delete, worked out from a given time and a number of
 * months to keep, against fixed dates.
 */
#include "order_log_cleanup.h"

#include <gtest/gtest.h>

namespace tradepilot {
namespace {

TEST(OrderLogCleanupTest, RangeEndsBeforeTheKeptDaysAndNeverReachesToday) {
  struct Case {
    const char* name;
    int months;
    const char* to;
  };
  // 2026-01-05 09:30; 1080 days earlier is 2023-01-21.
  static const Case kCases[] = {
      {"one month keeps 29 days", 1, "20251207000000"},
      {"three months keep 89 days", 3, "20251008000000"},
      {"zero keeps today", 0, "20260104000000"},
      {"negative keeps today", -2, "20260104000000"},
  };
  // The third value is the day of the week, 1 for Monday; the fourth is the day.
  const winport::SYSTEMTIME now{2026, 1, 1, 5, 9, 30, 0, 0};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DeletionRange range = OrderLogDeletionRange(now, c.months);
    EXPECT_EQ(range.from, "20230121000000");
    EXPECT_EQ(range.to, c.to);
  }
}

}  // namespace
}  // namespace tradepilot
