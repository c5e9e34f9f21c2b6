/*
 * Edits account groups in two grids: accounts picked on the left are copied into the right grid,
 * which holds the working copy of the chosen group. LoadGroups fills groups_ and the drop-down
 * from the user store, and ShowGroup then reads the selected group's accounts into the right grid,
 * dropping unsaved rows. Adding, deleting and moving accounts touch just that grid; SaveGroup
 * checks it, turns it back into account records and writes them. m_nSelRow carries the clicked row
 * from the grid events to the delete and move buttons, and m_bModified tells whether edits wait
 * for a save. After a save or a group deletion the strategy editor page is told to reload.
 */
#include "strategy_group_dlg.h"

#include "balance_tr.h"
#include "group_add_dlg.h"
#include "number_text.h"
#include "page_colours.h"
#include "page_command.h"
#include "screen_log.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/window_registry.h"
#include "tradepilot_view.h"
#include "winport/shell/message_box.h"
#include "winport/base/paint_messages.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {

// OnInitDialog makes a window for each id listed here. Its caption table must name the same ids,
// because buttons_[id] would otherwise create an entry that has no window.
constexpr winport::UINT kButtonIds[] = {
    StrategyGroupDlg::kAddGroupButtonId,  StrategyGroupDlg::kDeleteGroupButtonId, StrategyGroupDlg::kSaveGroupButtonId,
    StrategyGroupDlg::kAddAccountButtonId, StrategyGroupDlg::kAddAllButtonId,     StrategyGroupDlg::kDeleteRowButtonId,
    StrategyGroupDlg::kDeleteAllButtonId, StrategyGroupDlg::kUpButtonId,          StrategyGroupDlg::kDownButtonId};
// Also the index of the last column, since columns count from 1; OnControlEvent uses it to
// recognise the multiplier column.
constexpr int kGroupColumns = 4;  // number, name, type, multiplier

std::string Securities() { return terminal::CConfigData::Instance().GetSecurities(); }
std::string UserId() { return terminal::CConfigData::Instance().GetUserId(); }

// The result can be below 1: LoadAccountGrid sets -1 when no account matches the filter, so
// callers must test it before reading cells.
int ActiveRow(terminal::VQGrid& grid) {
  return static_cast<int>(winport::VariantToInt(grid.GetProperty(terminal::dispid::kGridActiveRow)));
}

void SetRows(terminal::VQGrid& grid, int rows) {
  grid.SetProperty(terminal::dispid::kGridMaxRows, std::int64_t{rows});
}

}  // namespace

StrategyGroupDlg::StrategyGroupDlg(winport::HWND parent) : winport::Dialog(kTemplateId, parent) {}

// The window goes first, while the control members and this class's overrides still exist; members
// are destroyed after this body ends.
StrategyGroupDlg::~StrategyGroupDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

// Uses find rather than operator[], which would insert an empty button for an unknown id.
terminal::VQButton* StrategyGroupDlg::button(winport::UINT id) {
  const auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : &it->second;
}

