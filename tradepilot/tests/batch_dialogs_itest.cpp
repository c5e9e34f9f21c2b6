// The batch order dialogs against the simulated server over loopback
// sockets: the forced square from its balance query to the order TR and the
// replies in its grid, the batch square, cancel and price modify of picked
// rows, and the queue they share with the automatic orders.
#include <fstream>
#include <iterator>

#include "balance_desk.h"
#include "batch_square_all_dlg.h"
#include "cancel_all_dlg.h"
#include "order_flow_fixture.h"
#include "quote_desk.h"
#include "square_all_dlg.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/messages.h"
#include "terminal/userstore/sise_data.h"
#include "terminal/utilbox/util.h"
#include "update_all_dlg.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;
using Col = CBatchSquareAllDlg::Column;

// A ready-order record as the server must see it.
std::string Record(const char* key, char action, const char* account, const char* password, const char* code,
                   char price_type, const char* price, const char* quantity, const char* original) {
  // The fields add up to 95 bytes: key 3, action 1, account 10, password 24, code 12, price type
  // 1, price 9, quantity 6, two characters from VQLink_GetMaeCheGB, original order number 7 and 20
  // blanks. The caller must pass key, account, price, quantity and original at full width, since
  // only password and code are padded here.
  return std::string(key) + action + account + winport::FixedField(password, 24) + winport::FixedField(code, 12) +
         price_type + price + quantity + terminal::VQLink_GetMaeCheGB(1).substr(0, 2) + original +
         std::string(20, ' ');
}

// The i-th record of an order TR body.
std::string RecordOf(const terminal::TrRequestFrame& request, std::size_t i) {
  // Records follow a 254-byte head without gaps, so record 1 starts at 349. Within a record the
  // action is at 3, the code at 38 and the quantity at 60.
  return request.body.substr(254 + 95 * i, 95);
}

// The quantity and the squarable quantity get the same value. The blanks around the rate are there
// to show that the grid trims it.
sim::Balance MakeBalance(const char* code, const char8_t* side, const char* squarable) {
  return {code, "name", cp949(side), "255.10", "256.00", "-900", " -0.35 ", squarable, squarable, ""};
}

// Sets up an account group, a balance desk and one automatic strategy, so that a test can run
// dialog orders and signal-driven orders through the same queue. The group's two accounts cover an
// eight-digit number, which is sent with 31 added, and a ten-digit one, each with its own
// password.
class BatchDialogTest : public OrderFlowTest {
 protected:
  void SetUp() override {
    OrderFlowTest::SetUp();
    server_.SetHandler(sim::kBalanceTrCode, balances_->Handler());
    // With the setting at "1" a click on the order button sends without asking; tests about the
    // confirmation change it.
    ASSERT_EQ(terminal::CCommonData::SetCommonData("ENV_ORDER_CONFIRM", "1"), 1);
    SetUpGroup({{"12345678", "1234567831", "SQPW7788", "1"}, {"1111111131", "1111111131", "pw2", "1"}});
    AddStrategy(u8"자동");
  }

