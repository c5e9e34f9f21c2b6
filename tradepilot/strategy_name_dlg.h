// StrategyNameDlg asks the name of a new strategy ("전략추가", template
// 3200).  A moment after opening (timer 121) it puts the focus on the name
// edit; "추가" or Enter takes the name and ends with OK.  SymbolNoticeDlg is the notice shown before every strategy save
// ("종목설정 주의사항", template 3003) and has no behaviour of its own.  Both
// run modally on the UI thread; their creator owns them.
#ifndef TRADEPILOT_STRATEGY_NAME_DLG_H_
#define TRADEPILOT_STRATEGY_NAME_DLG_H_

#include <string>
#include <vector>

#include "terminal/controls/vq_controls.h"
#include "winport/shell/activex_control.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class StrategyNameDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 3200;
  static constexpr winport::UINT kNameEditId = 15801;
  static constexpr winport::UINT kAddButtonId = 15802;
  static constexpr winport::UINT kCancelButtonId = 15803;
  static constexpr std::uintptr_t TIMER_NAME_FOCUS = 121;
  static constexpr winport::UINT kNameFocusDelayMs = 100;

  explicit StrategyNameDlg(winport::HWND parent);
  ~StrategyNameDlg() override;

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  bool PreTranslateMessage(winport::MSG& msg) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  // The name entered, as typed; set when the dialog ends with OK.
  const std::string& name() const { return name_; }
  winport::Control& name_edit() { return name_edit_; }
  terminal::VQButton& add_button() { return add_button_; }
  terminal::VQButton& cancel_button() { return cancel_button_; }

 private:
  void Accept();

  std::string name_;
  winport::Control name_edit_;
  terminal::VQButton add_button_;
  terminal::VQButton cancel_button_;
};

class SymbolNoticeDlg : public winport::Dialog {
 public:
  static constexpr winport::UINT kTemplateId = 3003;

  explicit SymbolNoticeDlg(winport::HWND parent);
  ~SymbolNoticeDlg() override;

  bool OnInitDialog() override;
  // The heading followed by the notice's lines, as shown.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_STRATEGY_NAME_DLG_H_
