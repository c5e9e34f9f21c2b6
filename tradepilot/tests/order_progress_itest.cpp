// The order-progress pages over loopback sockets to the simulated server:
// the group balance with its real-time notices, the order-status page's
// server check and actions, and the trade manager.
#include "cancel_all_dlg.h"
#include "multi_balance_dlg.h"
#include "order_log_dlg.h"
#include "screen_log.h"
#include "strategy_info_dlg.h"
#include "trade_manager_dlg.h"
#include "ts_log_dlg.h"
#include "update_all_dlg.h"
#include "order_progress_fixture.h"
#include "page_command.h"
#include "page_grid.h"
#include "square_all_dlg.h"
#include "terminal/linkboard/linkboard.h"
#include "todays_order.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;
using Col = MultiBalanceDlg::Column;

// The quantity text fills two neighbouring fields, so what is held and what can be squared start
// out equal. The rate is given with blanks around it, as " -0.35 ", to make the page trim it
// before it adds the percent sign.
sim::Balance MakeBalance(const char* code, const char8_t* side, const char* quantity) {
  return {code, "name", cp949(side), "", "256.00", "-900", " -0.35 ", quantity, quantity, "255.10"};
}

// 101S3000 is held in all four accounts, so a row cannot be found by its code alone: a page that
// ignored the account would change the wrong row. The ungrouped account holds 9, a quantity no
// group account has, so a leak from it would stand out.
class GroupBalanceTest : public OrderProgressTest {
 protected:
  void SetUp() override {
    OrderProgressTest::SetUp();
    balances_->SetBalances(kGroupAccounts[0], {MakeBalance("101S3000", u8"매수", "2")});
    balances_->SetBalances(kGroupAccounts[1], {MakeBalance("101S3000", u8"매도", "3"), MakeBalance("201S3250", u8"매수", "1")});
    balances_->SetBalances(kGroupAccounts[2], {MakeBalance("101S3000", u8"매수", "1,250")});
    balances_->SetBalances(kOtherAccount, {MakeBalance("101S3000", u8"매수", "9")});
  }

  // Opens the page (which queries the first account) and waits for that.
  std::unique_ptr<MultiBalanceDlg> Open() {
    // EXPECT is used here because a failing ASSERT returns without a value, which a function that
    // returns the page cannot do. A failed ASSERT inside WaitIdle likewise leaves just that
    // helper, and the test goes on.
    auto page = std::make_unique<MultiBalanceDlg>(parent_.hwnd());
    EXPECT_TRUE(page->CreateModeless());
    WaitIdle(*page);
    return page;
  }

  static void WaitIdle(MultiBalanceDlg& page) {
    // The page disables its query button while replies are outstanding and enables it when the
    // round ends, by reply or by timeout. That makes the button the sign of idleness, but it says
    // nothing about whether a query was started at all.
    ASSERT_TRUE(PumpUntilPatient([&] { return winport::IsWindowEnabled(page.query_button().hwnd()); }));
  }

  // The shown rows as (account, code, side, quantity).
  static std::vector<std::vector<std::string>> Rows(MultiBalanceDlg& page) {
    std::vector<std::vector<std::string>> rows;
    terminal::VQGrid& grid = page.grid();
    // Data rows count from 1, because row 0 holds the headings. An empty grid gives an empty list.
    for (int row = 1; row <= grid.max_rows(); ++row) {
      rows.push_back({grid.CellText(Col::kAccountColumn, row), grid.CellText(Col::kCodeColumn, row),
                      grid.CellText(Col::kSideColumn, row), grid.CellText(Col::kQuantityColumn, row)});
    }
    return rows;
  }

  // Pushes `notice` and then a notice that marks its arrival.
  void PushAndSettle(MultiBalanceDlg& page, const terminal::RealPushFrame& notice) {
    // A notice that is ignored leaves no trace to wait for, so a second one follows it on the same
    // connection. Once the marker's quantity shows, the first notice has been dealt with too. The
    // marker needs the first account to be in the query and its row to be the last one. The last
    // row must not already show the next count: before the first call it reads 1,250 in the group
    // test, so the marker's 1 cannot be mistaken.
    server_.Push(notice);
    server_.Push(BalanceNotice(kGroupAccounts[0], "999S9999", u8"매수", std::to_string(++sentinel_)));
    ASSERT_TRUE(PumpUntilPatient([&] {
      const int row = page.grid().max_rows();
      return page.grid().CellText(Col::kQuantityColumn, row) == std::to_string(sentinel_);
    }));
  }

  // GoogleTest builds a new fixture for each test, so the first marker carries 1. Later calls
  // raise the quantity of the same 999S9999 row to 2 and 3 instead of adding rows.
  int sentinel_ = 0;
};

