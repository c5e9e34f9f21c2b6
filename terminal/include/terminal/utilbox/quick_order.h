// The utility library's quick-order dialogs (buy, sell, modify, cancel of one
// futures or options order) and their 176-byte record tagFU_JUMUN_WND_INFO.
//
// A caller fills the record (its own window at offset 0) and opens a dialog
// with vqdlg_*; the call returns at once with the dialog open (modeless).  The
// dialog is handed to the installed responder (message_box.h) as a modal
// dialog would be, so a script or the demo can fill it and press its order
// button (IDOK) or cancel (IDCANCEL).  The order goes to the trading server
// through Commgate as the TR "QUICKORD"; when its reply comes, the dialog
// sends UM_QUICKORDER_RESULT to the caller's window with the result record
// (valid during the message): its own window at offset 0, the action, the
// account, the code, the server's message, the price type, the order numbers,
// the quantity and the price in hundredths.  The caller closes the dialog by
// sending it message 2 (WM_DESTROY); the dialog then destroys itself and frees
// its object.  The password travels only to the server: it is neither logged
// nor copied into the result.  UI thread only.
#ifndef TERMINAL_UTILBOX_QUICK_ORDER_H_
#define TERMINAL_UTILBOX_QUICK_ORDER_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "winport/base/types.h"

namespace terminal {

constexpr std::size_t kJumunWndInfoSize = 176;
using JumunWndInfoBytes = std::array<winport::BYTE, kJumunWndInfoSize>;

// Actions of the result record (offset 4).
enum QuickOrderAction : std::int16_t { kQuickBuy = 0, kQuickSell = 1, kQuickModify = 2, kQuickCancel = 3 };
// Price types (offset 123).
constexpr std::int32_t kQuickPriceLimit = 0;
constexpr std::int32_t kQuickPriceMarket = 1;
constexpr std::int32_t kQuickPriceConditional = 2;

// tagFU_JUMUN_WND_INFO, field by field.  Texts are cut to their field and
// zero-filled; integers are little-endian; the price at 131 is a 32-bit float.
struct tagFU_JUMUN_WND_INFO {
  winport::HWND hWnd = 0;            //   0, 4: caller's window (request) / dialog's window (result)
  std::int16_t nKind = 0;            //   4, 2: 14 in the request; the action in the result
  std::string account;               //   6, 11
  std::string code;                  //  17, 9
  std::string password;              //  26, 11
  std::string message;               //  37, 80
  std::int16_t nUseOrderSetting = 0; // 117, 2
  std::int16_t nAutoOrder = 0;       // 119, 2
  std::int16_t nReserved = 0;        // 121, 2
  std::int32_t nPriceType = 0;       // 123, 4
  std::int32_t nValRadio = 0;        // 127, 4
  float fPrice = 0;                  // 131, 4
  std::int32_t nQtyDirect = 0;       // 135, 4
  std::int32_t nQuantity = 0;        // 139, 4
  std::string orderNo;               // 143, 8: the order modified or cancelled; in the result the order's number
  std::int32_t nResultQuantity = 0;  // 151, 4 (result)
  std::int32_t nResultPrice = 0;     // 155, 4: hundredths (result)
  std::string newOrderNo;            // 159, 17: new number of a modify or cancel (result)
};

JumunWndInfoBytes EncodeJumunWndInfo(const tagFU_JUMUN_WND_INFO& info);
// Nothing when fewer than 176 bytes are given.
std::optional<tagFU_JUMUN_WND_INFO> DecodeJumunWndInfo(std::span<const winport::BYTE> bytes);

// Each opens its dialog for the 176-byte `record` and returns 1, or 0 when
// the record is missing or names no window.  `flags` is the screens' 0x4000.
int vqdlg_FuBuyOrderDlg(int flags, const winport::BYTE* record, const char* password);
int vqdlg_FuSellJumunDlg(int flags, const winport::BYTE* record, const char* password);
int vqdlg_FuUpdateOrderDlg(int flags, const winport::BYTE* record, const char* password);
int vqdlg_FuCancelOrderDlg(int flags, const winport::BYTE* record, const char* password);

// Dialog template ids of the four dialogs (for responder scripts).
constexpr winport::UINT kQuickBuyDialog = 5101;
constexpr winport::UINT kQuickSellDialog = 5102;
constexpr winport::UINT kQuickModifyDialog = 5103;
constexpr winport::UINT kQuickCancelDialog = 5104;

// The TR the dialogs send, and its body (all fixed-width text):
// action '1' sell, '2' buy, '3' modify, '4' cancel (1); account (11);
// password (24); code (12); price type '1' limit, '3' market, '4' conditional
// (1); price in hundredths "%09d" (9); quantity "%06d" (6); number of the
// order modified or cancelled "%07d" (7).  The reply's first field is the new
// order number.
inline constexpr const char* kQuickOrderTrCode = "QUICKORD";
constexpr std::size_t kQuickOrderBodySize = 71;

struct QuickOrderRequest {
  QuickOrderAction action = kQuickBuy;
  std::string account;
  std::string password;
  std::string code;
  std::int32_t price_type = kQuickPriceLimit;
  std::int32_t price_hundredths = 0;
  std::int32_t quantity = 0;
  std::int32_t original_order = 0;
};
std::string EncodeQuickOrderBody(const QuickOrderRequest& request);

}  // namespace terminal

#endif  // TERMINAL_UTILBOX_QUICK_ORDER_H_
