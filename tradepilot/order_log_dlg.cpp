/*
 * Shows today's order log in a grid. Reload rereads the stored log with the page's three filters,
 * while AddOrderRow and UpdateOrderRow change single rows as page commands bring orders.
 * ServerCheck asks the server about one account after another; each reply repairs the stored log
 * and triggers the next request, and the last one reloads the grid. The order buttons take their
 * input from the grid's cells: QuickOrder from the active row, CancelAll and ModifyAll from the
 * selected rows through PickOrders.
 */
#include "order_log_dlg.h"

#include "balance_tr.h"
#include "cancel_all_dlg.h"
#include "order_query_tr.h"
#include "page_colours.h"
#include "page_command.h"
#include "page_grid.h"
#include "screen_log.h"
#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/messages.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/request_order.h"
#include "terminal/userstore/strategy_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/util.h"
#include "tradepilot_view.h"
#include "update_all_dlg.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;
namespace dispid = terminal::dispid;

namespace {

constexpr std::size_t kMessageWidth = 80;
constexpr std::int64_t kShowLastRowMode = 6;

std::string Securities() { return terminal::CConfigData::Instance().GetSecurities(); }
std::string UserId() { return terminal::CConfigData::Instance().GetUserId(); }
terminal::CAccountData& Accounts() { return terminal::CAccountData::s_InstanceAccount; }

// "hh:mm:ss" of a 14-character time text; another text as it is.
std::string ClockTime(const std::string& time) {
  // The first eight characters, the date, are dropped: a text ending in 093015 gives "09:30:15".
  if (time.size() != 14) return time;
  return time.substr(8, 2) + ":" + time.substr(10, 2) + ":" + time.substr(12, 2);
}

// Modify and cancel orders carry "정정" or "취소" as their trade type instead of a side and so come
// out black.
std::int64_t SideColour(const std::string& side) {
  if (side == cp949(u8"매수")) return kRed;
  if (side == cp949(u8"매도")) return kBlue;
  return kBlack;
}

}  // namespace

OrderLogDlg::OrderLogDlg(winport::HWND parent)
    : winport::Dialog(kTemplateId, parent),
      round_({.reply = [this](winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply) { OnCheckReply(wParam, reply); },
              .message = [this](const terminal::TR_MSG_INFO* message) { OnTrMessage(message); },
              .timeout = [this] { OnCheckTimeout(); }}) {}

OrderLogDlg::~OrderLogDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

// Null until OnInitDialog has created the button, so callers that dereference the result, such as
// ServerCheck, need an initialised dialog.
terminal::VQButton* OrderLogDlg::button(winport::UINT id) {
  const auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : &it->second;
}

bool OrderLogDlg::OnInitDialog() {
  m_nMajorID = terminal::VQLink_GetNewMajorID(hwnd());
  const winport::HWND self = hwnd();
  background_.CreateChild("VQLabel", self, kBackgroundId, winport::RECT{0, 0, 800, 330});
  strategy_label_.CreateChild("VQLabel", self, kStrategyLabelId, winport::RECT{4, 4, 40, 24}, cp949(u8"전략"));
  strategy_combo_.CreateChild("VQCombo", self, kStrategyComboId, winport::RECT{42, 4, 160, 24});
  account_label_.CreateChild("VQLabel", self, kAccountLabelId, winport::RECT{164, 4, 200, 24}, cp949(u8"계좌"));
  account_combo_.CreateChild("VQCombo", self, kAccountComboId, winport::RECT{202, 4, 320, 24});
  radio_group_.CreateChild("VQGroupBox", self, kRadioGroupId, winport::RECT{324, 0, 500, 28});
  // radios_ is also indexed by filter value, so this order has to agree with the filter constants
  // and with the texts in FillFilterText.
  const std::pair<winport::UINT, const char8_t*> radios[] = {
      {kAllRadioId, u8"전체"}, {kFilledRadioId, u8"체결"}, {kUnfilledRadioId, u8"미체결"}};
  for (int i = 0; i < 3; ++i) {
    radios_[i].CreateChild("VQRadio", self, radios[i].first, winport::RECT{330 + 56 * i, 4, 384 + 56 * i, 24},
                           cp949(radios[i].second));
  }
  radios_[kAllOrders].SetProperty(dispid::kCheckSet, std::int64_t{1});
  const std::pair<winport::UINT, const char8_t*> buttons[] = {
      {kQueryButtonId, u8"조회"},      {kBuyButtonId, u8"매수"},        {kSellButtonId, u8"매도"},
      {kModifyButtonId, u8"정정"},     {kCancelButtonId, u8"취소"},     {kCancelAllButtonId, u8"일괄취소"},
      {kModifyAllButtonId, u8"일괄정정"}, {kExcelButtonId, u8"Excel저장"}};
  // Each button is 36 wide with a gap of 2: the first starts at 504, the second at 542, the eighth
  // at 770.
  int left = 504;
  for (const auto& [id, caption] : buttons) {
    buttons_[id].CreateChild("VQButton", self, id, winport::RECT{left, 4, left + 36, 24}, cp949(caption));
    left += 38;
  }
  grid_.CreateChild("VQGrid", self, kGridId, winport::RECT{4, 30, 796, 326});
  grid_.SetColumns({cp949(u8"주문시간"), cp949(u8"전략명"), cp949(u8"계좌번호"), cp949(u8"종목코드"), cp949(u8"구분"),
                    cp949(u8"주문수량"), cp949(u8"주문단가"), cp949(u8"체결수량"), cp949(u8"체결가격"),
                    cp949(u8"주문여부"), cp949(u8"주문유형"), cp949(u8"주문번호"), cp949(u8"원주문#"),
                    cp949(u8"메세지"), "UID", cp949(u8"Row Key(오더번호+종목코드+Log날짜)")});
  // Fills both combos. It must come before Reload, which passes their selected texts to the log
  // query.
  FillStrategies();
  Reload();
  return true;
}

