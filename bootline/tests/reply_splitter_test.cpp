// The reply splitter against replies written out by hand.
#include "gateway/reply_splitter.h"

#include <gtest/gtest.h>

#include "bytes.h"

namespace bootline {
namespace {

using testing::ToBytes;
using namespace std::string_literals;

constexpr winport::HWND kBlockWindow = 8;

// A reply: TR header (kind, reply flags, id 1) and data.
Bytes Reply(char kind, std::uint8_t reply_flags, const std::string& data) {
  TrHeader tr;
  tr.kind = kind;
  tr.reply_flags = reply_flags;
  tr.major_id = 1;
  // Matches the data exactly; a test that wants a reply cut short has to shorten the finished
  // bytes.
  tr.data_length = static_cast<int>(data.size());
  const auto header = EncodeTrHeader(tr);
  return ToBytes(std::string(header.begin(), header.end()) + data);
}

// Describes one block, so each list holds one entry. The three numbers decide how the block is
// measured: by a count field of count_digits digits, by a fixed count or, with both 0, by as many
// whole records as fit. With record_size 0 as well, the block is text.
TrRequest Descriptor(std::uint16_t count_digits, std::uint16_t fixed_count, std::uint16_t record_size) {
  TrRequest request;
  request.major_id = 1;
  request.minor_id = 9;
  request.block_windows = {kBlockWindow};
  request.count_digits = {count_digits};
  request.fixed_counts = {fixed_count};
  request.block_values = {0xCAFE};
  request.record_sizes = {record_size};
  return request;
}

// A '$' block: 119-byte header with the text length at 114, the text, a zero.
std::string DollarBlock(const std::string& text, const char* length = nullptr) {
  std::string header = "$" + std::string(113, 'h');
  // Pads the length to five digits, so 5 bytes give 00005; a text over 99999 bytes would make the
  // pad count wrap. A given length is written as it is, which lets a test claim a false one.
  header += length != nullptr ? std::string(length) : std::string(5 - std::to_string(text.size()).size(), '0') +
                                                           std::to_string(text.size());
  return header + text + '\0';
}

TEST(ReplySplitterTest, AMessageBeforeABinaryBlock) {
  const std::string header = "0123456789\0\x0A"s;  // its last byte: a 10-byte message
  // The 32 data bytes are a 12-byte message header, 10 bytes of message and 10 bytes of block.
  // Flag 0x40 announces the message, which comes off before the block is measured.
  const auto split = SplitTrReply(Reply('L', 0x40, header + "ten bytes!" + "RECORD0001"), Descriptor(0, 0, 10));
  ASSERT_TRUE(split);
  ASSERT_TRUE(split->message);
  // The message has a kind of its own, not the L of the reply.
  EXPECT_EQ(split->message->kind, 'M');
  EXPECT_EQ(split->message->text, "ten bytes!");
  EXPECT_EQ(std::string(split->message->header.begin(), split->message->header.end()), header);
  ASSERT_EQ(split->blocks.size(), 1u);
  EXPECT_EQ(split->blocks[0].wParam, 1u);
  EXPECT_EQ(split->blocks[0].info.block_length, 10u);
  EXPECT_EQ(split->blocks[0].info.records, (std::vector<std::vector<std::string>>{{"RECORD0001"}}));
  EXPECT_EQ(split->blocks[0].info.values, std::vector<std::uint32_t>{0xCAFE});
  EXPECT_EQ(split->blocks[0].info.minor_id, 9);
  EXPECT_TRUE(split->done);
}

TEST(ReplySplitterTest, AMessageOnlyReplyHasNoEnd) {
  const auto split = SplitTrReply(Reply('E', 0, "server says no"), Descriptor(0, 0, 10));
  ASSERT_TRUE(split && split->message);
  EXPECT_EQ(split->message->kind, 'E');
  EXPECT_EQ(split->message->text, "server says no");
  // This reply carries no message header, so the splitter supplies one: zeros except for the
  // character 2 at byte 10.
  std::array<std::uint8_t, 12> header{};
  header[10] = '2';
  EXPECT_EQ(split->message->header, header);
  EXPECT_TRUE(split->blocks.empty());
  EXPECT_FALSE(split->done);
}

TEST(ReplySplitterTest, BlocksAreSplitAsTheDescriptorSays) {
  using Records = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    std::uint8_t reply_flags;
    TrRequest descriptor;
    std::string data;
    winport::WPARAM wParam;
    Records records;
    std::uint32_t block_length;
  };
  // Binary blocks come back as one joined string with wParam 1 and their length; text blocks are
  // cut into fields and records, with wParam 0 and length 0. From 35 bytes, records of 10 take 30
  // and drop 5; count 0003 of 1-byte records takes abc and leaves def; a fixed 2 times 3 takes 6
  // of 8 bytes.
  const Case cases[] = {
      {"'$' block of fields and records", 0, Descriptor(0, 0, 0), DollarBlock("a\x1F" "b\x0A" "c"), 0,
       Records{{"a", "b"}, {"c"}}, 0},
      {"'$' block without text", 0, Descriptor(0, 0, 0), DollarBlock("", "00000"), 0, Records{}, 0},
      {"whole records of the record size", 0, Descriptor(0, 0, 10), std::string(35, 'r'), 1,
       Records{{std::string(30, 'r')}}, 30},
      {"a count field", 0, Descriptor(4, 0, 1), "0003abcdef", 1, Records{{"abc"}}, 3},
      {"a fixed count", 0, Descriptor(0, 2, 3), "abcdefgh", 1, Records{{"abcdef"}}, 6},
      {"a text record", kReplyIsText, Descriptor(0, 0, 0), "x\x1Fy\x1Erest", 0, Records{{"x", "y"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto split = SplitTrReply(Reply('L', c.reply_flags, c.data), c.descriptor);
    ASSERT_TRUE(split);
    EXPECT_TRUE(split->unreadable.empty());
    EXPECT_TRUE(split->done);
    ASSERT_EQ(split->blocks.size(), 1u);
    EXPECT_EQ(split->blocks[0].wParam, c.wParam);
    EXPECT_EQ(split->blocks[0].info.records, c.records);
    EXPECT_EQ(split->blocks[0].info.block_length, c.block_length);
  }
}

TEST(ReplySplitterTest, AnEmptyReplyIsOnlyTheEnd) {
  const auto split = SplitTrReply(Reply('D', 0, ""), Descriptor(0, 0, 10));
  ASSERT_TRUE(split);
  EXPECT_TRUE(split->done);
  EXPECT_FALSE(split->message);
  EXPECT_TRUE(split->blocks.empty());
}

TEST(ReplySplitterTest, LengthsPastTheReplyStopTheSplit) {
  struct Case {
    const char* name;
    std::uint8_t reply_flags;
    TrRequest descriptor;
    std::string data;
  };
  // Each row is too short for what it claims or has a number that is not all digits. 0x50 promises
  // 80 message bytes where 5 follow; 0099 records of 10 bytes need 990 where 3 remain.
  const Case cases[] = {
      {"message length past the data", 0x40, Descriptor(0, 0, 1), "0123456789\0\x50short"s},
      {"message header cut short", 0x40, Descriptor(0, 0, 1), "0123"},
      {"'$' header cut short", 0, Descriptor(0, 0, 0), "$" + std::string(50, 'h')},
      {"'$' text past the reply", 0, Descriptor(0, 0, 0), DollarBlock("abc", "00999")},
      {"'$' length not digits", 0, Descriptor(0, 0, 0), DollarBlock("abc", "0x003")},
      {"count field not digits", 0, Descriptor(4, 0, 1), "00x3abc"},
      {"count field cut short", 0, Descriptor(4, 0, 1), "00"},
      {"more records than bytes", 0, Descriptor(4, 0, 10), "0099abc"},
      {"fixed count past the data", 0, Descriptor(0, 1, 342), std::string(100, 'r')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto split = SplitTrReply(Reply('L', c.reply_flags, c.data), c.descriptor);
    ASSERT_TRUE(split);
    // A bad block still yields a result: unreadable is filled, no block is handed out, and done
    // stays false so that it cannot pass for a finished reply.
    EXPECT_FALSE(split->unreadable.empty());
    EXPECT_FALSE(split->done);
    EXPECT_TRUE(split->blocks.empty());
  }
  Bytes cut = Reply('L', 0, "abcdef");
  // The header still says 6 bytes while 4 are left. That gives no result at all, unlike the bad
  // blocks above.
  cut.resize(cut.size() - 2);
  EXPECT_FALSE(SplitTrReply(cut, Descriptor(0, 0, 1)));
}

}  // namespace
}  // namespace bootline
