/*
 * Shows the stored strategies in a grid, loads the chosen one into edits, combos and check boxes,
 * and writes the controls back to the user store on saving. Grid events and page commands lead to
 * ShowRow, which fills the controls from the strategy list, while SaveActiveStrategy validates
 * them and passes them on to the store and the quote cache. Two fields tie this together:
 * shown_row_ is the row whose values are in the controls, and m_bModified tells whether they hold
 * unsaved edits. Filling the controls can itself set m_bModified, so the methods that load a
 * strategy clear the flag as their last step.
 */
#include "strategy_editor_dlg.h"

#include "page_colours.h"
#include "page_command.h"
#include "quote_tr.h"
#include "screen_log.h"
#include "strategy_name_dlg.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/sise_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "tradepilot_view.h"
#include "winport/shell/message_box.h"
#include "winport/base/paint_messages.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {

// These id lists drive both the creation of the controls and the filling of their items. An id
// used with combos_[id], edits_[id] or checks_[id] has to be created in OnInitDialog first,
// because operator[] would otherwise insert a control that has no window.
constexpr winport::UINT kOrderTypeIds[] = {StrategyEditorDlg::kMarketOrderTypeId, StrategyEditorDlg::kStopOrderTypeId,
                                           StrategyEditorDlg::kLimitOrderTypeId, StrategyEditorDlg::kModifyOrderTypeId,
                                           StrategyEditorDlg::kFinalOrderTypeId};
constexpr winport::UINT kPriceBasisIds[] = {StrategyEditorDlg::kMarketPriceTypeId, StrategyEditorDlg::kStopPriceTypeId,
                                            StrategyEditorDlg::kLimitPriceTypeId};
constexpr winport::UINT kReOrderPriceIds[] = {StrategyEditorDlg::kModifyPriceTypeId,
                                              StrategyEditorDlg::kFinalPriceTypeId};
constexpr winport::UINT kEditIds[] = {
    StrategyEditorDlg::kNameEditId,   StrategyEditorDlg::kMarketBuyId,   StrategyEditorDlg::kMarketSellId,
    StrategyEditorDlg::kStopBuyId,    StrategyEditorDlg::kStopSellId,    StrategyEditorDlg::kLimitBuyId,
    StrategyEditorDlg::kLimitSellId,  StrategyEditorDlg::kNewWaitId,     StrategyEditorDlg::kModifyWaitId,
    StrategyEditorDlg::kSignalWaitId, StrategyEditorDlg::kSquareHourId,  StrategyEditorDlg::kSquareMinuteId,
    StrategyEditorDlg::kCommentId};
constexpr winport::UINT kCheckIds[] = {StrategyEditorDlg::kReOrderCheckId, StrategyEditorDlg::kSignalWaitCheckId,
                                       StrategyEditorDlg::kSquareCheckId};

constexpr std::u8string_view kEditorCaption = u8"전략편집";
// The captions of the page's rows and frames.
constexpr const char8_t* kCaptionTexts[] = {u8"전략명",   u8"주문 종목 설정", u8"  주문설정",
                                            u8"주문처리방법 설정", u8"체결대기", u8"계좌설정",
                                            u8"그룹명",   u8"처리유형",       u8"전략설명"};

std::string Securities() { return terminal::CConfigData::Instance().GetSecurities(); }
std::string UserId() { return terminal::CConfigData::Instance().GetUserId(); }

void Select(terminal::VQCombo& combo, int index) {
  combo.SetProperty(terminal::dispid::kComboSelSet, std::int64_t{index});
}

// Replaces the items and selects the first one, so the first item given is also the default.
void Fill(terminal::VQCombo& combo, std::initializer_list<const char8_t*> items) {
  combo.Clear();
  for (const char8_t* item : items) combo.AddItem(cp949(item));
  Select(combo, 0);
}

// Stored states may be any integer; everything but 0 is set as 1.
void SetCheck(terminal::VQCheckBox& check, int state) {
  check.SetProperty(terminal::dispid::kCheckSet, std::int64_t{state != 0 ? 1 : 0});
}

void Enable(winport::Control& control, bool enable) { winport::EnableWindow(control.hwnd(), enable ? 1 : 0); }

void Info(winport::HWND owner, std::u8string_view text, winport::UINT type = winport::MB_ICONINFORMATION) {
  winport::MessageBox(owner, cp949(text), cp949(kEditorCaption), type);
}

}  // namespace

// Compares with surrounding blanks removed on both sides, so a stored "ORDERPRICE " still finds
// the item "ORDERPRICE" at index 1. Returns the first match, or -1 when nothing matches or the
// text is blank, so a blank setting never matches a blank item.
int FindComboText(const terminal::VQCombo& combo, std::string_view text) {
  const std::string wanted = winport::Trim(text);
  if (wanted.empty()) return -1;
  const auto& items = combo.items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (winport::Trim(items[i]) == wanted) return static_cast<int>(i);
  }
  return -1;
}

StrategyEditorDlg::StrategyEditorDlg(winport::HWND parent) : winport::Dialog(kTemplateId, parent) {}

// The window is destroyed in this body because the control members and this class's WindowProc
// still exist here. After the body the members are gone, and messages sent during destruction
// could no longer use them.
StrategyEditorDlg::~StrategyEditorDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