// Builds the controls first and loads data last, since the load methods write straight into the
// grids, drop-downs and label. LoadGroups must precede ShowGroup, which looks up the selected name
// in groups_.
bool StrategyGroupDlg::OnInitDialog() {
  background_.CreateChild("VQLabel", hwnd(), kStaticId);
  const char8_t* const caption_texts[] = {u8"그룹명", u8"계좌유형", u8"그룹유형", u8"승수"};
  captions_ = std::vector<terminal::VQLabel>(std::size(caption_texts));
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    captions_[i].CreateChild("VQLabel", hwnd(), kStaticId);
    captions_[i].set_text(cp949(caption_texts[i]));
  }
  group_combo_.CreateChild("VQCombo", hwnd(), kGroupComboId);
  type_combo_.CreateChild("VQCombo", hwnd(), kTypeComboId);
  account_grid_.CreateChild("VQGrid", hwnd(), kAccountGridId);
  account_grid_.SetColumns({cp949(u8"계좌번호"), cp949(u8"계좌명"), cp949(u8"유형")});
  group_grid_.CreateChild("VQGrid", hwnd(), kGroupGridId);
  group_grid_.SetColumns({cp949(u8"계좌번호"), cp949(u8"계좌명"), cp949(u8"유형"), cp949(u8"승수")});
  group_type_label_.CreateChild("VQLabel", hwnd(), kGroupTypeLabelId);
  multiplier_edit_.CreateChild("VQEdit", hwnd(), kMultiplierEditId);
  for (winport::UINT id : kButtonIds) buttons_[id].CreateChild("VQButton", hwnd(), id);
  const std::pair<winport::UINT, const char8_t*> captions[] = {
      {kAddGroupButtonId, u8"그룹추가"}, {kDeleteGroupButtonId, u8"그룹삭제"}, {kSaveGroupButtonId, u8"그룹저장"},
      {kAddAccountButtonId, u8"등록"},   {kAddAllButtonId, u8"전체등록"},       {kDeleteRowButtonId, u8"삭제"},
      {kDeleteAllButtonId, u8"전체삭제"}, {kUpButtonId, u8"위로"},             {kDownButtonId, u8"아래로"}};
  for (const auto& [id, caption] : captions) buttons_[id].set_text(cp949(caption));

  for (const char8_t* type : {u8"전체", u8"위탁", u8"코스피선물", u8"코스닥선물"}) type_combo_.AddItem(cp949(type));
  type_combo_.SetProperty(terminal::dispid::kComboSelSet, std::int64_t{0});
  // The same word as item 0 of the type drop-down, so the list and the selected filter agree from
  // the start.
  LoadAccountGrid(cp949(u8"전체"));
  LoadGroups();
  ShowGroup();
  for (terminal::VQLabel& caption : captions_) PaintCaption(caption);
  StretchBackground(background_, hwnd());
  m_bModified = 0;
  return true;
}

// Rebuilds the drop-down when the store answers 1 and selects the first group, or -1 when there is
// none. It does not refresh the right grid; callers follow it with ShowGroup.
void StrategyGroupDlg::LoadGroups() {
  groups_.ClearGroup();
  if (terminal::CUserDataMng::Instance().GetGroupList(groups_, Securities(), UserId()) != 1) return;
  group_combo_.Clear();
  for (int i = 0; i < groups_.GetGroupCount(); ++i) group_combo_.AddItem(groups_.GetGroupName(i));
  group_combo_.SetProperty(terminal::dispid::kComboSelSet, std::int64_t{groups_.GetGroupCount() > 0 ? 0 : -1});
}

// Finds the selected group by its trimmed name and shows its type, multiplier and accounts as
// stored. If no name matches, the controls keep what they show.
void StrategyGroupDlg::ShowGroup() {
  const std::string name = winport::Trim(group_combo_.selected_text());
  for (int i = 0; i < groups_.GetGroupCount(); ++i) {
    if (groups_.GetGroupName(i) != name) continue;
    group_type_label_.set_text(groups_.GetGroupType(i));
    multiplier_edit_.set_text(groups_.GetGroupMultiplier(i));
    terminal::CAccountData accounts;
    terminal::CUserDataMng::Instance().GetGroupAccountList(accounts, name, Securities(), UserId());
    ShowGroupGrid(accounts);
    break;
  }
  // Must stay after the writes above: an EN_CHANGE raised by filling the multiplier box would set
  // the flag through OnCommand.
  m_bModified = 0;
}

// Accounts are numbered from 0 and grid rows from 1, so account 0 lands in row 1. Column 1 takes
// the masked number, which SaveGroup passes through BalanceAccount before storing.
void StrategyGroupDlg::ShowGroupGrid(const terminal::CAccountData& accounts) {
  SetRows(group_grid_, 0);
  SetRows(group_grid_, accounts.GetAccountCount());
  for (int i = 0; i < accounts.GetAccountCount(); ++i) {
    const std::string account = accounts.GetSeqAccount(i);
    group_grid_.SetCellText(1, i + 1, accounts.GetMaskedAccount(account));
    group_grid_.SetCellText(2, i + 1, accounts.GetAccountName(account));
    group_grid_.SetCellText(3, i + 1, accounts.GetAccountType(account));
    group_grid_.SetCellText(4, i + 1, accounts.GetAccountMultiplier(account));
  }
}

