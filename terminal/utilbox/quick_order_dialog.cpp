/*
 * Opens modeless dialogs that buy, sell, modify or cancel an order, starting from a packed record
 * supplied by the calling window. OK checks the input, sends one request and names the dialog as
 * the window for the replies. The server's message text is kept when it arrives, and the data
 * reply then triggers a result record sent back to the owner window. The owner ends the dialog
 * with WM_DESTROY, which is answered at once but carried out later from the message loop.
 */
#include "terminal/utilbox/quick_order_dialog.h"

#include <cmath>

#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/messages.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using winport::LPARAM;
using winport::LRESULT;
using winport::UINT;
using winport::WPARAM;

constexpr UINT kCloseSelf = winport::WM_USER + 1;
constexpr std::size_t kMessageWidth = 80;

struct ActionTraits {
  UINT template_id;
  const char8_t* caption;
};
// Indexed by the numeric value of the action, so the rows must stay in the order of
// QuickOrderAction and a new action needs a row here.
constexpr ActionTraits kActions[] = {
    {kQuickBuyDialog, u8"선물옵션 매수주문"},
    {kQuickSellDialog, u8"선물옵션 매도주문"},
    {kQuickModifyDialog, u8"선물옵션 정정주문"},
    {kQuickCancelDialog, u8"선물옵션 취소주문"},
};

const ActionTraits& Traits(QuickOrderAction action) { return kActions[static_cast<std::size_t>(action)]; }

// The record pointer carries no length: the caller must supply at least kJumunWndInfoSize readable
// bytes. The owner window must exist, because the result is sent to it.
int Open(QuickOrderAction action, const winport::BYTE* record, const char* password) {
  if (!record) return 0;
  const auto request = DecodeJumunWndInfo(std::span<const winport::BYTE>(record, kJumunWndInfoSize));
  if (!request || !winport::IsWindow(request->hWnd)) return 0;
  auto* dialog = new QuickOrderDlg(action, *request, password ? password : "");
  // Only a dialog whose window could not be created is deleted here; a created one outlives this
  // call.
  if (!dialog->CreateModeless()) {
    delete dialog;
    return 0;
  }
  // The user fills in and presses a button; the dialog may be gone afterwards.
  winport::GetResponder()->OnModalDialog(*dialog);
  return 1;
}

}  // namespace

// The price is rounded, not truncated, to hundredths because a float seldom holds it exactly:
// 250.15 is stored as about 250.149994, which truncation would turn into 25014 instead of 25015.
QuickOrderDlg::QuickOrderDlg(QuickOrderAction action, const tagFU_JUMUN_WND_INFO& request, std::string password)
    : Dialog(Traits(action).template_id),
      account(request.account),
      code(request.code),
      price_type(request.nPriceType),
      price_hundredths(static_cast<std::int32_t>(std::lround(static_cast<double>(request.fPrice) * 100.0))),
      quantity(request.nQuantity),
      original_order(winport::ToInt(request.orderNo)),
      action_(action),
      owner_(request.hWnd),
      password_(std::move(password)) {
  set_caption(winport::cp949(Traits(action).caption));
}

// Returns the first reason not to send, or an empty text when the order may go out. The upper
// limits are the widest numbers that fit the 6, 9 and 7 digit columns of the request body.
std::string QuickOrderDlg::Refusal() const {
  const bool changes_an_order = action_ == kQuickModify || action_ == kQuickCancel;
  if (winport::Trim(account).empty()) return winport::cp949(u8"계좌번호가 입력되지 않았습니다.");
  if (password_.empty()) return winport::cp949(u8"비밀번호가 입력되지 않았습니다.");
  if (winport::Trim(code).empty()) return winport::cp949(u8"종목코드가 입력되지 않았습니다.");
  if (quantity <= 0 || quantity > 999999) return winport::cp949(u8"주문수량이 올바르지 않습니다.");
  // A cancel or a market order is accepted whatever the price field holds.
  const bool priced = action_ != kQuickCancel && price_type != kQuickPriceMarket;
  if (priced && (price_hundredths <= 0 || price_hundredths > 999999999)) {
    return winport::cp949(u8"주문가격이 올바르지 않습니다.");
  }
  if (changes_an_order && (original_order <= 0 || original_order > 9999999)) {
    return winport::cp949(u8"원주문번호가 올바르지 않습니다.");
  }
  return {};
}

