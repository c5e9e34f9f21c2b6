// Feeds arbitrary bytes to the reply rows of the balance TR "JANGO001" and the
// order inquiries "pihofidw" and "CHEGYUL0", as they arrive: a reply frame's
// body is decoded, its rows handed over as the communication library hands
// them to a page, then read as the balance pages and the order pages read
// them.  A balance row must name each text it holds by the query's output
// id, in order, and be complete exactly when it holds every one; every row
// long enough for the order-status page's check is read, and only those; an
// order number shown by the order pages must be a plain number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "balance_tr.h"
#include "order_query_tr.h"
#include "page_grid.h"
#include "terminal/commgate/trading_frame.h"
#include "winport/base/text.h"

namespace {

void CheckBalanceRows(const terminal::TR_REPLY_INFO& reply, const tradepilot::BalanceQuery& query) {
  const std::vector<tradepilot::BalanceRow> rows = tradepilot::ReadBalanceRows(reply, query);
  if (rows.size() != reply.rows.size()) std::abort();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::vector<std::string>& texts = reply.rows[r];
    if (rows[r].complete != (texts.size() >= query.output_ids.size())) std::abort();
    for (std::size_t i = 0; i < query.output_ids.size(); ++i) {
      const std::string expected = i < texts.size() ? texts[i] : std::string();
      if (rows[r].Field(query.output_ids[i]) != expected) std::abort();
    }
  }
}

void CheckOrderNumber(std::string_view shown) {
  if (shown.empty() || shown != std::to_string(winport::ToInt(shown))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto frame = terminal::DecodeReplyBody(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!frame) return 0;
  terminal::TR_REPLY_INFO reply;
  reply.tr_code = frame->tr_code;
  reply.request_kind = frame->request_kind;
  if (!frame->refused) reply.rows = frame->rows;
  CheckBalanceRows(reply, tradepilot::kSquareBalanceQuery);
  CheckBalanceRows(reply, tradepilot::kGroupBalanceQuery);
  const std::vector<tradepilot::OrderCheckRow> checked = tradepilot::ReadOrderCheckRows(reply);
  std::size_t next = 0;
  for (const std::vector<std::string>& row : reply.rows) {
    if (row.size() >= tradepilot::kCheckFieldCount - 1) {
      if (next >= checked.size()) std::abort();
      const tradepilot::OrderCheckRow& read = checked[next++];
      CheckOrderNumber(read.order_number);
      if (read.account != winport::TrimView(row[tradepilot::kCheckAccount]) ||
          read.filled_quantity != row[tradepilot::kCheckFilledQuantity] ||
          read.unfilled_quantity != row[tradepilot::kCheckUnfilledQuantity]) {
        std::abort();
      }
    }
    if (row.size() >= tradepilot::kTradeFieldCount) {
      CheckOrderNumber(tradepilot::OrderNumberText(row[tradepilot::kTradeOrderNumber]));
      CheckOrderNumber(tradepilot::OrderNumberText(row[tradepilot::kTradeOriginalNumber]));
    }
  }
  if (next != checked.size()) std::abort();
  return 0;
}