// Lists the user's accounts of one type, or all of them for the word that item 0 of the type
// drop-down shows. Without accounts the grid is left untouched.
void StrategyGroupDlg::LoadAccountGrid(const std::string& type) {
  const terminal::CAccountData& mine = terminal::CAccountData::s_InstanceAccount;
  if (mine.GetAccountCount() == 0) return;
  SetRows(account_grid_, 0);
  // Sized for the largest possible result and cut to the matches afterwards: with 5 accounts of
  // which 2 match, the grid gets 5 rows, then 2.
  SetRows(account_grid_, mine.GetAccountCount());
  const bool all = type == cp949(u8"전체");
  int row = 0;
  for (int i = 0; i < mine.GetAccountCount(); ++i) {
    const std::string account = mine.GetSeqAccount(i);
    if (!all && mine.GetAccountType(account) != type) continue;
    ++row;
    account_grid_.SetCellText(1, row, mine.GetMaskedAccount(account));
    account_grid_.SetCellText(2, row, mine.GetAccountName(account));
    account_grid_.SetCellText(3, row, mine.GetAccountType(account));
  }
  SetRows(account_grid_, row);
  account_grid_.SetActiveRow(row > 0 ? 1 : -1);
}

// Compares the text as displayed. Both grids get column 1 from GetMaskedAccount, so equal accounts
// give equal text.
bool StrategyGroupDlg::InGroupGrid(const std::string& number) {
  for (int row = 1; row <= group_grid_.max_rows(); ++row) {
    if (group_grid_.CellText(1, row) == number) return true;
  }
  return false;
}

// The new row takes the multiplier box's text unchecked; SaveGroup tests it later.
void StrategyGroupDlg::AppendGroupRow(const std::string& number, const std::string& name, const std::string& type) {
  const int row = group_grid_.max_rows() + 1;
  SetRows(group_grid_, row);
  group_grid_.SetCellText(1, row, number);
  group_grid_.SetCellText(2, row, name);
  group_grid_.SetCellText(3, row, type);
  group_grid_.SetCellText(4, row, multiplier_edit_.text());
}

// Adds the active row of the left grid. An account already in the group is refused first, then one
// whose type differs from the group's type label.
void StrategyGroupDlg::AddAccountToGroup() {
  m_bModified = 1;
  const int row = ActiveRow(account_grid_);
  if (row < 1) return;
  const std::string number = account_grid_.CellText(1, row);
  const std::string type = account_grid_.CellText(3, row);
  if (InGroupGrid(number)) {
    Tell(u8"이미 동일 데이터가 입력되어 있습니다.");
  } else if (type != group_type_label_.text()) {
    Tell(u8"계좌 타입이 일치하지 않습니다.");
  } else {
    AppendGroupRow(number, account_grid_.CellText(2, row), type);
  }
}

// Works on the rows the type filter has left in the left grid, not on all accounts of the user.
// Duplicates and accounts of another type are passed over without a message, unlike in
// AddAccountToGroup.
void StrategyGroupDlg::AddAllAccounts() {
  for (int row = 1; row <= account_grid_.max_rows(); ++row) {
    const std::string number = account_grid_.CellText(1, row);
    const std::string type = account_grid_.CellText(3, row);
    if (!InGroupGrid(number) && type == group_type_label_.text()) {
      AppendGroupRow(number, account_grid_.CellText(2, row), type);
    }
  }
  m_bModified = 1;
}

