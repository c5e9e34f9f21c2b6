// Feeds arbitrary bytes to the store's sent-order journal reader, as a
// journal left on disk is read when the store opens: whatever entries it
// takes must survive writing and reading again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "userstore/sent_order_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<terminal::JournalEntry> entries =
      terminal::DecodeJournalRecords(std::string_view(reinterpret_cast<const char*>(data), size));
  if (entries.empty()) return 0;
  std::vector<std::vector<terminal::SqlValue>> views;
  for (const terminal::JournalEntry& entry : entries) {
    std::vector<terminal::SqlValue>& values = views.emplace_back();
    for (const terminal::JournalValue& value : entry) {
      if (const auto* text = std::get_if<std::string>(&value)) {
        values.emplace_back(std::string_view(*text));
      } else {
        values.emplace_back(std::get<std::int64_t>(value));
      }
    }
  }
  std::string bytes;
  terminal::EncodeJournalRecord(views, &bytes);
  if (terminal::DecodeJournalRecords(bytes) != entries) std::abort();
  return 0;
}
