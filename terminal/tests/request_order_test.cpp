// The order records the screen and the store share, and the time texts.
#include "terminal/userstore/request_order.h"

#include "terminal/testing/test_support.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

// Checks the order record and the clock texts on their own, without a store or a window. The first
// test follows one CRequestOrder through its result and data list, an assignment and its defaults;
// the second moves a manual clock and checks that the time text follows.
TEST(RequestOrderTest, RecordsBehaveAsTheScreenRelies) {
  CRequestOrder order;
  EXPECT_EQ(order.m_strAutoType, winport::cp949(u8"수동"));
  order.SetRequestMsg("  accepted \r\n");
  EXPECT_EQ(order.GetRequestMsg(), "accepted");
  order.SetRequestReqult(1);
  order.Add("block");

  CRequestOrder other;
  other.m_strCode = "101W3000";
  // Assignment takes over the order fields but not the CRequest part, so the result 1 and the one
  // data block set above survive it.
  order = other;
  EXPECT_EQ(order.m_strCode, "101W3000");
  EXPECT_EQ(order.GetRequestReqult(), 1) << "the CRequest part of the target stays";
  EXPECT_EQ(order.GetDataList()->size(), 1u);
  order.RemoveAllData();
  EXPECT_TRUE(order.GetDataList()->empty());

  const ScopedManualClock clock;
  order.SetDefaultData("101W3000", "F", "ignored", "Velcor", "user1");
  EXPECT_EQ(order.m_strSymbol, "101W3000");
  EXPECT_EQ(order.m_strDescription, "101W3000");
  EXPECT_EQ(order.m_strSystem, winport::cp949(u8"수동주문"));
  EXPECT_EQ(order.m_strSignalTime1, "20260105090000");
  EXPECT_EQ(order.m_strData6, "0");
}

TEST(RequestOrderTest, TheTimeTextFollowsTheInstalledClockWithinASecond) {
  const ScopedManualClock clock;
  EXPECT_EQ(CurrentTimeText(), "20260105090000");
  clock->Advance(999);
  EXPECT_EQ(CurrentTimeText(), "20260105090000");
  // 999 + 1 ms completes the second, so the text moves from 090000 to 090001; parts of a second
  // are cut, not rounded.
  clock->Advance(1);
  EXPECT_EQ(CurrentTimeText(), "20260105090001");
  EXPECT_EQ(TodayText(), "20260105");
  winport::SYSTEMTIME earlier{};
  earlier.wYear = 2025;
  earlier.wMonth = 12;
  earlier.wDay = 31;
  earlier.wHour = 23;
  earlier.wMinute = 59;
  earlier.wSecond = 59;
  clock->SetLocalTime(earlier);
  EXPECT_EQ(CurrentTimeText(), "20251231235959") << "a clock set back";
  {
    const ScopedManualClock other;
    EXPECT_EQ(CurrentTimeText(), "20260105090000") << "another clock installed";
  }
  EXPECT_EQ(CurrentTimeText(), "20251231235959") << "the first clock back";
}

}  // namespace
}  // namespace terminal
