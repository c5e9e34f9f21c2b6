// StrategyInfoDlg: the strategy link information ("전략연결정보", template
// 14018), a lower page of the order-progress container.  It lists, for every
// strategy, each account of its account group with the strategy's settings;
// a double click on a row shows that strategy in the strategy editor and
// switches the main form to the strategy management tab.  UI thread only.
#ifndef TRADEPILOT_STRATEGY_INFO_DLG_H_
#define TRADEPILOT_STRATEGY_INFO_DLG_H_

#include <vector>

#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class StrategyInfoDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 14018;
  enum : winport::UINT { kGridId = 14600, kQueryButtonId = 14601, kLabelId = 14602 };
  enum Column {
    kNameColumn = 1, kGroupColumn, kAccountColumn, kHolderColumn, kSymbolColumn, kMultiplierColumn, kModeColumn,
    kCommentColumn,
  };

  explicit StrategyInfoDlg(winport::HWND parent);
  ~StrategyInfoDlg() override;

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  terminal::VQGrid& grid() { return grid_; }
  terminal::VQButton& query_button() { return query_button_; }

  // Lists every strategy's accounts again.
  void Refill();

 private:
  void OpenStrategy(int row);

  terminal::VQButton query_button_;
  terminal::VQGrid grid_;
  terminal::VQLabel label_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_STRATEGY_INFO_DLG_H_
