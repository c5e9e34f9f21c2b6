// StrategyEditorDlg: the page on which the user adds, edits, saves and
// deletes strategies (template 111), a modeless child of StrategyManager.
//
// The page's caption labels and the re-order check box show the caption
// colour; a background label covers the page.  The left grid lists the strategies of the data store; the right side shows
// the active row's strategy in the terminal's controls.  A save stores the
// group and mode, then the editor's fields of a fresh record (the store keeps
// the fields the editor does not show), and keeps the quote cache in step
// when the item code changes.  modified() is 1 after any edit by the user
// until the next load, save, delete or row change.  UM_PAGE_COMMAND drives
// it as page_command.h lists.  UI thread only.
#ifndef TRADEPILOT_STRATEGY_EDITOR_DLG_H_
#define TRADEPILOT_STRATEGY_EDITOR_DLG_H_

#include <map>
#include <string>
#include <vector>

#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "terminal/userstore/strategy_data.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class TradepilotView;

class StrategyEditorDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 111;
  // Controls of the template.
  enum : winport::UINT {
    kStrategyGridId = 1113,
    kAddButtonId = 3090,
    kDeleteButtonId = 1111,
    kSaveButtonId = 1112,
    kNameEditId = 3081,
    kCodeId = 14080,
    kMarketOrderTypeId = 1088,
    kStopOrderTypeId = 1089,
    kLimitOrderTypeId = 1098,
    kMarketPriceTypeId = 1012,
    kStopPriceTypeId = 1013,
    kLimitPriceTypeId = 1014,
    kMarketBuyId = 1090,
    kMarketSellId = 1092,
    kStopBuyId = 1094,
    kStopSellId = 1095,
    kLimitBuyId = 1096,
    kLimitSellId = 1097,
    kReOrderCheckId = 3054,
    kNewWaitId = 1107,
    kModifyWaitId = 1108,
    kModifyOrderTypeId = 1103,
    kModifyPriceTypeId = 1105,
    kFinalOrderTypeId = 1106,
    kFinalPriceTypeId = 1110,
    kSignalWaitCheckId = 3053,
    kSignalWaitId = 14062,
    kSquareCheckId = 3055,
    kSquareHourId = 14068,
    kSquareMinuteId = 14063,
    kCommentId = 14064,
    kGroupComboId = 1068,
    kModeComboId = 1099,
    kAccountGridId = 1016,
  };

  explicit StrategyEditorDlg(winport::HWND parent);
  ~StrategyEditorDlg() override;

  bool OnInitDialog() override;
  bool OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) override;
  // A page stays open on Enter and Escape.
  void OnOK() override {}
  void OnCancel() override {}
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  int modified() const { return m_bModified; }

  terminal::VQGrid& strategy_grid() { return strategy_grid_; }
  terminal::VQGrid& account_grid() { return account_grid_; }
  terminal::VQButton& add_button() { return add_button_; }
  terminal::VQButton& delete_button() { return delete_button_; }
  terminal::VQButton& save_button() { return save_button_; }
  terminal::VQCodeCombo& code() { return code_; }
  // A drop-down, edit or check box of the page by its id; null for other ids.
  terminal::VQCombo* combo(winport::UINT id);
  terminal::VQEdit* edit(winport::UINT id);
  terminal::VQCheckBox* check(winport::UINT id);
  const std::vector<terminal::VQLabel>& captions() const { return captions_; }
  terminal::VQLabel& background() { return background_; }

 private:
  winport::LRESULT OnPageCommand(winport::WPARAM command, const char* text);
  void InitEditorControls();
  void LoadGroupCombo();
  void LoadStrategyGrid();
  void ShowStrategy(int row);
  void ShowGroupAccounts();
  void UpdateReOrderControls();
  void UpdateSquareControls();
  void UpdateWaitControl();
  void UpdateEnableRules();
  void OnModifyOrderTypeChosen();
  void OnFinalOrderTypeChosen();
  void AddStrategyByDialog();
  void DeleteActiveStrategy();
  int SaveActiveStrategy();
  bool ValidateStrategy();
  bool Refuse(std::u8string_view text, winport::UINT focus);
  void SaveStrategy(int row);
  void SaveStrategyGroup(const std::string& name);
  void SaveStrategyFields(const std::string& name);
  void ChangeStrategySymbol(const std::string& name, const std::string& old_code, const std::string& new_code);
  // A click on `row` or a move to it (row-leave): asks to save unsaved
  // edits first; when that save fails, the row shown stays selected, since
  // the controls still hold its edits.
  void LeaveRow(int row);
  // Asks to save unsaved edits; false when the user chose to save and the save failed.
  bool SaveBeforeLeaving();
  void ShowByName(std::string name, bool ask_to_save);
  void ShowRow(int row);
  int FindGridName(const std::string& name);
  std::string RowName(int row);
  TradepilotView* MainForm() const;
  // Fields 3-13 from the order-setting controls.
  void ReadOrderSettings(terminal::CStrategyData& record);

  int m_bModified = 0;
  int shown_row_ = 0;  // the grid row whose strategy the controls show
  terminal::VQGrid strategy_grid_;
  terminal::VQGrid account_grid_;
  terminal::VQButton add_button_;
  terminal::VQButton delete_button_;
  terminal::VQButton save_button_;
  terminal::VQCodeCombo code_;
  std::vector<terminal::VQLabel> captions_;  // sized once: windows do not move
  terminal::VQLabel background_;
  // Made in place by id: windows do not move.
  std::map<winport::UINT, terminal::VQCombo> combos_;
  std::map<winport::UINT, terminal::VQEdit> edits_;
  std::map<winport::UINT, terminal::VQCheckBox> checks_;
};

// The index of the first item of `combo` whose trimmed text equals the
// trimmed `text`; -1 when none is or the text is empty.
int FindComboText(const terminal::VQCombo& combo, std::string_view text);

}  // namespace tradepilot

#endif  // TRADEPILOT_STRATEGY_EDITOR_DLG_H_
