/*
 * Builds the request bodies of two order inquiries and reads order rows back from a reply. Each
 * body joins an input list of id and value pairs, a header that states the output list's length,
 * and the output list itself, so the output list is built and measured before the parts are
 * joined. The request builders then wrap a body with its TR code, window and request kind. Nothing
 * is kept between calls.
 */
#include "order_query_tr.h"

#include <initializer_list>
#include <utility>

#include "page_grid.h"
#include "terminal/utilbox/util.h"
#include "tr_request_builder.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

constexpr int kOrderCheckNumber = 8501;
constexpr int kUnfilledNumber = 8511;
constexpr int kPasswordWidth = 8;

// The order matters: TradeRowField counts the positions here, and OrderCheckField the same
// positions moved up by one for the "9201" put in front. "910" stands at 6, which is
// kTradeFilledPrice, and so at 7 for kCheckFilledPrice.
constexpr std::string_view kTradeOutputs[] = {"9203", "9001", "302", "905", "901", "900",
                                              "910",  "911",  "902", "904", "913", "906"};

// Items "id 0x7F value" joined by 0x1E.  Values are put in after the marks,
// so a '.' or '|' in a value stays what it is.
std::string InputList(std::initializer_list<std::pair<std::string_view, std::string>> items) {
  std::string input;
  for (const auto& [id, value] : items) {
    // The mark goes in front of each item but the first, so the list ends without one.
    if (!input.empty()) input += kItemMark;
    input += id;
    input += kValueMark;
    input += value;
  }
  return input;
}

// With a leading mark the 12 ids take 38 + 12 = 50 bytes; without it the marks stand only between
// the ids and the list takes 38 + 11 = 49.
std::string TradeOutputs(bool leading_mark) {
  std::string list;
  for (std::string_view id : kTradeOutputs) {
    if (leading_mark || !list.empty()) list += kFieldMark;
    list += id;
  }
  return list;
}

}  // namespace

std::string BuildOrderCheckBody(OrderCheckSender sender, std::string_view account, std::string_view password) {
  const std::string input = InputList({{"9201", std::string(account)},
                                       {"9001", "0"},
                                       {"9037", "0"},
                                       {"9204", "0"},
                                       {"9206", "0"},
                                       {"9202", terminal::CUtil::PadLeft(password, kPasswordWidth, ' ')},
                                       {"9203", std::string(6, ' ')}});
  std::string output;
  if (sender == OrderCheckSender::kOrderStatus) {
    // The account id and the closing mark make this 4 + 1 + 49 + 1 = 55 bytes, and that is the
    // length the header states.
    output = std::string("9201") + kFieldMark + TradeOutputs(false) + kFieldMark;
  } else {
    output = TradeOutputs(false);
  }
  std::string body = input + QueryHeader(kOrderCheckNumber, output.size()) + output;
  // Added once the header is made, so the stated length stays that of the output list alone.
  body += '\0';
  return body;
}

std::string BuildUnfilledBody(std::string_view account) {
  const std::string output = TradeOutputs(true);
  // The header leads and the input follows it here, the reverse of the order check's body.
  std::string body = QueryHeader(kUnfilledNumber, output.size()) +
                     InputList({{"9201", std::string(account)}, {"9206", "0"}}) + output;
  body += '\0';
  return body;
}

std::unique_ptr<terminal::TR_REQUEST_INFO> BuildOrderCheckRequest(winport::HWND window, winport::BYTE window_id,
                                                                  OrderCheckSender sender, std::string_view account,
                                                                  std::string_view password) {
  auto info = NewTrRequest(TrHead{.request_type = terminal::kRequestTypeTran,
                                  .options = {0, 2, 0},
                                  .window_id = window_id,
                                  .request_kind = kOrderCheckRequestKind,
                                  .tr_code = kOrderCheckTrCode},
                           window, BuildOrderCheckBody(sender, account, password));
  // The trade manager's output list has no "9201", so the account travels with the request
  // instead.
  if (sender == OrderCheckSender::kTradeManager) info->texts = {std::string(account)};
  return info;
}

std::unique_ptr<terminal::TR_REQUEST_INFO> BuildUnfilledRequest(winport::HWND window, winport::BYTE window_id,
                                                                std::string_view account) {
  auto info = NewTrRequest(TrHead{.request_type = terminal::kRequestTypeInquiry,
                                  .options = {8, 2, 0},
                                  .window_id = window_id,
                                  .request_kind = kUnfilledRequestKind,
                                  .tr_code = kUnfilledTrCode},
                           window, BuildUnfilledBody(account));
  info->texts = {std::string(account)};
  return info;
}

std::vector<OrderCheckRow> ReadOrderCheckRows(const terminal::TR_REPLY_INFO& reply) {
  std::vector<OrderCheckRow> rows;
  for (const std::vector<std::string>& f : reply.rows) {
    // Twelve texts are enough, as the highest index read below is 9.
    if (f.size() < kCheckFieldCount - 1) continue;
    rows.push_back({std::string(winport::TrimView(f[kCheckAccount])), OrderNumberText(f[kCheckOrderNumber]),
                    f[kCheckFilledPrice], f[kCheckFilledQuantity], f[kCheckUnfilledQuantity]});
  }
  return rows;
}

}  // namespace tradepilot
