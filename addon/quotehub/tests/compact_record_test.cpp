/*
 * Checks how packed market records are measured, expanded and turned into chart records. A code
 * selects a field table, a four-byte mask says which of its fields are present, and the two
 * together give the packed length and the zero-filled full record. The later tests run whole
 * blocks through GetChartDataList, which returns the offset behind the block, or -1 when the block
 * cannot be read. A block may also be consumed without producing records, so the tests check the
 * returned offset and the list separately.
 */
#include "compact_record.h"

#include <gtest/gtest.h>

#include <numeric>

#include "history_reply.h"
#include "screen_bus.h"

namespace quotehub {
namespace {

using testing::Int32s;

TEST(CompactRecordTest, EachKindHasItsTableOrNone) {
  struct Case {
    std::int32_t acode;
    std::size_t fields;
    std::size_t full_size;
  };
  // One code from each ten-million range that has a table. The full size is not always four bytes
  // per field: 30001001 has 10 fields in 36 bytes, because its last two take 1 and 3 bytes (8 * 4
  // + 1 + 3).
  const Case cases[] = {{10005930, 9, 36},   {20000001, 9, 36},   {30001001, 10, 36},  {40000001, 24, 96},
                        {50000001, 29, 116}, {70000001, 17, 308}, {90000001, 8, 32},   {100000001, 29, 152},
                        {110000001, 12, 84}, {120000001, 17, 212}};
  for (const Case& c : cases) {
    const FieldTable* table = FieldTableOf(c.acode);
    ASSERT_NE(table, nullptr) << c.acode;
    EXPECT_EQ(table->widths.size(), c.fields) << c.acode;
    EXPECT_EQ(table->full_size, c.full_size) << c.acode;
  }
  // Ranges 0, 6, 8 and 13 and a negative code have no table. PackedLength then answers -1 even
  // with all mask bits set, so a null table is a valid argument.
  for (const std::int32_t acode : {1, 60000001, 80000001, 130000001, -10000000}) {
    EXPECT_EQ(FieldTableOf(acode), nullptr) << acode;
    EXPECT_EQ(PackedLength({0xFF, 0xFF, 0xFF, 0xFF}, FieldTableOf(acode)), -1) << acode;
  }
}

TEST(CompactRecordTest, TheMaskNamesFieldsFromTheTopBitOfItsFirstByte) {
  // 0xE0 is 1110 0000, which marks fields 0 to 2; the lowest bit of the fourth byte is field 3 * 8
  // + 7 = 31. Field 32 lies outside the mask and reads as absent.
  const FieldMask mask{0xE0, 0x00, 0x00, 0x01};
  EXPECT_TRUE(IsFieldPresent(mask, 0));
  EXPECT_TRUE(IsFieldPresent(mask, 2));
  EXPECT_FALSE(IsFieldPresent(mask, 3));
  EXPECT_TRUE(IsFieldPresent(mask, 31));
  EXPECT_FALSE(IsFieldPresent(mask, 32));
  const FieldTable* index = FieldTableOf(30001001);
  EXPECT_EQ(PackedLength({0x00, 0xC0, 0, 0}, index), 4);  // the byte and the 3 bytes after f8
}

TEST(CompactRecordTest, AbsentFieldsExpandToZero) {
  const FieldTable& stock = *FieldTableOf(10005930);
  const FieldMask mask{0xE0, 0, 0, 0};
  EXPECT_EQ(PackedLength(mask, &stock), 12);
  // Filled with 0xEE so that a byte the expansion fails to write shows up in the comparison.
  std::vector<unsigned char> full(36, 0xEE);
  EXPECT_EQ(ExpandRecord(full, Int32s({1, 2, 3}), mask, stock), 36u);
  const std::string expected = Int32s({1, 2, 3, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(std::string(full.begin(), full.end()), expected);
}

// Compact blocks through the chart decoder.
class CompactBlockTest : public ::testing::Test {
 protected:
  static MiddleHeader Block(std::int32_t acode, FieldMask mask, std::int32_t version, std::int32_t count,
                            std::int32_t data_type) {
    return {acode, mask, version, count, data_type};
  }
};

TEST_F(CompactBlockTest, EveryVersionFrom111To116IsExpandedIntoDayRecords) {
  // The mask 0xFF 0x80 marks nine fields of four bytes, hence the 36 bytes consumed. All values
  // differ, so the expected record shows where each one lands.
  const std::string data = Int32s({1, 2, 3, 4, 5, 6, 7, 8, 9});
  for (std::int32_t version = 110; version <= 117; ++version) {
    ChartRecordList list;
    const std::int64_t end =
        GetChartDataList(list, data, 0, Block(10005930, {0xFF, 0x80, 0, 0}, version, 1, kDayRecords));
    EXPECT_EQ(end, 36) << version;  // consumed whatever the version
    if (version < 111 || version > 116) {
      EXPECT_TRUE(list.empty()) << version;
      continue;
    }
    ASSERT_EQ(list.size(), 1u) << version;
    // The fourth value moves behind the seventh, the eighth fills two slots, the ninth is not
    // carried over, and the last two slots are zero.
    const std::string expected = Int32s({1, 2, 3, 5, 6, 7, 4, 8, 8, 0, 0});
    EXPECT_EQ(std::string(list[0].begin(), list[0].end()), expected) << version;
  }
}

TEST_F(CompactBlockTest, IndexRecordsBecomeCloseOrDayRecordsByDataType) {
  // Two records of f1..f4 only.
  const std::string data = Int32s({1, 2, 3, 4, 11, 12, 13, 14});
  struct Case {
    std::int32_t data_type;
    std::size_t records;
    std::size_t record_size;
  };
  // Mask 0xF0 packs four fields, 16 bytes a record, so two records take 32 bytes. Type 32001
  // yields no records here, yet its bytes are still consumed so that a following block would be
  // found.
  for (const Case& c : {Case{kIndexCloseRecords, 2, kJisuCloseDataSize}, Case{kDayRecords, 2, kChartDayDataSize},
                        Case{32001, 0, 0}}) {
    ChartRecordList list;
    EXPECT_EQ(GetChartDataList(list, data, 0, Block(30001001, {0xF0, 0, 0, 0}, 111, 2, c.data_type)), 32);
    ASSERT_EQ(list.size(), c.records) << c.data_type;
    if (c.records > 0) {
      EXPECT_EQ(list[1].size(), c.record_size);
    }
  }
  ChartRecordList list;
  GetChartDataList(list, data, 0, Block(30001001, {0xF0, 0, 0, 0}, 111, 2, kIndexCloseRecords));
  EXPECT_EQ(std::string(list[1].begin(), list[1].end()), Int32s({11, 12, 13, 14}));
}

TEST_F(CompactBlockTest, OverseasDayRecordsAndStockCloseRecords) {
  const std::string data = Int32s({1, 2, 3, 4, 5, 6, 7, 8});
  ChartRecordList us;
  EXPECT_EQ(GetChartDataList(us, data, 0, Block(90000001, {0xFF, 0, 0, 0}, 116, 1, kDayRecords)), 32);
  EXPECT_EQ(us.size(), 1u);
  ChartRecordList stock;
  // A stock block asked for as index close records is skipped: its 32 bytes are consumed and the
  // list stays empty.
  EXPECT_EQ(GetChartDataList(stock, data, 0, Block(10005930, {0xFF, 0, 0, 0}, 116, 1, kIndexCloseRecords)), 32);
  EXPECT_TRUE(stock.empty());
}

TEST_F(CompactBlockTest, BlocksThatCannotBeMeasuredOrPassTheDataAreRefused) {
  const std::string data = Int32s({1, 2, 3});
  struct Case {
    const char* what;
    MiddleHeader block;
    std::int64_t offset;
  };
  // The data is 12 bytes long. Mask 0xF0 needs 16 for a single record; mask 0x80 needs 4 per
  // record, so the last of four would end at 16. Code 40000001 has a field table but is still
  // refused, and offset 13 already lies behind the data.
  const Case cases[] = {
      {"record past the end", Block(10005930, {0xF0, 0, 0, 0}, 111, 1, kDayRecords), 0},
      {"second record past the end", Block(10005930, {0x80, 0, 0, 0}, 111, 4, kDayRecords), 0},
      {"negative count", Block(10005930, {0x80, 0, 0, 0}, 111, -1, kDayRecords), 0},
      {"kind without table", Block(60000001, {0x80, 0, 0, 0}, 111, 1, kDayRecords), 0},
      {"futures have no chart records", Block(40000001, {0x80, 0, 0, 0}, 111, 1, kDayRecords), 0},
      {"offset past the data", Block(10005930, {0x80, 0, 0, 0}, 111, 1, kDayRecords), 13},
      {"too many empty records", Block(10005930, {0, 0, 0, 0}, 111, kMaxEmptyRecords + 1, kDayRecords), 0},
  };
  for (const Case& c : cases) {
    ChartRecordList list;
    EXPECT_EQ(GetChartDataList(list, data, c.offset, c.block), -1) << c.what;
  }
  ChartRecordList empty_records;
  // An empty mask packs a record into 0 bytes, so the data length cannot limit the count;
  // kMaxEmptyRecords does. Three such records are accepted, and the offset stays at 0.
  EXPECT_EQ(GetChartDataList(empty_records, data, 0, Block(10005930, {0, 0, 0, 0}, 111, 3, kDayRecords)), 0);
  EXPECT_EQ(empty_records.size(), 3u);
}

}  // namespace
}  // namespace quotehub
