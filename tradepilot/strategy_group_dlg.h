// StrategyGroupDlg: the page on which the user creates and deletes account
// groups and chooses each group's accounts with their multipliers (template
// 110), a modeless child of StrategyManager.
//
// The left grid lists the user's accounts (filtered by kind); the right grid
// the accounts of the group chosen in the drop-down.  An account joins with
// the multiplier box's value; a save stores each row's multiplier as shown,
// so saving twice stores the same.  Multipliers must be positive whole
// numbers.  Its caption labels show the caption colour; a background label
// covers the page.  modified() is 1 after any change of the group's grid or
// multiplier until the next load, save or delete.  UM_PAGE_COMMAND drives it
// as page_command.h lists.  UI thread only.
#ifndef TRADEPILOT_STRATEGY_GROUP_DLG_H_
#define TRADEPILOT_STRATEGY_GROUP_DLG_H_

#include <map>
#include <string>
#include <vector>

#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "terminal/userstore/account_data.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class StrategyGroupDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 110;
  enum : winport::UINT {
    kGroupComboId = 1067,
    kAddGroupButtonId = 1073,
    kDeleteGroupButtonId = 1074,
    kSaveGroupButtonId = 1077,
    kTypeComboId = 1072,
    kAccountGridId = 1070,
    kAddAccountButtonId = 1086,
    kAddAllButtonId = 1231,
    kGroupTypeLabelId = 14152,
    kMultiplierEditId = 14150,
    kGroupGridId = 1071,
    kDeleteRowButtonId = 1233,
    kDeleteAllButtonId = 1234,
    kUpButtonId = 1087,
    kDownButtonId = 1230,
  };

  explicit StrategyGroupDlg(winport::HWND parent);
  ~StrategyGroupDlg() override;

  bool OnInitDialog() override;
  bool OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  // A page stays open on Enter and Escape.
  void OnOK() override {}
  void OnCancel() override {}

  int modified() const { return m_bModified; }
  int selected_row() const { return m_nSelRow; }
  terminal::VQCombo& group_combo() { return group_combo_; }
  terminal::VQCombo& type_combo() { return type_combo_; }
  terminal::VQGrid& account_grid() { return account_grid_; }
  terminal::VQGrid& group_grid() { return group_grid_; }
  terminal::VQLabel& group_type_label() { return group_type_label_; }
  terminal::VQEdit& multiplier_edit() { return multiplier_edit_; }
  // A button of the page by its id; null for other ids.
  terminal::VQButton* button(winport::UINT id);
  const std::vector<terminal::VQLabel>& captions() const { return captions_; }
  terminal::VQLabel& background() { return background_; }

 private:
  winport::LRESULT OnPageCommand(winport::WPARAM command, const char* text);
  void LoadGroups();
  void ShowGroup();
  void ShowGroupGrid(const terminal::CAccountData& accounts);
  void LoadAccountGrid(const std::string& type);
  void AddAccountToGroup();
  void AddAllAccounts();
  void AppendGroupRow(const std::string& number, const std::string& name, const std::string& type);
  bool InGroupGrid(const std::string& number);
  void DeleteGroupRow();
  void DeleteAllRows();
  void MoveRow(int step);
  void AddGroupByDialog();
  void DeleteGroup();
  void SaveByButton();
  int SaveGroup(const std::string& name);
  void ReloadStrategyEditor();
  bool MainFormSending() const;
  void Tell(std::u8string_view text, bool warning = false);

  terminal::CAccountGroup groups_;
  int m_nSelRow = 0;
  int m_bModified = 0;
  terminal::VQCombo group_combo_;
  terminal::VQCombo type_combo_;
  terminal::VQGrid account_grid_;
  terminal::VQGrid group_grid_;
  terminal::VQLabel group_type_label_;
  terminal::VQEdit multiplier_edit_;
  std::map<winport::UINT, terminal::VQButton> buttons_;  // made in place: windows do not move
  std::vector<terminal::VQLabel> captions_;              // sized once: windows do not move
  terminal::VQLabel background_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_STRATEGY_GROUP_DLG_H_