void QuickOrderDlg::OnOK() {
  if (sent_) return;  // one order per dialog
  if (const std::string refusal = Refusal(); !refusal.empty()) {
    winport::MessageBox(hwnd(), refusal, winport::cp949(Traits(action_).caption), winport::MB_ICONINFORMATION);
    return;
  }
  QuickOrderRequest order{action_, winport::Trim(account), password_, winport::Trim(code), price_type,
                          price_type == kQuickPriceMarket ? 0 : price_hundredths, quantity, original_order};
  auto request = std::make_unique<TR_REQUEST_INFO>();
  request->request_type = kRequestTypeTran;
  request->window_id = VQLink_GetNewMajorID(hwnd());
  request->request_kind = 1;
  request->SetTrCode(kQuickOrderTrCode);
  // Replies come back to this window, where WindowProc handles UM_TRMSG and UM_TRDATA.
  request->reply_windows = {hwnd()};
  request->SetBody(EncodeQuickOrderBody(order));
  TrRequestList list;
  list.push_back(std::move(request));
  // Set only when the request went out, so after a failed send the user can press OK again.
  sent_ = CommRequestData(hwnd(), std::move(list)) == kCommSent;
}

// For a modify or cancel the record holds both numbers: changing order 123 and getting 456 back
// gives orderNo 123 and newOrderNo 456. A new order answered with 456 has it in orderNo, and
// newOrderNo stays empty.
void QuickOrderDlg::Report(const std::string& order_number) {
  const bool changes_an_order = action_ == kQuickModify || action_ == kQuickCancel;
  tagFU_JUMUN_WND_INFO result;
  result.hWnd = hwnd();
  result.nKind = action_;
  result.account = winport::Trim(account);
  result.code = winport::Trim(code);
  result.message = winport::FixedField(message_, kMessageWidth, ' ');
  result.message = winport::TrimRight(result.message);
  result.nPriceType = price_type;
  result.orderNo = changes_an_order ? std::to_string(original_order) : order_number;
  // Quantity and price are those of the dialog, not values read from the reply.
  result.nResultQuantity = quantity;
  result.nResultPrice = price_type == kQuickPriceMarket ? 0 : price_hundredths;
  result.newOrderNo = changes_an_order ? order_number : std::string();
  const JumunWndInfoBytes bytes = EncodeJumunWndInfo(result);
  // The record is a local buffer, so it must be sent, not posted; the owner has to copy what it
  // needs before returning.
  winport::SendMessage(owner_, UM_QUICKORDER_RESULT, 0, reinterpret_cast<LPARAM>(bytes.data()));
}

LRESULT QuickOrderDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case UM_TRMSG:
      message_ = reinterpret_cast<const TR_MSG_INFO*>(lParam)->text;
      return 0;
    case UM_TRDATA: {
      const auto* reply = reinterpret_cast<const TR_REPLY_INFO*>(lParam);
      std::string number;
      // A reply without rows is still reported, with an empty number.
      if (!reply->rows.empty() && !reply->rows[0].empty()) number = winport::Trim(reply->rows[0][0]);
      Report(number);
      return 0;
    }
    case winport::WM_DESTROY:
      // The caller closes the dialog by sending this message; the window is
      // then destroyed from the loop, outside the caller's handler.
      if (!closing_) {
        // The flag lets the second WM_DESTROY, raised by DestroyWindow below, reach the base
        // class; without it the close would be posted again and again.
        closing_ = true;
        winport::PostMessage(hwnd(), kCloseSelf);
        return 0;
      }
      return Dialog::WindowProc(message, wParam, lParam);
    case kCloseSelf:
      winport::DestroyWindow(hwnd());
      return 0;
    default:
      return Dialog::WindowProc(message, wParam, lParam);
  }
}

int vqdlg_FuBuyOrderDlg(int, const winport::BYTE* record, const char* password) {
  return Open(kQuickBuy, record, password);
}
int vqdlg_FuSellJumunDlg(int, const winport::BYTE* record, const char* password) {
  return Open(kQuickSell, record, password);
}
int vqdlg_FuUpdateOrderDlg(int, const winport::BYTE* record, const char* password) {
  return Open(kQuickModify, record, password);
}
int vqdlg_FuCancelOrderDlg(int, const winport::BYTE* record, const char* password) {
  return Open(kQuickCancel, record, password);
}

}  // namespace terminal