// Uses find instead of operator[], so an unknown id gives null and adds no empty entry to the map.
// The edit and check lookups below work the same way.
terminal::VQCombo* StrategyEditorDlg::combo(winport::UINT id) {
  const auto it = combos_.find(id);
  return it == combos_.end() ? nullptr : &it->second;
}

terminal::VQEdit* StrategyEditorDlg::edit(winport::UINT id) {
  const auto it = edits_.find(id);
  return it == edits_.end() ? nullptr : &it->second;
}

terminal::VQCheckBox* StrategyEditorDlg::check(winport::UINT id) {
  const auto it = checks_.find(id);
  return it == checks_.end() ? nullptr : &it->second;
}

bool StrategyEditorDlg::OnInitDialog() {
  background_.CreateChild("VQLabel", hwnd(), kStaticId);
  // The vector gets its full size before any label is created, so no label is moved once its
  // window exists.
  captions_ = std::vector<terminal::VQLabel>(std::size(kCaptionTexts));
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    captions_[i].CreateChild("VQLabel", hwnd(), kStaticId);
    captions_[i].set_text(cp949(kCaptionTexts[i]));
  }
  strategy_grid_.CreateChild("VQGrid", hwnd(), kStrategyGridId, winport::RECT{8, 8, 160, 400});
  strategy_grid_.SetColumns({cp949(u8"전략명")});
  account_grid_.CreateChild("VQGrid", hwnd(), kAccountGridId, winport::RECT{170, 300, 700, 380});
  account_grid_.SetColumns({cp949(u8"그룹명"), cp949(u8"계좌번호"), cp949(u8"계좌명"), cp949(u8"계좌구분"), cp949(u8"승수")});
  add_button_.CreateChild("VQButton", hwnd(), kAddButtonId, winport::RECT{8, 410, 80, 430});
  add_button_.set_text(cp949(u8"전략추가"));
  delete_button_.CreateChild("VQButton", hwnd(), kDeleteButtonId, winport::RECT{88, 410, 160, 430});
  delete_button_.set_text(cp949(u8"전략삭제"));
  save_button_.CreateChild("VQButton", hwnd(), kSaveButtonId, winport::RECT{620, 410, 700, 430});
  save_button_.set_text(cp949(u8"저장"));
  code_.CreateChild("VQCodeCombo", hwnd(), kCodeId, winport::RECT{400, 8, 520, 28});
  for (winport::UINT id : kOrderTypeIds) combos_[id].CreateChild("VQCombo", hwnd(), id);
  for (winport::UINT id : kPriceBasisIds) combos_[id].CreateChild("VQCombo", hwnd(), id);
  for (winport::UINT id : kReOrderPriceIds) combos_[id].CreateChild("VQCombo", hwnd(), id);
  combos_[kModeComboId].CreateChild("VQCombo", hwnd(), kModeComboId);
  combos_[kGroupComboId].CreateChild("VQCombo", hwnd(), kGroupComboId);
  for (winport::UINT id : kEditIds) edits_[id].CreateChild("VQEdit", hwnd(), id);
  for (winport::UINT id : kCheckIds) checks_[id].CreateChild("VQCheckBox", hwnd(), id);
  checks_[kReOrderCheckId].set_text(cp949(u8"자동 정정 주문 설정"));
  checks_[kSignalWaitCheckId].set_text(cp949(u8"신호발생 후 대기시간"));
  checks_[kSquareCheckId].set_text(cp949(u8"데이트레이딩용 강제청산 시간 설정"));

  // The order matters: ShowStrategy, reached through LoadStrategyGrid, selects combo entries by
  // their text, so the fixed items and the group names must be in place first. The enable rules
  // follow because they read the check boxes that the load has set. The flag is cleared last,
  // since loading the accounts of a group sets it.
  InitEditorControls();
  LoadGroupCombo();
  LoadStrategyGrid();
  UpdateEnableRules();
  m_bModified = 0;
  for (terminal::VQLabel& caption : captions_) PaintCaption(caption);
  PaintCaption(checks_[kReOrderCheckId]);
  StretchBackground(background_, hwnd());
  return true;
}

// Item order is part of the logic. Elsewhere index 1 of an order type means a market order and
// index 1 of a price basis means ORDERPRICE, so changing the order here needs the same change in
// ShowStrategy and the OnModifyOrderTypeChosen and OnFinalOrderTypeChosen handlers. The texts
// count as well, because they are what gets saved and searched for.
void StrategyEditorDlg::InitEditorControls() {
  for (winport::UINT id : kOrderTypeIds) Fill(combos_[id], {u8"지정가", u8"시장가"});
  for (winport::UINT id : kPriceBasisIds) Fill(combos_[id], {u8"FILLEDPRICE", u8"ORDERPRICE"});
  for (winport::UINT id : kReOrderPriceIds) {
    Fill(combos_[id], {u8"현재가", u8"상대1호가", u8"상대2호가", u8"상대3호가", u8"상대4호가", u8"상대5호가"});
  }
  Fill(combos_[kModeComboId], {u8"자동", u8"반자동", u8"보류"});
  // Starting values, which stay until a stored strategy is shown over them. The two waits are in
  // seconds and pass the minimum of 5 that ValidateStrategy asks for.
  edits_[kNewWaitId].set_text("10");
  edits_[kModifyWaitId].set_text("20");
  edits_[kMarketBuyId].set_text("0.05");
  edits_[kMarketSellId].set_text("-0.05");
  for (winport::UINT id : {kStopBuyId, kStopSellId, kLimitBuyId, kLimitSellId}) edits_[id].set_text("0");
  // The item-code control's filter: kind "0401", the byte 31, "11100"; field "9001".
  code_.SetProperty(terminal::dispid::kCodeComboFilter, std::string("0401\x1f" "11100"));
  code_.SetProperty(terminal::dispid::kCodeComboField, std::string("9001"));
}