  // A forced square of "tt" (a subclass that counts the order notices it gets).
  class SpyDlg : public CBatchSquareAllDlg {
   public:
    using CBatchSquareAllDlg::CBatchSquareAllDlg;
    // Counts each order notice and still passes it on, so the dialog behaves as it would without
    // the spy.
    winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
      if (message == terminal::UM_REALORDER) ++notices;
      return CBatchSquareAllDlg::WindowProc(message, wParam, lParam);
    }
    int notices = 0;
  };

  // Opens the dialog and waits until its first round shows `rows` balance rows.
  SpyDlg* OpenForcedSquare(int rows) {
    // The dialog is created on the heap because it deletes itself when closed; only a failed
    // creation has to be deleted by hand.
    auto* dialog = new SpyDlg(view_->hwnd(), "tt", cp949(u8"데이트레이딩용 강제청산 - 15:10"));
    if (!dialog->CreateModeless()) {
      delete dialog;
      return nullptr;
    }
    clock_->Advance(CBatchSquareAllDlg::kBalanceTimerMs);
    // The row count alone would already be right for zero rows, so the wait also asks for two
    // queries, one for each account of the group. The desk keeps counting through a test, so after
    // a second opening the row count decides.
    EXPECT_TRUE(PumpUntilPatient([&] { return BalanceRows(*dialog) == rows && balances_->Queries().size() >= 2; }));
    return dialog;
  }

  // Rows 1 and 2 are captions, which is why the first balance is found at grid row 3.
  static int BalanceRows(CBatchSquareAllDlg& dialog) { return dialog.grid().max_rows() - 2; }

  // Closes a forced square; it deletes itself.
  static void Close(winport::HWND window) { winport::SendMessage(window, winport::WM_CLOSE, 0, 0); }

  // The bytes of the order log's storage, with its write-ahead file.
  std::string StoreBytes() const {
    std::string bytes;
    // SQLite may keep recent changes in its side files, so the main file alone could miss them. A
    // file that does not exist adds no bytes.
    for (const char* suffix : {"", "-wal", "-journal"}) {
      std::ifstream in(winport::MapPath(terminal::GetRunTimePath() + "\\user\\TSAutoOrder_QZ.db" + suffix),
                       std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
  }

  std::shared_ptr<sim::BalanceDesk> balances_ = sim::BalanceDesk::Create();
};

TEST_F(BatchDialogTest, ForcedSquareOfTwoAccountsSendsOneTrAndWritesEachReplyIntoItsRow) {
  // The blanks around the side must not reach the grid or confuse the choice of the opposite side.
  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8" 매도 ", "2")});
  balances_->SetBalances("1111111131", {MakeBalance("201S3250", u8"매수", "3")});
  SpyDlg* dialog = OpenForcedSquare(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(winport::GetWindowText(dialog->hwnd()), cp949(u8"데이트레이딩용 강제청산 - 15:10"));
  EXPECT_EQ(dialog->strategy_label().text(), "tt");
  const auto queries = balances_->Queries();
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].account, "1234567831") << "eight digits go out with 31";
  EXPECT_EQ(queries[1].account, "1111111131");
  EXPECT_EQ(queries[0].input_id, "9001");
  EXPECT_TRUE(balances_->Problems().empty());

  terminal::VQGrid& grid = dialog->grid();
  EXPECT_EQ(grid.CellText(Col::kSelectColumn, 2), cp949(u8"선택"));
  // Rows arrive already selected, so the square button works without any click in the grid.
  EXPECT_EQ(grid.CellText(Col::kSelectColumn, 3), cp949(u8"√"));
  EXPECT_EQ(grid.CellText(Col::kSideColumn, 3), cp949(u8"매도")) << "trimmed";
  // The order side is the opposite of the side held: a sold position is bought back and a bought
  // one is sold.
  EXPECT_EQ(grid.CellText(Col::kOrderSideColumn, 3), cp949(u8"매수"));
  EXPECT_EQ(grid.CellText(Col::kOrderSideColumn, 4), cp949(u8"매도"));
  EXPECT_EQ(grid.CellText(Col::kRateColumn, 3), "-0.35%");
  EXPECT_EQ(grid.CellText(Col::kQuantityColumn, 4), "3");
  EXPECT_EQ(grid.CellText(Col::kOrderTypeColumn, 4), cp949(u8"시장가"));
  EXPECT_EQ(grid.CellText(Col::kCodeColumn, 4), "201S3250");

  terminal::LogCapture log;
  dialog->square_button().UserClick();
  PumpUntilAnswered(1);
  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 1u);
  // Each order takes 138 bytes of the body, 530 in all here. The 95-byte records come first and
  // use 190 of the 276 bytes after the head.
  ASSERT_EQ(requests[0].body.size(), 254u + 138 * 2);
  EXPECT_EQ(requests[0].body.substr(250, 4), "0002");
  // Buying back the sold position is action '2', and the sale in the next record is '1'. Both are
  // market orders, price type '3', so the price is all zeros.
  EXPECT_EQ(RecordOf(requests[0], 0),
            Record("001", '2', "1234567831", "SQPW7788", "101S3000", '3', "000000000", "000002", "0000000"));
  EXPECT_EQ(RecordOf(requests[0], 1),
            Record("002", '1', "1111111131", "pw2", "201S3250", '3', "000000000", "000003", "0000000"));
  EXPECT_TRUE(desk_->Problems().empty());

  // The key in the grid is the number sent as "001"; replies find their row by it.
  EXPECT_EQ(grid.CellText(Col::kKeyColumn, 3), "1");
  EXPECT_EQ(grid.CellText(Col::kOrderNumberColumn, 3), "0001001");
  EXPECT_EQ(grid.CellText(Col::kOrderNumberColumn, 4), "0001002");
  EXPECT_EQ(grid.CellText(Col::kStatusColumn, 4), cp949(u8"주문확인"));
  EXPECT_FALSE(winport::IsWindowEnabled(dialog->square_button().hwnd())) << "one dialog squares once";
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 2) << "accepted orders wait for their fills";
  EXPECT_EQ(OrderLog().size(), 2u);
  // The password does go out in the order record, so the log lines and the stored bytes are
  // searched to show that it stays there.
  for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("SQPW7788"), std::string::npos) << line.text;
  EXPECT_EQ(StoreBytes().find("SQPW7788"), std::string::npos) << "the password stays out of the order log";

  dialog->fetch_button().UserClick();
  // Two rounds of two accounts make four queries.
  ASSERT_TRUE(PumpUntilPatient([&] { return balances_->Queries().size() == 4 && BalanceRows(*dialog) == 2; }));
  EXPECT_FALSE(winport::IsWindowEnabled(dialog->square_button().hwnd())) << "a reload does not square again";
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, ARefusedSquareShowsItsFailureAndLeavesTheOrderList) {
  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8"매도", "2")});
  balances_->SetBalances("1111111131", {MakeBalance("201S3250", u8"매수", "3")});
  SpyDlg* dialog = OpenForcedSquare(2);
  ASSERT_NE(dialog, nullptr);
  // Keys are handed out in row order, so key 2 is the order of grid row 4. The refusal has to be
  // set before the click.
  desk_->RefuseKey(2);
  dialog->square_button().UserClick();
  PumpUntilAnswered(1);
  EXPECT_EQ(dialog->grid().CellText(Col::kStatusColumn, 3), cp949(u8"주문확인"));
  EXPECT_EQ(dialog->grid().CellText(Col::kStatusColumn, 4), cp949(u8"접수실패"));
  EXPECT_EQ(dialog->grid().CellText(Col::kOrderNumberColumn, 4), "");
  // Only the accepted order still waits for a fill, whereas the order log keeps a line for both.
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 1);
  EXPECT_EQ(OrderLog().size(), 2u);
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, RepliesForRowsReloadedMeanwhileStillSettleTheirOrders) {
  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8"매도", "2")});
  balances_->SetBalances("1111111131", {MakeBalance("201S3250", u8"매수", "3")});
  SpyDlg* dialog = OpenForcedSquare(2);
  ASSERT_NE(dialog, nullptr);
  dialog->square_button().UserClick();
  dialog->fetch_button().UserClick();  // the rows with the keys are gone before the send
  PumpUntilAnswered(1);
  ASSERT_TRUE(PumpUntilPatient([&] { return BalanceRows(*dialog) == 2 && balances_->Queries().size() == 4; }));
  // The reloaded rows carry no keys, so the replies find no row to write to. The orders must still
  // be settled in the order list and the log, and the new rows must stay blank.
  EXPECT_EQ(desk_->Orders().size(), 2u);
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 2);
  EXPECT_EQ(OrderLog().size(), 2u);
  for (int row = 3; row <= 4; ++row) {
    EXPECT_EQ(dialog->grid().CellText(Col::kOrderNumberColumn, row), "") << row;
    EXPECT_EQ(dialog->grid().CellText(Col::kStatusColumn, row), "") << row;
  }
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, TwentyRowsLeaveInBatchesOfFifteen) {
  std::vector<sim::Balance> many;
  // The codes run from 100S3000 to 119S3000, so every row can be told apart.
  for (int i = 0; i < 20; ++i) many.push_back(MakeBalance(winport::Format("1%02dS3000", i).c_str(), u8"매도", "1"));
  balances_->SetBalances("1234567831", many);
  SpyDlg* dialog = OpenForcedSquare(20);
  ASSERT_NE(dialog, nullptr);
  dialog->square_button().UserClick();
  PumpUntilAnswered(2);
  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body.substr(250, 4), "0015");
  EXPECT_EQ(requests[1].body.substr(250, 4), "0005");
  // Numbering goes on across batches: the first takes keys 1 to 15, so the second starts at 16.
  EXPECT_EQ(RecordOf(requests[1], 0).substr(0, 3), "016");
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(dialog->grid().CellText(Col::kStatusColumn, row), cp949(u8"주문확인")) << row;
  }
  EXPECT_TRUE(desk_->Problems().empty());
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, TheConfirmationIsShownUnlessTheSettingIsOne) {
  struct Case {
    const char* setting;
    bool shown;
  };
  // Only "1" turns the question off; an empty value, "0" and any other text such as "Y" leave it
  // on.
  const Case kCases[] = {{"1", false}, {"", true}, {"0", true}, {"Y", true}};
  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8"매도", "2")});
  balances_->SetBalances("1111111131", {MakeBalance("201S3250", u8"매수", "3")});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.setting);
    ASSERT_EQ(terminal::CCommonData::SetCommonData("ENV_ORDER_CONFIRM", c.setting), 1);
    responder_->Clear();
    SpyDlg* dialog = OpenForcedSquare(2);
    ASSERT_NE(dialog, nullptr);
    // The desk collects orders from all cases, so each case compares with the count at its start.
    const std::size_t sent = desk_->Orders().size();
    if (c.shown) {
      // No first: nothing is queued and the button stays.
      responder_->QueueAnswer(winport::IDNO);
      dialog->square_button().UserClick();
      ASSERT_EQ(responder_->boxes().size(), 1u);
      const winport::MessageBoxRecord box = responder_->boxes()[0];
      EXPECT_EQ(box.caption, cp949(u8"일괄청산"));
      // The quantity leads each line, in grid order, and every selected row ends with a tab before
      // its line break.
      EXPECT_EQ(box.text, cp949(u8"주문수량\t계좌번호\t\t종목코드\t\n\n"
                                u8"[2]\t1234567831\t101S3000\t\n[3]\t1111111131\t201S3250\t\n"
                                u8"\n\n\n위 내역으로 주문을 일괄전송 하시겠습니까?"));
      EXPECT_EQ(box.Buttons(), (std::vector<int>{winport::IDYES, winport::IDNO}));
      EXPECT_TRUE(winport::IsWindowEnabled(dialog->square_button().hwnd()));
      // Answering No must leave nothing behind in the shared queue, or a later send would take
      // those orders along.
      EXPECT_EQ(terminal::CReadyOrderInfoManager::Instance().GetCount(), 0);
      responder_->QueueAnswer(winport::IDYES);
    }
    dialog->square_button().UserClick();
    // The two boxes are the one answered No and the one answered Yes.
    EXPECT_EQ(responder_->boxes().size(), c.shown ? 2u : 0u);
    ASSERT_TRUE(PumpUntilPatient([&] { return desk_->Orders().size() == sent + 2 && QueueIdle(); }));
    Close(dialog->hwnd());
  }
}

