// The quick-order dialogs against the simulated trading server.
#include "terminal/utilbox/quick_order.h"

#include <gtest/gtest.h>

#include "terminal/commgate/commgate.h"
#include "terminal/messages.h"
#include "terminal/utilbox/quick_order_dialog.h"
#include "test_support.h"
#include "trading_server.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

// Runs the quick-order calls through their dialogs to a simulated server on the local host and
// checks what comes back. A test packs a record with Request, hands it to a vqdlg_ function and
// pumps messages until the form's handler has stored a decoded result in results_. The server must
// be listening before CommSetServer is given its port, and the connection is shut down before the
// sandbox is torn down.
class QuickOrderTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ASSERT_TRUE(server_.listening());
    CommSetServer("127.0.0.1", server_.port());
    // The main form: keeps each result and closes the dialog, as the screen does.
    form_.handler = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != UM_QUICKORDER_RESULT) return std::nullopt;
      // lParam carries the address of a packed record, so it is decoded into results_ here, during
      // the message; the tests read that copy after the call has returned.
      const auto* bytes = reinterpret_cast<const BYTE*>(lParam);
      results_.push_back(*DecodeJumunWndInfo(std::span<const BYTE>(bytes, kJumunWndInfoSize)));
      // The handle in the result is the dialog's own, not the form's; destroying it here is what
      // lets the buy test see IsWindow turn false.
      SendMessage(results_.back().hWnd, WM_DESTROY);
      return 1;
    };
  }
  void TearDown() override {
    CommShutdown();
    SandboxTest::TearDown();
  }
  JumunWndInfoBytes Request(std::string order_number = "") {
    tagFU_JUMUN_WND_INFO info;
    info.hWnd = form_.hwnd();
    info.nKind = 14;
    info.account = "1234567831";
    info.code = "101W3000";
    info.password = "pw11";
    info.nValRadio = 1;
    info.fPrice = 250.1f;
    info.nQtyDirect = 1;
    info.nQuantity = 2;
    info.orderNo = std::move(order_number);
    return EncodeJumunWndInfo(info);
  }

  sim::TradingServer server_;
  ScopedResponder responder_;
  RecordingWindow form_{kTestWindowClass};
  std::vector<tagFU_JUMUN_WND_INFO> results_;
};

TEST_F(QuickOrderTest, ABuyIsPlacedAndReportedWithTheDialogsOwnWindow) {
  const JumunWndInfoBytes record = Request();
  ASSERT_EQ(vqdlg_FuBuyOrderDlg(0x4000, record.data(), "pw11"), 1);
  ASSERT_TRUE(WaitFor([&] { return results_.size() == 1; }));
  const tagFU_JUMUN_WND_INFO& result = results_[0];
  EXPECT_NE(result.hWnd, form_.hwnd());
  EXPECT_EQ(result.nKind, kQuickBuy);
  EXPECT_EQ(result.account, "1234567831");
  EXPECT_EQ(result.code, "101W3000");
  EXPECT_EQ(result.orderNo, "1001");
  EXPECT_EQ(result.nResultQuantity, 2);
  // The price goes in as the float 250.1 and comes back as whole hundredths, 250.1 x 100 = 25010,
  // so it can be compared exactly.
  EXPECT_EQ(result.nResultPrice, 25010);
  EXPECT_EQ(result.message, winport::cp949(u8"정상처리되었습니다."));
  EXPECT_TRUE(result.password.empty()) << "the password is not echoed";
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(result.hWnd); })) << "message 2 closes the dialog";

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].tr_code, kQuickOrderTrCode);
  EXPECT_EQ(requests[0].body.substr(0, 12), "21234567831 ");
  EXPECT_TRUE(FilesContaining("pw11").empty()) << "the password reached no file";
}