void OrderLogDlg::FillStrategies() {
  strategy_combo_.Invoke(dispid::kComboClear);
  strategy_combo_.AddItem(cp949(u8"전체"));
  // An entry for manual orders that is not taken from the strategy list; it counts as a filter
  // value of its own.
  strategy_combo_.AddItem(cp949(u8"수동주문"));
  const terminal::CStrategyList& strategies = terminal::CStrategyList::Instance();
  for (int i = 0; i < strategies.GetCount(); ++i) strategy_combo_.AddItem(strategies.GetStrategyName(i));
  strategy_combo_.SetProperty(dispid::kComboSelSet, std::int64_t{0});
  // The account list depends on the selected strategy, so it is rebuilt once the selection is back
  // on "전체".
  FillAccounts();
}

// A strategy known to the list offers the accounts of its group, and "전체" offers every stored
// account. For any other text, normally the manual entry, only "전체" is left to choose.
void OrderLogDlg::FillAccounts() {
  account_combo_.Invoke(dispid::kComboClear);
  account_combo_.AddItem(cp949(u8"전체"));
  const std::string shown = strategy_combo_.selected_text();
  if (const terminal::CStrategyData* strategy = terminal::CStrategyList::Instance().GetStrategy(shown)) {
    terminal::CAccountData members;
    terminal::CUserDataMng::Instance().GetGroupAccountList(members, strategy->Group, Securities(), UserId());
    for (int i = 0; i < members.GetAccountCount(); ++i) account_combo_.AddItem(members.GetMaskAccount(i));
  } else if (shown == cp949(u8"전체")) {
    for (int i = 0; i < Accounts().GetAccountCount(); ++i) account_combo_.AddItem(Accounts().GetMaskAccount(i));
  }
  account_combo_.SetProperty(dispid::kComboSelSet, std::int64_t{0});
}

// Gives the fill filter in the words passed to GetOrderLog, which are not all the radio captions:
// "체결" on the screen becomes "체결확인" here. With no radio checked the text is empty.
std::string OrderLogDlg::FillFilterText() {
  const char8_t* const kTexts[] = {u8"전체", u8"체결확인", u8"미체결"};
  for (int i = 0; i < 3; ++i) {
    if (IsChecked(radios_[i])) return cp949(kTexts[i]);
  }
  return "";
}

