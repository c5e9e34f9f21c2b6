// The order-progress pages over loopback sockets to the simulated server:
// the group balance with its real-time notices, the order-status page's
// server check and actions, and the trade manager.
#include "multi_balance_dlg.h"
#include "order_progress_fixture.h"
#include "page_command.h"
#include "page_grid.h"
#include "square_all_dlg.h"
#include "terminal/linkboard/linkboard.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;
using Col = MultiBalanceDlg::Column;

sim::Balance MakeBalance(const char* code, const char8_t* side, const char* quantity) {
  return {code, "name", cp949(side), "", "256.00", "-900", " -0.35 ", quantity, quantity, "255.10"};
}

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
    auto page = std::make_unique<MultiBalanceDlg>(parent_.hwnd());
    EXPECT_TRUE(page->CreateModeless());
    WaitIdle(*page);
    return page;
  }

  static void WaitIdle(MultiBalanceDlg& page) {
    ASSERT_TRUE(PumpUntilPatient([&] { return winport::IsWindowEnabled(page.query_button().hwnd()); }));
  }

  // The shown rows as (account, code, side, quantity).
  static std::vector<std::vector<std::string>> Rows(MultiBalanceDlg& page) {
    std::vector<std::vector<std::string>> rows;
    terminal::VQGrid& grid = page.grid();
    for (int row = 1; row <= grid.max_rows(); ++row) {
      rows.push_back({grid.CellText(Col::kAccountColumn, row), grid.CellText(Col::kCodeColumn, row),
                      grid.CellText(Col::kSideColumn, row), grid.CellText(Col::kQuantityColumn, row)});
    }
    return rows;
  }

  // Pushes `notice` and then a notice that marks its arrival.
  void PushAndSettle(MultiBalanceDlg& page, const terminal::RealPushFrame& notice) {
    server_.Push(notice);
    server_.Push(BalanceNotice(kGroupAccounts[0], "999S9999", u8"매수", std::to_string(++sentinel_)));
    ASSERT_TRUE(PumpUntilPatient([&] {
      const int row = page.grid().max_rows();
      return page.grid().CellText(Col::kQuantityColumn, row) == std::to_string(sentinel_);
    }));
  }

  int sentinel_ = 0;
};

TEST_F(GroupBalanceTest, TheFirstAccountIsAskedWhenThePageOpens) {
  auto page = Open();
  EXPECT_EQ(page->account_combo().items().size(), 5u) << "전체 and four accounts";
  EXPECT_EQ(page->account_combo().selected(), 1);
  EXPECT_EQ(Rows(*page), (std::vector<std::vector<std::string>>{
                             {Masked(kGroupAccounts[0]), "101S3000", cp949(u8"매수"), "2"}}));
  const terminal::GridCell* side = page->grid().Cell(Col::kSideColumn, 1);
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->fore_colour, kRed);
  EXPECT_EQ(page->grid().CellText(Col::kAverageColumn, 1), "255.10");
  EXPECT_EQ(page->grid().CellText(Col::kRateColumn, 1), "-0.35%");
  EXPECT_EQ(balances_->Problems(), std::vector<std::string>{});

  // A second refill leaves one 전체 and one entry per account.
  winport::SendMessage(page->hwnd(), UM_PAGE_COMMAND, kPageRefillAccounts, 0);
  EXPECT_EQ(page->account_combo().items().size(), 5u);
}