void StrategyEditorDlg::LoadGroupCombo() {
  terminal::CAccountGroup groups;
  // Any answer but 1 keeps the names already in the combo. After a successful reload no entry is
  // selected here; ShowStrategy does that for the strategy it shows.
  if (terminal::CUserDataMng::Instance().GetGroupList(groups, Securities(), UserId()) != 1) return;
  terminal::VQCombo& group = combos_[kGroupComboId];
  group.Clear();
  for (int i = 0; i < groups.GetGroupCount(); ++i) group.AddItem(groups.GetGroupName(i));
}

// Rebuilds the grid from the strategy list and shows one row again. It ends in ShowStrategy, so
// values in the controls are replaced and m_bModified may be set; callers clear or set the flag
// afterwards.
void StrategyEditorDlg::LoadStrategyGrid() {
  const terminal::CStrategyList& list = terminal::CStrategyList::Instance();
  const int count = list.GetCount();
  strategy_grid_.SetProperty(terminal::dispid::kGridMaxRows, std::int64_t{count});
  // The list counts from 0 and the grid from 1, so strategy 0 stands in row 1.
  for (int i = 0; i < count; ++i) strategy_grid_.SetCellText(1, i + 1, list.GetStrategyName(i));
  if (count < 1) return;
  const int active = static_cast<int>(winport::VariantToInt(strategy_grid_.GetProperty(terminal::dispid::kGridActiveRow)));
  // Keeps the active row if it still exists. With 3 strategies left and row 4 active, row 1 is
  // taken instead.
  const int row = active > 0 && active <= count ? active : 1;
  strategy_grid_.SetActiveRow(row);
  shown_row_ = row;
  ShowStrategy(row);
}

std::string StrategyEditorDlg::RowName(int row) {
  strategy_grid_.SetProperty(terminal::dispid::kGridCol, std::int64_t{1});
  strategy_grid_.SetProperty(terminal::dispid::kGridRow, std::int64_t{row});
  return strategy_grid_.CellText(1, row);
}

// Fills the controls from the strategy named in the given grid row. A row with no name, or a name
// the list does not know, leaves the controls as they were. It neither moves the active row nor
// updates shown_row_; ShowRow and LoadStrategyGrid do that around it.
void StrategyEditorDlg::ShowStrategy(int row) {
  const std::string name = RowName(row);
  if (name.empty()) return;
  const terminal::CStrategyData* strategy = terminal::CStrategyList::Instance().GetStrategy(name);
  if (!strategy) return;
  // Works on a copy, so the values stay the same while the controls are being filled, whatever
  // happens to the list entry meanwhile.
  const terminal::CStrategyData s = *strategy;
  const std::string market = cp949(u8"시장가");

  const int group = FindComboText(combos_[kGroupComboId], s.Group);
  Select(combos_[kGroupComboId], group);
  // The group is blank or no longer in the combo. The account grid is emptied here because
  // ShowGroupAccounts returns early without a selected group and would leave the accounts of the
  // previous strategy standing.
  if (group < 0) {
    account_grid_.Invoke(terminal::dispid::kGridClearRange,
                         {std::int64_t{1}, std::int64_t{1}, std::int64_t{account_grid_.max_cols()},
                          std::int64_t{account_grid_.max_rows()}, true});
    account_grid_.SetProperty(terminal::dispid::kGridMaxRows, std::int64_t{0});
  }
  // An unknown mode keeps the current selection, unlike the order and price types below, which
  // fall back to their first item.
  if (const int mode = FindComboText(combos_[kModeComboId], s.Mode); mode >= 0) Select(combos_[kModeComboId], mode);
  // Anything but the exact market text, a blank included, is shown as a limit order.
  Select(combos_[kStopOrderTypeId], s.StopOrderType == market ? 1 : 0);
  Select(combos_[kLimitOrderTypeId], s.LimitOrderType == market ? 1 : 0);
  Select(combos_[kMarketOrderTypeId], s.MarketOrderType == market ? 1 : 0);
  Select(combos_[kStopPriceTypeId], s.StopPriceType == "ORDERPRICE" ? 1 : 0);
  Select(combos_[kLimitPriceTypeId], s.LimitPriceType == "ORDERPRICE" ? 1 : 0);
  // The market price basis is not taken from the record, so its first item is shown for every
  // strategy.
  Select(combos_[kMarketPriceTypeId], 0);

  edits_[kLimitBuyId].set_text(s.LimitBuyDelta);
  edits_[kMarketBuyId].set_text(s.MarketBuyDelta);
  edits_[kStopBuyId].set_text(s.StopBuyDelta);
  edits_[kLimitSellId].set_text(s.LimitSellDelta);
  edits_[kMarketSellId].set_text(s.MarketSellDelta);
  edits_[kStopSellId].set_text(s.StopSellDelta);
  edits_[kNameEditId].set_text(name);
  code_.set_text(s.Symbol);
  edits_[kCommentId].set_text(s.Comment);
  SetCheck(checks_[kReOrderCheckId], s.ReOrderOn);
  edits_[kNewWaitId].set_text(s.ReOrderNewWait);

  // A text that is missing or unknown falls back to item 0, so these combos never end up without a
  // selection.
  const auto select_found = [this](winport::UINT id, const std::string& text) {
    const int index = FindComboText(combos_[id], text);
    Select(combos_[id], index < 0 ? 0 : index);
  };
  select_found(kModifyOrderTypeId, s.ModifyOrderType);
  select_found(kModifyPriceTypeId, s.ModifyPriceType);
  select_found(kFinalOrderTypeId, s.FinalOrderType);
  select_found(kFinalPriceTypeId, s.FinalPriceType);
  edits_[kModifyWaitId].set_text(s.ReOrderModifyWait);

  SetCheck(checks_[kSignalWaitCheckId], s.SignalWaitOn);
  edits_[kSignalWaitId].set_text(s.SignalWait);
  SetCheck(checks_[kSquareCheckId], s.ForcedSquareOn);
  edits_[kSquareHourId].set_text(s.ForcedSquareHour);
  edits_[kSquareMinuteId].set_text(s.ForcedSquareMinute);
  // Has to come after the group combo is set, since it reads the group from the selection. For a
  // selected group it also sets m_bModified, which is why ShowRow clears the flag after this
  // method.
  ShowGroupAccounts();
}