TEST_F(GroupBalanceTest, TheFirstAccountIsAskedWhenThePageOpens) {
  auto page = Open();
  EXPECT_EQ(page->account_combo().items().size(), 5u) << "전체 and four accounts";
  // Entry 0 stands for all accounts, so the first real account is entry 1. The same shift makes
  // UserSelect(2) pick kGroupAccounts[1].
  EXPECT_EQ(page->account_combo().selected(), 1);
  EXPECT_EQ(Rows(*page), (std::vector<std::vector<std::string>>{
                             {Masked(kGroupAccounts[0]), "101S3000", cp949(u8"매수"), "2"}}));
  const terminal::GridCell* side = page->grid().Cell(Col::kSideColumn, 1);
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->fore_colour, kRed);
  EXPECT_EQ(page->grid().CellText(Col::kAverageColumn, 1), "255.10");
  EXPECT_EQ(page->grid().CellText(Col::kRateColumn, 1), "-0.35%");
  // The simulated server notes what it finds wrong with a request, so an empty list means the
  // query itself was well formed, not just that rows came back.
  EXPECT_EQ(balances_->Problems(), std::vector<std::string>{});

  // A second refill leaves one 전체 and one entry per account.
  winport::SendMessage(page->hwnd(), UM_PAGE_COMMAND, kPageRefillAccounts, 0);
  EXPECT_EQ(page->account_combo().items().size(), 5u);
}

TEST_F(GroupBalanceTest, AGroupOfThreeAccountsThenNoticesUpdateTheirRows) {
  auto page = Open();
  page->group_radio().UserClick();
  // The button must go off within the click itself. If it did not, WaitIdle would find it enabled
  // and return at once, and the row checks would run on the old answer.
  EXPECT_FALSE(winport::IsWindowEnabled(page->query_button().hwnd()));
  WaitIdle(*page);
  EXPECT_EQ(page->expected_replies(), 3);
  // Rows follow the order of the accounts and, inside an account, the order the server gave. The
  // list is kept and edited below in step with the notices, so each comparison also proves that
  // untouched rows stayed as they were.
  auto expected = std::vector<std::vector<std::string>>{
      {Masked(kGroupAccounts[0]), "101S3000", cp949(u8"매수"), "2"},
      {Masked(kGroupAccounts[1]), "101S3000", cp949(u8"매도"), "3"},
      {Masked(kGroupAccounts[1]), "201S3250", cp949(u8"매수"), "1"},
      {Masked(kGroupAccounts[2]), "101S3000", cp949(u8"매수"), "1,250"}};
  EXPECT_EQ(Rows(*page), expected);

  // A fill of the second account: its sell row changes, the others stay.
  // The drop-down still shows the first account; the query's accounts decide.
  PushAndSettle(*page, BalanceNotice(kGroupAccounts[1], "101S3000", u8"매도", "5"));
  // Index 1 is grid row 2, the second account's sell row, which goes from 3 to 5. The marker then
  // arrives for a code not yet listed, so it is appended as a fifth row with quantity 1.
  expected[1][3] = "5";
  expected.push_back({Masked(kGroupAccounts[0]), "999S9999", cp949(u8"매수"), "1"});
  EXPECT_EQ(Rows(*page), expected);
  // The query delivered 256.00 as the current price, so 257.00 can only have come with the notice:
  // it refreshes the price of the row as well as its quantity.
  EXPECT_EQ(page->grid().CellText(Col::kCurrentColumn, 2), "257.00");
  EXPECT_EQ(page->grid().Cell(Col::kProfitColumn, 2)->fore_colour, kRed);

  // A notice of an account outside the query is not shown; a balance of 0 removes its row.
  PushAndSettle(*page, BalanceNotice(kOtherAccount, "101S3000", u8"매수", "4"));
  // Just the marker moves, from 1 to 2. Had the other account's notice been taken, a row with 4
  // would have appeared or the first account's 2 would have changed.
  expected.back()[3] = "2";
  EXPECT_EQ(Rows(*page), expected);
  PushAndSettle(*page, BalanceNotice(kGroupAccounts[1], "201S3250", u8"매수", "0"));
  // Index 2 is the 201S3250 row. The rows below it move up, so the marker is found through back()
  // and not by a fixed index.
  expected.erase(expected.begin() + 2);
  expected.back()[3] = "3";
  EXPECT_EQ(Rows(*page), expected);
}

