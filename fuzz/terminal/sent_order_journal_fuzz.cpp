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
  for (const terminal::JournalEntry& entry : entries) views.push_back(terminal::EntryValues(entry));
  std::string bytes;
  terminal::EncodeJournalRecord(views, &bytes);
  if (terminal::DecodeJournalRecords(bytes) != entries) std::abort();
  return 0;
}