void StrategyEditorDlg::ShowGroupAccounts() {
  const std::string group = combos_[kGroupComboId].selected_text();
  if (group.empty()) return;
  terminal::CAccountData accounts;
  terminal::CUserDataMng::Instance().GetGroupAccountList(accounts, group, Securities(), UserId());
  const int count = accounts.GetAccountCount();
  // Setting the row count first drops rows left over from a larger group.
  account_grid_.SetProperty(terminal::dispid::kGridMaxRows, std::int64_t{count});
  for (int i = 0; i < count; ++i) {
    const std::string account = accounts.GetSeqAccount(i);
    account_grid_.SetCellText(1, i + 1, group);
    account_grid_.SetCellText(2, i + 1, accounts.GetMaskedAccount(account));
    account_grid_.SetCellText(3, i + 1, accounts.GetAccountName(account));
    account_grid_.SetCellText(4, i + 1, accounts.GetAccountType(account));
    account_grid_.SetCellText(5, i + 1, accounts.GetAccountMultiplier(account));
  }
  // Also set when this runs as part of loading a strategy and not through a choice of the user;
  // callers that only load must reset it.
  m_bModified = 1;
}

// Switching re-ordering off also blanks both waits, and a later save stores those blanks.
// Switching it on enables the controls but does not bring the old waits back, and ValidateStrategy
// refuses values below 5 until the user enters new ones.
void StrategyEditorDlg::UpdateReOrderControls() {
  const bool on = checks_[kReOrderCheckId].state() != 0;
  if (!on) {
    edits_[kNewWaitId].set_text("");
    edits_[kModifyWaitId].set_text("");
  }
  for (winport::UINT id : {kModifyOrderTypeId, kModifyPriceTypeId, kFinalOrderTypeId, kFinalPriceTypeId}) {
    Enable(combos_[id], on);
  }
  Enable(edits_[kNewWaitId], on);
  Enable(edits_[kModifyWaitId], on);
}

void StrategyEditorDlg::UpdateSquareControls() {
  const bool on = checks_[kSquareCheckId].state() != 0;
  for (winport::UINT id : {kSquareHourId, kSquareMinuteId}) {
    Enable(edits_[id], on);
    if (!on) edits_[id].set_text("");
  }
}

void StrategyEditorDlg::UpdateWaitControl() {
  const bool on = checks_[kSignalWaitCheckId].state() != 0;
  Enable(edits_[kSignalWaitId], on);
  if (!on) edits_[kSignalWaitId].set_text("");
}

// Run after the check boxes have been set from a record. For options that are off it also blanks
// their time edits, so it changes values as well as enabling controls.
void StrategyEditorDlg::UpdateEnableRules() {
  UpdateReOrderControls();
  UpdateSquareControls();
  UpdateWaitControl();
}

// Index 1 is the market order, which needs no price and no final step, so all three following
// combos are disabled. Any other index, including no selection, counts as a limit order.
void StrategyEditorDlg::OnModifyOrderTypeChosen() {
  const bool limit = combos_[kModifyOrderTypeId].selected() != 1;
  for (winport::UINT id : {kModifyPriceTypeId, kFinalOrderTypeId, kFinalPriceTypeId}) Enable(combos_[id], limit);
}

void StrategyEditorDlg::OnFinalOrderTypeChosen() {
  Enable(combos_[kFinalPriceTypeId], combos_[kFinalOrderTypeId].selected() != 1);
}

// Claims only change notices of the editor's own edits. Everything else returns false, so the
// caller can go on handling it.
bool StrategyEditorDlg::OnCommand(winport::WORD id, winport::WORD code, winport::HWND) {
  if (code != winport::EN_CHANGE || !edits_.contains(id)) return false;
  m_bModified = 1;
  return true;
}

void StrategyEditorDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) {
  // Reads an event argument as a number; an argument that was not sent counts as 0.
  const auto arg = [&args](std::size_t i) {
    return i < args.size() ? static_cast<int>(winport::VariantToInt(args[i])) : 0;
  };
  // A click and a row leave both take the row from the second argument and go through LeaveRow, so
  // either one can ask about unsaved edits.
  if (control_id == kStrategyGridId) {
    if (dispid == terminal::dispid::kGridClick) LeaveRow(arg(1));
    if (dispid == terminal::dispid::kGridRowLeave) LeaveRow(arg(1));
    return;
  }
  if (dispid == terminal::dispid::kClick) {
    switch (control_id) {
      // The three buttons return directly because their methods set or clear m_bModified
      // themselves. The check boxes break out of the switch instead and mark the strategy as
      // modified below it.
      case kAddButtonId: AddStrategyByDialog(); return;
      case kDeleteButtonId: DeleteActiveStrategy(); return;
      case kSaveButtonId: SaveActiveStrategy(); return;
      case kReOrderCheckId: UpdateReOrderControls(); break;
      case kSignalWaitCheckId: UpdateWaitControl(); break;
      case kSquareCheckId: UpdateSquareControls(); break;
      default: return;
    }
    m_bModified = 1;
    return;
  }
  // The item-code control is kept outside combos_, so it is named separately; a new code must mark
  // the strategy as modified too.
  if (dispid != terminal::dispid::kComboSelChanged || (control_id != kCodeId && !combos_.contains(control_id))) return;
  if (control_id == kGroupComboId) ShowGroupAccounts();
  if (control_id == kModifyOrderTypeId) OnModifyOrderTypeChosen();
  if (control_id == kFinalOrderTypeId) OnFinalOrderTypeChosen();
  m_bModified = 1;
}

winport::LRESULT StrategyEditorDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  // The lParam is a pointer to text owned by the sender, so the command has to be sent, not
  // posted, and the text has to live until the call returns.
  if (message == UM_PAGE_COMMAND) return OnPageCommand(wParam, reinterpret_cast<const char*>(lParam));
  if (message == winport::WM_CTLCOLORDLG) return winport::BrushAnswer(&kPageBrush);
  const winport::LRESULT result = winport::Dialog::WindowProc(message, wParam, lParam);
  // The base class handles the resize first, then the background is fitted to the window.
  if (message == winport::WM_SIZE) StretchBackground(background_, hwnd());
  return result;
}

// Answers 1 for every command except a strategy save that was refused, which answers 0.
// SaveBeforeLeaving relies on that 0 to keep the user on the row. The text may be null.
winport::LRESULT StrategyEditorDlg::OnPageCommand(winport::WPARAM command, const char* text) {
  switch (command) {
    case kPageReload:
      LoadGroupCombo();
      LoadStrategyGrid();
      m_bModified = 0;
      return 1;
    case kPageSave:
      if (text && std::string_view(text) == kSaveStrategyCommand) return SaveActiveStrategy();
      return 1;
    case kPageShow:
      ShowByName(text ? text : "", true);
      return 1;
    default:
      return 1;
  }
}

// Searches column 1 for the name. Callers treat a result above 0 as the row found, and ShowByName
// turns a negative one into 0.
int StrategyEditorDlg::FindGridName(const std::string& name) {
  const auto found = winport::VariantToInt(strategy_grid_.Invoke(
      terminal::dispid::kGridSearchCol, {std::int64_t{1}, std::int64_t{0}, std::int64_t{-1}, name, std::int64_t{0}}));
  return static_cast<int>(found);
}

// Shared by adding and saving. It fills only the market, stop and limit settings; symbol,
// re-order, waits and forced squaring are added by SaveStrategyFields, and the group and mode are
// stored separately.
void StrategyEditorDlg::ReadOrderSettings(terminal::CStrategyData& record) {
  record.MarketOrderType = combos_[kMarketOrderTypeId].selected_text();
  record.MarketBuyDelta = edits_[kMarketBuyId].text();
  record.MarketSellDelta = edits_[kMarketSellId].text();
  record.StopOrderType = combos_[kStopOrderTypeId].selected_text();
  record.StopPriceType = combos_[kStopPriceTypeId].selected_text();
  record.StopBuyDelta = edits_[kStopBuyId].text();
  record.StopSellDelta = edits_[kStopSellId].text();
  record.LimitOrderType = combos_[kLimitOrderTypeId].selected_text();
  record.LimitPriceType = combos_[kLimitPriceTypeId].selected_text();
  record.LimitBuyDelta = edits_[kLimitBuyId].text();
  record.LimitSellDelta = edits_[kLimitSellId].text();
}

