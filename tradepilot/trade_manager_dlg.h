// TradeManagerDlg: the trade manager ("거래관리자", template 14012), a lower
// page of the order-progress container.  It asks the server for all of
// today's orders ("pihofidw") or the unfilled orders ("CHEGYUL0") of one
// futures and options account, shows them, cancels the selected ones through
// the batch cancel dialog and exports its grid.
//
// A query is one QueryRound: "조회" comes back with the reply or after the
// time-out, and a late reply of an earlier query is dropped.  Quantities are
// read from the grid without their thousands separators.  UI thread only.
#ifndef TRADEPILOT_TRADE_MANAGER_DLG_H_
#define TRADEPILOT_TRADE_MANAGER_DLG_H_

#include <map>
#include <vector>

#include "query_round.h"
#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class TradeManagerDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 14012;
  enum : winport::UINT {
    kAccountLabelId = 14802,
    kAccountComboId = 14050,
    kRadioGroupId = 14048,
    kAllRadioId = 14049,
    kUnfilledRadioId = 14051,
    kQueryButtonId = 3039,
    kCancelAllButtonId = 3042,
    kExcelButtonId = 3080,
    kGridId = 16042,
    kBackgroundId = 14801,
  };
  enum Column {
    kOrderNoColumn = 1, kCodeColumn, kNameColumn, kSideColumn, kPriceColumn, kQuantityColumn, kFilledPriceColumn,
    kFilledQtyColumn, kUnfilledColumn, kOrgOrderNoColumn, kStateColumn, kKindColumn,
  };

  explicit TradeManagerDlg(winport::HWND parent);
  ~TradeManagerDlg() override;

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  terminal::VQGrid& grid() { return grid_; }
  terminal::VQAccountCombo& account_combo() { return account_combo_; }
  terminal::VQRadio& unfilled_radio() { return unfilled_radio_; }
  terminal::VQButton& query_button() { return query_button_; }
  terminal::VQButton& cancel_all_button() { return cancel_all_button_; }

  void Query();

 private:
  void OnReply(winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply);
  void CancelAll();
  void Layout(int width, int height);

  winport::BYTE m_nMajorID = 0;
  QueryRound round_;
  terminal::VQLabel account_label_;
  terminal::VQAccountCombo account_combo_;
  terminal::VQGroupBox radio_group_;
  terminal::VQRadio all_radio_;
  terminal::VQRadio unfilled_radio_;
  terminal::VQButton query_button_;
  terminal::VQButton cancel_all_button_;
  terminal::VQButton excel_button_;
  terminal::VQGrid grid_;
  terminal::VQLabel background_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_TRADE_MANAGER_DLG_H_
