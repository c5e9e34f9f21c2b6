/*
 * Turns the balances of one strategy's accounts into opposite market orders, with the grid serving
 * as both display and working data. RequestBalances empties the list and sends one request per
 * account; OnBalanceData appends the rows of each reply and registers their accounts for order
 * notices. SquareSelected reads side, quantity, account and code back from the cells, so changing
 * what a column holds changes what is ordered. accounts_ links registration to release:
 * OnBalanceData fills it, and ClearRegistrations must run before it is filled for another round.
 */
#include "batch_square_all_dlg.h"

#include "balance_tr.h"
#include "order_sender.h"
#include "screen_log.h"
#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/strategy_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/util.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {

// Has to match the Column enum, whose last value is 16: it sizes both the grid and the caption
// table, where column n takes the caption at index n - 1.
constexpr int kColumns = 16;
constexpr std::size_t kRegistrationKeySize = 128;

std::string SelectedMark() { return cp949(u8"√"); }

// A registration key: the text in a zero-filled buffer.
std::string RegistrationKey(std::string_view text) {
  // At most 127 bytes of text replace as many zeros, so the key stays 128 bytes long and its last
  // byte stays zero. An account of 11 characters gives 11 bytes followed by 117 zeros.
  std::string key(kRegistrationKeySize, '\0');
  key.replace(0, std::min(text.size(), kRegistrationKeySize - 1), text.substr(0, kRegistrationKeySize - 1));
  return key;
}

}  // namespace

CBatchSquareAllDlg::CBatchSquareAllDlg(winport::HWND parent, std::string strategy, std::string caption)
    : BatchOrderDlg(kTemplateId, parent, "CBatchSquareAllDlg", kKeyColumn),
      strategy_(std::move(strategy)),
      caption_(std::move(caption)) {
  send_title_ = cp949(u8"CBatchSquareAllDlg 강제일괄청산");
  set_caption(caption_);
}

bool CBatchSquareAllDlg::OnInitDialog() {
  // The first balance round shares this id; from the second on RequestBalances draws a separate
  // one and leaves window_id_ as it is.
  window_id_ = terminal::VQLink_GetNewMajorID(hwnd());
  balance_round_id_ = window_id_;
  strategy_caption_.CreateChild("VQLabel", hwnd(), kStrategyCaptionId);
  strategy_label_.CreateChild("VQLabel", hwnd(), kStrategyLabelId);
  fetch_button_.CreateChild("VQButton", hwnd(), kFetchButtonId);
  square_button_.CreateChild("VQButton", hwnd(), kSquareButtonId);
  grid_.CreateChild("VQGrid", hwnd(), kGridId);
  strategy_caption_.set_text(cp949(u8"전략명"));
  fetch_button_.set_text(cp949(u8"잔고수신"));
  square_button_.set_text(cp949(u8"일괄청산"));
  winport::SetWindowText(hwnd(), caption_);
  strategy_label_.set_text(strategy_);

  grid_.SetColumns(std::vector<std::string>(kColumns));
  // Leaves just the heading rows. OnBalanceData appends after max_rows, so the first balance lands
  // in row 3, which is kFirstRow.
  grid_.SetProperty(terminal::dispid::kGridMaxRows, std::int64_t{2});
  grid_.SetCellText(kAccountColumn, 1, cp949(u8"일괄청산 대상 잔고"));
  grid_.SetCellText(kOrderSideColumn, 1, cp949(u8"주 문"));
  static const char8_t* const kCaptions[kColumns] = {
      u8"선택",   u8"계좌번호", u8"종목명",   u8"구분",     u8"청산가능", u8"평균가", u8"손익률",   u8"구분",
      u8"주문수량", u8"매매유형", u8"주문단가", u8"현재가", u8"주문번호", u8"상태",   u8"종목코드", u8"Key"};
  for (int col = 1; col <= kColumns; ++col) grid_.SetCellText(col, 2, cp949(kCaptions[col - 1]));

  // If no timer could be set this is 0, which WindowProc ignores; the list then waits for the
  // fetch button.
  timer_ = winport::SetTimer(hwnd(), kBalanceTimer, kBalanceTimerMs);
  return true;
}

winport::LRESULT CBatchSquareAllDlg::WindowProc(winport::UINT message, winport::WPARAM wParam,
                                                winport::LPARAM lParam) {
  switch (message) {
    case winport::WM_TIMER:
      // Works as a one-shot: the timer is killed and zeroed before the request, so a tick that is
      // still queued cannot start a second round.
      if (timer_ != 0 && wParam == timer_) {
        winport::KillTimer(hwnd(), timer_);
        timer_ = 0;
        RequestBalances();
      }
      break;
    case winport::WM_CLOSE:
    case winport::WM_DESTROY:
      // The release needs the window handle, so it comes before the base class handles the
      // message. When WM_DESTROY follows WM_CLOSE, accounts_ is already empty and there are no
      // keys left to pass.
      ClearRegistrations();
      break;
    default:
      break;
  }
  return BatchOrderDlg::WindowProc(message, wParam, lParam);
}

void CBatchSquareAllDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) {
  // The grid passes the column first and the row second; the size is tested before either is read.
  if (control_id == kGridId && dispid == terminal::dispid::kGridClick && args.size() >= 2) {
    OnClickGrid(static_cast<int>(winport::VariantToInt(args[0])), static_cast<int>(winport::VariantToInt(args[1])));
    return;
  }
  if (dispid != terminal::dispid::kClick) return;
  if (control_id == kFetchButtonId) RequestBalances();
  if (control_id == kSquareButtonId) SquareSelected();
}

// Both wParam and the request kind have to fit: 0 with the balance query, 1 with an order. Other
// combinations are ignored.
void CBatchSquareAllDlg::OnTrData(winport::WPARAM wParam, const terminal::TR_REPLY_INFO& reply) {
  if (wParam == 0 && reply.request_kind == kSquareBalanceQuery.request_kind) {
    OnBalanceData(reply);
  } else if (wParam == 1 && reply.request_kind == kOrderRequestKind) {
    OnOrderReply(reply);
  }
}

void CBatchSquareAllDlg::RequestBalances() {
  // Has to precede the new requests: it builds its keys from the accounts of the old list, and the
  // replies of the new round fill the same set again.
  ClearRegistrations();
  grid_.Invoke(terminal::dispid::kGridClearRange,
               {std::int64_t{1}, std::int64_t{kFirstRow}, std::int64_t{grid_.DataCols()},
                std::int64_t{grid_.DataRows()}, true});
  grid_.SetProperty(terminal::dispid::kGridMaxRows, std::int64_t{kFirstRow - 1});
  // A new round asks under an id of its own, so the replies of an earlier
  // round still on their way are told apart and dropped.
  if (asked_once_) balance_round_id_ = terminal::VQLink_GetNewMajorID(0);
  asked_once_ = true;
  // Looked up by name in every round, so no pointer is held between rounds. An unknown strategy
  // leaves the grid with its heading alone and sends nothing.
  const terminal::CStrategyData* strategy = terminal::CStrategyList::Instance().GetStrategy(strategy_);
  if (!strategy) return;
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  terminal::CAccountData accounts;
  terminal::CUserDataMng::Instance().GetGroupAccountList(accounts, strategy->Group, config.GetSecurities(),
                                                         config.GetUserId());
  for (int i = 0; i < accounts.GetAccountCount(); ++i) QueryBalance(accounts.GetAccount(i));
}

void CBatchSquareAllDlg::QueryBalance(const std::string& account) {
  terminal::TrRequestList requests;
  requests.push_back(BuildBalanceRequest(hwnd(), balance_round_id_, kSquareBalanceQuery, BalanceAccount(account)));
  terminal::CommRequestData(hwnd(), std::move(requests), 0, 0, -1, 1);
}

void CBatchSquareAllDlg::OnBalanceData(const terminal::TR_REPLY_INFO& reply) {
  // Without this test, late rows of a replaced round would be appended to the new list, and the
  // same balance could be ordered twice.
  if (reply.window_id != balance_round_id_) {
    TP_LOG(u8"CBatchSquareAllDlg 지난 잔고 응답 무시 id:[%d]", static_cast<int>(reply.window_id));
    return;
  }
  const std::vector<BalanceRow> rows = ReadBalanceRows(reply, kSquareBalanceQuery);
  if (rows.empty()) return;
  // Each reply goes below the rows already there. With 2 heading rows and a reply of 3 balances
  // the maximum becomes 5 and rows 3 to 5 are filled; a second reply of 2 balances takes rows 6
  // and 7.
  const int base = grid_.max_rows();
  grid_.SetProperty(terminal::dispid::kGridMaxRows, std::int64_t{base + std::ssize(rows)});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BalanceRow& balance = rows[i];
    if (!balance.complete) continue;  // its row stays empty
    const int row = base + static_cast<int>(i) + 1;
    const std::string account = balance.Field(balance_field::kAccount);
    const std::string code = balance.Field(balance_field::kCode);
    // Trimmed because the order side is chosen by an exact comparison below; a padding blank would
    // make a sold position look like a bought one.
    const std::string side = winport::Trim(balance.Field(balance_field::kSide));
    grid_.SetCellText(kSelectColumn, row, SelectedMark());
    grid_.SetCellText(kAccountColumn, row, account);
    grid_.SetCellText(kNameColumn, row, BatchItemName(code));
    grid_.SetCellText(kSideColumn, row, side);
    grid_.SetCellText(kSquarableColumn, row, balance.Field(balance_field::kSquarable));
    grid_.SetCellText(kAverageColumn, row, balance.Field(balance_field::kAveragePrice));
    grid_.SetCellText(kRateColumn, row, winport::Trim(balance.Field(balance_field::kProfitRate)) + "%");
    // A position marked "매도" is closed by "매수", and any other side text by "매도". SquareSelected
    // sends this cell as the trade type.
    grid_.SetCellText(kOrderSideColumn, row, cp949(side == cp949(u8"매도") ? u8"매수" : u8"매도"));
    // Starts out equal to the squarable quantity, but this is the cell SquareSelected orders from.
    grid_.SetCellText(kQuantityColumn, row, balance.Field(balance_field::kSquarable));
    grid_.SetCellText(kOrderTypeColumn, row, cp949(u8"시장가"));
    grid_.SetCellText(kCurrentColumn, row, terminal::CUtil::FormatPrice(balance.Field(balance_field::kCurrentPrice)));
    grid_.SetCellText(kCodeColumn, row, code);
    accounts_.insert(account);
  }
  // Covers all accounts collected in this round so far, including those of earlier replies.
  RegisterAccounts();
}

