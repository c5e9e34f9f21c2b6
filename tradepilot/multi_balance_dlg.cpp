/*
 * Asks for one balance per account, writes the reply rows into a grid and then lets real-time
 * notices change, add or delete those rows. Query clears the page and collects the accounts of the
 * checked mode, RequestBalance sends each, and OnBalanceReply appends the rows. WriteRow fills the
 * code and account maps on the way; Release and the notice registration read them. query_accounts_
 * decides which notices are accepted. The query button stays disabled during a round and returns
 * on the last reply, on the time-out or when a round could not begin.
 */
#include "multi_balance_dlg.h"

#include "balance_tr.h"
#include "page_colours.h"
#include "page_command.h"
#include "page_grid.h"
#include "square_all_dlg.h"
#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/messages.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/request_order.h"
#include "terminal/userstore/strategy_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/util.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;
namespace dispid = terminal::dispid;

namespace {

const char* const kNoticeKind = "\"";

std::string Securities() { return terminal::CConfigData::Instance().GetSecurities(); }
std::string UserId() { return terminal::CConfigData::Instance().GetUserId(); }

// Only values above zero are red, so a profit of exactly 0 is shown in blue.
std::int64_t SignColour(std::string_view value) { return winport::ToDouble(winport::TrimView(value)) > 0 ? kRed : kBlue; }

}  // namespace

// One balance as the page shows it.
struct MultiBalanceDlg::Line {
  // OnBalanceReply and OnBalanceNotice fill these fields by position; a new or moved field must be
  // changed in both.
  std::string account;
  std::string code;
  std::string side;
  std::string current;
  std::string profit;
  std::string rate;
  std::string average;
  std::string quantity;
  std::string squarable;
};

MultiBalanceDlg::MultiBalanceDlg(winport::HWND parent)
    : winport::Dialog(kTemplateId, parent),
      round_({.reply = [this](winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply) { OnBalanceReply(wParam, reply); },
              .message = {},
              .timeout = [this] { OnQueryTimeout(); }}) {}

