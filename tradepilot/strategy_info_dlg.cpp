/*
 * Shows which accounts each strategy trades for, one grid row for each pair of strategy and
 * account. Refill rebuilds the whole grid from the strategy list and the user store, when the page
 * opens, on the query button and on the two refill page commands. A double click takes the
 * strategy name back out of the clicked row, has the editor page show it and switches the main
 * form's tab. No list is kept besides the grid, so the name column is the sole link from a row to
 * its strategy.
 */
#include "strategy_info_dlg.h"

#include "page_command.h"
#include "page_grid.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/strategy_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/window_registry.h"
#include "tradepilot_view.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;
namespace dispid = terminal::dispid;

namespace {
// Index given to the main form's tab control by OpenStrategy.
constexpr int kStrategyTab = 1;
}  // namespace

StrategyInfoDlg::StrategyInfoDlg(winport::HWND parent) : winport::Dialog(kTemplateId, parent) {}

StrategyInfoDlg::~StrategyInfoDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

// The rectangles are starting positions; WM_SIZE later fits the grid and label to the page. The
// heading order must match the column constants Refill writes to.
bool StrategyInfoDlg::OnInitDialog() {
  const winport::HWND self = hwnd();
  label_.CreateChild("VQLabel", self, kLabelId, winport::RECT{0, 0, 800, 28});
  query_button_.CreateChild("VQButton", self, kQueryButtonId, winport::RECT{4, 4, 54, 24}, cp949(u8"조회"));
  grid_.CreateChild("VQGrid", self, kGridId, winport::RECT{4, 30, 796, 326});
  grid_.SetColumns({cp949(u8"전략명"), cp949(u8"그룹명"), cp949(u8"계좌번호"), cp949(u8"계좌명"), cp949(u8"종목명"),
                    cp949(u8"승수"), cp949(u8"처리유형"), cp949(u8"전략설명")});
  Refill();
  return true;
}

// Joins each strategy with the accounts of its group. Groups of 2 and 3 accounts fill rows 1-2 and
// 3-5; a strategy whose group has no accounts or cannot be read gets no row.
void StrategyInfoDlg::Refill() {
  SetRowCount(grid_, 0);
  int row = 1;
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  const terminal::CStrategyList& strategies = terminal::CStrategyList::Instance();
  for (int i = 0; i < strategies.GetCount(); ++i) {
    const std::string name = strategies.GetStrategyName(i);
    const terminal::CStrategyData* strategy = name.empty() ? nullptr : strategies.GetStrategy(name);
    if (!strategy) continue;
    // Made anew for each strategy, so accounts of the previous group cannot carry over.
    terminal::CAccountData accounts;
    if (terminal::CUserDataMng::Instance().GetGroupAccountList(accounts, strategy->Group, config.GetSecurities(),
                                                               config.GetUserId()) == 0) {
      continue;
    }
    for (int a = 0; a < accounts.GetAccountCount(); ++a) {
      const std::string account = accounts.GetSeqAccount(a);
      // Grown one row at a time, since the total is unknown until each group has been read.
      SetRowCount(grid_, row);
      PutCell(grid_, kNameColumn, row, name, Align::kCentre);
      PutCell(grid_, kGroupColumn, row, strategy->Group, Align::kCentre);
      PutCell(grid_, kAccountColumn, row, accounts.GetMaskedAccount(account), Align::kCentre);
      PutCell(grid_, kHolderColumn, row, accounts.GetAccountName(account), Align::kCentre);
      PutCell(grid_, kSymbolColumn, row, strategy->Symbol, Align::kCentre);
      PutCell(grid_, kMultiplierColumn, row, accounts.GetAccountMultiplier(account), Align::kRight);
      PutCell(grid_, kModeColumn, row, strategy->Mode, Align::kCentre);
      PutCell(grid_, kCommentColumn, row, strategy->Comment, Align::kCentre);
      ++row;
    }
  }
}

// The name is repeated on each account's row, so a click on any of them finds the strategy. The
// editor is told first, so it has handled the request when its tab is selected.
void StrategyInfoDlg::OpenStrategy(int row) {
  const std::string name(winport::TrimView(CellAt(grid_, kNameColumn, row)));
  if (winport::Window* editor = terminal::FGetWindowObject(kStrategyEditorName)) {
    // Passing a pointer to the local name works because SendMessage waits for the handler; a
    // posted message would arrive after the string is gone.
    winport::SendMessage(editor->hwnd(), UM_PAGE_COMMAND, kPageShow, reinterpret_cast<winport::LPARAM>(name.c_str()));
  }
  const winport::HWND main_form = winport::GetParent(parent());
  if (auto* view = dynamic_cast<TradepilotView*>(winport::FromHandle(main_form))) {
    view->tab().Invoke(dispid::kTabSelect, {std::int64_t{kStrategyTab}});
  }
}

void StrategyInfoDlg::OnControlEvent(winport::UINT control_id, int event, std::vector<winport::Variant>& args) {
  if (control_id == kQueryButtonId && event == dispid::kClick) Refill();
  // Argument 1 is the row; an event with fewer than two arguments is ignored.
  if (control_id == kGridId && event == dispid::kGridDoubleClick && args.size() >= 2) {
    OpenStrategy(static_cast<int>(winport::VariantToInt(args[1])));
  }
}

winport::LRESULT StrategyInfoDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case winport::WM_SIZE:
      // WM_SIZE can arrive before OnInitDialog has created the controls.
      if (grid_.hwnd()) {
        // lParam packs both sizes: 0x01F40320 gives width 0x0320 = 800 and height 0x01F4 = 500.
        const int width = winport::LOWORD(static_cast<winport::DWORD>(lParam));
        const int height = winport::HIWORD(static_cast<winport::DWORD>(lParam));
        const winport::RECT grid = StretchGrid(grid_, width, height);
        winport::MoveWindow(label_.hwnd(), 0, 0, width, grid.top);
      }
      return 0;
    case winport::WM_ERASEBKGND:
      // Reports the background as erased, so Windows does not paint it before the controls and
      // cause flicker.
      return 1;
    case UM_PAGE_COMMAND:
      if (wParam == kPageRefillStrategies || wParam == kPageRefillAccounts) Refill();
      return 0;
    default:
      return Dialog::WindowProc(message, wParam, lParam);
  }
}

}  // namespace tradepilot
