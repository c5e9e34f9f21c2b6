// The stream's frames: the header fields at their offsets, what each frame
// type asks of the client, and the reader that cuts the byte stream into
// frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame_parser.h"
#include "frame_reader.h"
#include "broadcast_frames.h"

namespace talkwave {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = FrameAction::Kind;
using broadcast_sim::EncodeFrame;
using broadcast_sim::FrameFields;

Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  // The cast keeps the low byte, so the values wrap, and they repeat only after 256 bytes.
  // Different seeds give payloads that cannot be mistaken for one another.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

TEST(FrameParserTest, ReadsTheHeaderFieldsBigEndianAtTheirOffsets) {
  // Written out by hand: L = 0x0000001E (30), type 9, parameter 1, payload
  // length 4, payload offset 26, payload AA BB CC DD.
  const Bytes frame = {0x00, 0x00, 0x00, 0x1E, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0x01, 0, 0, 0, 0x00, 0x00, 0x00, 0x04, 0x00, 0x1A, 0xAA, 0xBB, 0xCC, 0xDD};
  // The length counts the whole frame with its own four bytes: 26 bytes of header and 4 of payload
  // make 30.
  EXPECT_EQ(DecodeFrameLength(std::span<const std::uint8_t, 4>(frame.data(), 4)), 30u);
  // In this frame the type is at byte 4, the parameter at 16, the payload length at 20 to 23 and
  // the payload offset at 24 to 25.
  const FrameHeader header = DecodeFrameHeader(frame);
  EXPECT_EQ(header.type, 9);
  EXPECT_EQ(header.parameter, 1);
  EXPECT_EQ(header.payload_length, 4u);
  EXPECT_EQ(header.payload_offset, 26);

  const Bytes big = {0x01, 0x02, 0x03, 0x04};
  // Four different bytes, so any other byte order would give another number.
  EXPECT_EQ(DecodeFrameLength(std::span<const std::uint8_t, 4>(big.data(), 4)), 0x01020304u);
}

TEST(FrameParserTest, FieldsPastTheEndOfAShortFrameReadAsZero) {
  // The frame ends right after its type, so the parameter at byte 16 and the fields after it lie
  // past the end and must read as zero without being fetched.
  const Bytes frame = {0x00, 0x00, 0x00, 0x05, FRAME_HEARTBEAT};
  const FrameHeader header = DecodeFrameHeader(frame);
  EXPECT_EQ(header.type, FRAME_HEARTBEAT);
  EXPECT_EQ(header.parameter, 0);
  EXPECT_EQ(header.payload_length, 0u);
  EXPECT_EQ(ParseFrame(frame).kind, Kind::kHeartbeat);
  // A frame of its length bytes alone has type 0 and no voice payload.
  EXPECT_EQ(ParseFrame(Bytes{0, 0, 0, 4}).kind, Kind::kLost);
}

TEST(FrameParserTest, AcceptedLengthsRunFromFourTo4104) {
  struct Case {
    std::uint32_t length;
    bool accepted;
  };
  // The lower bound is the size of the length field itself. Both bounds are tested with their
  // neighbours, and 0xFFFFFFFF would pass as -1 if the length were compared as a signed number.
  for (const Case& c : {Case{0, false}, Case{3, false}, Case{4, true}, Case{26, true}, Case{4104, true},
                        Case{4105, false}, Case{0xFFFFFFFF, false}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(IsAcceptedFrameLength(c.length), c.accepted);
  }
}

struct ParseCase {
  std::string name;
  FrameFields fields;
  Kind kind;
  std::uint8_t parameter = 0;
  // Where the payload the client takes starts and how long it is.
  std::size_t payload_start = 0;
  std::size_t payload_size = 0;
};

// The default offset of 26 puts the payload directly after the header. Setting
// payload_length_field afterwards makes the frame claim a length other than the payload it
// carries.
FrameFields Fields(std::uint8_t type, Bytes payload, std::uint16_t offset = 26) {
  FrameFields fields;
  fields.type = type;
  fields.payload = std::move(payload);
  fields.payload_offset = offset;
  return fields;
}

TEST(FrameParserTest, EachFrameTypeAsksForItsAction) {
  FrameFields sound_on = Fields(FRAME_SOUND, {});
  sound_on.parameter = 5;
  FrameFields sound_off = Fields(FRAME_SOUND, {});
  FrameFields board_28 = Fields(FRAME_BOARD_DATA, Pattern(40, 1), 28);
  FrameFields board_one_short = board_28;
  // The frame is 28 + 40 = 68 bytes long, so a claimed 41 would end at 69, one past the end.
  board_one_short.payload_length_field = 41;  // L - 27
  FrameFields board_offset_3 = Fields(FRAME_BOARD_DATA, Pattern(10, 2), 3);
  // The claimed 33 bytes from offset 3 end exactly at the frame's 36, so the length is in order
  // and only the offset, which points into the length field, can cause the drop.
  board_offset_3.payload_length_field = 26 + 10 - 3;
  // The offset equals the frame's length, which is allowed when the payload is empty.
  FrameFields board_empty = Fields(FRAME_BOARD_DATA, {}, 26);
  FrameFields voice_one_short = Fields(7, Pattern(949, 3));
  voice_one_short.payload_length_field = 950;  // the payload would end one byte past the frame
  FrameFields voice_short_field = Fields(7, Pattern(100, 4));
  FrameFields voice_950_field = Fields(7, Pattern(100, 4));
  // With the claimed length at 950 the frame counts as voice, and then fails because the bytes are
  // not there. The same 100 bytes with a true length are reported as lost instead.
  voice_950_field.payload_length_field = 950;

  const ParseCase cases[] = {
      {"sound on", sound_on, Kind::kSound, 5},
      {"sound off", sound_off, Kind::kSound, 0},
      {"show board", Fields(FRAME_SHOW_BOARD, {}), Kind::kShowBoard},
      {"hide board", Fields(FRAME_HIDE_BOARD, {}), Kind::kHideBoard},
      {"heartbeat", Fields(FRAME_HEARTBEAT, {}), Kind::kHeartbeat},
      {"board at offset 28", board_28, Kind::kBoardFragment, 0, 28, 40},
      {"board of type 16", Fields(FRAME_BOARD_DATA_ALT, Pattern(12, 5)), Kind::kBoardFragment, 0, 26, 12},
      {"board payload one byte longer than the frame", board_one_short, Kind::kDropped},
      {"board payload offset below 4", board_offset_3, Kind::kDropped},
      {"board payload empty at the frame's end", board_empty, Kind::kBoardFragment, 0, 26, 0},
      {"type 7 with 950 bytes is voice", Fields(7, Pattern(950, 6)), Kind::kVoice, 0, 26, 950},
      {"voice payload one byte past the frame's end", voice_one_short, Kind::kDropped},
      {"type 7 with 100 bytes", voice_short_field, Kind::kLost},
      {"950 claimed, 100 there", voice_950_field, Kind::kDropped},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The action's payload points into this buffer, so the buffer has to live as long as the
    // action is read.
    const Bytes frame = EncodeFrame(c.fields);
    const FrameAction action = ParseFrame(frame);
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(action.parameter, c.parameter);
    if (c.kind == Kind::kBoardFragment || c.kind == Kind::kVoice) {
      ASSERT_EQ(action.payload.size(), c.payload_size);
      // Comparing addresses, not contents, shows that the payload is a view into the frame and
      // starts at the right offset.
      EXPECT_EQ(action.payload.data(), frame.data() + c.payload_start);
    } else {
      EXPECT_TRUE(action.payload.empty());
    }
  }
}

// Feeds a stream to a reader in pieces of `piece` bytes (0: all at once) and
// collects the frames it hands over.
std::vector<Bytes> ReadAll(const Bytes& stream, std::size_t piece, FrameReader& reader) {
  std::vector<Bytes> frames;
  // The reader passes a view, so each frame is copied to keep it after the callback returns.
  const auto collect = [&](std::span<const std::uint8_t> frame) { frames.emplace_back(frame.begin(), frame.end()); };
  // An empty stream with piece 0 gives a step of 0, but then the loop below is not entered.
  const std::size_t step = piece == 0 ? stream.size() : piece;
  for (std::size_t at = 0; at < stream.size(); at += step) {
    // The last piece may be shorter than the step, so its size is cut to what is left.
    reader.Feed(std::span(stream).subspan(at, std::min(step, stream.size() - at)), collect);
  }
  return frames;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(FrameReaderTest, HandsOverWholeFramesWhateverPiecesTheBytesArriveIn) {
  FrameFields largest = Fields(FRAME_BOARD_DATA, Pattern(4104 - 26, 9));
  const Bytes frame_4104 = EncodeFrame(largest);
  ASSERT_EQ(frame_4104.size(), 4104u);
  // One byte over the limit and placed between good frames: if the reader skipped too little or
  // too much of it, the heartbeat behind it would not be found.
  FrameFields too_long = Fields(FRAME_BOARD_DATA, Pattern(4105 - 26, 8));
  const Bytes frame_4105 = EncodeFrame(too_long);
  const Bytes heartbeat = broadcast_sim::HeartbeatFrame();
  const Bytes voice = broadcast_sim::VoiceFrame(Pattern(950, 1));
  const Bytes stream = Concat({frame_4104, frame_4105, heartbeat, voice});

  // Pieces of 1 and 3 bytes split the four-byte length itself, 0 delivers all the frames in one
  // call, and 4105 ends one byte into the second frame.
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}, std::size_t{4105}}) {
    SCOPED_TRACE(piece);
    FrameReader reader;
    const std::vector<Bytes> frames = ReadAll(stream, piece, reader);
    ASSERT_EQ(frames.size(), 3u) << "the 4105-byte frame is read whole and dropped";
    EXPECT_EQ(frames[0], frame_4104);
    EXPECT_EQ(frames[1], heartbeat);
    EXPECT_EQ(frames[2], voice);
    EXPECT_FALSE(reader.InFrame());
  }
}