TEST_F(GroupBalanceTest, AQueryWhoseReplyNeverComesGivesItsButtonBackAndALateReplyIsDropped) {
  auto page = Open();
  // The delay is in milliseconds on the test's clock, so the reply stays held back until the test
  // advances that clock by 40 s in total. It has to be set before the selection that sends the
  // query.
  server_.DelayNextReply(40'000);
  page->account_combo().UserSelect(2);  // the second account
  // Two requests are expected because opening the page already sent one. Pumping lets the page
  // send, and the short wait lets the server read. The limit of 1000 turns makes a missing request
  // fail the test instead of hanging it.
  for (int turn = 0; turn < 1000 && !server_.WaitForRequests(2, 10); ++turn) winport::PumpPending();
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_FALSE(winport::IsWindowEnabled(page->query_button().hwnd()));
  // Moving the clock ends the round without real waiting. The page then shows no rows: the first
  // account's old balance must not stay under the second account's name.
  clock_->Advance(QueryRound::kTimeoutMs);
  WaitIdle(*page);
  EXPECT_TRUE(Rows(*page).empty());

  // The third account's query is still waiting when the second's reply comes (at 40 s).
  server_.DelayNextReply(20'000);
  page->account_combo().UserSelect(3);
  for (int turn = 0; turn < 1000 && !server_.WaitForRequests(3, 10); ++turn) winport::PumpPending();
  ASSERT_EQ(server_.Requests().size(), 3u);
  // The late reply falls due at 40 s, counted from the second query, and must land inside this
  // step, so the timeout may lie at most 10 s before it. The third query's own reply is due 20 s
  // after its sending, at the end of the next step.
  clock_->Advance(10'000);
  winport::PumpPending();
  clock_->Advance(10'000);
  WaitIdle(*page);
  // One reply is counted, the third account's. A counted late reply would have completed this
  // one-account round early and put the second account's rows on the page.
  EXPECT_EQ(page->received_replies(), 1);
  EXPECT_EQ(Rows(*page), (std::vector<std::vector<std::string>>{
                             {Masked(kGroupAccounts[2]), "101S3000", cp949(u8"매수"), "1,250"}}));
}

TEST_F(GroupBalanceTest, SquaringSelectedRows) {
  auto page = Open();
  page->strategy_radio().UserClick();  // "tt" of group G1
  WaitIdle(*page);
  // The strategy covers the same three accounts as the group, which gives 1 + 2 + 1 = 4 rows. The
  // row numbers used below depend on this.
  ASSERT_EQ(page->grid().max_rows(), 4);
  page->square_button().UserClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"청산할 종목을 선택하시기 바랍니다.")});
  // A selected row whose squarable quantity is 0 is not squared.
  page->grid().SetCellText(Col::kSquarableColumn, 1, "0");
  page->grid().SelectRow(1, true);
  // Forgetting the earlier message box matters because BoxTexts() is compared as a whole list;
  // otherwise the first text would still stand before the second.
  responder_->Clear();
  page->square_button().UserClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"청산가능한 주문이 없습니다.")});

  // Rows 2 and 4 go to the batch square, each as the order that closes it.
  page->grid().SelectRow(2, true);
  page->grid().SelectRow(4, true);
  std::vector<std::vector<std::string>> listed;
  // The script runs inside the button click, while the modal dialog is open. It copies the cells
  // into local strings because the dialog is over when the click returns, and it leaves by cancel
  // so that no order is sent.
  responder_->ScriptDialog(CSquareAllDlg::kTemplateId, [&](winport::Dialog& shown) {
    auto& square = dynamic_cast<CSquareAllDlg&>(shown);
    for (int row = 1; row <= square.grid().DataRows(); ++row) {
      listed.push_back({square.grid().CellText(CSquareAllDlg::kAccountColumn, row),
                        square.grid().CellText(CSquareAllDlg::kQuantityColumn, row),
                        square.grid().CellText(CSquareAllDlg::kSideColumn, row)});
    }
    shown.EndDialog(winport::IDCANCEL);
  });
  page->square_button().UserClick();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0][1], "3");
  EXPECT_EQ(listed[0][2], cp949(u8"매수")) << "a sold balance is squared by buying";
  EXPECT_EQ(listed[1][1], "1250") << "read without its thousands separator";
  EXPECT_EQ(listed[1][2], cp949(u8"매도"));
}

TEST_F(GroupBalanceTest, TheGridExportsToAWorkbook) {
  auto page = Open();
  page->excel_button().UserClick();
  // The file name ends in the fixture's day, 20260105. The workbook is read as UTF-8 while the
  // pages hold code page 949 text, so the expected Korean strings are converted first. Sheet row 1
  // has the headings, row 2 the first balance. A missing cell makes at() throw, which fails the
  // test.
  const auto cells = terminal::testing::ReadXlsxCells(
      root() / "C" / "Terminal" / "user" / "excel" / (winport::utf8(cp949(u8"그룹잔고")) + "20260105.xlsx"));
  EXPECT_EQ(cells.at("A1"), winport::utf8(cp949(u8"계좌번호")));
  EXPECT_EQ(cells.at("C2"), "101S3000");
  EXPECT_EQ(cells.at("E2"), winport::utf8(cp949(u8"매수")));
}

}  // namespace
}  // namespace tradepilot::testing

