// The order-progress container in the started screen: its five pages,
// registered and switched by the tab buttons, and the pages' calls on the
// main form (quick orders, the strategy tab).
#include "cancel_all_dlg.h"
#include "order_flow_fixture.h"
#include "order_log_manager.h"
#include "page_command.h"
#include "terminal/userstore/request_order.h"
#include "terminal/utilbox/quick_order_dialog.h"
#include "terminal/utilbox/util.h"
#include "terminal/utilbox/window_registry.h"
#include "todays_order.h"
#include "update_all_dlg.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;

class OrderProgressScreenTest : public OrderFlowTest {
 protected:
  OrderLogManager& manager() { return *view_->order_log_manager(); }
  // As on Windows, a window counts as visible when its parents are visible too. The checks
  // therefore need the container's own tab to be in front, which is how the screen starts.
  static bool Visible(winport::Window* page) { return winport::IsWindowVisible(page->hwnd()); }
};

TEST_F(OrderProgressScreenTest, TheFirstTabHoldsFivePagesOneLowerPageShownAtATime) {
  OrderLogManager& m = manager();
  // The registered name must lead to the very object the container holds, so pointers are
  // compared. Other code reaches the pages by these names.
  const std::pair<std::string_view, winport::Window*> registered[] = {
      {kMultiBalanceName, m.balance_page()}, {kOrderLogName, m.order_status_page()},
      {kTradeManagerName, m.trade_manager_page()}, {kTSLogName, m.log_page()},
      {kStrategyInfoName, m.strategy_info_page()}};
  for (const auto& [name, page] : registered) {
    SCOPED_TRACE(name);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(terminal::FGetWindowObject(name), page);
  }
  EXPECT_TRUE(Visible(m.balance_page()));
  EXPECT_TRUE(Visible(m.order_status_page()));
  EXPECT_FALSE(Visible(m.trade_manager_page()));

  // Choosing a lower tab swaps the page below the buttons and leaves the balance page above them
  // alone.
  m.tab_button(2).UserClick();
  EXPECT_TRUE(Visible(m.log_page()));
  EXPECT_FALSE(Visible(m.order_status_page()));
  EXPECT_TRUE(Visible(m.balance_page()));

  // The strategy page lists again when its tab is chosen.
  AddStrategy(u8"자동");
  m.tab_button(3).UserClick();
  EXPECT_TRUE(Visible(m.strategy_info_page()));
  // The strategy was added after the page had been created, so its three rows, one for each
  // account, show that choosing the tab refilled the list.
  EXPECT_EQ(m.strategy_info_page()->grid().max_rows(), 3);

  // The lower pages sit under the tab buttons, over the container's width.
  const winport::RECT container = winport::GetClientRect(m.hwnd());
  // Both rectangles are in the container's coordinates, so their edges can be compared directly.
  // If the buttons began at 303, the balance page would have to end at 300, leaving a gap of 3.
  const winport::RECT tab = winport::GetWindowRectInParent(m.tab_button(0).hwnd());
  const winport::RECT lower = winport::GetWindowRectInParent(m.log_page()->hwnd());
  EXPECT_EQ(lower.top, tab.bottom);
  EXPECT_EQ(lower.right - lower.left, container.right - container.left);
  EXPECT_EQ(winport::GetWindowRectInParent(m.balance_page()->hwnd()).bottom + 3, tab.top);
}

TEST_F(OrderProgressScreenTest, AQuickModifyOfARowOpensTheMainFormsDialogWithTheWholeQuantity) {
  ASSERT_EQ(terminal::CUserDataMng::Instance().AddOrder(
                TodaysOrder("1", "1111111131", "0000123", u8"매수", "1200", "090000")),
            1);
  OrderLogDlg& page = *manager().order_status_page();
  // The page already exists when the order is logged, so it must be told to show itself again
  // before the order appears as a row.
  winport::SendMessage(page.hwnd(), UM_PAGE_COMMAND, kPageShow, 0);
  ASSERT_EQ(page.grid().max_rows(), 1);
  ASSERT_EQ(page.grid().CellText(OrderLogDlg::kQuantityColumn, 1), "1,200");

  // Neither value can come from the dialog as -1, so a script that did not run would be noticed.
  std::int32_t quantity = -1;
  std::int32_t original = -1;
  responder_->ScriptDialog(terminal::kQuickModifyDialog, [&](winport::Dialog& shown) {
    auto& quick = dynamic_cast<terminal::QuickOrderDlg&>(shown);
    quantity = quick.quantity;
    original = quick.original_order;
    shown.EndDialog(winport::IDCANCEL);
  });
  page.grid().SetActiveRow(1);
  page.button(OrderLogDlg::kModifyButtonId)->UserClick();
  EXPECT_EQ(view_->quick_action(), cp949(u8"정정"));
  // The row shows 1,200 with its separator. Parsing that text as it stands would stop at the comma
  // and give 1.
  EXPECT_EQ(quantity, 1200);
  EXPECT_EQ(original, 123);
}

