// Voice blocks decoded with Speex narrowband, sample by sample as the player
// takes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "voice_source.h"
#include "speex_reference.h"
#include "voice_decoder.h"

namespace talkwave {
namespace {

// Checks the way from a Speex payload to playable bytes in its separate steps: samples cut to 16
// bits, a whole block decoded, and the block laid out as bytes. Decoded blocks are held against a
// reference decode, and the edge cases use values set by hand.
TEST(VoiceDecoderTest, SamplesAreClippedToPlusMinus32000AndCutTowardZero) {
  struct Case {
    float sample;
    std::int16_t pcm;
  };
  const Case cases[] = {
      {40000.0f, 32000}, {-40000.0f, -32000}, {32000.7f, 32000}, {-1.9f, -1}, {1.9f, 1}, {0.4f, 0},
      {std::numeric_limits<float>::infinity(), 32000}, {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    EXPECT_EQ(SampleToPcm(c.sample), c.pcm);
  }
}

// DecodeVoiceBlock builds a new decoder for each block, so the later blocks also show that a block
// decodes without the one before it.
TEST(VoiceDecoderTest, ABlockDecodesToWhatLibspeexMakesOfIt) {
  broadcast_sim::VoiceSource source;
  for (int block_number = 0; block_number < 3; ++block_number) {
    SCOPED_TRACE(block_number);
    const broadcast_sim::VoiceBlock block = source.NextBlock();
    const PcmBlock pcm = DecodeVoiceBlock(block);
    const std::vector<std::int16_t> expected = testing::ReferenceDecode(block);
    ASSERT_EQ(expected.size(), pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), expected.begin()));
    // The tone is there: the block is far from silent.
    double energy = 0;
    for (const std::int16_t sample : pcm) energy += std::abs(sample);
    EXPECT_GT(energy / pcm.size(), 1000.0);
  }
}

TEST(VoiceDecoderTest, AFrameThatDoesNotDecodeIsSilenceNotTheFrameBeforeIt) {
  broadcast_sim::VoiceSource source;
  broadcast_sim::VoiceBlock block = source.NextBlock();
  // Frame 1 asks for narrowband mode 9, which does not exist.
  std::fill(block.begin() + 38, block.begin() + 76, 0x48);
  // Speex reads one wideband bit and then four mode bits; 0x48 is 0 1001 000, which gives mode 9.
  const PcmBlock pcm = DecodeVoiceBlock(block);
  const auto frame = [&](std::size_t k) {
    return std::span<const std::int16_t>(pcm).subspan(k * kSamplesPerSpeexFrame, kSamplesPerSpeexFrame);
  };
  // Frame 0 must carry sound, or samples left over from it could not be told from silence in frame
  // 1.
  EXPECT_TRUE(std::ranges::any_of(frame(0), [](std::int16_t s) { return s != 0; }));
  EXPECT_TRUE(std::ranges::all_of(frame(1), [](std::int16_t s) { return s == 0; }));
}

TEST(VoiceDecoderTest, PcmBytesAreLittleEndian) {
  PcmBlock block{};
  block[0] = 0x1234;
  // As 16 bits, -2 is 0xFFFE, so 0xFE comes first.
  block[1] = -2;
  const auto bytes = PcmBytes(block);
  EXPECT_EQ(bytes[0], 0x34);
  EXPECT_EQ(bytes[1], 0x12);
  EXPECT_EQ(bytes[2], 0xFE);
  EXPECT_EQ(bytes[3], 0xFF);
}

}  // namespace
}  // namespace talkwave