void OrderLogDlg::Reload() {
  grid_.SetProperty(dispid::kGridRedraw, true);
  ClearRows(grid_);
  const std::string today = terminal::TodayText();
  terminal::COrderLogList entries;
  // The two bounds span the whole day, since "999999" lies above the last possible time, "235959".
  terminal::CUserDataMng::Instance().GetOrderLog(entries, today + "000000", today + "999999", Securities(), UserId(),
                                                 FillFilterText(),
                                                 terminal::AccountWithoutDashes(account_combo_.selected_text()),
                                                 strategy_combo_.selected_text());
  // Sized before the rows are filled; entry 0 goes to grid row 1, because row 0 is the heading.
  SetRowCount(grid_, static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) FillLogRow(static_cast<int>(i) + 1, entries[i]);
  ShowLastRow();
  grid_.SetProperty(dispid::kGridRedraw, false);
}

// Shared by stored entries and live orders, so both show side, quantity and price in the same
// colour and format.
void OrderLogDlg::WriteSideCells(int row, const std::string& account, const std::string& side,
                                 const std::string& quantity, const std::string& price) {
  const std::int64_t colour = SideColour(side);
  PutCell(grid_, kSideColumn, row, side, Align::kCentre, colour);
  // An empty quantity leaves the cell untouched rather than writing a zero.
  if (!quantity.empty()) {
    PutCell(grid_, kQuantityColumn, row, terminal::CUtil::FormatNumber(quantity, -1), Align::kRight,
            colour);
  }
  // A price of 0 or less, or an empty one, is not written. Stock accounts are shown without
  // decimals, all others with two.
  if (winport::ToDouble(price) > 0) {
    const int decimals = Accounts().IsStockAccount(account) ? 0 : 2;
    PutCell(grid_, kPriceColumn, row, terminal::CUtil::FormatNumber(price, decimals), Align::kRight, colour);
  }
}

// Writes only the cells that new orders and late-added fills have in common; the callers add
// state, order numbers and key. The time is passed in because the two callers take it from
// different sources.
void OrderLogDlg::WriteOrderCells(int row, const CRequestOrder& order, const std::string& time) {
  PutCell(grid_, kTimeColumn, row, time, Align::kCentre);
  PutCell(grid_, kStrategyColumn, row, order.m_strSystem, Align::kCentre);
  PutCell(grid_, kAccountColumn, row, Accounts().GetMaskedAccount(order.m_strAccount), Align::kCentre);
  PutCell(grid_, kCodeColumn, row, order.m_strCode, Align::kCentre);
  WriteSideCells(row, order.m_strAccount, order.m_strTradeType, order.m_strQuantity, order.m_strPrice);
}

void OrderLogDlg::FillLogRow(int row, const terminal::COrderLogData& e) {
  PutCell(grid_, kTimeColumn, row, ClockTime(e.m_strOrderTime), Align::kCentre);
  PutCell(grid_, kStrategyColumn, row, e.m_strStrategy, Align::kCentre);
  PutCell(grid_, kAccountColumn, row, Accounts().GetMaskedAccount(e.m_strAccount), Align::kCentre);
  PutCell(grid_, kCodeColumn, row, std::string(winport::TrimView(e.m_strCode)), Align::kCentre);
  WriteSideCells(row, e.m_strAccount, e.m_strTradeType, e.m_strQuantity, e.m_strPrice);
  // An order without a fill keeps blank fill cells; the filled price below is treated the same
  // way.
  if (!e.m_strFilledQty.empty()) {
    PutCell(grid_, kFilledQtyColumn, row, terminal::CUtil::FormatNumber(e.m_strFilledQty, -1), Align::kRight);
  }
  if (!e.m_strFilledPrice.empty()) {
    const int decimals = Accounts().IsStockAccount(e.m_strAccount) ? 0 : 2;
    PutCell(grid_, kFilledPriceColumn, row, terminal::CUtil::FormatNumber(e.m_strFilledPrice, decimals), Align::kRight);
  }
  PutCell(grid_, kStateColumn, row, e.m_strState, Align::kCentre);
  PutCell(grid_, kPriceTypeColumn, row, e.m_strPriceType, Align::kCentre);
  PutCell(grid_, kOrderNoColumn, row, OrderNumberText(e.m_strOrderNo), Align::kRight);
  PutCell(grid_, kOrgOrderNoColumn, row, OrderNumberText(e.m_strOrgOrderNo), Align::kRight);
  PutCell(grid_, kMessageColumn, row, e.m_strMessage, Align::kCentre);
  // UpdateOrderRow finds its row through this column, so a row without the key would be added a
  // second time by the next update.
  PutCell(grid_, kKeyColumn, row, e.m_strKey, Align::kCentre);
}