TEST_F(GroupBalanceTest, AGroupOfThreeAccountsThenNoticesUpdateTheirRows) {
  auto page = Open();
  page->group_radio().UserClick();
  EXPECT_FALSE(winport::IsWindowEnabled(page->query_button().hwnd()));
  WaitIdle(*page);
  EXPECT_EQ(page->expected_replies(), 3);
  auto expected = std::vector<std::vector<std::string>>{
      {Masked(kGroupAccounts[0]), "101S3000", cp949(u8"매수"), "2"},
      {Masked(kGroupAccounts[1]), "101S3000", cp949(u8"매도"), "3"},
      {Masked(kGroupAccounts[1]), "201S3250", cp949(u8"매수"), "1"},
      {Masked(kGroupAccounts[2]), "101S3000", cp949(u8"매수"), "1,250"}};
  EXPECT_EQ(Rows(*page), expected);

  // A fill of the second account: its sell row changes, the others stay.
  // The drop-down still shows the first account; the query's accounts decide.
  PushAndSettle(*page, BalanceNotice(kGroupAccounts[1], "101S3000", u8"매도", "5"));
  expected[1][3] = "5";
  expected.push_back({Masked(kGroupAccounts[0]), "999S9999", cp949(u8"매수"), "1"});
  EXPECT_EQ(Rows(*page), expected);
  EXPECT_EQ(page->grid().CellText(Col::kCurrentColumn, 2), "257.00");
  EXPECT_EQ(page->grid().Cell(Col::kProfitColumn, 2)->fore_colour, kRed);

  // A notice of an account outside the query is not shown; a balance of 0 removes its row.
  PushAndSettle(*page, BalanceNotice(kOtherAccount, "101S3000", u8"매수", "4"));
  expected.back()[3] = "2";
  EXPECT_EQ(Rows(*page), expected);
  PushAndSettle(*page, BalanceNotice(kGroupAccounts[1], "201S3250", u8"매수", "0"));
  expected.erase(expected.begin() + 2);
  expected.back()[3] = "3";
  EXPECT_EQ(Rows(*page), expected);
}

TEST_F(GroupBalanceTest, AQueryWhoseReplyNeverComesGivesItsButtonBackAndALateReplyIsDropped) {
  auto page = Open();
  server_.DelayNextReply(40'000);
  page->account_combo().UserSelect(2);  // the second account
  ASSERT_TRUE(server_.WaitForRequests(2, 10'000));
  winport::PumpPending();
  EXPECT_FALSE(winport::IsWindowEnabled(page->query_button().hwnd()));
  clock_->Advance(QueryRound::kTimeoutMs);
  WaitIdle(*page);
  EXPECT_TRUE(Rows(*page).empty());

  page->account_combo().UserSelect(3);  // the third account; the second's reply comes late
  WaitIdle(*page);
  clock_->Advance(20'000);
  server_.Push(BalanceNotice(kGroupAccounts[2], "999S9999", u8"매수", "1"));
  ASSERT_TRUE(PumpUntilPatient([&] { return page->grid().max_rows() == 2; }));
  EXPECT_EQ(Rows(*page), (std::vector<std::vector<std::string>>{
                             {Masked(kGroupAccounts[2]), "101S3000", cp949(u8"매수"), "1,250"},
                             {Masked(kGroupAccounts[2]), "999S9999", cp949(u8"매수"), "1"}}));
}

TEST_F(GroupBalanceTest, SquaringSelectedRows) {
  auto page = Open();
  page->strategy_radio().UserClick();  // "tt" of group G1
  WaitIdle(*page);
  ASSERT_EQ(page->grid().max_rows(), 4);
  page->square_button().UserClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"청산할 종목을 선택하시기 바랍니다.")});
  // A selected row whose squarable quantity is 0 is not squared.
  page->grid().SetCellText(Col::kSquarableColumn, 1, "0");
  page->grid().SelectRow(1, true);
  responder_->Clear();
  page->square_button().UserClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"청산가능한 주문이 없습니다.")});

  // Rows 2 and 4 go to the batch square, each as the order that closes it.
  page->grid().SelectRow(2, true);
  page->grid().SelectRow(4, true);
  std::vector<std::vector<std::string>> listed;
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
  const auto cells = terminal::testing::ReadXlsxCells(
      root() / "C" / "Terminal" / "user" / "excel" / (winport::utf8(cp949(u8"그룹잔고")) + "20260105.xlsx"));
  EXPECT_EQ(cells.at("A1"), winport::utf8(cp949(u8"계좌번호")));
  EXPECT_EQ(cells.at("C2"), "101S3000");
  EXPECT_EQ(cells.at("E2"), winport::utf8(cp949(u8"매수")));
}

}  // namespace
}  // namespace tradepilot::testing
