/*
 * Checks how a history reply is parsed: fixed-size middle headers first, then the data blocks they
 * describe, one behind the other. A reply that does not hold what its headers promise is refused
 * as a whole.
 */
#include "history_reply.h"

#include <gtest/gtest.h>

#include "screen_bus.h"

namespace quotehub {
namespace {

using testing::Int32s;
using testing::MiddleHeaderBytes;

TEST(HistoryReplyTest, MiddleHeadersAreReadAtTheirOffsets) {
  // The mask is written as one number and read as bytes from its top end: 0xE0000001 becomes E0,
  // 00, 00, 01.
  const std::string bytes = MiddleHeaderBytes(10005930, 0xE0000001, 113, 7, 32000);
  const auto headers = ReadMiddleHeaders(bytes, 1);
  ASSERT_TRUE(headers);
  const MiddleHeader& h = (*headers)[0];
  EXPECT_EQ(h.code, 10005930);
  EXPECT_EQ(h.mask, (FieldMask{0xE0, 0, 0, 1}));
  EXPECT_EQ(h.version, 113);
  EXPECT_EQ(h.count, 7);
  EXPECT_EQ(h.data_type, 32000);
  EXPECT_FALSE(ReadMiddleHeaders(bytes, 2));
  EXPECT_FALSE(ReadMiddleHeaders(bytes, -1));
  EXPECT_FALSE(ReadReplyHeader(std::string(39, '\0')));
}

TEST(HistoryReplyTest, FullRecordsAreCopiedWholeAndBlocksFollowEachOther) {
  const std::string stock = Int32s({1, 2, 3, 4, 5, 6, 7, 8, 9});
  const std::string us = Int32s({11, 12, 13, 14, 15, 16, 17, 18});
  const auto headers = ReadMiddleHeaders(
      MiddleHeaderBytes(10005930, 0, 0, 1, kFullRecords) + MiddleHeaderBytes(90000001, 0, 0, 2, kFullRecords), 2);
  ASSERT_TRUE(headers);
  // The stock block takes 36 bytes, so the second block starts there and its two 32-byte records
  // end at 100. With one of them missing, even the complete first block is not returned.
  const auto results = DecodeChartReply(*headers, stock + us + us);
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), 2u);
  EXPECT_EQ(std::string((*results)[0][0].begin(), (*results)[0][0].end()), stock);
  ASSERT_EQ((*results)[1].size(), 2u);
  EXPECT_EQ(std::string((*results)[1][1].begin(), (*results)[1][1].end()), us);
  EXPECT_FALSE(DecodeChartReply(*headers, stock + us));
}

}  // namespace
}  // namespace quotehub