void OrderLogDlg::ShowLastRow() {
  grid_.Invoke(dispid::kGridShowCell, {std::int64_t{1}, std::int64_t{UsedRows(grid_)}, kShowLastRowMode});
}

// Tests strategy and account only. The fill filter is left to the callers, because a new order and
// a fill are shut out by different settings.
bool OrderLogDlg::PassesFilters(const CRequestOrder& order) {
  const std::string all = cp949(u8"전체");
  const std::string strategy = strategy_combo_.selected_text();
  if (strategy != all && strategy != order.m_strSystem) return false;
  const std::string account = account_combo_.selected_text();
  // The combo shows the account in its display form, so it is converted before being compared with
  // the order's number.
  return account == all || BalanceAccount(account) == order.m_strAccount;
}

void OrderLogDlg::MarkOriginal(const std::string& original_number, const char8_t* state) {
  // The number is searched in the form OrderNumberText gives, the same one the column was written
  // with. If the original order is not in the grid, for example because a filter hides it, nothing
  // happens.
  const int row = SearchColumn(grid_, kOrderNoColumn, 0, -1, OrderNumberText(original_number));
  if (row >= 1) PutCell(grid_, kStateColumn, row, cp949(state), Align::kCentre);
}

void OrderLogDlg::AddOrderRow(const CRequestOrder* order) {
  if (!order) {
    TP_LOG(u8"pRequestOrder NULL");
    return;
  }
  // The filled view takes no new orders; such an order gets its row later, when UpdateOrderRow
  // does not find its key.
  if (m_nFillFilter == kFilledOrders || !PassesFilters(*order)) return;
  grid_.SetProperty(dispid::kGridRedraw, true);
  const int row = UsedRows(grid_) + 1;
  // Grows the grid only when needed: with 4 of 10 rows used the order goes to row 5 and the count
  // stays 10, with 10 of 10 used it becomes 11.
  SetRowCount(grid_, std::max(row, RowCount(grid_)));
  WriteOrderCells(row, *order, ClockTime(order->m_strOrderTime));
  PutCell(grid_, kStateColumn, row, order->m_strData5, Align::kCentre);
  PutCell(grid_, kPriceTypeColumn, row, order->m_strPriceType, Align::kCentre);
  PutCell(grid_, kOrderNoColumn, row, OrderNumberText(order->m_strOrderNo), Align::kRight);
  if (!order->m_strOrgOrderNo.empty()) {
    PutCell(grid_, kOrgOrderNoColumn, row, OrderNumberText(order->m_strOrgOrderNo), Align::kRight);
  }
  PutCell(grid_, kMessageColumn, row, order->GetRequestMsg(), Align::kCentre);
  PutCell(grid_, kKeyColumn, row, order->m_strOrderKey, Align::kCentre);
  const bool replaces = order->m_strTradeType == cp949(u8"정정") || order->m_strTradeType == cp949(u8"취소");
  // Only a modify or cancel order with result 1 retires the order it refers to; with another
  // result the original's state is left alone.
  if (replaces && order->GetRequestReqult() == 1 && !order->m_strOrgOrderNo.empty()) {
    MarkOriginal(order->m_strOrgOrderNo, u8"죽은주문");
  }
  ShowLastRow();
  grid_.SetProperty(dispid::kGridRedraw, false);
}