TEST_F(BatchDialogTest, TheConfirmationListsTheFirstTwentyGridRows) {
  ASSERT_EQ(terminal::CCommonData::SetCommonData("ENV_ORDER_CONFIRM", ""), 1);
  std::vector<sim::Balance> many;
  // Codes 100S3000 to 124S3000 fill grid rows 3 to 27.
  for (int i = 0; i < 25; ++i) many.push_back(MakeBalance(winport::Format("1%02dS3000", i).c_str(), u8"매도", "1"));
  balances_->SetBalances("1234567831", many);
  SpyDlg* dialog = OpenForcedSquare(25);
  ASSERT_NE(dialog, nullptr);
  // Row 4 holds 101S3000, so the text must go straight from 100S3000 to 102S3000.
  dialog->grid().UserClick(Col::kSelectColumn, 4);  // row 4 off
  responder_->QueueAnswer(winport::IDYES);
  dialog->square_button().UserClick();
  ASSERT_EQ(responder_->boxes().size(), 1u);
  const std::string text = responder_->boxes()[0].text;
  EXPECT_NE(text.find("[1]\t1234567831\t100S3000\t\n[1]\t1234567831\t102S3000"), std::string::npos)
      << "row 4 left out; grid rows 3 to 20 listed";
  // The list stops at grid row 20, which holds 117S3000, and an ellipsis line stands for the rest.
  // The limit counts grid rows, not selected ones, so 17 orders are listed here.
  EXPECT_NE(text.find("117S3000\t\n[...]\t...\n\n\n"), std::string::npos);
  EXPECT_EQ(text.find("118S3000"), std::string::npos);
  // The 24 selected orders need two batches, 15 and 9.
  PumpUntilAnswered(2);
  EXPECT_EQ(desk_->Orders().size(), 24u) << "every selected row is ordered";
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, AClickOnTheSelectCaptionFlipsEveryRow) {
  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8"매도", "1"), MakeBalance("102S3000", u8"매도", "1"),
                                        MakeBalance("103S3000", u8"매도", "1")});
  SpyDlg* dialog = OpenForcedSquare(3);
  ASSERT_NE(dialog, nullptr);
  terminal::VQGrid& grid = dialog->grid();
  // Row 4 is switched off first, so the caption click must turn it on and the other two off. That
  // tells flipping apart from setting all rows alike.
  grid.UserClick(Col::kSelectColumn, 4);
  grid.UserClick(Col::kSelectColumn, 2);
  EXPECT_EQ(grid.CellText(Col::kSelectColumn, 3), "");
  EXPECT_EQ(grid.CellText(Col::kSelectColumn, 4), cp949(u8"√"));
  EXPECT_EQ(grid.CellText(Col::kSelectColumn, 5), "");
  grid.UserClick(Col::kAccountColumn, 4);  // another column: nothing
  grid.UserClick(Col::kSelectColumn, 1);   // the group captions: nothing
  EXPECT_EQ(grid.CellText(Col::kSelectColumn, 4), cp949(u8"√"));
  dialog->square_button().UserClick();
  PumpUntilAnswered(1);
  ASSERT_EQ(desk_->Orders().size(), 1u);
  // The order confirms that the marks in the grid, and not the default selection, decide what is
  // sent.
  EXPECT_EQ(desk_->Orders()[0].code, "102S3000");
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, ARowWithNothingToSquareIsNotOrdered) {
  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8"매도", "0"), MakeBalance("102S3000", u8"매수", "4")});
  SpyDlg* dialog = OpenForcedSquare(2);
  ASSERT_NE(dialog, nullptr);
  dialog->square_button().UserClick();
  PumpUntilAnswered(1);
  ASSERT_EQ(desk_->Orders().size(), 1u);
  EXPECT_EQ(desk_->Orders()[0].code, "102S3000");
  EXPECT_EQ(desk_->Orders()[0].quantity, 4);
  EXPECT_TRUE(desk_->Problems().empty());
  // A row with nothing to square gets no key, so no reply can be written into it.
  EXPECT_EQ(dialog->grid().CellText(Col::kKeyColumn, 3), "");
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, RepliesOfAnEarlierBalanceRoundAreNotMixedIn) {
  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8"매도", "2")});
  balances_->SetBalances("1111111131", {MakeBalance("201S3250", u8"매수", "3")});
  terminal::LogCapture log;
  auto* dialog = new SpyDlg(view_->hwnd(), "tt", "caption");
  ASSERT_TRUE(dialog->CreateModeless());
  // The delay must be set before the timer fires the queries, because it applies to the next reply
  // the server gives.
  server_.DelayNextReply(5000);  // the first account's reply of the first round
  clock_->Advance(CBatchSquareAllDlg::kBalanceTimerMs);
  // Only the second account's row can show yet, since the first reply of this round is held back.
  ASSERT_TRUE(PumpUntilPatient([&] { return BalanceRows(*dialog) == 1; }));
  dialog->fetch_button().UserClick();
  ASSERT_TRUE(PumpUntilPatient([&] { return BalanceRows(*dialog) == 2 && balances_->Queries().size() == 4; }));
  // The late reply of the first round arrives now, after the second round has filled the grid.
  clock_->Advance(5000);
  const std::string dropped = cp949(u8"지난 잔고 응답 무시");
  // The wait ends either with an extra row or with the log line about a dropped reply, so wrongly
  // mixed rows fail the checks below instead of running into a time-out.
  ASSERT_TRUE(PumpUntilPatient([&] { return BalanceRows(*dialog) > 2 || Logged(log, dropped); }));
  EXPECT_EQ(BalanceRows(*dialog), 2);
  EXPECT_EQ(dialog->grid().CellText(Col::kCodeColumn, 3), "101S3000");
  EXPECT_EQ(dialog->grid().CellText(Col::kCodeColumn, 4), "201S3250");
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, NoticesAreReleasedForTheAccountsTheyWereRegisteredFor) {
  // A window registered for the same account sees every push, so the test
  // knows when one has been handed out.
  winport::testing::RecordingWindow witness;
  ASSERT_TRUE(witness.CreateTopLevel());
  auto registration = std::make_unique<terminal::RealRegistration>();
  // The kind must equal the record kind set on the pushed notice below, or the witness would not
  // see it.
  registration->kinds = {"\""};
  registration->keys = {"1234567831"};
  terminal::CommSetBrod(witness.hwnd(), terminal::kRealOrderNotice, std::move(registration));

  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8"매도", "2")});
  SpyDlg* dialog = OpenForcedSquare(1);
  ASSERT_NE(dialog, nullptr);
  // A notice of the kind the dialog registers for.
  terminal::RealPushFrame notice =
      sim::OrderNoticePush({"1234567831", "0000123", cp949(u8"체결"), "2", "256.00", "0", "", "256.00", "2"});
  // The helper's kind is replaced so that the push matches the dialog's registration.
  notice.record_kind = '"';
  server_.Push(notice);
  ASSERT_TRUE(PumpUntilPatient([&] { return witness.Count(terminal::UM_REALORDER) == 1; }));
  EXPECT_EQ(dialog->notices, 1);

  // The account has nothing left: the reload releases its notices.
  balances_->SetBalances("1234567831", {});
  dialog->fetch_button().UserClick();
  ASSERT_TRUE(PumpUntilPatient([&] { return balances_->Queries().size() == 4; }));
  // The fourth query only shows that the server has read the request; pumping lets the dialog
  // handle what has been posted before the next push.
  winport::PumpPending();
  server_.Push(notice);
  // Once the witness has its second notice the push has been handed out, so an unchanged count in
  // the dialog means that it was released and not merely slow.
  ASSERT_TRUE(PumpUntilPatient([&] { return witness.Count(terminal::UM_REALORDER) == 2; }));
  EXPECT_EQ(dialog->notices, 1) << "released with the keys it was registered with";
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, ASendTurnThatTakesNothingReleasesTheQueue) {
  balances_->SetBalances("1234567831", {});
  SpyDlg* dialog = OpenForcedSquare(0);
  ASSERT_NE(dialog, nullptr);
  terminal::CReadyOrderInfoManager& queue = terminal::CReadyOrderInfoManager::Instance();
  // Puts the queue in the state it has while a window is asked to send, although the dialog has no
  // orders to give.
  queue.SetWorking(1);
  winport::SendMessage(dialog->hwnd(), terminal::UM_PAGE_COMMAND, terminal::kPageCommandSendReadyOrders, 0);
  // The working mark blocks further sends, so a turn without orders has to clear it, or the
  // automatic orders below would wait.
  EXPECT_EQ(queue.IsWorking(), 0);
  Fire(Signal());
  PumpUntilAnswered(1);
  EXPECT_EQ(desk_->Orders().size(), 2u) << "the automatic orders still go out";
  Close(dialog->hwnd());
}