MultiBalanceDlg::~MultiBalanceDlg() {
  // Destroying the window brings WM_DESTROY, whose handler calls Release; in the destructor body
  // the maps it reads are still alive.
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool MultiBalanceDlg::OnInitDialog() {
  m_nMajorID = terminal::VQLink_GetNewMajorID(hwnd());
  const winport::HWND self = hwnd();
  background_.CreateChild("VQLabel", self, kBackgroundId, winport::RECT{0, 0, 800, 150}, cp949(u8"계좌번호"));
  account_radio_.CreateChild("VQRadio", self, kAccountRadioId, winport::RECT{8, 6, 58, 26}, cp949(u8"계좌"));
  account_combo_.CreateChild("VQCombo", self, kAccountComboId, winport::RECT{60, 6, 180, 26});
  group_radio_.CreateChild("VQRadio", self, kGroupRadioId, winport::RECT{190, 6, 240, 26}, cp949(u8"그룹"));
  group_combo_.CreateChild("VQCombo", self, kGroupComboId, winport::RECT{242, 6, 362, 26});
  strategy_radio_.CreateChild("VQRadio", self, kStrategyRadioId, winport::RECT{372, 6, 422, 26}, cp949(u8"전략"));
  strategy_combo_.CreateChild("VQCombo", self, kStrategyComboId, winport::RECT{424, 6, 544, 26});
  query_button_.CreateChild("VQButton", self, kQueryButtonId, winport::RECT{554, 6, 604, 26}, cp949(u8"조회"));
  square_button_.CreateChild("VQButton", self, kSquareButtonId, winport::RECT{608, 6, 678, 26}, cp949(u8"일괄청산"));
  excel_button_.CreateChild("VQButton", self, kExcelButtonId, winport::RECT{682, 6, 762, 26}, cp949(u8"Excel저장"));
  grid_.CreateChild("VQGrid", self, kGridId, winport::RECT{4, 30, 796, 146});
  grid_.SetColumns({cp949(u8"계좌번호"), cp949(u8"계좌명"), cp949(u8"종목코드"), cp949(u8"종목명"), cp949(u8"주문유형"),
                    cp949(u8"현재가"), cp949(u8"평가손익"), cp949(u8"수익률"), cp949(u8"평균가"), cp949(u8"잔고수량"),
                    cp949(u8"청산가능")});
  account_radio_.SetProperty(dispid::kCheckSet, std::int64_t{1});
  FillLists();
  // OnControlEvent ignores combo changes while this is 0, so filling the lists starts no query.
  // The first one comes from SelectMode below.
  m_bInit = 1;
  SelectMode(kAccountRadioId);
  return true;
}

// Refilling puts each selection back to its default entry; the user's earlier choice is not kept.
void MultiBalanceDlg::FillLists() {
  const terminal::CAccountData& accounts = terminal::CAccountData::s_InstanceAccount;
  account_combo_.Invoke(dispid::kComboClear);
  account_combo_.AddItem(cp949(u8"전체"));
  for (int i = 0; i < accounts.GetAccountCount(); ++i) account_combo_.AddItem(accounts.GetMaskAccount(i));
  // Entry 0 is "전체", so index 1 is the first real account. The strategy and group combos have no
  // such entry and start at 0.
  if (accounts.GetAccountCount() > 0) account_combo_.SetProperty(dispid::kComboSelSet, std::int64_t{1});

  const terminal::CStrategyList& strategies = terminal::CStrategyList::Instance();
  strategy_combo_.Invoke(dispid::kComboClear);
  for (int i = 0; i < strategies.GetCount(); ++i) strategy_combo_.AddItem(strategies.GetStrategyName(i));
  if (strategies.GetCount() > 0) strategy_combo_.SetProperty(dispid::kComboSelSet, std::int64_t{0});

  terminal::CAccountGroup groups;
  // With any other result the group combo keeps its old entries and selection.
  if (terminal::CUserDataMng::Instance().GetGroupList(groups, Securities(), UserId()) == 1) {
    group_combo_.Invoke(dispid::kComboClear);
    for (int i = 0; i < groups.GetGroupCount(); ++i) group_combo_.AddItem(groups.GetGroupName(i));
    if (groups.GetGroupCount() > 0) group_combo_.SetProperty(dispid::kComboSelSet, std::int64_t{0});
  }
}

// The radios are switched by hand: exactly one is checked and only its combo is enabled. This has
// to precede Query, which reads the checked radio to choose the accounts.
void MultiBalanceDlg::SelectMode(winport::UINT radio_id) {
  const std::pair<terminal::VQRadio*, terminal::VQCombo*> modes[] = {{&account_radio_, &account_combo_},
                                                                     {&group_radio_, &group_combo_},
                                                                     {&strategy_radio_, &strategy_combo_}};
  for (const auto& [radio, combo] : modes) {
    const bool chosen = static_cast<winport::UINT>(winport::GetDlgCtrlID(radio->hwnd())) == radio_id;
    radio->SetProperty(dispid::kCheckSet, std::int64_t{chosen ? 1 : 0});
    winport::EnableWindow(combo->hwnd(), chosen ? winport::TRUE : winport::FALSE);
  }
  if (m_bInit) Query();
}

// Looks at the account combo only, so it can be true while the group or strategy mode is active;
// Query therefore tests the account radio first.
bool MultiBalanceDlg::ShowsAll() const { return account_combo_.selected_text() == cp949(u8"전체"); }

void MultiBalanceDlg::Query() {
  winport::EnableWindow(query_button_.hwnd(), winport::FALSE);
  // Release needs the maps of the previous query, so it runs before any new row is written.
  Release();
  m_nReceived = 0;
  ClearRows(grid_);
  // From here on, notices for the previous query's accounts are ignored until RequestBalance
  // enters them again.
  query_accounts_.clear();

  std::vector<std::string> accounts;
  // Shared by the group and strategy modes; a group without accounts adds nothing, and the query
  // then ends at the check below.
  const auto group_accounts = [&](const std::string& group) {
    terminal::CAccountData members;
    terminal::CUserDataMng::Instance().GetGroupAccountList(members, group, Securities(), UserId());
    for (int i = 0; i < members.GetAccountCount(); ++i) accounts.push_back(members.GetSeqAccount(i));
  };
  if (IsChecked(account_radio_)) {
    if (ShowsAll()) {
      terminal::CommRemoveContract(hwnd(), terminal::kRealOrderNotice, {"ALL"}, {"0"});
      const terminal::CAccountData& store = terminal::CAccountData::s_InstanceAccount;
      for (int i = 0; i < store.GetAccountCount(); ++i) accounts.push_back(store.GetMaskAccount(i));
    } else if (!account_combo_.selected_text().empty()) {
      accounts.push_back(account_combo_.selected_text());
    }
  } else if (IsChecked(group_radio_)) {
    group_accounts(group_combo_.selected_text());
  } else if (IsChecked(strategy_radio_)) {
    // An unknown strategy name gives null and so an empty account list.
    if (const terminal::CStrategyData* strategy =
            terminal::CStrategyList::Instance().GetStrategy(strategy_combo_.selected_text())) {
      group_accounts(strategy->Group);
    }
  }
  // Set before any request goes out, because each counted reply is compared with it: with three
  // accounts the third reply ends the round.
  m_nExpected = static_cast<int>(accounts.size());
  // No accounts and a round that could not begin both give 0 and share one way out, which hands
  // the button back at once.
  const winport::HWND reply_window = accounts.empty() ? 0 : round_.Begin(hwnd());
  if (reply_window == 0) {
    round_.End();
    m_nExpected = 0;
    winport::EnableWindow(query_button_.hwnd(), winport::TRUE);
    return;
  }
  for (const std::string& account : accounts) RequestBalance(reply_window, account);
}

// Each account travels in a request list of its own, so one reply belongs to one account and
// OnBalanceReply can count replies against accounts.
void MultiBalanceDlg::RequestBalance(winport::HWND reply_window, const std::string& account) {
  const std::string sent = BalanceAccount(account);
  // Kept in the form BalanceAccount returns; OnBalanceNotice converts the notice's account the
  // same way before looking it up.
  query_accounts_.insert(sent);
  terminal::TrRequestList list;
  list.push_back(BuildBalanceRequest(reply_window, m_nMajorID, kGroupBalanceQuery, sent));
  terminal::CommRequestData(hwnd(), std::move(list), 0, 0, -1, 1);
}

void MultiBalanceDlg::OnBalanceReply(winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply) {
  if (!ShowsAll()) terminal::CommRemoveContract(hwnd(), terminal::kRealOrderNotice, {"ALL"}, {"0"});
  // A reply turned away here is not counted, so a round containing one does not reach its expected
  // number and is left to the time-out.
  if (wParam != 0 || !reply || reply->request_kind != kGroupBalanceQuery.request_kind) return;
  // Replies of several accounts are stacked. With 5 rows present and 3 in this reply, the grid
  // grows to 8 and the new rows are written at 6, 7 and 8.
  const int first = RowCount(grid_);
  SetRowCount(grid_, first + static_cast<int>(reply->rows.size()));
  const std::vector<BalanceRow> rows = ReadBalanceRows(*reply, kGroupBalanceQuery);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BalanceRow& row = rows[i];
    // A skipped row still uses up its number, so the rows after it keep their places.
    if (!row.complete) continue;
    namespace f = balance_field;
    const Line line{row.Field(f::kAccount), row.Field(f::kCode),         row.Field(f::kSide),
                    row.Field(f::kCurrentPrice), row.Field(f::kProfit),  row.Field(f::kProfitRate),
                    row.Field(f::kField931), row.Field(f::kQuantity),   row.Field(f::kSquarable)};
    WriteRow(first + static_cast<int>(i) + 1, line);
  }
  // The account map grows with every reply until Release, so each registration names all accounts
  // written so far, not just those of this reply. kinds and keys are parallel lists with one entry
  // per account.
  auto registration = std::make_unique<terminal::RealRegistration>();
  for (const auto& [account, name] : m_mapAccountName) {
    registration->kinds.push_back(kNoticeKind);
    registration->keys.push_back(account);
  }
  terminal::CommSetBrod(hwnd(), terminal::kRealOrderNotice, std::move(registration));
  if (++m_nReceived >= m_nExpected) {
    round_.End();
    winport::EnableWindow(query_button_.hwnd(), winport::TRUE);
  }
}