void StrategyEditorDlg::AddStrategyByDialog() {
  StrategyNameDlg dialog(hwnd());
  if (dialog.DoModal() != winport::IDOK) return;
  const std::string name = winport::Trim(dialog.name());
  if (name.empty()) {  // a nameless strategy could never be shown or saved
    Info(hwnd(), u8"전략명을 입력하십시요.");
    return;
  }
  if (FindGridName(name) > 0) {
    Info(hwnd(), u8"동일한 전략명이 존재합니다.");
    return;
  }
  const int row = strategy_grid_.max_rows() + 1;
  strategy_grid_.SetProperty(terminal::dispid::kGridMaxRows, std::int64_t{row});
  strategy_grid_.SetCellText(1, row, name);

  terminal::CStrategyData record(name);
  // The new strategy starts with the order settings now in the controls, usually those of the
  // strategy on show.
  ReadOrderSettings(record);
  TP_LOG("AddStrategy");
  TP_LOG("strSecurities [%s], [%s]", Securities().c_str(), UserId().c_str());
  TP_LOG("AddStrategy stg Name : [%s]", record.Name.c_str());
  TP_LOG("[%s], [%s], [%s]", record.MarketOrderType.c_str(), record.MarketBuyDelta.c_str(),
         record.MarketSellDelta.c_str());
  TP_LOG("[%s], [%s]", record.StopOrderType.c_str(), record.StopPriceType.c_str());
  terminal::CUserDataMng::Instance().InsertStrategy(record, "", cp949(u8"자동"), Securities(), UserId());
  TP_LOG("AddStrategy end");

  // Passing false skips the question about saving and shows the new row at once. ShowRow clears
  // m_bModified, so the flag is set only after it; the new strategy then counts as unsaved and
  // leaving it asks the user.
  ShowByName(name, false);
  m_bModified = 1;
}

void StrategyEditorDlg::DeleteActiveStrategy() {
  const int row = static_cast<int>(winport::VariantToInt(strategy_grid_.GetProperty(terminal::dispid::kGridActiveRow)));
  const std::string name = RowName(row);
  if (name.empty()) return;
  const int answer = winport::MessageBox(hwnd(), cp949(u8"전략을 삭제하시겠습니까? 삭제 후에는 복구할 수 없습니다."),
                                         cp949(u8"전략삭제"), winport::MB_YESNO | winport::MB_ICONINFORMATION);
  if (answer != winport::IDYES) return;
  terminal::CUserDataMng::Instance().DeleteStrategy(name, Securities(), UserId());
  Info(hwnd(), u8"삭제하였습니다.");
  // Row 1 is made active before the reload because LoadStrategyGrid shows whichever row is active.
  strategy_grid_.SetActiveRow(1);
  LoadStrategyGrid();
  m_bModified = 0;
}

// Returns 1 after the save steps and 0 when there is no active row, a value is refused or
// automatic orders are being sent. All checks come before the notice dialog, so a refused save
// changes nothing. The result of that dialog is not looked at, so closing it in any way goes on to
// save.
int StrategyEditorDlg::SaveActiveStrategy() {
  const int row = static_cast<int>(winport::VariantToInt(strategy_grid_.GetProperty(terminal::dispid::kGridActiveRow)));
  if (row <= 0) return 0;
  if (!ValidateStrategy()) return 0;
  if (const TradepilotView* view = MainForm(); view && view->sending()) {
    Info(hwnd(), u8"자동주문 전송중입니다.", winport::MB_ICONWARNING);
    return 0;
  }
  SymbolNoticeDlg(hwnd()).DoModal();
  SaveStrategy(row);
  // Saving reloads the grid and the accounts, which sets the flag again, so it can only be cleared
  // here.
  m_bModified = 0;
  return 1;
}

// Always returns false, so ValidateStrategy can show the message, move the focus to the faulty
// control and refuse in one statement.
bool StrategyEditorDlg::Refuse(std::u8string_view text, winport::UINT focus) {
  winport::AfxMessageBox(cp949(text));
  winport::SetFocus(winport::GetDlgItem(hwnd(), static_cast<int>(focus)));
  return false;
}

// Checks the controls in turn and stops at the first problem, so the user sees one message at a
// time. Waits and times are checked only while their box is ticked.
bool StrategyEditorDlg::ValidateStrategy() {
  // The code needs at least 8 characters, counted without trimming.
  if (code_.text().size() <= 7) return Refuse(u8"종목코드를 입력하십시요.", kCodeId);
  if (checks_[kReOrderCheckId].state() != 0) {
    if (winport::ToInt(edits_[kNewWaitId].text()) < 5) {
      return Refuse(u8"신규대기시간을 5초 이상으로 설정하십시요.", kNewWaitId);
    }
    if (winport::ToInt(edits_[kModifyWaitId].text()) < 5) {
      return Refuse(u8"정정대기시간을 5초 이상으로 설정하십시요.", kModifyWaitId);
    }
  }
  if (checks_[kSignalWaitCheckId].state() != 0 && winport::ToInt(edits_[kSignalWaitId].text()) == 0) {
    return Refuse(u8"신호발생 후 대기시간을 입력하십시요.", kSignalWaitId);
  }
  if (checks_[kSquareCheckId].state() != 0) {
    const std::string hour = winport::Trim(edits_[kSquareHourId].text());
    const std::string minute = winport::Trim(edits_[kSquareMinuteId].text());
    // An hour of 0 is refused like a missing one, so the range is 1 to 23. A minute of 0 is valid,
    // which is why the minute is tested for blank text instead: 9 and "00" pass, 9 and "" do not.
    if (winport::ToInt(hour) == 0) return Refuse(u8"강제청산 시간을 입력하십시요.", kSquareHourId);
    if (minute.empty()) return Refuse(u8"강제청산 분을 입력하십시요.", kSquareMinuteId);
    // A time of day the timers could never reach.
    if (winport::ToInt(hour) > 23 || winport::ToInt(hour) < 0) {
      return Refuse(u8"강제청산 시간을 입력하십시요.", kSquareHourId);
    }
    if (winport::ToInt(minute) > 59 || winport::ToInt(minute) < 0) {
      return Refuse(u8"강제청산 분을 입력하십시요.", kSquareMinuteId);
    }
  }
  if (winport::Trim(combos_[kGroupComboId].selected_text()).empty()) {
    return Refuse(u8"계좌그룹을 선택하십시요.", kGroupComboId);
  }
  return true;
}

