// StrategyManager: the strategy tab's container (template 14010).  It holds
// the strategy editor and the account-group editor, one shown at a time by
// the radio buttons "전략편집" and "위임계좌편집", registers both in the
// window registry, and asks to save a page's unsaved changes before the
// other page is shown.  The view reads which page shows and whether it holds
// unsaved changes.  UI thread only.
#ifndef TRADEPILOT_STRATEGY_MANAGER_H_
#define TRADEPILOT_STRATEGY_MANAGER_H_

#include <memory>
#include <vector>

#include "strategy_editor_dlg.h"
#include "strategy_group_dlg.h"
#include "tab_pages.h"
#include "terminal/controls/vq_controls.h"

namespace tradepilot {

class StrategyManager : public TabPage, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 14010;
  static constexpr winport::UINT kEditorRadioId = 14400;
  static constexpr winport::UINT kGroupRadioId = 14401;
  static constexpr int kStrategyEditor = 1;
  static constexpr int kGroupEditor = 2;

  StrategyManager() : TabPage(kTemplateId) {}
  ~StrategyManager() override;

  // Which page shows (kStrategyEditor or kGroupEditor) and whether it holds
  // changes not yet saved.
  int editor_selector() const { return selector_; }
  bool editor_changed() const;

  StrategyEditorDlg* strategy_editor() const { return editor_.get(); }
  StrategyGroupDlg* group_editor() const { return group_.get(); }
  terminal::VQRadio& editor_radio() { return editor_radio_; }
  terminal::VQRadio& group_radio() { return group_radio_; }

  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

 protected:
  bool OnCreatePage() override;

 private:
  void Show(int selector);
  // Asks to save the shown page before leaving it; false keeps it shown.
  bool MayLeave();
  void Layout(int width, int height);

  std::unique_ptr<StrategyEditorDlg> editor_;
  std::unique_ptr<StrategyGroupDlg> group_;
  terminal::VQRadio editor_radio_;
  terminal::VQRadio group_radio_;
  terminal::VQLabel top_label_;
  terminal::VQLabel left_label_;
  terminal::VQLabel right_label_;
  int selector_ = kStrategyEditor;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_STRATEGY_MANAGER_H_