TEST_F(BatchDialogTest, ClosingMidFlightNeverFreezesTheQueue) {
  struct Case {
    const char* name;
    bool sent_before_close;
  };
  const Case kCases[] = {{"orders waiting", false}, {"TR in flight", true}};
  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8"매도", "2")});
  balances_->SetBalances("1111111131", {MakeBalance("201S3250", u8"매수", "3")});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SpyDlg* dialog = OpenForcedSquare(2);
    ASSERT_NE(dialog, nullptr);
    // Requests and orders add up over both cases, so the checks work with differences from these
    // counts.
    const std::size_t requests_before = OrderRequests().size();
    const std::size_t orders_before = desk_->Orders().size();
    const std::size_t server_requests = server_.Requests().size();
    // The balance replies are already in the grid, so the next reply to be dropped is the one to
    // the order TR.
    if (c.sent_before_close) server_.DropNextReply();  // its reply never comes
    dialog->square_button().UserClick();
    if (c.sent_before_close) {
      winport::PumpPending();  // the queue's call on the dialog, which sends
      ASSERT_TRUE(server_.WaitForRequests(server_requests + 1, 10000));
    }
    // The keys are read now because the dialog deletes itself on closing and its grid goes with
    // it.
    const std::string dialog_keys[] = {dialog->grid().CellText(Col::kKeyColumn, 3),
                                       dialog->grid().CellText(Col::kKeyColumn, 4)};
    Close(dialog->hwnd());
    Fire(Signal());
    // The queue lets go of a gone window's entries and batch at its next send.
    ASSERT_TRUE(PumpUntilPatient([&] { return QueueIdle() && desk_->Orders().size() == orders_before + 2; }));
    for (const std::string& key : dialog_keys) {
      ASSERT_FALSE(key.empty());
      // Orders that never left must also vanish from the order list, otherwise they would wait for
      // fills that cannot come.
      if (!c.sent_before_close) {
        EXPECT_EQ(terminal::COrderListManager::Instance().GetOrder(key), nullptr) << key << " was never sent";
      }
    }
    const auto requests = OrderRequests();
    // With the TR in flight there are two new requests, the dialog's and the automatic one. With
    // orders still waiting, only the automatic batch goes out.
    ASSERT_EQ(requests.size(), requests_before + (c.sent_before_close ? 2 : 1)) << "nothing of the dialog is resent";
    // The automatic orders: "Buy 2" for each account of the group.
    EXPECT_EQ(RecordOf(requests.back(), 0).substr(3, 1), "2");
    EXPECT_EQ(RecordOf(requests.back(), 0).substr(38, 8), "101S3000");
    EXPECT_EQ(RecordOf(requests.back(), 1).substr(60, 6), "000002");
  }
}