// Rows that arrived before the time-out stay in the grid.
void MultiBalanceDlg::OnQueryTimeout() { winport::EnableWindow(query_button_.hwnd(), winport::TRUE); }

// Used for replies and notices alike; the caller must have sized the grid so that the row exists.
// Besides the cells it records the code and the account in the two maps.
void MultiBalanceDlg::WriteRow(int row, const Line& line) {
  const std::string code(winport::TrimView(line.code));
  const std::string name = InstrumentName(code);
  const std::string holder = terminal::VQLink_GetAccountName(line.account, 1);
  const std::string side(winport::TrimView(line.side));
  // Any side other than buy or sell is written without a colour of its own.
  const std::optional<std::int64_t> side_colour = side == cp949(u8"매수")   ? std::optional(kRed)
                                                  : side == cp949(u8"매도") ? std::optional(kBlue)
                                                                            : std::nullopt;
  // The grid holds the masked account, so whoever looks for a row by account has to compare masked
  // text.
  PutCell(grid_, kAccountColumn, row, terminal::CAccountData::s_InstanceAccount.GetMaskedAccount(line.account),
          Align::kRight);
  PutCell(grid_, kNameColumn, row, holder, Align::kCentre);
  PutCell(grid_, kCodeColumn, row, code, Align::kRight);
  PutCell(grid_, kInstrumentColumn, row, name, Align::kCentre);
  PutCell(grid_, kSideColumn, row, side, Align::kCentre, side_colour);
  PutCell(grid_, kCurrentColumn, row, terminal::CUtil::FormatPrice(line.current), Align::kRight);
  PutCell(grid_, kProfitColumn, row, terminal::CUtil::FormatCurrency(line.profit), Align::kRight,
          SignColour(line.profit));
  PutCell(grid_, kRateColumn, row, std::string(winport::TrimView(line.rate)) + "%", Align::kRight,
          SignColour(line.rate));
  PutCell(grid_, kAverageColumn, row, line.average, Align::kRight);
  PutCell(grid_, kQuantityColumn, row, line.quantity, Align::kRight);
  PutCell(grid_, kSquarableColumn, row, line.squarable, Align::kRight);
  // Keyed by the trimmed code, so several rows of one instrument make a single entry.
  m_mapCodeName[code] = name;
  m_mapAccountName[line.account] = holder;
}

