// GroupAddDlg: the name, account kind and default multiplier of a new account
// group ("그룹 추가", template 166).  A moment after opening (timer 120) it
// puts the focus on the name box and writes "1 " into the multiplier box.
// "확인" or Enter closes with OK, but only when the name is not empty and the
// multiplier is a positive whole number; run modally on the UI thread by
// StrategyGroupDlg, which owns it.
#ifndef TRADEPILOT_GROUP_ADD_DLG_H_
#define TRADEPILOT_GROUP_ADD_DLG_H_

#include <string>
#include <vector>

#include "terminal/controls/vq_controls.h"
#include "winport/shell/activex_control.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class GroupAddDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 166;
  static constexpr winport::UINT kNameEditId = 1081;
  static constexpr winport::UINT kMultiplierEditId = 1084;
  static constexpr winport::UINT kStockRadioId = 1082;
  static constexpr winport::UINT kKospiRadioId = 1083;
  static constexpr winport::UINT kKosdaqRadioId = 1085;
  static constexpr winport::UINT kOkButtonId = 14155;
  static constexpr winport::UINT kCancelButtonId = 14156;
  static constexpr std::size_t kMaxNameLength = 30;
  static constexpr std::uintptr_t TIMER_GROUP_FOCUS = 120;
  static constexpr winport::UINT kGroupFocusDelayMs = 100;

  explicit GroupAddDlg(winport::HWND parent);
  ~GroupAddDlg() override;

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  bool PreTranslateMessage(winport::MSG& msg) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  const std::string& name() const { return name_; }
  const std::string& kind() const { return kind_; }
  const std::string& multiplier() const { return multiplier_; }
  winport::Control& name_edit() { return name_edit_; }
  winport::Control& multiplier_edit() { return multiplier_edit_; }
  terminal::VQRadio& radio(winport::UINT id);
  terminal::VQButton& ok_button() { return ok_button_; }
  terminal::VQButton& cancel_button() { return cancel_button_; }

 private:
  void Accept();

  std::string name_;
  std::string kind_;
  std::string multiplier_ = "1";
  winport::Control name_edit_;
  winport::Control multiplier_edit_;
  terminal::VQRadio stock_radio_;
  terminal::VQRadio kospi_radio_;
  terminal::VQRadio kosdaq_radio_;
  terminal::VQButton ok_button_;
  terminal::VQButton cancel_button_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_GROUP_ADD_DLG_H_