// Builds two parallel lists with one kind and one key per account. As accounts_ is a set, an
// account with several balances is listed once.
void CBatchSquareAllDlg::RegisterAccounts() {
  auto registration = std::make_unique<terminal::RealRegistration>();
  for (const std::string& account : accounts_) {
    registration->kinds.emplace_back("\"");
    registration->keys.push_back(RegistrationKey(account));
  }
  terminal::CommSetBrod(hwnd(), terminal::kRealOrderNotice, std::move(registration));
}

void CBatchSquareAllDlg::ClearRegistrations() {
  // Released with the very keys they were registered with: the accounts.
  std::vector<std::string> keys;
  std::vector<std::string> kinds;
  for (const std::string& account : accounts_) {
    keys.push_back(RegistrationKey(account));
    kinds.emplace_back("\"");
  }
  // Without a window nothing is sent, yet the set is still emptied.
  if (hwnd()) terminal::CommRemoveContractClose(hwnd(), terminal::kRealOrderNotice, std::move(keys), std::move(kinds));
  accounts_.clear();
}

void CBatchSquareAllDlg::OnClickGrid(int col, int row) {
  if (col != kSelectColumn) return;
  const auto flip = [this](int r) {
    grid_.SetCellText(kSelectColumn, r, grid_.CellText(kSelectColumn, r) == SelectedMark() ? "" : SelectedMark());
  };
  // Row 2 holds the captions. Each row is flipped on its own, so a mixed selection is inverted:
  // with row 3 marked and row 4 not, row 4 ends up as the marked one.
  if (row == 2) {
    for (int r = kFirstRow; r <= grid_.max_rows(); ++r) flip(r);
  } else if (row >= kFirstRow) {
    flip(row);
  }
}

// Uses the same selection test for the confirmation text and for the orders. Declining the
// confirmation leaves before anything is queued and keeps the button enabled.
void CBatchSquareAllDlg::SquareSelected() {
  const std::string mark = SelectedMark();
  const auto selected = [&](int row) { return grid_.CellText(kSelectColumn, row) == mark; };
  const std::string text = ConfirmationText(
      cp949(u8"주문수량\t계좌번호\t\t종목코드\t\n\n"), grid_.DataRows(),
      [&](int row) {
        return "[" + grid_.CellText(kQuantityColumn, row) + "]\t" + grid_.CellText(kAccountColumn, row) + "\t" +
               grid_.CellText(kCodeColumn, row) + "\t\n";
      },
      selected, cp949(u8"위 내역으로 주문을 일괄전송 하시겠습니까?"));
  if (!ConfirmBatch(text, cp949(u8"일괄청산"))) return;

  for (int row = kFirstRow; row <= grid_.DataRows(); ++row) {
    if (!selected(row)) continue;
    const std::string quantity = winport::Trim(grid_.CellText(kQuantityColumn, row));
    // Nothing to square: an order of quantity 0 would only be refused.
    if (winport::ToInt(quantity) <= 0) {
      TP_LOG(u8"CBatchSquareAllDlg 청산수량 없음, 주문하지 않음 Row:[%d]", row);
      continue;
    }
    auto order = NewOrder(grid_.CellText(kCodeColumn, row), grid_.CellText(kAccountColumn, row));
    order->m_strTradeType = grid_.CellText(kOrderSideColumn, row);
    order->m_strQuantity = quantity;
    // The row number goes along with the order so that its reply can be shown in the same row. A
    // market order names no price, hence the 0.
    QueueOrder(std::move(order), row, kPriceTypeOther, 0, cp949(u8"시장가"));
  }
  // Comes after the loop, once every selected row has been either queued or skipped.
  FinishQueueing();
  // A second press would order the same quantities again. RequestBalances does not enable the
  // button either.
  winport::EnableWindow(square_button_.hwnd(), winport::FALSE);
}

void CBatchSquareAllDlg::ShowReply(int row, const CRequestOrder& order, const OrderReplyRecord&, bool refused,
                                   const std::string&) {
  // Rows count from 1, so 0 or less means there is no grid row to write to.
  if (row <= 0) return;
  // A refused order leaves the number cell as it was; only the status changes.
  if (!refused) grid_.SetCellText(kOrderNumberColumn, row, order.m_strOrderNo);
  grid_.SetCellText(kStatusColumn, row, refused ? RefusedStatusText() : AcceptedStatusText());
}

}  // namespace tradepilot