void MultiBalanceDlg::OnBalanceNotice(const terminal::RealDataRecord* record) {
  // Positions of the fields inside the record's second block. kSquarable is the highest one used,
  // so the size test below, which asks for at least 23 fields, covers them all.
  constexpr std::size_t kAccount = 0, kCode = 1, kProfit = 5, kRate = 6, kQuantity = 7, kAverage = 8, kCurrent = 10,
                        kSide = 18, kSquarable = 22;
  if (!record || record->blocks.size() < 2 || record->blocks[1].size() <= kSquarable) return;
  const std::vector<std::string>& f = record->blocks[1];
  // Notices of accounts the shown query did not ask are not this page's.
  if (!query_accounts_.contains(BalanceAccount(f[kAccount]))) return;
  const Line line{f[kAccount], f[kCode], f[kSide], f[kCurrent], f[kProfit], f[kRate], f[kAverage], f[kQuantity],
                  f[kSquarable]};
  // Account, code and side are brought into the form WriteRow puts in the cells; otherwise the
  // comparison with the grid would miss existing rows.
  const std::string masked = terminal::CAccountData::s_InstanceAccount.GetMaskedAccount(line.account);
  const std::string code(winport::TrimView(line.code));
  const std::string side(winport::TrimView(line.side));
  const int used = UsedRows(grid_);
  int row = -1;
  // One code can appear for several accounts or on both sides, so a hit on the code alone is not
  // enough. If the first hit belongs to another account, the search goes on from that row until
  // account and side agree too.
  for (int at = SearchColumn(grid_, kCodeColumn, 0, used, code); at >= 1;
       at = SearchColumn(grid_, kCodeColumn, at, used, code)) {
    if (CellAt(grid_, kAccountColumn, at) == masked && CellAt(grid_, kSideColumn, at) == side) {
      row = at;
      break;
    }
  }
  // A quantity of 0 means the balance is gone: its row is deleted, and if there was none, nothing
  // is added.
  if (CellNumber(line.quantity) == 0) {
    if (row >= 1) grid_.Invoke(dispid::kGridDeleteRows, {std::int64_t{row}, std::int64_t{1}});
    return;
  }
  // A balance not yet in the grid, such as a newly opened position, gets a new last row.
  if (row < 1) {
    row = RowCount(grid_) + 1;
    SetRowCount(grid_, row);
  }
  WriteRow(row, line);
}

// Runs at the start of each query and when the window is destroyed. Clearing the maps afterwards
// lets the next query collect only its own codes and accounts.
void MultiBalanceDlg::Release() {
  std::vector<std::string> codes;
  std::vector<std::string> kinds;
  for (const auto& [code, name] : m_mapCodeName) {
    codes.push_back(code);
    kinds.push_back(kNoticeKind);
  }
  terminal::CommRemoveContractClose(hwnd(), terminal::kRealOrderNotice, std::move(codes), std::move(kinds));
  m_mapCodeName.clear();
  m_mapAccountName.clear();
}

