// Feeds arbitrary bytes to the order TR's reply decoder as the screen reads a
// reply block: it must never read past the data, never hand out more records
// than the block holds or its count declares, and mark a record refused
// exactly when the header or the record says so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "order_tr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  const auto reply = tradepilot::DecodeOrderReply(block);
  if (size <= tradepilot::kOrderReplyHeaderSize) {
    if (reply) std::abort();
    return 0;
  }
  if (!reply) std::abort();
  const std::size_t room = size < tradepilot::kOrderHeaderSize
                               ? 0
                               : (size - tradepilot::kOrderHeaderSize) / tradepilot::kOrderReplyRecordSize;
  if (reply->records.size() > room) std::abort();
  if (reply->declared_count >= 0 && reply->records.size() > static_cast<std::size_t>(reply->declared_count)) std::abort();
  for (const auto& record : reply->records) {
    if (record.refused != (reply->all_refused || record.result_flag == 1)) std::abort();
    if (record.order_number.size() > 7 || record.message.size() > 80) std::abort();
  }
  return 0;
}