namespace tradepilot::testing {
namespace {

using winport::cp949;
using LogCol = OrderLogDlg::Column;

// A logged order of today.
void LogOrder(const char* key, const std::string& account, const char* number, const char8_t* side,
              const char* quantity, const char* filled, const char8_t* state, const char* time = "090101") {
  // Field 6 carries the filled quantity and field 5 the state, the two values the server check
  // later rewrites. An empty filled text means nothing is filled yet. Tests call this before
  // opening the page, which lists the logged orders as it opens.
  CRequestOrder order = TodaysOrder(key, account, number, side, quantity, time);
  order.m_strData6 = filled;
  order.m_strData5 = cp949(state);
  ASSERT_EQ(terminal::CUserDataMng::Instance().AddOrder(order), 1);
}

class OrderStatusTest : public OrderProgressTest {
 protected:
  // Opening this page sends nothing to the server; its rows come from the local log. So there is
  // no wait here, unlike on the balance page.
  std::unique_ptr<OrderLogDlg> Open() {
    auto page = std::make_unique<OrderLogDlg>(parent_.hwnd());
    EXPECT_TRUE(page->CreateModeless());
    return page;
  }
  static void WaitIdle(OrderLogDlg& page) {
    ASSERT_TRUE(PumpUntilPatient(
        [&] { return winport::IsWindowEnabled(page.button(OrderLogDlg::kQueryButtonId)->hwnd()); }));
  }
  static std::vector<std::string> Column(OrderLogDlg& page, int col) {
    std::vector<std::string> texts;
    for (int row = 1; row <= page.grid().max_rows(); ++row) texts.push_back(page.grid().CellText(col, row));
    return texts;
  }
};

TEST_F(OrderStatusTest, TheServerCheckAsksEveryAccountInTurnAndRepairsTheLog) {
  LogOrder("1", kGroupAccounts[0], "0000123", u8"매수", "3", "", u8"주문확인");
  LogOrder("2", kGroupAccounts[1], "0000124", u8"매도", "1000", "", u8"주문확인", "090202");
  const std::string buy = cp949(u8"+매수");
  // The quantities have to add up as the server would report them: 3 ordered and 3 filled leave 0,
  // and below 1000 ordered and 400 filled leave 600. The fill and state texts expected at the end
  // follow from these.
  orders_->SetOrders(kGroupAccounts[0], "00pw", {{"0000123", "101S3000", "F", buy, "255.10", "3", "255.10", "3", "0", "0", "", ""}});
  orders_->SetOrders(kGroupAccounts[1], "01pw", {{"0000124", "101S3000", "F", buy, "255.10", "1000", "255.05", "400", "600", "0", "", ""}});
  // Accounts without orders are still set up with their passwords, because the check asks them
  // too. Their empty answers must count, or the round would not finish.
  orders_->SetOrders(kGroupAccounts[2], "02pw", {});
  orders_->SetOrders(kOtherAccount, "pw", {});
  auto page = Open();
  ASSERT_EQ(page->grid().max_rows(), 2);
  EXPECT_EQ(page->grid().CellText(LogCol::kTimeColumn, 1), "09:01:01");
  EXPECT_EQ(page->grid().CellText(LogCol::kQuantityColumn, 2), "1,000");
  // Nothing is filled in the log, so the 3 and 400 seen after the check must come from the
  // server's answers.
  EXPECT_EQ(page->grid().CellText(LogCol::kFilledQtyColumn, 1), "");

  page->button(OrderLogDlg::kQueryButtonId)->UserClick();
  EXPECT_FALSE(winport::IsWindowEnabled(page->button(OrderLogDlg::kQueryButtonId)->hwnd()));
  WaitIdle(*page);
  const auto queries = orders_->Queries();
  ASSERT_EQ(queries.size(), 4u) << "one account after the other";
  // Replies arrive in the order of the accounts, so entry 1 belongs to the second one. Its
  // four-character password is right-aligned in eight characters, which puts four blanks before
  // 01pw.
  EXPECT_EQ(queries[1].inputs.at("9202"), "    01pw") << "the saved password as its text";
  EXPECT_EQ(orders_->Problems(), std::vector<std::string>{});
  EXPECT_EQ(page->replies_counted(), 4);
  EXPECT_EQ(Column(*page, LogCol::kFilledQtyColumn), (std::vector<std::string>{"3", "400"}));
  // The state is derived from the two quantities: 3 of 3 reads as filled, 400 of 1000 as partly
  // filled. Both orders were logged as merely confirmed, so both states were repaired.
  EXPECT_EQ(Column(*page, LogCol::kStateColumn), (std::vector<std::string>{cp949(u8"체결확인"), cp949(u8"일부체결")}));
}

TEST_F(OrderStatusTest, ACheckWhoseReplyNeverComesGivesItsButtonBack) {
  auto page = Open();
  // The reply to drop must be named before the click, since the click is what starts the query.
  server_.DropNextReply();
  page->button(OrderLogDlg::kQueryButtonId)->UserClick();
  // Nothing comes back to wake the pump: send and look in turns.
  for (int turn = 0; turn < 1000 && !server_.WaitForRequests(1, 10); ++turn) winport::PumpPending();
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_FALSE(winport::IsWindowEnabled(page->button(OrderLogDlg::kQueryButtonId)->hwnd()));
  clock_->Advance(QueryRound::kTimeoutMs);
  WaitIdle(*page);
  // A timeout ends the whole check. The accounts are asked one after the other, so going on after
  // the silence would have produced a second request.
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(OrderStatusTest, OrdersReportedByTheScreenAddAndUpdateRows) {
  LogOrder("1", kGroupAccounts[0], "0000123", u8"매수", "3", "", u8"주문확인");
  auto page = Open();
  const auto send = [&](winport::WPARAM code, CRequestOrder* order) {
    // SendMessage returns after the page has handled the message, so the address of a local order
    // is valid for the whole call. Posting it instead could leave the page with a dangling
    // pointer.
    winport::SendMessage(page->hwnd(), UM_PAGE_COMMAND, code, reinterpret_cast<winport::LPARAM>(order));
  };
  CRequestOrder cancel;
  cancel.m_strOrderKey = "2";
  cancel.m_strSystem = "tt";
  cancel.m_strAccount = kGroupAccounts[0];
  cancel.m_strTradeType = cp949(u8"취소");
  cancel.m_strOrderTime = terminal::TodayText() + "091500";
  cancel.m_strOrderNo = "0000130";
  // The cancel has its own number, 0000130, and names order 0000123 as its original. That link
  // lets the page find row 1 and mark it dead when the cancel is added.
  cancel.m_strOrgOrderNo = "0000123";
  cancel.SetRequestReqult(1);

  page->radio(OrderLogDlg::kFilledOrders).UserClick();
  send(kPageAddOrder, &cancel);
  EXPECT_EQ(page->grid().max_rows(), 0) << "체결 shows no new order";
  page->radio(OrderLogDlg::kAllOrders).UserClick();
  // Changing the view lists the stored orders again. The cancel was just reported to the page and
  // not stored, so it is gone and has to be sent once more.
  ASSERT_EQ(page->grid().max_rows(), 1);
  send(kPageAddOrder, &cancel);
  ASSERT_EQ(page->grid().max_rows(), 2);
  EXPECT_EQ(page->grid().CellText(LogCol::kTimeColumn, 2), "09:15:00");
  EXPECT_EQ(page->grid().CellText(LogCol::kStateColumn, 1), cp949(u8"죽은주문"));

  CRequestOrder fill = cancel;
  // A new key makes this a different order from the cancel it was copied from, and the emptied
  // original number cuts the link to row 1. An update whose key is not on the page adds a row; the
  // second send finds key 3 and reuses it.
  fill.m_strOrderKey = "3";
  fill.m_strTradeType = cp949(u8"매수");
  fill.m_strOrgOrderNo = "";
  fill.m_strData6 = "1";
  send(kPageUpdateOrder, &fill);
  ASSERT_EQ(page->grid().max_rows(), 3);
  // A row that came in by an update shows today's date in the time column, although the order
  // carries 09:15:00. The row added as a new order above shows that time.
  EXPECT_EQ(page->grid().CellText(LogCol::kTimeColumn, 3), terminal::TodayText());
  send(kPageUpdateOrder, &fill);
  EXPECT_EQ(page->grid().max_rows(), 3);
  EXPECT_EQ(page->highlighted_row(), 3);
  EXPECT_EQ(page->grid().Cell(1, 3)->back_colour, kHighlight);
  // Just the latest changed row is highlighted. Row 2 was added before it and must be white again.
  EXPECT_EQ(page->grid().Cell(1, 2)->back_colour, kWhite);
  EXPECT_EQ(page->grid().Cell(1, 1)->back_colour, kWhite);

  page->radio(OrderLogDlg::kUnfilledOrders).UserClick();
  // The count is taken after the switch, since the view decides which rows are listed. Key 4 is
  // new, so in the view of all orders this same update would have added a row, as key 3 did.
  const int rows = page->grid().max_rows();
  fill.m_strOrderKey = "4";
  send(kPageUpdateOrder, &fill);
  EXPECT_EQ(page->grid().max_rows(), rows) << "미체결 takes no changed order";
}

TEST_F(OrderStatusTest, QuickModifyAndCancelAreRefusedForFilledOrUnnumberedRows) {
  // One of three is filled here, and that is enough to refuse: the quick buttons take orders with
  // no fill at all. The second order is unfilled but has no number the server could know it by.
  LogOrder("1", kGroupAccounts[0], "0000123", u8"매수", "3", "1", u8"주문확인");
  LogOrder("2", kGroupAccounts[0], "", u8"매수", "3", "", u8"주문확인");
  auto page = Open();
  struct Case {
    int row;
    winport::UINT button;
    const char8_t* box;
  };
  const Case kCases[] = {{1, OrderLogDlg::kModifyButtonId, u8"정정, 취소는 미체결만 가능합니다."},
                         {2, OrderLogDlg::kCancelButtonId, u8"정정, 취소는 주문번호가 있을경우 가능합니다."}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.row);
    responder_->Clear();
    // The quick buttons work on the active row, whereas the batch buttons below work on the
    // selected rows. The two are set separately.
    page->grid().SetActiveRow(c.row);
    page->button(c.button)->UserClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(c.box)});
  }
}