// Collects the selected rows that still have something to square and passes them to the modal
// batch dialog; nothing is ordered from this method itself.
void MultiBalanceDlg::SquareSelected() {
  std::map<std::string, SquareRow> picked;
  int selected = 0;
  const int used = UsedRows(grid_);
  for (int row = 1; row <= used; ++row) {
    if (!RowSelected(grid_, row)) continue;
    // Counted before the quantity test, so that the message below can tell "nothing selected" from
    // "selected, but nothing to square".
    ++selected;
    const int squarable = CellNumber(CellAt(grid_, kSquarableColumn, row));
    if (squarable == 0) continue;
    // Squaring takes the opposite side: a sold balance of 3 becomes a buy of 3, a bought one a
    // sell.
    const bool was_sold = CellAt(grid_, kSideColumn, row) == cp949(u8"매도");
    // The leading zero keeps the map's text order equal to the grid order for rows 1 to 99: "02"
    // sorts before "10".
    picked[winport::Format("%02d", row)] = SquareRow{CellAt(grid_, kAccountColumn, row), CellAt(grid_, kCodeColumn, row),
                                                     "", std::to_string(squarable),
                                                     cp949(was_sold ? u8"매수" : u8"매도")};
  }
  if (picked.empty()) {
    // The request to select something appears only when the grid has rows and none is selected; an
    // empty grid gets the other text.
    const bool none_selected = used > 0 && selected == 0;
    winport::MessageBox(hwnd(),
                        cp949(none_selected ? u8"청산할 종목을 선택하시기 바랍니다." : u8"청산가능한 주문이 없습니다."),
                        cp949(u8"TS 자동주문"), winport::MB_ICONINFORMATION);
    return;
  }
  std::vector<SquareRow> rows;
  for (auto& [key, row] : picked) rows.push_back(std::move(row));
  CSquareAllDlg(hwnd(), std::move(rows)).DoModal();
}

void MultiBalanceDlg::OnControlEvent(winport::UINT control_id, int event, std::vector<winport::Variant>&) {
  // A new choice in any of the three combos queries at once, without the query button.
  if (event == dispid::kComboSelChanged &&
      (control_id == kAccountComboId || control_id == kGroupComboId || control_id == kStrategyComboId)) {
    if (m_bInit) Query();
    return;
  }
  if (event != dispid::kClick) return;
  switch (control_id) {
    case kQueryButtonId:
      Query();
      break;
    case kAccountRadioId:
    case kGroupRadioId:
    case kStrategyRadioId:
      // SelectMode ends with a query itself, so none is started here.
      SelectMode(control_id);
      break;
    case kSquareButtonId:
      SquareSelected();
      break;
    case kExcelButtonId:
      ExportGrid(grid_, cp949(u8"그룹잔고") + terminal::TodayText());
      break;
    default:
      break;
  }
}

void MultiBalanceDlg::Layout(int width) {
  // A size message can arrive before OnInitDialog has created the controls.
  if (!background_.hwnd() || !grid_.hwnd()) return;
  StretchBackground(background_, hwnd());
  const winport::RECT grid = winport::GetWindowRectInParent(grid_.hwnd());
  // Only the width follows the window: with the grid's left edge at 4 and a width of 800 it
  // becomes 796, while the height stays.
  winport::MoveWindow(grid_.hwnd(), grid.left, grid.top, width - grid.left, grid.Height());
}

winport::LRESULT MultiBalanceDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case winport::WM_SIZE: {
      const winport::LRESULT result = Dialog::WindowProc(message, wParam, lParam);
      Layout(winport::LOWORD(static_cast<winport::DWORD>(lParam)));
      return result;
    }
    case winport::WM_DESTROY:
      // Done before the base class handles the message, while hwnd() still names the window the
      // registrations were made for.
      Release();
      return Dialog::WindowProc(message, wParam, lParam);
    case UM_PAGE_COMMAND:
      if (wParam == kPageRefillStrategies || wParam == kPageRefillAccounts) FillLists();
      return 0;
    case terminal::UM_REALORDER:
      // Other notice kinds are dropped, yet the message still counts as handled.
      if (wParam == kBalanceNotice) OnBalanceNotice(reinterpret_cast<const terminal::RealDataRecord*>(lParam));
      return 0;
    default:
      return Dialog::WindowProc(message, wParam, lParam);
  }
}

}  // namespace tradepilot
