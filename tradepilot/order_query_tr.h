// The two order inquiries of the order-progress pages: "pihofidw" (today's
// orders of one account, with the account's saved password) and "CHEGYUL0"
// (its unfilled orders).
//
// "pihofidw" body: the input list, then the 119-byte header (8501, the length
// of the output list), then the output list.  The input is
// 9201=account, 9001=0, 9037=0, 9204=0, 9206=0, 9202=password right-aligned
// in 8 characters, 9203=6 blanks, each id and value joined by 0x7F and the
// items by 0x1E.  The order-status page asks 13 outputs and ends its list
// with 0x1F; the trade manager asks 12 (no account) with 0x1F between them.
// "CHEGYUL0" body: the header (8511, the length of the output list), the
// input 9201=account, 9206=0, then the trade manager's 12 outputs, each led
// by 0x1F.  A zero byte follows each body and is not counted.
//
// The password goes as the text it is (a password of letters or with
// leading zeros is not a number) and only into the body; nothing here logs
// it.  Pure functions; any thread may call them.
#ifndef TRADEPILOT_ORDER_QUERY_TR_H_
#define TRADEPILOT_ORDER_QUERY_TR_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/commgate/tr_records.h"

namespace tradepilot {

inline constexpr std::string_view kOrderCheckTrCode = "pihofidw";
inline constexpr std::string_view kUnfilledTrCode = "CHEGYUL0";
inline constexpr winport::BYTE kOrderCheckRequestKind = 4;
inline constexpr winport::BYTE kUnfilledRequestKind = 1;

// Fields of an order row of the order-status page's check (13 texts).
enum OrderCheckField {
  kCheckAccount = 0,
  kCheckOrderNumber = 1,
  kCheckFilledPrice = 7,
  kCheckFilledQuantity = 8,
  kCheckUnfilledQuantity = 9,
  kCheckFieldCount = 13,
};

// Fields of an order row of the trade manager (12 texts, either TR).
enum TradeRowField {
  kTradeOrderNumber = 0,
  kTradeCode,
  kTradeName,
  kTradeSide,
  kTradeOrderPrice,
  kTradeOrderQuantity,
  kTradeFilledPrice,
  kTradeFilledQuantity,
  kTradeUnfilledQuantity,
  kTradeOriginalNumber,
  kTradeState,
  kTradeKind,
  kTradeFieldCount,
};

// Who sends "pihofidw": the lists it asks for differ.
enum class OrderCheckSender { kOrderStatus, kTradeManager };

std::string BuildOrderCheckBody(OrderCheckSender sender, std::string_view account, std::string_view password);
std::string BuildUnfilledBody(std::string_view account);

// The descriptors, replies to `window`.  The trade manager's carry the
// account in list 4.
std::unique_ptr<terminal::TR_REQUEST_INFO> BuildOrderCheckRequest(winport::HWND window, winport::BYTE window_id,
                                                                  OrderCheckSender sender, std::string_view account,
                                                                  std::string_view password);
std::unique_ptr<terminal::TR_REQUEST_INFO> BuildUnfilledRequest(winport::HWND window, winport::BYTE window_id,
                                                                std::string_view account);

// What the order-status page mends an order-log entry with, from one row of
// either inquiry's reply to its check.
struct OrderCheckRow {
  std::string account;       // blanks trimmed
  std::string order_number;  // as a plain number ("0001234" is "1234")
  std::string filled_price;
  std::string filled_quantity;
  std::string unfilled_quantity;
};

// The reply's order rows in order; a row may lack its last text, and a row
// holding fewer texts is left out.
std::vector<OrderCheckRow> ReadOrderCheckRows(const terminal::TR_REPLY_INFO& reply);

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_QUERY_TR_H_
