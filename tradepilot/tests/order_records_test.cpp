// The order classes: what a copy takes along and what it leaves, and the
// owned data blocks of a request.
#include "order_records.h"

#include <gtest/gtest.h>

#include "page_command.h"
#include "winport/os/clock.h"
#include "winport/testing/scoped_clock.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

using winport::cp949;

// The command is defined in two headers, and both ends must agree on it; a change to one alone
// stops the build here.
static_assert(kPageSendReadyOrders == terminal::kPageCommandSendReadyOrders);

// The list pointer is taken once and compared again after each removal: callers may keep it,
// because RemoveAllData empties the list without replacing it.
TEST(CRequestTest, OwnsItsDataBlocksAndTrimsItsMessage) {
  CRequest request;
  std::vector<std::string>* list = request.GetDataList();
  request.RemoveAllData();  // an empty list stays the same list
  EXPECT_EQ(request.GetDataList(), list);
  // The explicit length of 12 (7 + 1 + 4) carries the zero byte and the tail into the block. Built
  // from the bare literal, the string would end at "block-1" and the test would not show that
  // blocks may hold binary data.
  request.Add(std::string("block-1\0tail", 12));
  request.Add("block-2");
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], std::string("block-1\0tail", 12));
  request.RemoveAllData();
  EXPECT_TRUE(list->empty());
  EXPECT_EQ(request.GetDataList(), list);

  // Blanks, tabs and line ends are stripped at both ends. Text is compared in code page 949, so
  // both sides go through the same conversion.
  request.SetRequestMsg(cp949(u8"  \t정상처리되었습니다.\r\n "));
  EXPECT_EQ(request.GetRequestMsg(), cp949(u8"정상처리되었습니다."));
  EXPECT_EQ(request.GetNext(), 0);
  EXPECT_EQ(request.GetRequestReqult(), 0);
  EXPECT_EQ(request.GetProviderType(), "");
}

TEST(CRequestOrderTest, StartsEmptyAndManual) {
  CRequestOrder order;
  EXPECT_EQ(order.m_strAutoType, cp949(u8"수동"));
  EXPECT_EQ(order.m_strOrderKey, "");
  EXPECT_EQ(order.m_strInterval, "");
}

// Assignment takes the order's own texts but leaves the result, message and data blocks of the
// CRequest part as they were in the target. Code that needs those in a copy has to set them
// itself.
TEST(CRequestOrderTest, AssignmentCopiesTheTextsButNotTheRequest) {
  CRequestOrder source;
  source.m_strOrderKey = "7";
  source.m_strPassword = "pw";
  source.m_strInterval = "5 min";
  source.SetRequestReqult(1);
  source.SetRequestMsg("source");
  source.Add("source block");

  CRequestOrder target;
  // The target gets its own message and block first, so that both overwriting and clearing would
  // show up below.
  target.SetRequestMsg("target");
  target.Add("target block");
  target = source;
  EXPECT_EQ(target.m_strOrderKey, "7");
  EXPECT_EQ(target.m_strPassword, "pw");
  EXPECT_EQ(target.m_strInterval, "5 min");
  EXPECT_EQ(target.m_strAutoType, cp949(u8"수동"));
  // The source's result is 1, so a 0 here shows it was not carried over.
  EXPECT_EQ(target.GetRequestReqult(), 0);
  EXPECT_EQ(target.GetRequestMsg(), "target");
  ASSERT_EQ(target.GetDataList()->size(), 1u);
  EXPECT_EQ(target.GetDataList()->front(), "target block");
}

TEST(CRequestOrderTest, DefaultDataFillsTheManualOrderTexts) {
  const winport::testing::ScopedManualClock clock;
  // The third number is the day of the week and does not reach the text: year 2026, month 3, day 9
  // and 14:05:07 give "20260309140507".
  clock->SetLocalTime(winport::SYSTEMTIME{2026, 3, 0, 9, 14, 5, 7, 0});
  CRequestOrder order;
  // These two are filled beforehand because SetDefaultData must also clear what an earlier signal
  // left in the order.
  order.m_strSignalType = "LE";
  order.m_strWorkspace = "ws";
  order.SetDefaultData("101W3000", cp949(u8"선물/옵션"), "250.00", cp949(u8"Velcor증권"), "user1");
  EXPECT_EQ(order.m_strSymbol, "101W3000");
  EXPECT_EQ(order.m_strDescription, "101W3000");
  EXPECT_EQ(order.m_strMarket, cp949(u8"선물/옵션"));
  EXPECT_EQ(order.m_strSecurities, cp949(u8"Velcor증권"));
  EXPECT_EQ(order.m_strUserId, "user1");
  EXPECT_EQ(order.m_strSignalTime1, "20260309140507");
  EXPECT_EQ(order.m_strSignalTime2, "20260309140507");
  EXPECT_EQ(order.m_strSystem, cp949(u8"수동주문"));
  EXPECT_EQ(order.m_strData6, "0");
  EXPECT_EQ(order.m_strSignalType, "");
  EXPECT_EQ(order.m_strWorkspace, "");
  EXPECT_EQ(order.m_strPrice, "");  // the third text is not used
}

TEST(OrderClassesTest, CopiesTakeEveryMember) {
  COrder order;
  // A different text in each slot makes a skipped or swapped member visible, in the copy
  // constructor as well as in the assignment.
  for (int i = 0; i < 10; ++i) order.m_strData[i] = std::to_string(i);
  const COrder copied(order);
  COrder assigned;
  assigned = order;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(copied.m_strData[i], std::to_string(i));
    EXPECT_EQ(assigned.m_strData[i], std::to_string(i));
  }
  SET_RESOURCE_HANDLE handle{42};
  SET_RESOURCE_HANDLE other;
  other = handle;
  EXPECT_EQ(other.m_hResource, 42);

  const COrderList list;
  EXPECT_EQ(list.m_strText1, "");
  const CVQLinkInfoItem item;
  EXPECT_EQ(item.m_nValue1 + item.m_nValue2 + item.m_nValue3, 0);
}

}  // namespace
}  // namespace tradepilot
