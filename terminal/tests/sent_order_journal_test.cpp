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

TEST(SentOrderJournalTest, RecordsThatCheckAreReadAroundThoseThatDoNot) {
  const std::string good = Record(kPayload);
  std::string damaged = good;
  damaged[10] ^= 1;  // a byte of the payload: its CRC no longer matches
  std::string long_head = good;
  long_head[1] ^= 1;  // its length now passes what follows
  const std::string trailing_byte = Record(kPayload + "x");  // the CRC matches but an entry does not end there
  const std::string no_tag = Record(U32(1) + std::string(1, '\1') + std::string(1, '\2') + U32(0) + U32(0));
  // Twelve bytes whose record checks but counts 2^32 - 1 entries.
  const std::string endless = Record(U32(0xFFFFFFFF));
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t entries;
    std::string skipped;
  };
  const Case cases[] = {
      {"two whole records", good + good, 2, ""},
      {"nothing", "", 0, ""},
      {"the second cut short", good + good.substr(0, good.size() - 1), 1, good.substr(0, good.size() - 1)},
      {"only part of a head", good + good.substr(0, 5), 1, good.substr(0, 5)},
      {"a damaged first record", damaged + good, 1, damaged},
      {"a damaged record between two whole ones", good + damaged + good, 2, damaged},
      {"a length that passes the next record", long_head + good + good, 2, long_head},
      {"a record cut short before whole ones", good.substr(0, 20) + good + good, 2, good.substr(0, 20)},
      {"a payload longer than its entries", trailing_byte + good, 1, trailing_byte},
      {"a value of no known kind", no_tag + good, 1, no_tag},
      {"a count of entries larger than the bytes", Record(U32(1000) + "\1"), 0, Record(U32(1000) + "\1")},
      {"a count no journal can hold", endless, 0, endless},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string skipped;
    const std::vector<JournalEntry> entries = DecodeJournalRecords(c.bytes, &skipped);
    ASSERT_EQ(entries.size(), c.entries);
    for (const JournalEntry& entry : entries) {
      ASSERT_EQ(entry.size(), 2u);
      EXPECT_EQ(std::get<std::string>(entry[0]), "\xB0\xA1" "1");
      EXPECT_EQ(std::get<std::int64_t>(entry[1]), -2);
    }
    EXPECT_EQ(skipped, c.skipped);
  }
}

}  // namespace
}  // namespace terminal