// The name comes from the grid, so text typed into the name edit does not rename the strategy.
void StrategyEditorDlg::SaveStrategy(int row) {
  const std::string name = winport::Trim(RowName(row));
  if (name.empty()) return;
  // The group goes first because SaveStrategyFields ends by reloading the controls from the
  // strategy list. Done the other way round, the newly picked group and mode would be overwritten
  // before they were read.
  SaveStrategyGroup(name);
  SaveStrategyFields(name);
  Info(hwnd(), u8"저장되었습니다.");
}

void StrategyEditorDlg::SaveStrategyGroup(const std::string& name) {
  const std::string group = combos_[kGroupComboId].selected_text();
  const std::string mode = combos_[kModeComboId].selected_text();
  terminal::CUserDataMng::Instance().ModifyStrategyGroup(name, group, mode, Securities(), UserId());
  TP_LOG(u8"[전략편집 저장]");
  TP_LOG(u8"[전략편집 저장] 전략명:[%s] 계좌그룹:[%s], Action:[%s]", name.c_str(), group.c_str(), mode.c_str());
}

void StrategyEditorDlg::SaveStrategyFields(const std::string& name) {
  const terminal::CStrategyData* stored = terminal::CStrategyList::Instance().GetStrategy(name);
  // The old code is copied out before ModifyStrategy runs, since the stored record may hold the
  // new one afterwards. A strategy that is not in the list counts as having no code.
  const std::string old_code = stored ? stored->Symbol : std::string();

  terminal::CStrategyData s(name);
  ReadOrderSettings(s);
  s.Symbol = code_.text();
  s.Comment = edits_[kCommentId].text();
  s.ReOrderOn = checks_[kReOrderCheckId].state();
  s.ReOrderNewWait = edits_[kNewWaitId].text();
  s.ReOrderModifyWait = edits_[kModifyWaitId].text();
  s.ModifyOrderType = combos_[kModifyOrderTypeId].selected_text();
  s.FinalOrderType = combos_[kFinalOrderTypeId].selected_text();
  s.ModifyPriceType = combos_[kModifyPriceTypeId].selected_text();
  s.FinalPriceType = combos_[kFinalPriceTypeId].selected_text();
  s.SignalWaitOn = checks_[kSignalWaitCheckId].state();
  s.SignalWait = edits_[kSignalWaitId].text();
  s.ForcedSquareOn = checks_[kSquareCheckId].state();
  s.ForcedSquareHour = edits_[kSquareHourId].text();
  s.ForcedSquareMinute = edits_[kSquareMinuteId].text();
  terminal::CUserDataMng::Instance().ModifyStrategy(s, Securities(), UserId());
  // Comes after the controls have been read into s, and LoadStrategyGrid follows it. From there on
  // the log lines use s, so they show what was passed to the store and not what the reloaded
  // controls hold.
  ChangeStrategySymbol(name, old_code, s.Symbol);
  LoadStrategyGrid();
  UpdateEnableRules();

  TP_LOG(u8"[전략편집 저장] 전략명:[%s], Symbol:[%s]", name.c_str(), s.Symbol.c_str());
  // The entries point into s and are valid only while it lives.
  const std::pair<const char8_t*, const std::string*> settings[] = {
      {u8"OrderType Market", &s.MarketOrderType}, {u8"매수증감 Market", &s.MarketBuyDelta},
      {u8"매도증감 Market", &s.MarketSellDelta},  {u8"OrderType Stop", &s.StopOrderType},
      {u8"PriceType Stop", &s.StopPriceType},     {u8"매수증감 Stop", &s.StopBuyDelta},
      {u8"매도증감 Stop", &s.StopSellDelta},      {u8"OrderType Limit", &s.LimitOrderType},
      {u8"PriceType Limit", &s.LimitPriceType},   {u8"매수증감 Limit", &s.LimitBuyDelta},
      {u8"매도증감 Limit", &s.LimitSellDelta},    {u8"Comment", &s.Comment}};
  for (const auto& [label, value] : settings) {
    TP_LOG(u8"[전략편집 저장] %s:[%s]", reinterpret_cast<const char*>(label), value->c_str());
  }
  if (s.ReOrderOn != 0) {
    TP_LOG(u8"[전략편집 저장] 재주문설정");
    TP_LOG(u8"[전략편집 저장] 재주문설정 신규 WaitTime:[%s]", s.ReOrderNewWait.c_str());
    TP_LOG(u8"[전략편집 저장] 재주문설정 정정 OrderType:[%s]", s.ModifyOrderType.c_str());
    TP_LOG(u8"[전략편집 저장] 재주문설정 정정 PriceType:[%s]", s.ModifyPriceType.c_str());
    TP_LOG(u8"[전략편집 저장] 재주문설정 정정 WaitTime:[%s]", s.ReOrderModifyWait.c_str());
    TP_LOG(u8"[전략편집 저장] 재주문설정 정정 OrderType:[%s]", s.FinalOrderType.c_str());
    TP_LOG(u8"[전략편집 저장] 재주문설정 정정 PriceType:[%s]", s.FinalPriceType.c_str());
  } else {
    TP_LOG(u8"[전략편집 저장] 재주문설정 안함");
  }
  if (s.SignalWaitOn != 0) {
    TP_LOG(u8"[전략편집 저장] 신호발생후 대기:[%s]", s.SignalWait.c_str());
  } else {
    TP_LOG(u8"[전략편집 저장] 신호발생후 대기 안함");
  }
  if (s.ForcedSquareOn != 0) {
    TP_LOG(u8"[전략편집 저장] 강제청산설정 시간[%s:%s]", s.ForcedSquareHour.c_str(), s.ForcedSquareMinute.c_str());
  } else {
    TP_LOG(u8"[전략편집 저장] 강제청산설정 안함 ");
  }
}

