// Feeds arbitrary bytes to the store's sent-order journal reader, as a
// journal left on disk is read when the store opens: whatever entries it
// takes must survive writing and reading again unchanged, and what it skips
// is never more than it was given.
//
// The first byte, when odd, lets the rest past the record check: walking the
// rest record by record, each record's CRC-32 is set to its payload's, so the
// fuzzer reaches the entries' reading rather than stopping at the CRC.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "userstore/sent_order_journal.h"
#include "winport/base/bytes.h"

namespace {

void FixRecordChecks(std::string& bytes) {
  const winport::MutableByteView records(bytes.data(), bytes.size());
  std::size_t at = 0;
  while (bytes.size() - at >= 8) {
    const std::uint32_t size = winport::little_endian::Load32(records, at);
    if (size > bytes.size() - at - 8) break;
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data() + at + 8), static_cast<uInt>(size));
    winport::little_endian::Store32(records, at + 4, static_cast<std::uint32_t>(crc));
    at += 8 + size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string journal(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) != 0) FixRecordChecks(journal);
  std::string skipped;
  const std::vector<terminal::JournalEntry> entries = terminal::DecodeJournalRecords(journal, &skipped);
  if (skipped.size() > journal.size()) std::abort();
  if (entries.empty()) return 0;
  std::vector<std::vector<terminal::SqlValue>> views;
  for (const terminal::JournalEntry& entry : entries) views.push_back(terminal::EntryValues(entry));
  std::string bytes;
  terminal::EncodeJournalRecord(views, &bytes);
  skipped.clear();
  if (terminal::DecodeJournalRecords(bytes, &skipped) != entries || !skipped.empty()) std::abort();
  return 0;
}