TEST_F(BatchDialogTest, AShortLateReplyOfASquareLeavesTheAutomaticBatchInFlightAlone) {
  balances_->SetBalances("1234567831", {MakeBalance("101S3000", u8"매도", "2")});
  balances_->SetBalances("1111111131", {MakeBalance("201S3250", u8"매수", "3")});
  SpyDlg* dialog = OpenForcedSquare(2);
  ASSERT_NE(dialog, nullptr);
  terminal::LogCapture log;
  terminal::CReadyOrderInfoManager& queue = terminal::CReadyOrderInfoManager::Instance();
  // The square's reply holds only its header and comes after its time-out.
  AnswerFirstWithItsHeaderOnly();
  server_.DelayNextReply(40000);
  SendAndAwaitRequest([&] { dialog->square_button().UserClick(); });
  // The time-out passes before the square's reply is due, so the queue gives up the batch and is
  // free for the next one.
  clock_->Advance(terminal::CReadyOrderInfoManager::kDefaultReplyTimeoutMs);
  ASSERT_TRUE(PumpUntilPatient([] { return QueueIdle(); }));

  // The automatic orders' batch is in flight when the square's reply comes,
  // and a second one waits for it.
  server_.DelayNextReply(20000);
  SendAndAwaitRequest([&] { Fire(Signal()); });
  // This second signal must wait, which shows below whether the late reply has wrongly released
  // the queue.
  Fire(Signal());
  winport::PumpPending();
  // The square's reply is due 40000 ms after its request, the automatic one 20000 ms after its
  // own. This step therefore reaches the first and not the second as long as the default time-out
  // is at least 30000 and below 40000.
  clock_->Advance(10000);
  ASSERT_TRUE(PumpUntilPatient([&] { return Logged(log, "HALCYONHEADER_st"); }));
  winport::PumpPending();
  EXPECT_EQ(queue.IsWorking(), 1) << "the automatic batch is still in flight";
  // The two requests are the square and the first automatic batch. A third would mean that the
  // late reply was taken for the answer to the batch in flight.
  EXPECT_EQ(OrderRequests().size(), 2u) << "the second automatic batch waits";

  // The remaining half of the 20000 ms delay brings the automatic reply, after which the waiting
  // batch is sent and answered too.
  clock_->Advance(10000);
  PumpUntilAnswered(3);
  EXPECT_EQ(desk_->Orders().size(), 4u);
  EXPECT_EQ(dialog->grid().CellText(Col::kStatusColumn, 3), "") << "the square's orders stay unconfirmed";
  Close(dialog->hwnd());
}