void OrderLogDlg::UpdateOrderRow(const CRequestOrder* order) {
  // The unfilled view ignores updates, so its rows stay as they were until the next reload.
  if (!order || m_nFillFilter == kUnfilledOrders || !PassesFilters(*order)) return;
  int row = SearchColumn(grid_, kKeyColumn, 0, -1, order->m_strOrderKey);
  // No row has this key, for instance because the filled view turned the order away when it was
  // new. The row is created here and the lines below complete it.
  if (row < 1) {
    row = UsedRows(grid_) + 1;
    SetRowCount(grid_, std::max(row, RowCount(grid_)));
    WriteOrderCells(row, *order, terminal::TodayText());
    PutCell(grid_, kKeyColumn, row, order->m_strOrderKey, Align::kCentre);
  }
  // Empty fill values leave the cells alone, so an update without a fill does not wipe an earlier
  // quantity or price.
  if (!order->m_strData6.empty()) {
    PutCell(grid_, kFilledQtyColumn, row, terminal::CUtil::FormatNumber(order->m_strData6, 0), Align::kRight);
  }
  if (!order->m_strData7.empty()) {
    PutCell(grid_, kFilledPriceColumn, row, terminal::CUtil::FormatNumber(order->m_strData7, 2), Align::kRight);
  }
  PutCell(grid_, kOrderNoColumn, row, OrderNumberText(order->m_strOrderNo), Align::kRight);
  PutCell(grid_, kStateColumn, row, order->m_strData5, Align::kCentre);
  PutCell(grid_, kMessageColumn, row, order->GetRequestMsg(), Align::kCentre);
  if (!order->m_strOrgOrderNo.empty()) {
    PutCell(grid_, kOrgOrderNoColumn, row, terminal::CUtil::FormatNumber(order->m_strOrgOrderNo, 0), Align::kRight);
    // Unlike AddOrderRow this marks the original for every result: 1 retires it, anything else
    // sets it to "주문확인".
    MarkOriginal(order->m_strOrgOrderNo, order->GetRequestReqult() == 1 ? u8"죽은주문" : u8"주문확인");
  }
  // The old highlight is removed before the new one is painted. When the same order is updated
  // twice both calls hit one row, and the reverse order would leave it white. A value of 0 means
  // no row is highlighted yet.
  if (m_nSelectRow > 0) PaintRow(grid_, m_nSelectRow, UsedCols(grid_), kWhite);
  PaintRow(grid_, row, UsedCols(grid_), kHighlight);
  m_nSelectRow = row;
  ShowLastRow();
}

// Starts the chain of order checks: only the first account is asked here, the others follow from
// OnCheckReply.
void OrderLogDlg::ServerCheck() {
  winport::EnableWindow(button(kQueryButtonId)->hwnd(), winport::FALSE);
  // Doubles as the index of the next account to ask, so it has to start at 0.
  m_nReplyCount = 0;
  // Having no accounts is treated like a round that could not begin: the button is enabled again
  // and the grid stays as it is.
  check_window_ = Accounts().GetAccountCount() > 0 ? round_.Begin(hwnd()) : 0;
  if (check_window_ == 0) {
    winport::EnableWindow(button(kQueryButtonId)->hwnd(), winport::TRUE);
    return;
  }
  SendCheck(0);
}

void OrderLogDlg::SendCheck(int index) {
  // Reached after the last account's reply, when the count equals the number of accounts; the
  // chain ends here.
  if (index >= Accounts().GetAccountCount()) return;
  // The password is looked up with the converted number, the same one that goes into the request.
  const std::string account = BalanceAccount(Accounts().GetSeqAccount(index));
  const std::string password = terminal::VQLink_GetAccountSavePassword(account);
  terminal::TrRequestList list;
  list.push_back(BuildOrderCheckRequest(check_window_, m_nMajorID, OrderCheckSender::kOrderStatus, account, password));
  terminal::CommRequestData(hwnd(), std::move(list), 0, 0, -1, 1);
  // The round is armed again with each request, because the accounts are asked one after another
  // within a single round.
  round_.Rearm();
}

void OrderLogDlg::OnCheckReply(winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply) {
  // A failed reply is neither counted nor followed by another request, so the chain stops and the
  // button is left to the time-out.
  if (wParam != 0) return;
  ++m_nReplyCount;
  if (reply && (reply->request_kind == kOrderCheckRequestKind || reply->request_kind == kUnfilledRequestKind)) {
    const std::string today = terminal::TodayText();
    for (const OrderCheckRow& row : ReadOrderCheckRows(*reply)) {
      // Builds the key of the stored entry from day, account and the order number padded to seven
      // digits: "123" becomes "0000123".
      const std::string key = today + row.account + terminal::CUtil::PadLeft(row.order_number, 7, '0');
      terminal::CUserDataMng::Instance().RepairOrderLog(key, row.order_number, row.filled_quantity,
                                                        row.filled_price, row.unfilled_quantity);
    }
    // With three accounts the first reply makes the count 1 and asks account 1. The third makes it
    // 3, which sends nothing and lets the block below finish the round.
    SendCheck(m_nReplyCount);
  }
  if (m_nReplyCount == Accounts().GetAccountCount()) {
    round_.End();
    // Reloading waits for the last account, so the grid is rebuilt once from the repaired log.
    Reload();
    winport::EnableWindow(button(kQueryButtonId)->hwnd(), winport::TRUE);
  }
}