TEST_F(OrderStatusTest, BatchCancelAndModifyTakeTheSelectedUnfilledOrders) {
  LogOrder("1", kGroupAccounts[0], "0000123", u8"매수", "1000", "", u8"주문확인");
  // This order was refused by the server and the next has 1 of 2 filled, so neither can be
  // cancelled or modified. Selecting just these two must give a message instead of an empty
  // dialog.
  LogOrder("2", kGroupAccounts[1], "0000124", u8"매도", "2", "", u8"접수실패", "090202");
  LogOrder("3", kGroupAccounts[1], "0000125", u8"매도", "2", "1", u8"주문확인", "090303");
  auto page = Open();
  page->grid().SelectRow(2, true);
  page->grid().SelectRow(3, true);
  page->button(OrderLogDlg::kCancelAllButtonId)->UserClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"취소할 주문이 없습니다.")});
  responder_->Clear();
  page->button(OrderLogDlg::kModifyAllButtonId)->UserClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"정정할 주문이 없습니다.")});

  // Rows 2 and 3 stay selected, so the dialogs are opened with three rows chosen and must still
  // receive one order.
  page->grid().SelectRow(1, true);
  std::vector<PickedOrder> cancelled;
  std::vector<PickedOrder> modified;
  // Scripts are kept by dialog template, so both can be set up before either button is clicked.
  // Each copies the orders out before it ends its dialog.
  responder_->ScriptDialog(CCancelAllDlg::kTemplateId, [&](winport::Dialog& shown) {
    cancelled = dynamic_cast<CCancelAllDlg&>(shown).orders();
    shown.EndDialog(winport::IDCANCEL);
  });
  responder_->ScriptDialog(CUpdateAllDlg::kTemplateId, [&](winport::Dialog& shown) {
    modified = dynamic_cast<CUpdateAllDlg&>(shown).orders();
    shown.EndDialog(winport::IDCANCEL);
  });
  page->button(OrderLogDlg::kCancelAllButtonId)->UserClick();
  page->button(OrderLogDlg::kModifyAllButtonId)->UserClick();
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0].side, cp949(u8"매수"));
  EXPECT_EQ(cancelled[0].account, Masked(kGroupAccounts[0]));
  // The logged number 0000123 loses its leading zeros, and the account is passed on in its masked
  // form, as the page shows it.
  EXPECT_EQ(cancelled[0].order_number, "123");
  EXPECT_EQ(cancelled[0].quantity, "1000") << "read without its thousands separator";
  ASSERT_EQ(modified.size(), 1u);
  EXPECT_EQ(modified[0].order_type, cp949(u8"지정가"));
  EXPECT_EQ(modified[0].price, "255.10");
}

