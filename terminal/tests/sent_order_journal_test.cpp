// The sent-order journal's records, against bytes written out by hand.
#include "userstore/sent_order_journal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace terminal {
namespace {

std::string U32(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// A whole record around `payload`: its length, its CRC-32, the payload.
std::string Record(const std::string& payload) {
  const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()));
  return U32(static_cast<std::uint32_t>(payload.size())) + U32(static_cast<std::uint32_t>(crc)) + payload;
}

// One entry: the text "가1" (CP949) and the number -2.
const std::string kPayload = U32(1) + std::string(1, '\2') + std::string(1, '\0') + U32(3) + "\xB0\xA1" "1" +
                             std::string(1, '\1') + U32(0xFFFFFFFE) + U32(0xFFFFFFFF);

TEST(SentOrderJournalTest, RecordsAreWrittenAsLaidOut) {
  const std::string text = "\xB0\xA1" "1";
  std::string out = "before";
  EncodeJournalRecord({{std::string_view(text), std::int64_t{-2}}}, &out);
  EXPECT_EQ(out, "before" + Record(kPayload));
}

TEST(SentOrderJournalTest, ReadingStopsAtTheFirstRecordThatIsNotWhole) {
  const std::string good = Record(kPayload);
  std::string damaged = good;
  damaged[10] ^= 1;  // a byte of the payload: its CRC no longer matches
  const std::string trailing_byte = Record(kPayload + "x");  // the CRC matches but an entry does not end there
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t entries;
  };
  const Case cases[] = {
      {"two whole records", good + good, 2},
      {"nothing", "", 0},
      {"the second cut short", good + good.substr(0, good.size() - 1), 1},
      {"only part of a head", good + good.substr(0, 5), 1},
      {"a damaged first record hides the next", damaged + good, 0},
      {"a payload longer than its entries", trailing_byte + good, 0},
      {"a count of entries larger than the bytes", Record(U32(1000) + "\1"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<JournalEntry> entries = DecodeJournalRecords(c.bytes);
    ASSERT_EQ(entries.size(), c.entries);
    for (const JournalEntry& entry : entries) {
      ASSERT_EQ(entry.size(), 2u);
      EXPECT_EQ(std::get<std::string>(entry[0]), "\xB0\xA1" "1");
      EXPECT_EQ(std::get<std::int64_t>(entry[1]), -2);
    }
  }
}

}  // namespace
}  // namespace terminal