// Moves the quotes from the old code to the new one. The old code is dropped only if no other
// strategy in the list uses it: if A changes from X to Y while B still has X, the quotes of X stay
// and Y is added. The same code as before, apart from blanks around the old one, changes nothing.
void StrategyEditorDlg::ChangeStrategySymbol(const std::string& name, const std::string& old_code,
                                             const std::string& new_code) {
  const std::string old_trimmed = winport::Trim(old_code);
  if (old_trimmed == new_code) return;
  const terminal::CStrategyList& list = terminal::CStrategyList::Instance();
  bool in_use = false;
  for (int i = 0; i < list.GetCount() && !in_use; ++i) {
    const std::string other = list.GetStrategyName(i);
    // The strategy being saved is left out, otherwise its own entry could keep the old code in
    // use.
    if (other == name) continue;
    const terminal::CStrategyData* strategy = list.GetStrategy(other);
    in_use = strategy && strategy->Symbol == old_trimmed;
  }
  terminal::CSiseDataManager& cache = terminal::CSiseDataManager::Instance();
  TradepilotView* view = MainForm();
  if (!in_use) {
    cache.DeleteSiseData(old_trimmed);
    if (view) {
      view->RemoveQuoteRegistration(old_trimmed);
      cache.DeleteSiseData(old_trimmed);
    }
  }
  // Quotes are requested only when the cache answers 1 for the new code and the main view can be
  // reached; without the view the code is just put into the cache.
  if (cache.AddSiseData(new_code) == 1 && view) {
    view->RequestQuotes({CodeBuffer(new_code)});
  }
}

void StrategyEditorDlg::LeaveRow(int row) {
  if (!SaveBeforeLeaving()) {
    strategy_grid_.SetActiveRow(shown_row_);  // the row whose edits stay in the controls
    return;
  }
  ShowRow(row);
}

// Returns false only when the user wanted to save and the save was refused. With no edits, after a
// No or after a successful save the caller may go on, and after a No the edits are lost as soon as
// another row is shown.
bool StrategyEditorDlg::SaveBeforeLeaving() {
  if (m_bModified == 1) {
    const int answer = winport::MessageBox(hwnd(), cp949(u8"전략을 저장하시겠습니까?"),
                                           cp949(kEditorCaption),
                                           winport::MB_YESNO | winport::MB_ICONINFORMATION);
    if (answer == winport::IDYES) {
      // The command text is copied into a string to get a terminated buffer for the lParam.
      // SendMessage returns only after the command is handled, so the buffer outlives its use.
      const std::string save(kSaveStrategyCommand);
      if (winport::SendMessage(hwnd(), UM_PAGE_COMMAND, kPageSave, reinterpret_cast<winport::LPARAM>(save.c_str())) ==
          0) {
        return false;
      }
    }
  }
  return true;
}

// The full switch to another row. The enable rules need the check boxes ShowStrategy has just set,
// and the flag is cleared last because the steps before it can set it.
void StrategyEditorDlg::ShowRow(int row) {
  ShowStrategy(row);
  UpdateEnableRules();
  strategy_grid_.SetActiveRow(row);
  shown_row_ = row;
  m_bModified = 0;
}

void StrategyEditorDlg::ShowByName(std::string name, bool ask_to_save) {
  name = winport::Trim(name);
  // Without a name, the one in the name edit is used, which is normally the strategy already on
  // show.
  if (name.empty()) name = edits_[kNameEditId].text();
  int row = FindGridName(name);
  if (row < 0) row = 0;
  // Another page showing a strategy must not drop this one's edits unasked.
  if (ask_to_save && row != shown_row_ && !SaveBeforeLeaving()) return;
  ShowRow(row);
}

// The view is the parent of this dialog's parent. The result is null when there is no parent or
// that window is not a TradepilotView, so callers have to test it.
TradepilotView* StrategyEditorDlg::MainForm() const {
  const winport::HWND manager = parent();
  if (!manager) return nullptr;
  return dynamic_cast<TradepilotView*>(winport::FromHandle(winport::GetParent(manager)));
}

}  // namespace tradepilot
