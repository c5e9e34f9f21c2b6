// Decoding of one voice block with Speex narrowband.
//
// A block is 25 Speex frames of 38 bytes back to back; each decodes to 160
// samples at 8000 Hz, so a block gives 4000 samples (0.5 s).  Every block
// gets a decoder of its own with the perceptual enhancer off, as the
// broadcaster encodes each block on its own.  A frame that does not decode
// gives silence, never the samples of the frame before it.
//
// A pure function; callable from any thread.
#ifndef TALKWAVE_VOICE_DECODER_H_
#define TALKWAVE_VOICE_DECODER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "frame_parser.h"

namespace talkwave {

inline constexpr std::size_t kSpeexFrameBytes = 38;
inline constexpr std::size_t kSpeexFramesPerBlock = 25;
inline constexpr std::size_t kSamplesPerSpeexFrame = 160;
inline constexpr std::size_t kSamplesPerBlock = kSpeexFramesPerBlock * kSamplesPerSpeexFrame;
inline constexpr std::size_t kPcmBlockBytes = kSamplesPerBlock * 2;
static_assert(kSpeexFrameBytes * kSpeexFramesPerBlock == kVoicePayloadSize);

using PcmBlock = std::array<std::int16_t, kSamplesPerBlock>;

// A decoded sample as the player takes it: clipped to +-32000, then cut
// toward zero to a 16-bit value.
std::int16_t SampleToPcm(float sample);

PcmBlock DecodeVoiceBlock(std::span<const std::uint8_t, kVoicePayloadSize> payload);

// The block as the little-endian bytes the wave-out device plays.
std::array<std::uint8_t, kPcmBlockBytes> PcmBytes(const PcmBlock& block);

}  // namespace talkwave

#endif  // TALKWAVE_VOICE_DECODER_H_