// A picked unfilled order in the order list, as the order-status page has it.
void AddUnfilled(const char* key, const char* number, const char* account) {
  // Callers use keys such as "900", well away from the 1 and 2 that the queue gives to new orders,
  // so old and new orders can be looked up side by side.
  auto order = std::make_unique<CRequestOrder>();
  order->m_strOrderKey = key;
  order->m_strOrderNo = number;
  order->m_strAccount = account;
  order->m_strCode = "101S3000";
  terminal::COrderListManager::Instance().AddOrder(key, std::make_unique<terminal::CRequestData>(std::move(order)));
}

TEST_F(BatchDialogTest, BatchCancelSendsOneCancelPerPickedOrder) {
  AddUnfilled("900", "0000123", "1234567831");
  AddUnfilled("901", "0000124", "1111111131");
  desk_->RefuseKey(2);
  // The first pick is deliberately rough: the eight-digit account, the number "123" and the
  // quantity "-5" must be sent as "1234567831", "0000123" and "000000".
  CCancelAllDlg dialog(view_->hwnd(), {{cp949(u8"매수"), "12345678", "101S3000", "", "123", "255.10", "-5", ""},
                                       {cp949(u8"매도"), "1111111131", "201S3250", "", "0000124", "1.20", "2", ""}});
  ASSERT_TRUE(dialog.CreateModeless());
  terminal::VQGrid& grid = dialog.grid();
  EXPECT_EQ(grid.CellText(PickedOrdersDlg::kQuantityColumn, 1), "0") << "a negative quantity is 0";
  EXPECT_EQ(grid.CellText(PickedOrdersDlg::kExtraColumn, 2), cp949(u8"매도"));
  dialog.execute_button().UserClick();
  PumpUntilAnswered(1);
  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 1u);
  // Action '4' is a cancel, and the record's last field names the order to be cancelled. The
  // passwords come from the account group, as the picked rows carry none.
  EXPECT_EQ(RecordOf(requests[0], 0),
            Record("001", '4', "1234567831", "SQPW7788", "101S3000", '1', "000000000", "000000", "0000123"));
  EXPECT_EQ(RecordOf(requests[0], 1),
            Record("002", '4', "1111111131", "pw2", "201S3250", '1', "000000000", "000002", "0000124"));
  EXPECT_TRUE(desk_->Problems().empty());
  EXPECT_EQ(grid.CellText(PickedOrdersDlg::kStatusColumn, 1), cp949(u8"주문취소전송"));
  EXPECT_EQ(grid.CellText(PickedOrdersDlg::kStatusColumn, 2), cp949(u8"주문취소전송실패"));
  EXPECT_EQ(grid.CellText(PickedOrdersDlg::kMessageColumn, 2), cp949(u8"주문이 거부되었습니다."));
  const terminal::COrderListManager& orders = terminal::COrderListManager::Instance();
  // An accepted cancel replaces the original in the order list under its new key, while a refused
  // one removes only itself.
  EXPECT_EQ(orders.GetOrder("900"), nullptr) << "the cancelled order leaves the list";
  EXPECT_NE(orders.GetOrder("901"), nullptr) << "a refused cancel leaves the order";
  EXPECT_NE(orders.GetOrder("1"), nullptr) << "the accepted cancel waits for its notice";
  EXPECT_EQ(orders.GetOrder("2"), nullptr);
  EXPECT_FALSE(winport::IsWindowEnabled(dialog.execute_button().hwnd()));
}

