// SignalTestDlg: a hand-made filled-order signal for trying the engine
// ("자동주문시험용", template 172): nine edit fields with their defaults; OK
// takes their texts.  Run modally on the UI thread by the view's "Test"
// button, which owns it.
#ifndef TRADEPILOT_SIGNAL_TEST_DLG_H_
#define TRADEPILOT_SIGNAL_TEST_DLG_H_

#include <array>
#include <string>

#include "winport/shell/activex_control.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class SignalTestDlg : public winport::Dialog {
 public:
  static constexpr winport::UINT kTemplateId = 172;
  enum Field { kSymbol, kOrderType, kOrder, kFilledPrice, kTimeFilled, kSystem, kSignal, kWorkspace, kInterval };
  static constexpr std::array<winport::UINT, 9> kEditIds = {1053, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062};

  SignalTestDlg();
  ~SignalTestDlg() override;

  bool OnInitDialog() override;
  void OnOK() override;

  // The field's edit control while the dialog is open.
  winport::Control& edit(Field field) { return edits_[field]; }
  // The field's text as taken on OK.
  const std::string& value(Field field) const { return values_[field]; }

 private:
  std::array<winport::Control, 9> edits_;
  std::array<winport::Control, 9> labels_;
  std::array<std::string, 9> values_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_SIGNAL_TEST_DLG_H_