TEST_F(OrderStatusTest, TheGridExportsToAWorkbook) {
  LogOrder("1", kGroupAccounts[0], "0000123", u8"매수", "3", "", u8"주문확인");
  auto page = Open();
  page->button(OrderLogDlg::kExcelButtonId)->UserClick();
  const auto cells = terminal::testing::ReadXlsxCells(
      root() / "C" / "Terminal" / "user" / "excel" / (winport::utf8(cp949(u8"진행현황_")) + "20260105.xlsx"));
  EXPECT_EQ(cells.at("B1"), winport::utf8(cp949(u8"전략명")));
  EXPECT_EQ(cells.at("E2"), winport::utf8(cp949(u8"매수")));
  // Column L holds the order number as the grid shows it, without leading zeros, so 0000123 is
  // exported as 123.
  EXPECT_EQ(cells.at("L2"), "123");
}

}  // namespace
}  // namespace tradepilot::testing

namespace tradepilot::testing {
namespace {

using winport::cp949;
using TradeCol = TradeManagerDlg::Column;

class TradeManagerTest : public OrderProgressTest {
 protected:
  void SetUp() override {
    OrderProgressTest::SetUp();
    const std::string buy = cp949(u8"+매수");
    const std::string sell = cp949(u8"-매도");
    // Three cases share the first account: an open buy of 1,000, a sell filled in full, and a
    // refused order that still reports 1 unfilled. The last has a bare plus as its side, to show
    // what is left when the sign is removed and no name follows.
    orders_->SetOrders(kGroupAccounts[0], "00pw",
                       {{"0000123", "101S3000", "F", buy, "255.10", "1,000", "", "0", "1,000", "0", cp949(u8"접수"), "A"},
                        {"0000124", "201S3250", "C", sell, "1.20", "2", "1.20", "2", "0", "0", cp949(u8"체결"), "A"},
                        {"0000125", "101S3000", "F", "+", "255.00", "1", "", "0", "1", "0", cp949(u8"접수실패"), "A"}});
  }
  std::unique_ptr<TradeManagerDlg> Open() {
    auto page = std::make_unique<TradeManagerDlg>(parent_.hwnd());
    EXPECT_TRUE(page->CreateModeless());
    return page;
  }
  // Clicks `control` (a button or a radio) and waits for the reply.
  template <typename Control>
  void QueryAndWait(TradeManagerDlg& page, Control& control) {
    // The count is taken before the click, so an earlier query cannot satisfy the wait. The count
    // alone would end it when the server has read the request but the reply is not yet shown; the
    // button alone would end it at once if the click had sent nothing.
    const std::size_t before = orders_->Queries().size();
    control.UserClick();
    ASSERT_TRUE(PumpUntilPatient([&] {
      return orders_->Queries().size() > before && winport::IsWindowEnabled(page.query_button().hwnd());
    }));
  }
};

TEST_F(TradeManagerTest, AllOrdersOrTheUnfilledOnesOfTheChosenAccount) {
  auto page = Open();
  // This list has no entry for all accounts, so its first entry is an account, unlike the balance
  // page's.
  EXPECT_EQ(page->account_combo().items(), (std::vector<std::string>{kGroupAccounts[0], kGroupAccounts[1],
                                                                      kGroupAccounts[2], kOtherAccount}));
  QueryAndWait(*page, page->query_button());
  ASSERT_EQ(page->grid().max_rows(), 3);
  EXPECT_EQ(orders_->Queries().back().tr_code, "pihofidw");
  EXPECT_EQ(orders_->Queries().back().inputs.at("9202"), "    00pw");
  EXPECT_EQ(page->grid().CellText(TradeCol::kOrderNoColumn, 1), "123");
  EXPECT_EQ(page->grid().CellText(TradeCol::kSideColumn, 1), cp949(u8"매수"));
  EXPECT_EQ(page->grid().Cell(TradeCol::kSideColumn, 1)->fore_colour, kRed);
  EXPECT_EQ(page->grid().Cell(TradeCol::kSideColumn, 2)->fore_colour, kBlue);
  EXPECT_EQ(page->grid().CellText(TradeCol::kSideColumn, 3), "") << "a side without its name shows nothing";

  QueryAndWait(*page, page->unfilled_radio());
  EXPECT_EQ(orders_->Queries().back().tr_code, "CHEGYUL0");
  // The sell with nothing left unfilled drops out, so 0000125 moves from row 3 to row 2. The
  // refused order stays, because it still reports 1 as unfilled.
  ASSERT_EQ(page->grid().max_rows(), 2);
  EXPECT_EQ(page->grid().CellText(TradeCol::kOrderNoColumn, 2), "125");
  EXPECT_EQ(orders_->Problems(), std::vector<std::string>{});
}

TEST_F(TradeManagerTest, BatchCancelTakesTheSelectedUnfilledOrders) {
  auto page = Open();
  QueryAndWait(*page, page->query_button());
  // Row 2 is filled and row 3 was refused, so neither qualifies. Both stay selected when row 1 is
  // added below, and the dialog must still get that one order.
  page->grid().SelectRow(2, true);
  page->grid().SelectRow(3, true);
  page->cancel_all_button().UserClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"취소할 주문이 없습니다.")});
  page->grid().SelectRow(1, true);
  std::vector<PickedOrder> cancelled;
  responder_->ScriptDialog(CCancelAllDlg::kTemplateId, [&](winport::Dialog& shown) {
    cancelled = dynamic_cast<CCancelAllDlg&>(shown).orders();
    shown.EndDialog(winport::IDCANCEL);
  });
  page->cancel_all_button().UserClick();
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0].account, kGroupAccounts[0]);
  EXPECT_EQ(cancelled[0].order_number, "123");
  EXPECT_EQ(cancelled[0].quantity, "1000") << "read without its thousands separator";
}

