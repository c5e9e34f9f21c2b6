// Cutting the received byte stream into frames.
#include "frame_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_protocol.h"
#include "winport/base/bytes.h"

namespace pickscan {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// A frame of `type` with `body`, its header naming `total` bytes (0: the
// real length).
ByteVector Frame(std::uint16_t type, const ByteVector& body, std::uint32_t total = 0) {
  // Sixteen header bytes, the body and the three trailer bytes FF 0D 0A: an eight-byte body makes
  // 27.
  const std::uint32_t length = static_cast<std::uint32_t>(16 + body.size() + 3);
  if (total == 0) total = length;
  ByteVector frame(16, 0);
  winport::little_endian::Store16(frame, 0, type);
  winport::little_endian::Store16(frame, 2, 16);
  winport::little_endian::Store32(frame, 4, total);
  frame.insert(frame.end(), body.begin(), body.end());
  frame.insert(frame.end(), {0xFF, 0x0D, 0x0A});
  return frame;
}

ByteVector Concat(std::initializer_list<ByteVector> parts) {
  ByteVector out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Copies out each frame the reader completes; a dropped frame shows only by its absence. The
// reader keeps its state between calls, so a stream can be split over several.
std::vector<ByteVector> ReadAll(FrameReader& reader, const ByteVector& stream) {
  std::vector<ByteVector> frames;
  for (std::uint8_t byte : stream) {
    if (auto frame = reader.Push(byte)) frames.emplace_back(frame->begin(), frame->end());
  }
  return frames;
}

const ByteVector kFirst = Frame(PT_SEARCH_RESULT, {0x64, 0, 0, 0, 0, 0, 0, 0});
const ByteVector kSecond = Frame(PT_SEARCH_HELLO, ByteVector(77, 'b'));
// The header names 28 bytes, but the first trailer ends after 21. The remaining seven split into
// pieces of 4 and 3 bytes, too short for a header.
const ByteVector kTrailerInData = Frame(PT_SEARCH_RESULT, {1, 2, 0xFF, 0x0D, 0x0A, 3, 0xFF, 0x0D, 0x0A});

TEST(FrameReaderTest, FramesEndAtTheTrailerWhenTheirLengthMatches) {
  struct Case {
    const char* name;
    ByteVector stream;
    std::vector<ByteVector> frames;
  };
  // Most streams end with a good frame, which must come out even though the piece before it was
  // dropped. The wrong headers name 20 bytes for a frame of 27, and 99 for one of 19.
  const Case cases[] = {
      {"one frame", kFirst, {kFirst}},
      {"two frames back to back", Concat({kFirst, kSecond}), {kFirst, kSecond}},
      {"trailer bytes inside the data cut the frame, which is dropped", Concat({kTrailerInData, kFirst}), {kFirst}},
      {"header naming fewer bytes is dropped", Concat({Frame(PT_SEARCH_RESULT, ByteVector(8, 1), 20), kFirst}), {kFirst}},
      {"header naming more bytes is dropped at its trailer", Concat({Frame(PT_SEARCH_RESULT, {}, 99), kFirst}), {kFirst}},
      {"trailer inside the header", Concat({ByteVector{1, 2, 0xFF, 0x0D, 0x0A}, kFirst}), {kFirst}},
      {"garbage before a frame is dropped at its trailer",
       Concat({ByteVector{9, 9, 9, 0xFF, 0x0D, 0x0A}, kSecond}), {kSecond}},
      {"no trailer yet", ByteVector(kFirst.begin(), kFirst.end() - 1), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    EXPECT_EQ(ReadAll(reader, c.stream), c.frames);
  }
}

TEST(FrameReaderTest, FrameOfTheWholeBufferIsKeptAndALongerOneIsLost) {
  // Header and trailer take 19 bytes, so this frame fills the buffer exactly and the next is one
  // byte longer. Reading kFirst afterwards shows that an overlong frame costs only itself.
  const ByteVector largest = Frame(PT_SEARCH_RESULT, ByteVector(kFrameBufferSize - 19, 'a'));
  const ByteVector too_long = Frame(PT_SEARCH_RESULT, ByteVector(kFrameBufferSize - 18, 'a'));
  FrameReader reader;
  EXPECT_EQ(ReadAll(reader, Concat({largest, too_long, kFirst})), (std::vector<ByteVector>{largest, kFirst}));
}

TEST(FrameReaderTest, ResetDropsAHalfReceivedFrame) {
  FrameReader reader;
  EXPECT_TRUE(ReadAll(reader, ByteVector(kSecond.begin(), kSecond.begin() + 40)).empty());
  reader.Reset();
  EXPECT_EQ(ReadAll(reader, kFirst), std::vector<ByteVector>{kFirst});
}

TEST(FrameReaderTest, WithoutResetAHalfFrameSpoilsTheNextOne) {
  // This is why a new connection resets the reader.
  FrameReader reader;
  // The 40 old bytes stand before kFirst's 27, so the trailer closes 67 bytes under a header
  // naming 96, and both frames are lost.
  ReadAll(reader, ByteVector(kSecond.begin(), kSecond.begin() + 40));
  EXPECT_TRUE(ReadAll(reader, kFirst).empty());
}

TEST(FrameReaderTest, ResetForgetsTrailerBytesSeenBefore) {
  // FF 0D before the reset and 0A after it make no trailer.
  FrameReader reader;
  ReadAll(reader, ByteVector{0xFF, 0x0D});
  reader.Reset();
  // If the reset kept FF 0D, this 0A would complete a trailer and kFirst would be read. Instead it
  // shifts the header by one byte, and the length reads as 6912 rather than 28.
  const ByteVector bogus = Concat({ByteVector{0x0A}, kFirst});
  EXPECT_TRUE(ReadAll(reader, bogus).empty()) << "the frame starts with a stray byte and is dropped";
  EXPECT_EQ(ReadAll(reader, kFirst), std::vector<ByteVector>{kFirst});
}

}  // namespace
}  // namespace pickscan
