/*
 * Takes one account's orders from the request to the grid and on to a batch cancel. Query empties
 * the grid, turns the query button off and sends one of two requests, chosen by the radio pair, to
 * the reply window that round_ hands out. OnReply turns the reply's rows into cells and ends the
 * round. CancelAll reads the orders back from those cells, so a change in what OnReply writes also
 * changes what is cancelled. Whichever way a query ends, by a failed start, a reply or the
 * time-out, the button has to be turned on again.
 */
#include "trade_manager_dlg.h"

#include "balance_tr.h"
#include "cancel_all_dlg.h"
#include "order_query_tr.h"
#include "page_grid.h"
#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/messages.h"
#include "terminal/userstore/request_order.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;
namespace dispid = terminal::dispid;

// The callbacks capture this, so round_ is tied to the dialog at this address. The time-out
// callback only gives the button back; it adds no rows to the grid.
TradeManagerDlg::TradeManagerDlg(winport::HWND parent)
    : winport::Dialog(kTemplateId, parent),
      round_({.reply = [this](winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply) { OnReply(wParam, reply); },
              .message = {},
              .timeout = [this] { winport::EnableWindow(query_button_.hwnd(), winport::TRUE); }}) {}

TradeManagerDlg::~TradeManagerDlg() {
  // Destroying the window here, while the control members still exist, lets messages sent during
  // the teardown reach live objects and this class's WindowProc.
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool TradeManagerDlg::OnInitDialog() {
  m_nMajorID = terminal::VQLink_GetNewMajorID(hwnd());
  const winport::HWND self = hwnd();
  background_.CreateChild("VQLabel", self, kBackgroundId, winport::RECT{0, 0, 800, 330}, cp949(u8"날짜"));
  account_label_.CreateChild("VQLabel", self, kAccountLabelId, winport::RECT{4, 4, 40, 24}, cp949(u8"계좌"));
  account_combo_.CreateChild("VQAccountCombo", self, kAccountComboId, winport::RECT{42, 4, 160, 24});
  radio_group_.CreateChild("VQGroupBox", self, kRadioGroupId, winport::RECT{164, 0, 300, 28});
  all_radio_.CreateChild("VQRadio", self, kAllRadioId, winport::RECT{170, 4, 230, 24}, cp949(u8"전체"));
  unfilled_radio_.CreateChild("VQRadio", self, kUnfilledRadioId, winport::RECT{232, 4, 296, 24}, cp949(u8"미체결"));
  query_button_.CreateChild("VQButton", self, kQueryButtonId, winport::RECT{304, 4, 354, 24}, cp949(u8"조회"));
  cancel_all_button_.CreateChild("VQButton", self, kCancelAllButtonId, winport::RECT{358, 4, 428, 24},
                                 cp949(u8"일괄취소"));
  excel_button_.CreateChild("VQButton", self, kExcelButtonId, winport::RECT{432, 4, 512, 24}, cp949(u8"Excel저장"));
  grid_.CreateChild("VQGrid", self, kGridId, winport::RECT{4, 30, 796, 326});
  // The titles must stand in the order of the Column enum, which counts from 1: the ninth title is
  // the unfilled quantity, kUnfilledColumn.
  grid_.SetColumns({cp949(u8"주문번호"), cp949(u8"종목코드"), cp949(u8"종목명"), cp949(u8"매도매수"), cp949(u8"주문가"),
                    cp949(u8"주문수량"), cp949(u8"체결가"), cp949(u8"체결량"), cp949(u8"미체결"), cp949(u8"원주문"),
                    cp949(u8"상태"), cp949(u8"구분")});
  all_radio_.SetProperty(dispid::kCheckSet, std::int64_t{1});
  for (int i = 0; i < terminal::VQLink_GetAccountCount(); ++i) {
    const std::string account = terminal::VQLink_GetAccount(i);
    // Lists only ten-character accounts ending in "31": "0000000031" is added, while "0000000001"
    // or a shorter text is left out.
    if (account.size() == 10 && account.ends_with("31")) account_combo_.AddItem(account);
  }
  // The index counts the accounts that passed the filter. If accounts 0 and 1 were left out and 2
  // was added, index 0 selects account 2.
  account_combo_.SetProperty(dispid::kComboSelSet, std::int64_t{0});
  return true;
}

// The account combo and the radios call this without looking at the query button, so a query can
// start while an earlier one is still waiting. Begin then opens a new round for it.
void TradeManagerDlg::Query() {
  ClearRows(grid_);
  winport::EnableWindow(query_button_.hwnd(), winport::FALSE);
  const std::string account = BalanceAccount(account_combo_.selected_text());
  const winport::HWND reply_window = round_.Begin(hwnd());
  // Nothing is sent without a reply window, so the button is given back here instead of by a
  // reply.
  if (reply_window == 0) {
    winport::EnableWindow(query_button_.hwnd(), winport::TRUE);
    return;
  }
  terminal::TrRequestList list;
  // Only the unfilled radio is read. Unless it is checked, the full order list is requested, and
  // that request also needs the account's saved password.
  if (IsChecked(unfilled_radio_)) {
    list.push_back(BuildUnfilledRequest(reply_window, m_nMajorID, account));
  } else {
    list.push_back(BuildOrderCheckRequest(reply_window, m_nMajorID, OrderCheckSender::kTradeManager, account,
                                          terminal::VQLink_GetAccountSavePassword(account)));
  }
  terminal::CommRequestData(hwnd(), std::move(list), 0, 0, -1, 1);
}

void TradeManagerDlg::OnReply(winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply) {
  // A nonzero wParam, a null reply or another request kind adds no rows, but the code after this
  // block still runs, so the button does not stay off.
  if (wParam == 0 && reply &&
      (reply->request_kind == kUnfilledRequestKind || reply->request_kind == kOrderCheckRequestKind)) {
    const int first = RowCount(grid_);
    // All rows are made in one step and then filled. With 5 rows present and 3 arriving, the count
    // becomes 8 and the data goes into rows 6 to 8.
    SetRowCount(grid_, first + static_cast<int>(reply->rows.size()));
    for (std::size_t i = 0; i < reply->rows.size(); ++i) {
      const std::vector<std::string>& f = reply->rows[i];
      // Guards the indexed reads below. The row number follows i, so a short row leaves its grid
      // row empty and later rows keep their places.
      if (f.size() < kTradeFieldCount) continue;
      const int row = first + static_cast<int>(i) + 1;
      const std::string code = f[kTradeCode];
      PutCell(grid_, kOrderNoColumn, row, OrderNumberText(f[kTradeOrderNumber]), Align::kRight);
      PutCell(grid_, kCodeColumn, row, code, Align::kRight);
      PutCell(grid_, kNameColumn, row, InstrumentName(code), Align::kCentre);
      // The side comes after a sign byte ("+매수"); a shorter text shows nothing.
      const std::string& side = f[kTradeSide];
      // Three bytes are the sign and one two-byte Korean character, the least that leaves a whole
      // character to show.
      if (side.size() >= 3) {
        const std::string shown = side.substr(1);
        // A buy is red and any other side blue. The cell holds the side without its sign, and
        // CancelAll passes it on in that form.
        PutCell(grid_, kSideColumn, row, shown, Align::kCentre, shown.starts_with(cp949(u8"매수")) ? kRed : kBlue);
      }
      PutCell(grid_, kPriceColumn, row, f[kTradeOrderPrice], Align::kRight);
      PutCell(grid_, kQuantityColumn, row, f[kTradeOrderQuantity], Align::kRight);
      PutCell(grid_, kFilledPriceColumn, row, f[kTradeFilledPrice], Align::kRight);
      PutCell(grid_, kFilledQtyColumn, row, f[kTradeFilledQuantity], Align::kRight);
      PutCell(grid_, kUnfilledColumn, row, f[kTradeUnfilledQuantity], Align::kRight);
      PutCell(grid_, kOrgOrderNoColumn, row, OrderNumberText(f[kTradeOriginalNumber]), Align::kRight);
      PutCell(grid_, kStateColumn, row, f[kTradeState], Align::kCentre);
      PutCell(grid_, kKindColumn, row, f[kTradeKind], Align::kCentre);
    }
  }
  round_.End();
  winport::EnableWindow(query_button_.hwnd(), winport::TRUE);
}

// Collects the selected rows that can still be cancelled, keyed by order number, for the batch
// dialog. Rows sharing a number become one entry, and the one further down wins.
void TradeManagerDlg::CancelAll() {
  std::map<std::string, PickedOrder> picked;
  const int used = UsedRows(grid_);
  for (int row = 1; row <= used; ++row) {
    if (!RowSelected(grid_, row)) continue;
    const int unfilled = CellNumber(CellAt(grid_, kUnfilledColumn, row));
    const std::string number = CellAt(grid_, kOrderNoColumn, row);
    // Leaves out rows with nothing unfilled, rows without a usable order number, and orders whose
    // state says that their receipt failed.
    if (unfilled == 0 || winport::ToInt(number) == 0 || CellAt(grid_, kStateColumn, row) == cp949(u8"접수실패")) {
      continue;
    }
    // The account is the one selected now. It fits the rows because a change of account runs
    // Query, which clears the grid. The quantity is the unfilled rest, not the ordered amount: 10
    // ordered with 4 unfilled gives "4".
    picked[number] = PickedOrder{CellAt(grid_, kSideColumn, row),
                                 account_combo_.selected_text(),
                                 CellAt(grid_, kCodeColumn, row),
                                 "",
                                 number,
                                 WithoutSeparators(CellAt(grid_, kPriceColumn, row)),
                                 winport::Format("%d", unfilled),
                                 ""};
  }
  RunOnPicked<CCancelAllDlg>(hwnd(), std::move(picked), u8"취소할 주문이 없습니다.");
}

void TradeManagerDlg::OnControlEvent(winport::UINT control_id, int event, std::vector<winport::Variant>&) {
  if (control_id == kAccountComboId && event == dispid::kAccountComboSelChanged) {
    Query();
    return;
  }
  if (event != dispid::kClick) return;
  switch (control_id) {
    case kAllRadioId:
    case kUnfilledRadioId:
      // Both radios are set before Query reads them, so exactly one is checked. A click on the
      // unfilled radio sets 0 here and 1 below, and Query then asks for the unfilled orders.
      all_radio_.SetProperty(dispid::kCheckSet, std::int64_t{control_id == kAllRadioId ? 1 : 0});
      unfilled_radio_.SetProperty(dispid::kCheckSet, std::int64_t{control_id == kUnfilledRadioId ? 1 : 0});
      Query();
      break;
    case kQueryButtonId:
      Query();
      break;
    case kCancelAllButtonId:
      CancelAll();
      break;
    case kExcelButtonId:
      ExportGrid(grid_, cp949(u8"거래관리자__") + terminal::TodayText());
      break;
    default:
      break;
  }
}

void TradeManagerDlg::Layout(int width, int height) {
  // A size message that comes before OnInitDialog has created these two controls is ignored.
  if (!background_.hwnd() || !grid_.hwnd()) return;
  winport::MoveWindow(background_.hwnd(), 0, 0, width, height);
  StretchGrid(grid_, width, height);
}

winport::LRESULT TradeManagerDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  if (message == winport::WM_SIZE) {
    // The low word is the width and the high word the height: 0x014A0320 gives 800 by 330.
    Layout(winport::LOWORD(static_cast<winport::DWORD>(lParam)), winport::HIWORD(static_cast<winport::DWORD>(lParam)));
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace tradepilot