TEST_F(TradeManagerTest, AQueryWhoseReplyNeverComesGivesItsButtonBack) {
  auto page = Open();
  server_.DropNextReply();
  page->query_button().UserClick();
  for (int turn = 0; turn < 1000 && !server_.WaitForRequests(1, 10); ++turn) winport::PumpPending();
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_FALSE(winport::IsWindowEnabled(page->query_button().hwnd()));
  clock_->Advance(QueryRound::kTimeoutMs);
  // The button is the sign to wait for here. QueryAndWait would not do, because the test has to
  // act between the click and the end of the query.
  ASSERT_TRUE(PumpUntilPatient([&] { return winport::IsWindowEnabled(page->query_button().hwnd()); }));
}

using LogViewerTest = OrderProgressTest;

TEST_F(LogViewerTest, ShowsTheDaysLogWithKoreanLines) {
  // The text goes in as an argument of "%s" so that it is not read as a format itself. This line
  // and the TP_LOG line must end up in the same day's file, because the page is expected to show
  // both in the order written.
  ASSERT_EQ(terminal::FCreateDailyFile("C:\\Terminal\\user\\log\\", "%s", cp949(u8"자동주문시작").c_str()), 1);
  TP_LOG(u8"주문 전송: %s", cp949(u8"매수").c_str());
  TSLogDlg page(parent_.hwnd());
  ASSERT_TRUE(page.CreateModeless());
  EXPECT_EQ(winport::VariantToString(page.calendar().GetProperty(terminal::dispid::kText)), "20260105");
  page.query_button().UserClick();
  ASSERT_EQ(page.grid().max_rows(), 2);
  EXPECT_EQ(page.grid().CellText(4, 1), cp949(u8"자동주문시작"));
  EXPECT_EQ(page.grid().CellText(4, 2), cp949(u8"주문 전송: 매수"));
  EXPECT_EQ(page.grid().CellText(1, 0), "Index");
  // The log is read from disk within the click, so the button is back on without any pumping.
  EXPECT_TRUE(winport::IsWindowEnabled(page.query_button().hwnd()));

  // A day without a log, or a text that is not a date, changes nothing.
  for (const char* date : {"20260104", "..\\..\\x", ""}) {
    SCOPED_TRACE(date);
    page.calendar().SetProperty(terminal::dispid::kText, std::string(date));
    page.query_button().UserClick();
    // The two rows of the earlier query stay. They are not cleared before the new date has proved
    // usable.
    EXPECT_EQ(page.grid().max_rows(), 2);
    EXPECT_TRUE(winport::IsWindowEnabled(page.query_button().hwnd()));
  }
}