TEST_F(OrderProgressScreenTest, BatchCancelAndModifyFromThePageReachTheServer) {
  ASSERT_EQ(terminal::CCommonData::SetCommonData("ENV_ORDER_CONFIRM", "1"), 1);
  CRequestOrder logged = TodaysOrder("900", "1111111131", "0000124", u8"매수", "1200", "090000");
  logged.m_strData5 = cp949(u8"주문확인");
  ASSERT_EQ(terminal::CUserDataMng::Instance().AddOrder(logged), 1);
  // The order is stored under the same key, 900, in the log and in the order list. The list owns
  // its own copy, so it does not depend on the local variable or on the log's entry.
  terminal::COrderListManager::Instance().AddOrder(
      "900", std::make_unique<terminal::CRequestData>(std::make_unique<CRequestOrder>(logged)));
  OrderLogDlg& page = *manager().order_status_page();
  winport::SendMessage(page.hwnd(), UM_PAGE_COMMAND, kPageShow, 0);
  ASSERT_EQ(page.grid().max_rows(), 1);
  page.grid().SelectRow(1, true);

  responder_->ScriptDialog(CCancelAllDlg::kTemplateId, [&](winport::Dialog& shown) {
    auto& cancel = dynamic_cast<CCancelAllDlg&>(shown);
    cancel.execute_button().UserClick();
    // The dialog stays open until the server has answered, because closing it first would leave
    // the reply without a receiver to test. The count covers the whole test, which is why the
    // modify below waits for 2.
    PumpUntilAnswered(1);
    cancel.close_button().UserClick();
  });
  page.button(OrderLogDlg::kCancelAllButtonId)->UserClick();
  responder_->ScriptDialog(CUpdateAllDlg::kTemplateId, [&](winport::Dialog& shown) {
    auto& modify = dynamic_cast<CUpdateAllDlg&>(shown);
    modify.price_edit().set_text("256.00");
    modify.execute_button().UserClick();
    PumpUntilAnswered(2);
    modify.close_button().UserClick();
  });
  page.button(OrderLogDlg::kModifyAllButtonId)->UserClick();

  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 2u);
  // Each record: key, action, account, password, code, price type, price, quantity, media, original.
  const std::string cancel = requests[0].body.substr(254, 95);
  EXPECT_EQ(cancel.substr(3, 1), "4");
  EXPECT_EQ(cancel.substr(4, 10), "1111111131");
  EXPECT_EQ(cancel.substr(60, 6), "001200") << "the whole quantity, not the part before its separator";
  EXPECT_EQ(cancel.substr(68, 7), "0000124");
  const std::string modify = requests[1].body.substr(254, 95);
  EXPECT_EQ(modify.substr(3, 1), "3");
  // The price travels as nine digits with two implied decimals, so 256.00 becomes 25600 padded to
  // 000025600.
  EXPECT_EQ(modify.substr(51, 9), "000025600");
  EXPECT_EQ(modify.substr(60, 6), "001200");
  EXPECT_TRUE(desk_->Problems().empty());
}

TEST_F(OrderProgressScreenTest, ADoubleClickOnAStrategyRowShowsItInTheEditorsTab) {
  AddStrategy(u8"자동");
  // The editor was filled before the strategy existed. Without this reload its grid would have no
  // row for the double click to show.
  winport::SendMessage(view_->strategy_manager()->strategy_editor()->hwnd(), UM_PAGE_COMMAND, kPageReload, 0);
  StrategyInfoDlg& info = *manager().strategy_info_page();
  info.Refill();
  ASSERT_GE(info.grid().max_rows(), 1);
  info.grid().UserDoubleClick(1, 1);
  EXPECT_EQ(view_->tab().selected(), 1);
  terminal::VQGrid& strategies = view_->strategy_manager()->strategy_editor()->strategy_grid();
  // The editor may list its strategies in another order than this page, so its active row is read
  // back and compared by name, not by row number.
  const auto shown = static_cast<int>(winport::VariantToInt(strategies.GetProperty(terminal::dispid::kGridActiveRow)));
  EXPECT_EQ(strategies.CellText(1, shown), "tt") << "the editor shows the strategy";
}

}  // namespace
}  // namespace tradepilot::testing