// The grid is not reloaded here; repairs already made are in the store and appear with the next
// Reload.
void OrderLogDlg::OnCheckTimeout() { winport::EnableWindow(button(kQueryButtonId)->hwnd(), winport::TRUE); }

// Serves both the round's message callback and UM_TRMSG. The text is cut to 80 bytes before it is
// kept and displayed.
void OrderLogDlg::OnTrMessage(const terminal::TR_MSG_INFO* message) {
  if (!message) return;
  m_strLastMsg = message->text.substr(0, kMessageWidth);
  terminal::CUtil::DisplayMessage(m_strLastMsg, 0);
}

void OrderLogDlg::QuickOrder(winport::UINT button_id) {
  const int row = static_cast<int>(winport::VariantToInt(grid_.GetProperty(dispid::kGridActiveRow)));
  // A negative row means that no row is active. Row 0, the heading, is let through.
  if (row < 0) return;
  std::string account = CellAt(grid_, kAccountColumn, row);
  // On the heading row this cell holds the column title, which is passed on as it is instead of
  // being converted as an account number.
  if (account != cp949(u8"계좌번호")) account = BalanceAccount(account);
  const std::string code = CellAt(grid_, kCodeColumn, row);
  const std::string number = CellAt(grid_, kOrderNoColumn, row);
  const std::string original = CellAt(grid_, kOrgOrderNoColumn, row);
  // The cells hold formatted text, so separators are taken out before the values go to the order
  // window: "1,200" has to arrive as 1200.
  const std::string price = WithoutSeparators(CellAt(grid_, kPriceColumn, row));
  const std::string quantity = std::to_string(CellNumber(CellAt(grid_, kQuantityColumn, row)));
  const std::string order_type = CellAt(grid_, kPriceTypeColumn, row);
  const int filled = CellNumber(CellAt(grid_, kFilledQtyColumn, row));
  const bool replaces = button_id == kModifyButtonId || button_id == kCancelButtonId;
  const auto refuse = [this](const char8_t* text) {
    winport::MessageBox(hwnd(), cp949(text), cp949(u8"주문현황"), winport::MB_ICONINFORMATION);
  };
  // A single filled contract is enough to bar modify and cancel, even when part of the order is
  // still open. Buy and sell skip these checks.
  if (replaces && filled >= 1) return refuse(u8"정정, 취소는 미체결만 가능합니다.");
  if (replaces && winport::ToInt(number) <= 0) return refuse(u8"정정, 취소는 주문번호가 있을경우 가능합니다.");
  if (replaces && order_type == cp949(u8"시장가")) return refuse(u8"정정, 취소는 시장가인 경우만 가능합니다.");
  const winport::HWND main_form = winport::GetParent(parent());
  // The view is expected two levels up, as the parent of this page's parent. With any other window
  // there the cast gives null and the click does nothing.
  auto* view = dynamic_cast<TradepilotView*>(winport::FromHandle(main_form));
  if (!view) return;
  // The button's caption itself is handed over as the kind of order, so the texts set in
  // OnInitDialog are more than decoration.
  view->OpenQuickOrder(button(button_id)->text(), "", "", account, code, "", number, original, price, quantity);
}

// Collects the selected rows that can still be changed as a whole, for both batch dialogs. The
// result is keyed by order number, so it follows the text order of the numbers, not the grid.
std::map<std::string, PickedOrder> OrderLogDlg::PickOrders(bool for_modify) {
  std::map<std::string, PickedOrder> picked;
  const int used = UsedRows(grid_);
  for (int row = 1; row <= used; ++row) {
    if (!RowSelected(grid_, row)) continue;
    const int quantity = CellNumber(CellAt(grid_, kQuantityColumn, row));
    const std::string number = CellAt(grid_, kOrderNoColumn, row);
    // Skips rows without a quantity or an order number, rows with any fill and orders whose
    // acceptance failed. An order of 5 with 1 filled is therefore left out.
    if (quantity == 0 || CellNumber(CellAt(grid_, kFilledQtyColumn, row)) != 0 || winport::ToInt(number) == 0 ||
        CellAt(grid_, kStateColumn, row) == cp949(u8"접수실패")) {
      continue;
    }
    // A modification leaves the side empty and carries the price type; a cancellation does the
    // reverse.
    PickedOrder order{for_modify ? std::string() : CellAt(grid_, kSideColumn, row),
                      CellAt(grid_, kAccountColumn, row),
                      CellAt(grid_, kCodeColumn, row),
                      "",
                      number,
                      WithoutSeparators(CellAt(grid_, kPriceColumn, row)),
                      winport::Format("%d", quantity),
                      for_modify ? CellAt(grid_, kPriceTypeColumn, row) : std::string()};
    // If two selected rows share an order number, the later one replaces the earlier, so each
    // order is handed over once.
    picked[number] = std::move(order);
  }
  return picked;
}