using StrategyInfoTest = OrderProgressTest;

TEST_F(StrategyInfoTest, EveryAccountOfAStrategysGroupIsARow) {
  StrategyInfoDlg page(parent_.hwnd());
  ASSERT_TRUE(page.CreateModeless());
  // One strategy whose group has three accounts gives three rows, which repeat the strategy's
  // values and differ in the account.
  ASSERT_EQ(page.grid().max_rows(), 3);
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(page.grid().CellText(StrategyInfoDlg::kNameColumn, row), "tt");
    EXPECT_EQ(page.grid().CellText(StrategyInfoDlg::kGroupColumn, row), "G1");
    EXPECT_EQ(page.grid().CellText(StrategyInfoDlg::kSymbolColumn, row), "101S3000");
    EXPECT_EQ(page.grid().CellText(StrategyInfoDlg::kCommentColumn, row), "trend");
    // Grid rows count from 1 and the account array from 0, hence row - 1.
    EXPECT_EQ(page.grid().CellText(StrategyInfoDlg::kAccountColumn, row), Masked(kGroupAccounts[row - 1]));
  }
  // A refill lists them once again.
  winport::SendMessage(page.hwnd(), UM_PAGE_COMMAND, kPageRefillStrategies, 0);
  // The rows are replaced, not added to; without clearing them first there would be six.
  EXPECT_EQ(page.grid().max_rows(), 3);
}

}  // namespace
}  // namespace tradepilot::testing
