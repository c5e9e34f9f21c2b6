// Board fragments joined into messages, and the records read from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_record.h"
#include "board_records.h"
#include "board_stream.h"

namespace talkwave {
namespace {

using broadcast_sim::BoardFragment;
using broadcast_sim::BoardShape;
using broadcast_sim::EncodeBoardShape;
using broadcast_sim::SplitBoardMessage;
using Kind = BoardCommand::Kind;

// Multiplying by 7 gives a different value at each index below 256, since 7 and 256 share no
// factor. The 40 bytes used here are therefore distinct, and a piece that is lost, doubled or
// joined at the wrong place changes the compared string.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// Every message handed out while the fragments are fed in order.
std::vector<std::string> FeedAll(BoardStream& stream, const std::vector<std::string>& fragments) {
  std::vector<std::string> messages;
  for (const std::string& fragment : fragments) {
    // Append returns a message on the fragment that completes one and an empty optional otherwise,
    // so the result holds just the completed messages, in order of completion.
    if (auto message = stream.Append(fragment)) messages.push_back(std::move(*message));
  }
  return messages;
}

TEST(BoardStreamTest, JoinsTheSameMessageWhereverItIsSplit) {
  const std::string message = Pattern(40);
  // Chunk sizes run from 1 byte up to the whole 40-byte message, with a new stream for each size
  // so that nothing carries over.
  for (std::size_t chunk = 1; chunk <= message.size(); ++chunk) {
    BoardStream stream;
    const std::vector<std::string> fragments = SplitBoardMessage(message, 7, chunk);
    // Writing the bound as i + 1 leaves out the last fragment without subtracting from an unsigned
    // size. Each earlier fragment must return nothing, which shows that the message is not handed
    // out before its last byte.
    for (std::size_t i = 0; i + 1 < fragments.size(); ++i) EXPECT_FALSE(stream.Append(fragments[i])) << chunk;
    EXPECT_EQ(stream.Append(fragments.back()), message) << "chunk " << chunk;
  }
  // Split at one byte boundary into two unequal parts, every boundary.
  for (std::size_t cut = 0; cut <= message.size(); ++cut) {
    // The arguments of BoardFragment are message id, fragment count, index, total size and bytes.
    // At cut 0 the first part is empty, and at cut 40 the second one is; exactly one message must
    // come out in both cases.
    BoardStream stream;
    const std::vector<std::string> messages =
        FeedAll(stream, {BoardFragment(9, 2, 0, 40, message.substr(0, cut)), BoardFragment(9, 2, 1, 40, message.substr(cut))});
    // An assertion that stops the test, because the next line reads messages[0].
    ASSERT_EQ(messages.size(), 1u) << "cut " << cut;
    EXPECT_EQ(messages[0], message);
  }
}

TEST(BoardStreamTest, DropsFragmentsThatDoNotContinueTheMessage) {
  const std::string message = Pattern(40);
  // The head has 24 bytes and the tail 16, which together make the total of 40 that the fragments
  // announce.
  const std::string head = message.substr(0, 24), tail = message.substr(24);
  struct Case {
    const char* name;
    // Fed in this order to one stream; the dropped fragments are followed by the right one where
    // the message is meant to recover.
    std::vector<std::string> fragments;
    std::vector<std::string> expected;
  };
  // Completion goes by bytes, not by the fragment count: with 10 + 10 of 40 bytes after index 1 of
  // a count of 2, index 2 is still taken and brings the last 20. A tail one byte too long would
  // make 24 + 17 = 41, so it is dropped while the head is kept, and the right tail then completes
  // 40. In the restart case the 5 bytes of "stale" must vanish, or the total would not fit.
  const std::vector<Case> cases = {
      {"another message's fragment is dropped, its own completes",
       {BoardFragment(1, 2, 0, 40, head), BoardFragment(2, 2, 1, 40, tail), BoardFragment(1, 2, 1, 40, tail)},
       {message}},
      {"a fragment past the total is dropped",
       {BoardFragment(1, 2, 0, 40, head), BoardFragment(1, 2, 1, 40, tail + "x"), BoardFragment(1, 2, 1, 40, tail)},
       {message}},
      {"an out-of-order fragment is dropped, not joined in arrival order",
       {BoardFragment(1, 3, 0, 40, message.substr(0, 10)), BoardFragment(1, 3, 2, 40, message.substr(25)),
        BoardFragment(1, 3, 1, 40, message.substr(10, 15)), BoardFragment(1, 3, 2, 40, message.substr(25))},
       {message}},
      {"a fragment before any index 0 is dropped", {BoardFragment(1, 2, 1, 16, tail)}, {}},
      {"a fragment shorter than its header is dropped",
       {BoardFragment(1, 1, 0, 0, "").substr(0, 15)}, {}},
      {"a message beyond the bound is refused",
       {BoardFragment(1, 1, 0, kMaxBoardMessageSize + 1, head), BoardFragment(1, 2, 1, kMaxBoardMessageSize + 1, tail)},
       {}},
      {"the last index leaving it short waits for more",
       {BoardFragment(1, 2, 0, 40, message.substr(0, 10)), BoardFragment(1, 2, 1, 40, message.substr(10, 10)),
        BoardFragment(1, 2, 2, 40, message.substr(20))},
       {message}},
      {"a new index 0 restarts the message",
       {BoardFragment(1, 2, 0, 40, "stale"), BoardFragment(3, 2, 0, 40, head), BoardFragment(3, 2, 1, 40, tail)},
       {message}},
  };
  for (const Case& test : cases) {
    // Several cases end with an unfinished message, so each one needs its own stream.
    BoardStream stream;
    EXPECT_EQ(FeedAll(stream, test.fragments), test.expected) << test.name;
  }
}

TEST(BoardRecordTest, ReadsEveryClassAtItsOffsets) {
  // A rectangle written out by hand: tag 1, rectangle (1, 2, 300, -4), pen
  // flag 1 width 3 colour 0x00112233, brush flag 0 colour 0x00445566,
  // corner 5 x 6.
  const std::string record = std::string("\x01\x00\x01\x00", 4) +
                             std::string("\x01\0\0\0\x02\0\0\0\x2C\x01\0\0\xFC\xFF\xFF\xFF", 16) +
                             std::string("\x01\0", 2) + std::string("\0\0\0\0\x03\0\0\0\x03\0\0\0\x33\x22\x11\0", 16) +
                             std::string("\0\0", 2) + std::string("\0\0\0\0\x66\x55\x44\0\0\0\0\0", 12) +
                             std::string("\x05\0\0\0\x06\0\0\0", 8);
  // The hand-written record is little-endian: 2C 01 00 00 is 44 + 256 = 300, and FC FF FF FF is
  // -4. The rectangle starts at byte 4, the pen flag at 20, the pen at 22, the brush flag at 38,
  // the brush at 40 and the corner at 52, 60 bytes in all. The two-byte flags leave the pen's
  // four-byte fields off a four-byte boundary.
  const BoardCommand rect = ParseBoardMessage(record);
  ASSERT_EQ(rect.kind, Kind::kAddShape);
  EXPECT_EQ(rect.shape.rect, (winport::RECT{1, 2, 300, -4}));
  EXPECT_TRUE(rect.shape.has_pen);
  EXPECT_EQ(rect.shape.pen, (RecordPen{0, 3, 3, 0x00112233}));
  EXPECT_FALSE(rect.shape.has_brush);
  // The brush colour is read even though the flag says there is no brush, so a cleared flag does
  // not shift or blank the fields after it.
  EXPECT_EQ(rect.shape.brush.colour, 0x00445566u);
  EXPECT_EQ(rect.shape.corner, (winport::SIZE{5, 6}));

  const BoardCommand poly = ParseBoardMessage(EncodeBoardShape({.tag = 5, .points = {{1, 2}, {-3, 4}}}));
  ASSERT_EQ(poly.kind, Kind::kAddShape);
  EXPECT_EQ(poly.shape.points, (std::vector<winport::POINT>{{1, 2}, {-3, 4}}));

  const BoardCommand text = ParseBoardMessage(
      EncodeBoardShape({.tag = 9, .second_left = 7, .second_bottom = 8, .text = "Caf\xE9"}));
  ASSERT_EQ(text.kind, Kind::kAddShape);
  // Only the left and bottom of the second rectangle are set, to different values, so swapped or
  // shifted fields would show.
  EXPECT_EQ(text.shape.second, (winport::RECT{7, 0, 0, 8}));
  // The byte E9 alone is not valid UTF-8; the text must come through byte for byte, without
  // conversion.
  EXPECT_EQ(text.shape.text, "Caf\xE9");

  const BoardCommand picture = ParseBoardMessage(EncodeBoardShape({.tag = 11, .second_right = 9, .jpeg = "JPEG"}));
  ASSERT_EQ(picture.kind, Kind::kAddShape);
  EXPECT_EQ(picture.shape.second.right, 9);
  EXPECT_EQ(picture.shape.bytes_per_pixel, 3);
  EXPECT_EQ(picture.shape.info_header.size(), kBitmapInfoHeaderSize);
  EXPECT_EQ(picture.shape.jpeg, "JPEG");

  const BoardCommand icon = ParseBoardMessage(EncodeBoardShape({.tag = 0, .left = 4}));
  ASSERT_EQ(icon.kind, Kind::kAddShape);
  EXPECT_EQ(icon.shape.rect.left, 4);
}

TEST(BoardRecordTest, CommandsAndMalformedRecords) {
  const std::string rect = EncodeBoardShape({.tag = 3});
  const std::string poly = EncodeBoardShape({.tag = 6, .points = {{1, 1}, {2, 2}}});
  struct Case {
    const char* name;
    std::string message;
    Kind expected;
  };
  // The board's limits are inclusive: -4096 and 4096 pass, while 4097 and -4097 drop the whole
  // record. A count_field states a length that differs from the data, such as 4 for the three
  // bytes of "abc", and must be checked against what the record holds. Extra bytes after a
  // complete record do no harm, but one byte too few drops it.
  const std::vector<Case> cases = {
      {"tag 12 deletes the last shape", broadcast_sim::EncodeBoardTag(12), Kind::kDeleteLast},
      {"tag 13 clears the board", broadcast_sim::EncodeBoardTag(13), Kind::kClear},
      {"tag 14 is ignored", broadcast_sim::EncodeBoardTag(14), Kind::kIgnored},
      {"no tag at all", "\x01", Kind::kDropped},
      {"a record one byte short", rect.substr(0, rect.size() - 1), Kind::kDropped},
      {"the common part cut", rect.substr(0, 30), Kind::kDropped},
      {"a point count beyond the record", EncodeBoardShape({.tag = 6, .points = {{1, 1}}, .count_field = 2}),
       Kind::kDropped},
      {"a huge point count", EncodeBoardShape({.tag = 5, .count_field = 0xFFFFFFFF}), Kind::kDropped},
      {"a text length beyond the record", EncodeBoardShape({.tag = 8, .text = "abc", .count_field = 4}),
       Kind::kDropped},
      {"a JPEG length beyond the record", EncodeBoardShape({.tag = 10, .jpeg = "abc", .count_field = 0x7FFFFFFF}),
       Kind::kDropped},
      {"a rectangle beyond the board", EncodeBoardShape({.tag = 3, .right = 0x7FFFFFFF}), Kind::kDropped},
      {"a point beyond the board", EncodeBoardShape({.tag = 5, .points = {{0, -4097}}}), Kind::kDropped},
      {"a pen wider than the board", EncodeBoardShape({.tag = 4, .pen_width = 5000}), Kind::kDropped},
      {"a picture's second rectangle beyond the board", EncodeBoardShape({.tag = 10, .second_left = 4097}),
       Kind::kDropped},
      {"the board's edge itself", EncodeBoardShape({.tag = 1, .left = -4096, .bottom = 4096}), Kind::kAddShape},
      {"trailing bytes are left alone", poly + "zz", Kind::kAddShape},
  };
  for (const Case& test : cases) EXPECT_EQ(ParseBoardMessage(test.message).kind, test.expected) << test.name;
}

}  // namespace
}  // namespace talkwave