TEST_F(QuickOrderTest, AModifyReportsTheOriginalAndTheNewNumber) {
  responder_->ScriptDialog(kQuickModifyDialog, [](Dialog& dialog) {
    auto& order = dynamic_cast<QuickOrderDlg&>(dialog);
    order.price_hundredths = 25020;  // the user changes the price
    dialog.ClickButton(IDOK);
  });
  const JumunWndInfoBytes record = Request("0000777");
  ASSERT_EQ(vqdlg_FuUpdateOrderDlg(0x4000, record.data(), "pw11"), 1);
  ASSERT_TRUE(WaitFor([&] { return results_.size() == 1; }));
  EXPECT_EQ(results_[0].nKind, kQuickModify);
  // The number went in as "0000777" and is reported without its leading zeros; the number the
  // server gave is kept apart in newOrderNo.
  EXPECT_EQ(results_[0].orderNo, "777");
  EXPECT_EQ(results_[0].newOrderNo, "1001");
  EXPECT_EQ(results_[0].nResultPrice, 25020);
}

TEST_F(QuickOrderTest, ARefusedOrderReportsNoNumber) {
  server_.RefuseNextReply(winport::cp949(u8"주문가능수량이 부족합니다."));
  const JumunWndInfoBytes record = Request();
  ASSERT_EQ(vqdlg_FuSellJumunDlg(0x4000, record.data(), "pw11"), 1);
  ASSERT_TRUE(WaitFor([&] { return results_.size() == 1; }));
  EXPECT_EQ(results_[0].nKind, kQuickSell);
  // A refusal still produces a result message, so the wait above ends; an empty order number with
  // the server's text tells it from an accepted order.
  EXPECT_EQ(results_[0].orderNo, "");
  EXPECT_EQ(results_[0].message, winport::cp949(u8"주문가능수량이 부족합니다."));
}

TEST_F(QuickOrderTest, FieldsThatCannotBeSentAreRefusedInTheDialog) {
  struct Case {
    const char* name;
    std::function<void(QuickOrderDlg&)> edit;
    const char8_t* refusal;
  };
  const Case cases[] = {
      {"no account", [](QuickOrderDlg& d) { d.account = " "; }, u8"계좌번호가 입력되지 않았습니다."},
      {"no quantity", [](QuickOrderDlg& d) { d.quantity = 0; }, u8"주문수량이 올바르지 않습니다."},
      {"no price", [](QuickOrderDlg& d) { d.price_hundredths = 0; }, u8"주문가격이 올바르지 않습니다."},
      {"no original order", [](QuickOrderDlg& d) { d.original_order = 0; }, u8"원주문번호가 올바르지 않습니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the boxes of the case before, so the count of one below belongs to this case alone.
    responder_->Clear();
    bool still_open = false;
    responder_->ScriptDialog(kQuickModifyDialog, [&](Dialog& dialog) {
      auto& order = dynamic_cast<QuickOrderDlg&>(dialog);
      c.edit(order);
      dialog.ClickButton(IDOK);
      // sent() is read between the two clicks: a refused OK must leave the order unsent, and
      // Cancel then ends the dialog without one.
      still_open = !order.sent();
      dialog.ClickButton(IDCANCEL);
    });
    const JumunWndInfoBytes record = Request("5");
    ASSERT_EQ(vqdlg_FuUpdateOrderDlg(0x4000, record.data(), "pw11"), 1);
    EXPECT_TRUE(still_open);
    ASSERT_EQ(responder_->boxes().size(), 1u);
    EXPECT_EQ(responder_->boxes()[0].text, winport::cp949(c.refusal));
  }
  PumpPending();
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_TRUE(results_.empty());
}

TEST_F(QuickOrderTest, ARecordWithoutAWindowOpensNothing) {
  JumunWndInfoBytes record = Request();
  // The window handle takes the first four bytes; the other fields stay as Request filled them, so
  // the 0 below comes from the missing window.
  record[0] = record[1] = record[2] = record[3] = 0;
  EXPECT_EQ(vqdlg_FuBuyOrderDlg(0x4000, record.data(), "pw11"), 0);
  EXPECT_EQ(vqdlg_FuBuyOrderDlg(0x4000, nullptr, "pw11"), 0);
  EXPECT_TRUE(responder_->dialogs().empty());
}

}  // namespace
}  // namespace terminal