TEST(FrameReaderTest, BadLengthsSkipTheirBodyAndTheStreamGoesOn) {
  const Bytes heartbeat = broadcast_sim::HeartbeatFrame();
  struct Case {
    std::string name;
    Bytes bad;
  };
  // 0x1388 is 5000, and 4996 bytes follow because the length includes its own four.
  const Case cases[] = {
      // L below 4 has no body: the next four bytes are the next length.
      {"length 2", Bytes{0, 0, 0, 2}},
      {"length 0", Bytes{0, 0, 0, 0}},
      // L above 4104 is skipped with its L - 4 bytes.
      {"length 5000", Concat({Bytes{0, 0, 0x13, 0x88}, Bytes(4996, 0xEE)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    // Pieces of 7 bytes do not line up with the lengths, so skipping also has to carry on from one
    // call to the next.
    const std::vector<Bytes> frames = ReadAll(Concat({c.bad, heartbeat}), 7, reader);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], heartbeat);
  }
}

TEST(FrameReaderTest, ALengthNoFrameHasBreaksTheStreamUntilReset) {
  const Bytes heartbeat = broadcast_sim::HeartbeatFrame();
  // 0xFFFF is 65535, the largest length that is still skipped, here with its 65531 bytes of body.
  // One more, 0x10000, breaks the stream.
  const Bytes longest_skipped = Concat({Bytes{0, 0, 0xFF, 0xFF}, Bytes(0xFFFF - 4, 0xEE)});
  struct Case {
    std::string name;
    Bytes before;  // what comes before the heartbeat
    bool in_step;
  };
  const Case cases[] = {
      {"the longest length skipped", longest_skipped, true},
      {"one byte longer", Bytes{0, 1, 0, 0}, false},
      {"a length near 2^32", Bytes{0xFF, 0xFF, 0xFF, 0xF0}, false},
      {"a heartbeat, then a length near 2^32", Concat({heartbeat, Bytes{0xFF, 0xFF, 0xFF, 0xF0}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    std::size_t heartbeats = 0;
    const auto count = [&](std::span<const std::uint8_t>) { ++heartbeats; };
    // Feed returns whether the stream is still in step. Once it has returned false it must keep
    // doing so, even for a good frame, until Reset.
    EXPECT_EQ(reader.Feed(Concat({c.before, heartbeat}), count), c.in_step);
    EXPECT_EQ(reader.Feed(heartbeat, count), c.in_step) << "a broken stream stays broken";
    if (c.in_step) {
      // One heartbeat came behind the skipped frame and one in the second call.
      EXPECT_EQ(heartbeats, 2u);
    }
    reader.Reset();
    // The count starts again, so the check below covers only what arrives after the reset.
    heartbeats = 0;
    EXPECT_TRUE(reader.Feed(heartbeat, count)) << "a new connection starts over";
    EXPECT_EQ(heartbeats, 1u);
  }
}

TEST(FrameReaderTest, AFrameCutShortWaitsForItsRestAndResetDropsIt) {
  const Bytes voice = broadcast_sim::VoiceFrame(Pattern(950, 2));
  const Bytes heartbeat = broadcast_sim::HeartbeatFrame();
  FrameReader reader;
  int count = 0;
  const auto counter = [&](std::span<const std::uint8_t>) { ++count; };

  reader.Feed(std::span(voice).first(500), counter);
  // InFrame reports that a frame has begun and is not complete, while the callback has not been
  // called yet.
  EXPECT_TRUE(reader.InFrame());
  EXPECT_EQ(count, 0);
  reader.Feed(std::span(voice).subspan(500), counter);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(reader.InFrame());

  // A half length, then a new connection: the reader starts over.
  reader.Feed(std::span(voice).first(2), counter);
  EXPECT_TRUE(reader.InFrame());
  reader.Reset();
  EXPECT_FALSE(reader.InFrame());
  // If the two bytes had outlived the reset, the heartbeat's first two would be taken as the rest
  // of that length and the frame would not be found.
  reader.Feed(heartbeat, counter);
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace talkwave