void OrderLogDlg::CancelAll() { RunOnPicked<CCancelAllDlg>(hwnd(), PickOrders(false), u8"취소할 주문이 없습니다."); }

void OrderLogDlg::ModifyAll() { RunOnPicked<CUpdateAllDlg>(hwnd(), PickOrders(true), u8"정정할 주문이 없습니다."); }

void OrderLogDlg::OnControlEvent(winport::UINT control_id, int event, std::vector<winport::Variant>&) {
  if (control_id == kStrategyComboId && event == dispid::kComboSelChanged) {
    // Only the account list is rebuilt; the grid keeps its rows until the next reload.
    FillAccounts();
    return;
  }
  if (event != dispid::kClick) return;
  switch (control_id) {
    case kAllRadioId:
    case kFilledRadioId:
    case kUnfilledRadioId: {
      const int filter = control_id == kAllRadioId ? kAllOrders : control_id == kFilledRadioId ? kFilledOrders
                                                                                              : kUnfilledOrders;
      // Set before Reload, which reads the filter from the radios and not from m_nFillFilter.
      // Clicking the active radio again only restores the check marks.
      for (int i = 0; i < 3; ++i) radios_[i].SetProperty(dispid::kCheckSet, std::int64_t{i == filter ? 1 : 0});
      if (filter != m_nFillFilter) {
        Reload();
        // AddOrderRow and UpdateOrderRow use this value to decide whether a live order belongs in
        // the current view.
        m_nFillFilter = filter;
      }
      break;
    }
    case kQueryButtonId:
      ServerCheck();
      break;
    case kBuyButtonId:
    case kSellButtonId:
    case kModifyButtonId:
    case kCancelButtonId:
      QuickOrder(control_id);
      break;
    case kCancelAllButtonId:
      CancelAll();
      break;
    case kModifyAllButtonId:
      ModifyAll();
      break;
    case kExcelButtonId:
      ExportGrid(grid_, cp949(u8"진행현황_") + terminal::TodayText());
      break;
    default:
      break;
  }
}

winport::LRESULT OrderLogDlg::OnPageCommand(winport::WPARAM command, winport::LPARAM lParam) {
  // Meaningful only for the add and update commands, and both handlers accept a null order. The
  // other commands do not touch it.
  const auto* order = reinterpret_cast<const CRequestOrder*>(lParam);
  switch (command) {
    case kPageReload:
      // A reload command goes through the server check, while the show command below only rereads
      // the stored log.
      ServerCheck();
      break;
    case kPageShow:
      Reload();
      break;
    case kPageAddOrder:
      AddOrderRow(order);
      break;
    case kPageUpdateOrder:
      UpdateOrderRow(order);
      break;
    case kPageRefillStrategies:
      FillStrategies();
      break;
    case kPageRefillAccounts:
      FillAccounts();
      break;
    default:
      break;
  }
  return 0;
}

void OrderLogDlg::Layout(int width, int height) {
  // A size message may come before OnInitDialog has made the controls; there is nothing to arrange
  // then.
  if (!background_.hwnd() || !grid_.hwnd()) return;
  StretchBackground(background_, hwnd());
  StretchGrid(grid_, width, height);
}

winport::LRESULT OrderLogDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case winport::WM_SIZE:
      // WM_SIZE packs the client width into the low word and the height into the high word.
      Layout(winport::LOWORD(static_cast<winport::DWORD>(lParam)), winport::HIWORD(static_cast<winport::DWORD>(lParam)));
      return 0;
    case UM_PAGE_COMMAND:
      return OnPageCommand(wParam, lParam);
    case terminal::UM_TRMSG:
      OnTrMessage(reinterpret_cast<const terminal::TR_MSG_INFO*>(lParam));
      return 0;
    default:
      return Dialog::WindowProc(message, wParam, lParam);
  }
}

}  // namespace tradepilot
