// The two order inquiries over a loopback socket to the simulated server:
// each request as the server reads it, and the booked orders back in the
// asked field order.
#include <gtest/gtest.h>

#include "order_query_desk.h"
#include "order_query_tr.h"
#include "tr_query_fixture.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

// One simulated desk answers both inquiries and records what it read, so the tests can check the
// request and the reply together. The handlers are set after the base fixture has prepared the
// server.
class OrderQueryTest : public TrQueryTest {
 protected:
  void SetUp() override {
    TrQueryTest::SetUp();
    server_.SetHandler(sim::kOrderCheckTrCode, desk_->Handler());
    server_.SetHandler(sim::kUnfilledTrCode, desk_->Handler());
    const std::string buy = winport::cp949(u8"+매수");
    // The first order has 1 of 3 filled and 2 left, the second is filled in full. The unfilled
    // inquiry must therefore give one row where the others give two.
    desk_->SetOrders("1234567831", "0012",
                     {{"0000123", "101S3000", "F 2603", buy, "255.10", "3", "255.10", "1", "2", "0", "", ""},
                      {"0000124", "101S3000", "F 2603", buy, "255.00", "2", "255.00", "2", "0", "0", "", ""}});
  }

  std::shared_ptr<sim::OrderQueryDesk> desk_ = sim::OrderQueryDesk::Create();
};

TEST_F(OrderQueryTest, EachInquiryIsReadAndAnsweredInTheAskedFieldOrder) {
  struct Case {
    const char* name;
    std::unique_ptr<terminal::TR_REQUEST_INFO> request;
    std::size_t rows;
    std::size_t fields;
    // The order number sits at a different place for the two kinds of caller, so the index is part
    // of the case.
    std::size_t number_field;
  };
  Case cases[] = {
      {"order status", BuildOrderCheckRequest(window_.hwnd(), 3, OrderCheckSender::kOrderStatus, "1234567831", "0012"),
       2, 13, kCheckOrderNumber},
      {"trade manager", BuildOrderCheckRequest(window_.hwnd(), 3, OrderCheckSender::kTradeManager, "1234567831", "0012"),
       2, 12, kTradeOrderNumber},
      {"unfilled", BuildUnfilledRequest(window_.hwnd(), 3, "1234567831"), 1, 12, kTradeOrderNumber},
  };
  // A request can be sent once, as its ownership moves to Send, so the loop needs a changeable
  // reference. The order of the cases matters: the queries below are found by position.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const terminal::TR_REPLY_INFO reply = Send(std::move(c.request));
    ASSERT_EQ(reply.rows.size(), c.rows);
    ASSERT_EQ(reply.rows[0].size(), c.fields);
    EXPECT_EQ(reply.rows[0][c.number_field], "0000123");
  }
  const auto queries = desk_->Queries();
  ASSERT_EQ(queries.size(), 3u);
  EXPECT_EQ(queries[0].inputs.at("9202"), "    0012") << "the password arrives as its text";
  EXPECT_EQ(queries[2].inputs.at("9206"), "0");
  EXPECT_EQ(desk_->Problems(), std::vector<std::string>{});
}

TEST_F(OrderQueryTest, AWrongPasswordIsRefusedWithoutRows) {
  const terminal::TR_REPLY_INFO reply =
      Send(BuildOrderCheckRequest(window_.hwnd(), 3, OrderCheckSender::kOrderStatus, "1234567831", "12"));
  EXPECT_TRUE(reply.rows.empty());
  // Passwords are compared as text: 12 does not match 0012, although the numbers are equal.
  EXPECT_EQ(desk_->Problems(), std::vector<std::string>{"pihofidw: password"});
}

}  // namespace
}  // namespace tradepilot