// Removes row m_nSelRow if it lies within the grid; setting m_bModified is left to the callers.
// The selection keeps its number: with 3 rows and row 2 selected, 2 rows remain and a second call
// deletes at row 2 again.
void StrategyGroupDlg::DeleteGroupRow() {
  if (group_grid_.max_rows() == 0) {
    m_nSelRow = 0;
    return;
  }
  if (m_nSelRow <= 0 || m_nSelRow > group_grid_.max_rows()) return;
  // Read before the deletion, so the count set below is one less than the old one whether or not
  // the grid adjusts it itself.
  const int rows = group_grid_.max_rows();
  group_grid_.Invoke(terminal::dispid::kGridDeleteRows, {std::int64_t{m_nSelRow}, std::int64_t{1}});
  SetRows(group_grid_, rows - 1);
}

// Empties the grid, not the stored group. SaveGroup refuses a grid without rows, so this cannot be
// used to save an empty group.
void StrategyGroupDlg::DeleteAllRows() {
  group_grid_.Invoke(terminal::dispid::kGridDeleteRows, {std::int64_t{1}, std::int64_t{group_grid_.max_rows()}});
  SetRows(group_grid_, 0);
  m_nSelRow = 0;
  m_bModified = 1;
}

// Swaps the selected row with its neighbour, -1 for up and 1 for down, cell by cell. With row 3
// selected and step -1, rows 3 and 2 exchange their texts and row 2 becomes selected, so repeated
// presses carry the same account along. A target outside the grid changes nothing. The order
// matters because SaveGroup adds accounts from the top row down.
void StrategyGroupDlg::MoveRow(int step) {
  const int other = m_nSelRow + step;
  if (m_nSelRow < 1 || other < 1 || other > group_grid_.max_rows()) return;
  for (int col = 1; col <= kGroupColumns; ++col) {
    const std::string text = group_grid_.CellText(col, m_nSelRow);
    group_grid_.SetCellText(col, m_nSelRow, group_grid_.CellText(col, other));
    group_grid_.SetCellText(col, other, text);
  }
  m_nSelRow = other;
  group_grid_.SetActiveRow(other);
  m_bModified = 1;
}

void StrategyGroupDlg::AddGroupByDialog() {
  GroupAddDlg dialog(hwnd());
  if (dialog.DoModal() != winport::IDOK) return;
  const std::string name = winport::Trim(dialog.name());
  if (terminal::CUserDataMng::Instance().AddGroup(name, dialog.kind(), dialog.multiplier(), Securities(), UserId()) ==
      0) {
    Tell(u8"실패하였습니다.");
    return;
  }
  LoadGroups();
  // LoadGroups has selected the first group, so the new one must be looked up and selected before
  // ShowGroup reads the selection.
  for (int i = 0; i < static_cast<int>(group_combo_.items().size()); ++i) {
    if (group_combo_.items()[static_cast<std::size_t>(i)] == name) {
      group_combo_.SetProperty(terminal::dispid::kComboSelSet, std::int64_t{i});
    }
  }
  ShowGroup();
  // Set after ShowGroup, which clears it, so that the new group counts as unsaved.
  m_bModified = 1;
}

// Asks before deleting. The groups are reloaded even when the store reports failure, so the page
// returns to what the store holds.
void StrategyGroupDlg::DeleteGroup() {
  const std::string name = winport::TrimLeft(group_combo_.selected_text());
  if (name.empty()) return;
  const std::string question = cp949(u8"[") + name + cp949(u8"]그룹을 삭제하시겠습니까?");
  if (winport::MessageBox(hwnd(), question, cp949(u8"그룹삭제"), winport::MB_YESNO | winport::MB_ICONINFORMATION) !=
      winport::IDYES) {
    return;
  }
  if (terminal::CUserDataMng::Instance().DeleteGroup(name, Securities(), UserId()) == 0) {
    Tell(u8"그룹삭제가 실패하였습니다.");
  }
  LoadGroups();
  ShowGroup();
  ReloadStrategyEditor();
  m_bModified = 0;
}

