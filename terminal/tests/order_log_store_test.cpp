// The order log in the store: an order from its reply to its fill, the
// filters of its readers and the deletion of a range.
#include "terminal/userstore/order_log.h"

#include "userstore_fixture.h"

namespace terminal {
namespace {

using namespace terminal::testing;

TEST_F(UserstoreTest, OrderLogFollowsAnOrderFromReplyToFill) {
  CRequestOrder order = Order("3", "20260105090100");
  order.SetRequestReqult(1);
  order.m_strOrderNo = "0000042";
  ASSERT_EQ(store().AddOrder(order), 1);
  ASSERT_EQ(store().AddOrder(order), 1);  // the same order again: updated, not doubled
  // The reply gave the number as 0000042 and the fill gives 42; both must end up at the same
  // entry.
  order.m_strOrderNo = "42";
  order.m_strData5 = winport::cp949(u8"일부체결");
  order.m_strData6 = "1";
  order.m_strData7 = "250.05";
  ASSERT_EQ(store().AddRealFilled(order), 1);

  COrderLogList log;
  // The end bound is no real time of day, but as 14 digits it sorts after each second of that day.
  // Empty strings leave the last three filters off.
  ASSERT_EQ(store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, "", "", ""), 1);
  EXPECT_EQ(log[0].m_strState, winport::cp949(u8"일부체결"));
  EXPECT_EQ(log[0].m_strFilledQty, "1");

  // The two literals join into one key: the date, the account and the order number with its
  // leading zeros.
  ASSERT_EQ(store().RepairOrderLog("202601051234567831" "0000042", "42", "2", "250.10", "0"), 1);
  ASSERT_EQ(store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, "", "", ""), 1);
  EXPECT_EQ(log[0].m_strFilledQty, "2");
  EXPECT_EQ(log[0].m_strState, winport::cp949(u8"체결확인"));
  // No entry has this key, so the count of repaired entries is 0.
  EXPECT_EQ(store().RepairOrderLog("202601051234567831" "0000043", "43", "1", "1", "0"), 0);
}

TEST_F(UserstoreTest, OrderLogFilters) {
  CRequestOrder filled = Order("1", "20260105090000", "1111111131");
  // A filled quantity makes this order count as filled; the next one has none set and counts as
  // unfilled.
  filled.m_strData6 = "2";
  CRequestOrder open = Order("2", "20260105100000", "2222222231");
  open.m_strSystem = winport::cp949(u8"수동주문");
  // One second before the range begins, so key 3 must be missing from each result.
  CRequestOrder yesterday = Order("3", "20260104235959");
  for (const CRequestOrder* o : {&filled, &open, &yesterday}) ASSERT_EQ(store().AddOrder(*o), 1);

  const std::string all = winport::cp949(u8"전체");
  struct Case {
    const char* name;
    std::string fill, account, strategy;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"everything today", all, all, all, {"1", "2"}},
      {"filled", winport::cp949(u8"체결확인"), "", "", {"1"}},
      {"unfilled", winport::cp949(u8"미체결"), "", "", {"2"}},
      {"one account", "", "222-22-22231", "", {"2"}},
      {"manual orders", "", "", winport::cp949(u8"수동주문"), {"2"}},
      {"one strategy", "", "", "tt", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COrderLogList log;
    // The account filter works without its dashes: 222-22-22231 finds 2222222231. An empty filter
    // and the Korean word for all let everything through.
    store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, c.fill, c.account, c.strategy);
    std::vector<std::string> keys;
    for (const COrderLogData& entry : log) keys.push_back(entry.m_strKey);
    // Compared as a list, so the order counts too: 09:00 comes before 10:00.
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(UserstoreTest, DeletingTheOrderLogIncludesBothBounds) {
  for (const char* time : {"20260104235959", "20260105000000", "20260105235959", "20260106000000"}) {
    // The key is 1 each time, yet four entries arise, because the time tells them apart.
    ASSERT_EQ(store().AddOrder(Order("1", time)), 1);
  }
  // The second entry lies exactly on the lower bound and must go as well.
  EXPECT_EQ(store().DeleteOrderLog("20260105000000", "20260105999999", kFirm, kUser), 2);
  COrderLogList log;
  // The widest range of 14 digits finds the two entries outside the deleted day.
  EXPECT_EQ(store().GetOrderLog(log, "00000000000000", "99999999999999", kFirm, kUser, "", "", ""), 2);
}

}  // namespace
}  // namespace terminal
