/*
 * Shows the orders of one signal and reports the user's answer as the dialog's result. Rows are
 * gathered through AddRow before the dialog runs, since OnInitDialog copies them into the grid
 * once, while it builds the controls. A click on either button ends the dialog and drops the rows,
 * so another run needs them added again.
 */
#include "semi_auto_order_dlg.h"

#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

SemiAutoOrderDlg::SemiAutoOrderDlg() : winport::Dialog(kTemplateId) { set_caption(cp949(u8"반자동 주문")); }

SemiAutoOrderDlg::~SemiAutoOrderDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool SemiAutoOrderDlg::OnInitDialog() {
  grid_.CreateChild("VQGrid", hwnd(), kGridId, winport::RECT{8, 40, 632, 300});
  title_.CreateChild("VQLabel", hwnd(), kTitleId, winport::RECT{8, 8, 400, 32});
  order_button_.CreateChild("VQButton", hwnd(), kOrderButtonId, winport::RECT{440, 8, 530, 32});
  cancel_button_.CreateChild("VQButton", hwnd(), kCancelButtonId, winport::RECT{540, 8, 630, 32});
  grid_.SetColumns({cp949(u8"주문시간"), cp949(u8"전략명"), cp949(u8"계좌번호"), cp949(u8"계좌명"), cp949(u8"종목"),
                    cp949(u8"매매유형"), cp949(u8"주문수량"), cp949(u8"주문가격")});
  if (!rows_.empty()) {
    // The first row's side decides the wording for all rows; whatever is not a buy is worded as a
    // sell. Without rows, the title and the order button get no text here.
    const bool buy = rows_.front().side == cp949(u8"매수");
    title_.set_text(cp949(buy ? u8"[반자동 매수주문]" : u8"[반자동 매도주문]"));
    order_button_.set_text(cp949(buy ? u8"매수주문" : u8"매도주문"));
  }
  cancel_button_.set_text(cp949(u8"취소"));
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const SemiAutoRow& row = rows_[i];
    const int r = static_cast<int>(i) + 1;
    // Follows the column headings, not the member order of SemiAutoRow: side comes before quantity
    // here, and the member `empty` is not shown.
    const std::string* columns[] = {&row.time, &row.strategy, &row.account, &row.account_name,
                                    &row.code, &row.side,     &row.quantity, &row.price};
    for (int c = 0; c < 8; ++c) grid_.SetCellText(c + 1, r, *columns[c]);
  }
  return true;
}

void SemiAutoOrderDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>&) {
  if (dispid != terminal::dispid::kClick) return;
  if (control_id == kOrderButtonId) {
    rows_.clear();
    EndDialog(winport::IDOK);
  } else if (control_id == kCancelButtonId) {
    rows_.clear();
    EndDialog(winport::IDCANCEL);
  }
}

winport::LRESULT SemiAutoOrderDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  // Also covers a window that is destroyed without a click on either button.
  if (message == winport::WM_DESTROY) rows_.clear();
  return winport::Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace tradepilot