// Refuses while the main form is sending orders. After a successful save the group is read back
// from the store; the save through OnPageCommand leaves the grid as it is.
void StrategyGroupDlg::SaveByButton() {
  const std::string name = group_combo_.selected_text();
  if (name.empty()) {
    Tell(u8"선택된 그룹정보가 없습니다. 그룹을 먼저 선택하십시요.");
  } else if (MainFormSending()) {
    Tell(u8"자동주문 전송중입니다.", true);
  } else if (SaveGroup(name) == 1) {
    ShowGroup();
  }
}

// Returns 1 when the store accepted the group and 0 for a refusal or failure, which OnPageCommand
// passes on to its sender. The checks run over the whole grid before any record is built, so one
// bad row stops the save with nothing written. Rows without an account number are skipped.
int StrategyGroupDlg::SaveGroup(const std::string& name) {
  const int rows = group_grid_.max_rows();
  if (rows == 0) {
    Tell(u8"계좌를 추가하십시요.");
    return 0;
  }
  // A row's multiplier is what the account trades with; the box only seeds new rows.
  for (int row = 1; row <= rows; ++row) {
    if (!group_grid_.CellText(1, row).empty() && !IsPositiveWholeNumber(group_grid_.CellText(4, row))) {
      Tell(u8"승수는 1 이상의 정수로 입력하십시요.");
      return 0;
    }
  }
  // The box must hold a valid number too, although no record below takes its value.
  if (!IsPositiveWholeNumber(multiplier_edit_.text())) {
    Tell(u8"승수는 1 이상의 정수로 입력하십시요.");
    return 0;
  }
  TP_LOG(u8"[계좌그룹 저장]");
  TP_LOG(u8"[계좌그룹 저장]계좌명 : [%s]", name.c_str());
  terminal::CAccountData accounts;
  for (int row = 1; row <= rows; ++row) {
    const std::string number = BalanceAccount(group_grid_.CellText(1, row));
    if (number.empty()) continue;
    terminal::ACCOUNT_DATA data;
    data.m_strAccount = number;
    data.m_strName = group_grid_.CellText(2, row);
    data.m_strType = group_grid_.CellText(3, row);
    data.m_strMultiplier = winport::Trim(group_grid_.CellText(4, row));
    accounts.AddAccount(number, data);
    TP_LOG(u8"[계좌그룹 저장]계좌번호 : [%s], 계좌명:[%s], 계좌타입:[%s], 계좌승수:[%s]", number.c_str(),
           data.m_strName.c_str(), data.m_strType.c_str(), data.m_strMultiplier.c_str());
  }
  const bool saved = terminal::CUserDataMng::Instance().SaveGroupAccount(name, accounts, Securities(), UserId()) != 0;
  Tell(saved ? u8"저장하였습니다." : u8"저장에 실패하였습니다.");
  // Done for a failed save as well; m_bModified, however, is cleared only after success.
  ReloadStrategyEditor();
  if (!saved) {
    TP_LOG(u8"[계좌그룹 저장] 실패");
    return 0;
  }
  m_bModified = 0;
  TP_LOG(u8"[계좌그룹 저장] end");
  return 1;
}

// SendMessage returns after the editor has handled the command. Without a registered editor window
// nothing happens.
void StrategyGroupDlg::ReloadStrategyEditor() {
  if (winport::Window* editor = terminal::FGetWindowObject(kStrategyEditorName)) {
    winport::SendMessage(editor->hwnd(), UM_PAGE_COMMAND, kPageReload, 0);
  }
}

// The main form is two levels up: this page's parent is the manager, whose parent is the view. If
// either is absent or the window is of another class, the answer is false and saving is allowed.
bool StrategyGroupDlg::MainFormSending() const {
  const winport::HWND manager = parent();
  const auto* view = manager ? dynamic_cast<TradepilotView*>(winport::FromHandle(winport::GetParent(manager))) : nullptr;
  return view && view->sending();
}

void StrategyGroupDlg::Tell(std::u8string_view text, bool warning) {
  winport::MessageBox(hwnd(), cp949(text), cp949(u8"위임계좌편집"),
                      warning ? winport::MB_ICONWARNING : winport::MB_ICONINFORMATION);
}

