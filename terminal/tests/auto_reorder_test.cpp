// The re-order table: its entries and their orders.
#include "terminal/userstore/auto_reorder.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

// Takes one entry with two orders through the shared re-order table: add, look up, number, update
// and delete. The table is a single instance, so it is cleared first. The steps build on each
// other: order 77 can be found by number and account only after SetOrderNo gave it that number.
TEST(AutoReOrderTest, ElementsAreFoundByKeyOrByNumberAndAccount) {
  CAutoReOrderManager& table = CAutoReOrderManager::Instance();
  table.Clear();
  auto entry = std::make_unique<CAutoReOrderInfo>("tt");
  for (const char* key : {"1", "2"}) {
    auto order = std::make_unique<COrderInfo>();
    order->m_strKey = key;
    order->m_strAccount = "1234567831";
    entry->Orders.push_back(std::move(order));
  }
  // The raw pointer is taken before the move so the later checks can look into the entry the table
  // now owns.
  CAutoReOrderInfo* stored = entry.get();
  ASSERT_EQ(table.AddReOrder(10001, std::move(entry)), 1);
  EXPECT_EQ(table.GetReOrderInfo(10001), stored);
  EXPECT_EQ(stored->Step, 1);
  EXPECT_EQ(table.UpdateReOrder(10001, stored), 1);

  // Leading zeros do not count: "001" finds key "1", and below "0000077" finds order "77".
  table.SetOrderNo("001", "77");
  EXPECT_EQ(stored->Orders[0]->OrderNo, "77");
  table.UpdateReOrderInfo("0000077", "12345678-31", "3");
  EXPECT_EQ(stored->Orders[0]->RemainQty, "3");
  table.DeleteReOrder("77", "1234567831");
  ASSERT_EQ(stored->Orders.size(), 1u);
  table.DeleteReOrder("02");
  EXPECT_TRUE(stored->Orders.empty());
  EXPECT_EQ(table.GetReOrderInfo(10002), nullptr);
}

}  // namespace
}  // namespace terminal
