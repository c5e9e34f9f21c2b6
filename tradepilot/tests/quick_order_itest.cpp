// Quick orders through the utility library's dialogs: the order sent, its
// registration from the result, and the checks that keep an incomplete
// order out.
#include "order_flow_fixture.h"
#include "terminal/utilbox/quick_order.h"
#include "terminal/messages.h"
#include "winport/shell/dialog.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;

TEST_F(OrderFlowTest, AQuickBuyIsRegisteredWithItsNumber) {
  // The answer has to be scripted before the order is opened, as the dialog needs its OK from the
  // responder.
  responder_->ScriptDialog(terminal::kQuickBuyDialog, [](winport::Dialog& dialog) { dialog.ClickButton(winport::IDOK); });
  view_->OpenQuickOrder(cp949(u8"매수"), "", cp949(u8"지정가"), "1111111131", "101S3000", "", "", "", "256.50", "2");
  EXPECT_EQ(view_->quick_action(), cp949(u8"매수"));
  // The order is registered while messages are being pumped, not by the time OpenQuickOrder
  // returns, so the test waits for the list to grow before it looks inside.
  ASSERT_TRUE(PumpUntilPatient([] { return terminal::COrderListManager::Instance().GetCount() == 1; }));
  const terminal::CRequestOrder* order = terminal::COrderListManager::Instance().GetOrder("1");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->m_strTradeType, cp949(u8"매수"));
  EXPECT_EQ(order->m_strOrderNo, "1001");
  // A new order has no order before it, which is written as "0" and not left empty.
  EXPECT_EQ(order->m_strOrgOrderNo, "0");
  EXPECT_EQ(order->m_strQuantity, "2");
  EXPECT_EQ(order->m_strPrice, "256.50");
  EXPECT_EQ(order->m_strPriceType, cp949(u8"지정가"));
  EXPECT_EQ(order->m_strAutoType, cp949(u8"수동"));
  EXPECT_EQ(order->GetRequestReqult(), 1);
  ASSERT_EQ(OrderLog().size(), 1u);
  // The quick order goes out through the dialog; a request with the order TR's code would mean the
  // same order was sent a second time.
  for (const auto& request : server_.Requests()) EXPECT_NE(request.tr_code, sim::kOrderTrCode);
}

// A result reports an order that already has a number, yet it is checked again before it is
// registered. Each refused case lacks one thing, so the box text shows which check caught it; a
// market order is allowed a price of 0.
TEST_F(OrderFlowTest, AQuickResultThatFailsACheckIsNotRegistered) {
  struct Case {
    const char* name;
    const char* account;
    const char* code;
    std::int32_t quantity;
    std::int32_t price_type;
    std::int32_t price;
    const char* number;
    const char8_t* text;  // nullptr: registered
  };
  static const Case kCases[] = {
      {"no account", "", "101S3000", 1, terminal::kQuickPriceLimit, 100, "1001", u8"계좌번호가 입력되지 않았습니다."},
      {"no saved password", "9999999931", "101S3000", 1, terminal::kQuickPriceLimit, 100, "1001",
       u8"비밀번호가 입력되지 않았습니다."},
      {"no code", "1111111131", "", 1, terminal::kQuickPriceLimit, 100, "1001", u8"종목코드가 입력되지 않았습니다."},
      {"no quantity", "1111111131", "101S3000", 0, terminal::kQuickPriceLimit, 100, "1001",
       u8"주문수량이 입력되지 않았습니다."},
      {"limit without price", "1111111131", "101S3000", 1, terminal::kQuickPriceLimit, 0, "1001",
       u8"주문가격이 입력되지 않았습니다."},
      {"market without price", "1111111131", "101S3000", 1, terminal::kQuickPriceMarket, 0, "1001", nullptr},
  };
  // The results below are sent straight to the view, and the action set here supplies the caption
  // of their message boxes.
  view_->OpenQuickOrder(cp949(u8"매도"), "", "", "", "", "", "", "", "", "");  // sets the action
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Boxes and orders from the previous case would spoil the counts, so both are emptied first.
    responder_->Clear();
    terminal::COrderListManager::Instance().Clear();
    terminal::tagFU_JUMUN_WND_INFO result;
    result.nKind = terminal::kQuickSell;
    result.account = c.account;
    result.code = c.code;
    result.nPriceType = c.price_type;
    result.nResultQuantity = c.quantity;
    result.nResultPrice = c.price;
    result.orderNo = c.number;
    const terminal::JumunWndInfoBytes bytes = terminal::EncodeJumunWndInfo(result);
    // SendMessage returns after the handler has run, so the local buffer outlives its use; posting
    // the message would leave a dangling pointer. The answer is 1 for a registered order and 0 for
    // a refused one.
    const winport::LRESULT answer =
        winport::SendMessage(view_->hwnd(), terminal::UM_QUICKORDER_RESULT, 0, reinterpret_cast<winport::LPARAM>(bytes.data()));
    EXPECT_EQ(answer, c.text ? 0 : 1);
    EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), c.text ? 0 : 1);
    if (c.text) {
      ASSERT_EQ(responder_->boxes().size(), 1u);
      EXPECT_EQ(responder_->boxes()[0].text, cp949(c.text));
      EXPECT_EQ(responder_->boxes()[0].caption, cp949(u8"매도"));
    }
  }
}

// A modification carries two numbers, the order it changes and the new one. With "0" as the new
// number nothing is registered, although the old number is filled in.
TEST_F(OrderFlowTest, AQuickResultWithoutANumberIsNotRegistered) {
  terminal::tagFU_JUMUN_WND_INFO result;
  result.nKind = terminal::kQuickModify;
  result.account = "1111111131";
  result.orderNo = "1001";
  result.newOrderNo = "0";
  const terminal::JumunWndInfoBytes bytes = terminal::EncodeJumunWndInfo(result);
  EXPECT_EQ(view_->OnQuickOrderResult(bytes.data()), 0);
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 0);
}

TEST_F(OrderFlowTest, AnUnknownQuickActionOpensNoDialog) {
  view_->OpenQuickOrder("?", "", "", "1111111131", "101S3000", "", "", "", "1", "1");
  // An unknown action leaves the stored action empty instead of keeping the "?".
  EXPECT_EQ(view_->quick_action(), "");
  // Pending messages are run first, as a dialog opened from the queue would otherwise go
  // unnoticed.
  winport::PumpPending();
  EXPECT_TRUE(responder_->dialogs().empty());
}

}  // namespace
}  // namespace tradepilot::testing