TEST_F(BatchDialogTest, BatchModifyRunsModallyAndSendsTheNewPrice) {
  AddUnfilled("900", "0000123", "1234567831");
  desk_->RefuseKey(2);
  CUpdateAllDlg dialog(view_->hwnd(), {{"", "1234567831", "101S3000", "", "123", "255.10", "2", cp949(u8"지정가")},
                                       {"", "1111111131", "201S3250", "", "0000124", "1.20", "4", cp949(u8"지정가")}});
  // DoModal does not return until the dialog ends, so the clicks have to be scripted beforehand
  // and run from inside it.
  responder_->ScriptDialog(CUpdateAllDlg::kTemplateId, [this](winport::Dialog& shown) {
    auto& modify = dynamic_cast<CUpdateAllDlg&>(shown);
    modify.price_edit().set_text(" 2.456 ");
    modify.execute_button().UserClick();
    PumpUntilAnswered(1);
    modify.close_button().UserClick();
  });
  // The close button ends the dialog with IDCANCEL even though orders were sent, so the result
  // says nothing about sending.
  EXPECT_EQ(dialog.DoModal(), winport::IDCANCEL);
  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 1u);
  // The price is sent in hundredths: " 2.456 " is trimmed and gives 245.6, rounded to 246. Cutting
  // off the fraction would give 245.
  EXPECT_EQ(RecordOf(requests[0], 0),
            Record("001", '3', "1234567831", "SQPW7788", "101S3000", '1', "000000246", "000002", "0000123"));
  EXPECT_EQ(RecordOf(requests[0], 1),
            Record("002", '3', "1111111131", "pw2", "201S3250", '1', "000000246", "000004", "0000124"));
  EXPECT_EQ(dialog.grid().CellText(PickedOrdersDlg::kStatusColumn, 1), cp949(u8"주문정정전송"));
  EXPECT_EQ(dialog.grid().CellText(PickedOrdersDlg::kStatusColumn, 2), cp949(u8"주문정정전송실패"));
  const terminal::COrderListManager& orders = terminal::COrderListManager::Instance();
  EXPECT_EQ(orders.GetOrder("900"), nullptr) << "the modified order leaves the list";
  ASSERT_NE(orders.GetOrder("1"), nullptr);
  // The order list keeps the price as typed, without the blanks and without the rounding used for
  // the record.
  EXPECT_EQ(orders.GetOrder("1")->m_strPrice, "2.456");
  EXPECT_EQ(orders.GetOrder("1")->m_strPriceType, cp949(u8"지정가"));
}

