// SemiAutoOrderDlg: the confirmation a semi-automatic strategy's signal asks
// for before its orders are sent ("반자동 주문", template 4020).  It lists one
// row per account (time, strategy, account, account name, code, side,
// quantity, price); the order button ends it with IDOK, the cancel button
// with IDCANCEL.  Run modally on the UI thread by the signal engine, which
// owns it.
#ifndef TRADEPILOT_SEMI_AUTO_ORDER_DLG_H_
#define TRADEPILOT_SEMI_AUTO_ORDER_DLG_H_

#include <string>
#include <vector>

#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

struct SemiAutoRow {
  std::string time;
  std::string strategy;
  std::string account;
  std::string account_name;
  std::string code;
  std::string quantity;
  std::string side;
  std::string empty;
  std::string price;
};

class SemiAutoOrderDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 4020;
  static constexpr winport::UINT kGridId = 17008;
  static constexpr winport::UINT kTitleId = 14164;
  static constexpr winport::UINT kOrderButtonId = 14165;
  static constexpr winport::UINT kCancelButtonId = 14166;

  SemiAutoOrderDlg();
  ~SemiAutoOrderDlg() override;

  void AddRow(SemiAutoRow row) { rows_.push_back(std::move(row)); }
  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  terminal::VQGrid& grid() { return grid_; }
  terminal::VQLabel& title() { return title_; }
  terminal::VQButton& order_button() { return order_button_; }
  terminal::VQButton& cancel_button() { return cancel_button_; }

 private:
  std::vector<SemiAutoRow> rows_;
  terminal::VQGrid grid_;
  terminal::VQLabel title_;
  terminal::VQButton order_button_;
  terminal::VQButton cancel_button_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_SEMI_AUTO_ORDER_DLG_H_