// Catches changes of the multiplier box, which count as edits though the box affects just rows
// added later.
bool StrategyGroupDlg::OnCommand(winport::WORD id, winport::WORD code, winport::HWND) {
  if (id != kMultiplierEditId || code != winport::EN_CHANGE) return false;
  m_bModified = 1;
  return true;
}

void StrategyGroupDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) {
  // Grid events carry the column in argument 0 and the row in argument 1. A missing argument reads
  // as 0, which is no valid row.
  const auto arg = [&args](std::size_t i) {
    return i < args.size() ? static_cast<int>(winport::VariantToInt(args[i])) : 0;
  };
  if (control_id == kGroupGridId) {
    if (dispid == terminal::dispid::kGridClick) {
      m_nSelRow = arg(1);
      m_bModified = 1;
    } else if (dispid == terminal::dispid::kGridDoubleClick) {
      m_nSelRow = arg(1);
      // A double click on column 4, the multiplier, merely selects the row; on another column it
      // removes the account from the grid.
      if (arg(0) != kGroupColumns) {
        DeleteGroupRow();
        m_bModified = 1;
      }
    }
    return;
  }
  if (control_id == kAccountGridId) {
    // The event's row serves just as a test; AddAccountToGroup takes the grid's active row.
    if (dispid == terminal::dispid::kGridDoubleClick && arg(1) > 0) AddAccountToGroup();
    return;
  }
  if (dispid == terminal::dispid::kComboSelChanged) {
    if (control_id == kGroupComboId) ShowGroup();
    // Changing the filter reloads the left grid alone, so unsaved rows of the group survive.
    if (control_id == kTypeComboId) LoadAccountGrid(type_combo_.selected_text());
    return;
  }
  if (dispid != terminal::dispid::kClick) return;
  switch (control_id) {
    case kAddGroupButtonId: AddGroupByDialog(); break;
    case kDeleteGroupButtonId: DeleteGroup(); break;
    case kSaveGroupButtonId: SaveByButton(); break;
    case kAddAccountButtonId: AddAccountToGroup(); break;
    case kAddAllButtonId: AddAllAccounts(); break;
    case kDeleteRowButtonId:
      DeleteGroupRow();
      m_bModified = 1;
      break;
    case kDeleteAllButtonId: DeleteAllRows(); break;
    case kUpButtonId: MoveRow(-1); break;
    case kDownButtonId: MoveRow(1); break;
    default: break;
  }
}

// For UM_PAGE_COMMAND lParam is a text pointer used during the call, so the sender must keep the
// text alive until the message returns.
winport::LRESULT StrategyGroupDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  if (message == UM_PAGE_COMMAND) return OnPageCommand(wParam, reinterpret_cast<const char*>(lParam));
  if (message == winport::WM_CTLCOLORDLG) return winport::BrushAnswer(&kPageBrush);
  const winport::LRESULT result = winport::Dialog::WindowProc(message, wParam, lParam);
  if (message == winport::WM_SIZE) StretchBackground(background_, hwnd());
  return result;
}

// Answers 0 when a requested group save was refused or failed, and 1 otherwise, also for commands
// that do not concern this page. kPageShow rereads the group and so discards unsaved edits.
winport::LRESULT StrategyGroupDlg::OnPageCommand(winport::WPARAM command, const char* text) {
  if (command == kPageShow) {
    ShowGroup();
    return 1;
  }
  if (command != kPageSave || !text || std::string_view(text) != kSaveGroupCommand) return 1;
  if (MainFormSending()) {
    Tell(u8"자동주문 전송중입니다.", true);
    return 0;
  }
  const std::string name = group_combo_.selected_text();
  if (name.empty()) {
    Tell(u8"선택된 그룹정보가 없습니다. 그룹을 먼저 선택하십시요.");
    return 0;
  }
  return SaveGroup(name);
}

}  // namespace tradepilot