TEST_F(BatchDialogTest, AModifyPriceThatIsNotAPositiveNumberIsRefusedBeforeSending) {
  // The confirmation is switched on here, so a single box proves that the price is checked before
  // the question is asked.
  ASSERT_EQ(terminal::CCommonData::SetCommonData("ENV_ORDER_CONFIRM", ""), 1);
  const char* const kPrices[] = {"", "  ", "abc", "-1", "0", "0.00"};
  for (const char* price : kPrices) {
    SCOPED_TRACE(price);
    responder_->Clear();
    CUpdateAllDlg dialog(view_->hwnd(), {{"", "1234567831", "101S3000", "", "123", "255.10", "2", ""}});
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.price_edit().set_text(price);
    dialog.execute_button().UserClick();
    ASSERT_EQ(responder_->boxes().size(), 1u) << "the refusal, and no confirmation";
    EXPECT_EQ(responder_->boxes()[0].text, cp949(u8"정정주문가격을 입력하십시요"));
    EXPECT_EQ(winport::GetFocus(), dialog.price_edit().hwnd()) << "back to the price";
    EXPECT_TRUE(winport::IsWindowEnabled(dialog.execute_button().hwnd()));
    // A refused price must queue nothing and leave the button enabled, so that the user can
    // correct the price and try again.
    EXPECT_EQ(terminal::CReadyOrderInfoManager::Instance().GetCount(), 0);
  }
  // Any send that was only posted would run now, so the empty request list covers delayed sends as
  // well.
  winport::PumpPending();
  EXPECT_TRUE(OrderRequests().empty());
}

TEST_F(BatchDialogTest, BatchSquarePricesEachOrderByTheSetting) {
  terminal::CConfigData& config = terminal::CConfigData::Instance();
  // The configuration is shared by the whole process, so the old values are kept and put back at
  // the end.
  const int saved_on = config.GetBatchSquare();
  const int saved_type = config.GetBatchSquarePriceType();
  config.SetBatchSquare(1);
  config.SetBatchSquarePriceType(2);  // the first price facing the order
  terminal::CSiseDataManager& quotes = terminal::CSiseDataManager::Instance();
  quotes.AddSiseData("101S3000");
  // Value 1 prices the sell order and value 6 the buy orders. 0.29 is chosen because 0.29 times
  // 100 falls just below 29 in binary floating point and would be cut to 28 without rounding.
  quotes.SetSiseData("101S3000", 1, "2.45");
  quotes.SetSiseData("101S3000", 6, "0.29");
  // Here the side given is the side of the order itself: the sell row goes out as action '1',
  // unlike the forced square, which turns the held side around.
  CSquareAllDlg dialog(view_->hwnd(), {{"12345678", "101S3000", "", "2", cp949(u8"매도")},
                                       {"1111111131", "101S3000", "", "0", cp949(u8"매수")},
                                       {"1111111131", "101S3000", "", "3", cp949(u8"매수")},
                                       {"1111111131", "201S3250", "", "1", cp949(u8"매수")}});
  ASSERT_TRUE(dialog.CreateModeless());
  EXPECT_EQ(dialog.grid().CellText(CSquareAllDlg::kOrderTypeColumn, 1), cp949(u8"지정가"));
  // Without a quote there is no price to take, so the row falls back to a market order and is sent
  // with price type '3' and a zero price.
  EXPECT_EQ(dialog.grid().CellText(CSquareAllDlg::kOrderTypeColumn, 4), cp949(u8"시장가")) << "no quote held";
  dialog.execute_button().UserClick();
  PumpUntilAnswered(1);
  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 1u);
  // Keys go only to rows that are ordered, so the third and fourth rows become 002 and 003 without
  // a gap.
  EXPECT_EQ(requests[0].body.substr(250, 4), "0003") << "the row of quantity 0 is not ordered";
  EXPECT_EQ(RecordOf(requests[0], 0),
            Record("001", '1', "1234567831", "SQPW7788", "101S3000", '1', "000000245", "000002", "0000000"));
  EXPECT_EQ(RecordOf(requests[0], 1),
            Record("002", '2', "1111111131", "pw2", "101S3000", '1', "000000029", "000003", "0000000"));
  EXPECT_EQ(RecordOf(requests[0], 2),
            Record("003", '2', "1111111131", "pw2", "201S3250", '3', "000000000", "000001", "0000000"));
  EXPECT_EQ(dialog.grid().CellText(CSquareAllDlg::kOrderNumberColumn, 1), "0001001");
  EXPECT_EQ(dialog.grid().CellText(CSquareAllDlg::kStatusColumn, 1), cp949(u8"주문확인"));
  EXPECT_EQ(winport::TrimView(dialog.grid().CellText(CSquareAllDlg::kMessageColumn, 1)),
            cp949(u8"정상처리되었습니다."));
  config.SetBatchSquare(saved_on);
  config.SetBatchSquarePriceType(saved_type);
}

}  // namespace
}  // namespace tradepilot::testing
