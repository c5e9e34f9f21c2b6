/*
 * Produces a tone signal and encodes it block by block. The running sample index and the encoder's
 * state carry over from one block to the next, so the blocks must be played in the order they were
 * made.
 */
#include "voice_source.h"

#include <speex/speex.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace broadcast_sim {

namespace {

constexpr int kQuality = 8;  // 15 kbit/s: 300 bits, so 38 bytes per frame
constexpr double kSampleRate = 8000.0;
// The melody: one note per half second, round and round.
constexpr std::array<double, 8> kNotes = {392.0, 440.0, 494.0, 523.0, 587.0, 523.0, 494.0, 440.0};

// Sample 4000 lies 0.5 s in and starts the second note, 440 Hz; after 32000 samples the melody
// repeats.
float SampleAt(std::size_t index) {
  const std::size_t note = (index / 4000) % kNotes.size();
  const double t = static_cast<double>(index) / kSampleRate;
  return static_cast<float>(9000.0 * std::sin(2.0 * std::numbers::pi * kNotes[note] * t));
}

}  // namespace

VoiceSource::VoiceSource() : encoder_(speex_encoder_init(&speex_nb_mode)) {
  int quality = kQuality;
  speex_encoder_ctl(encoder_, SPEEX_SET_QUALITY, &quality);
}

VoiceSource::~VoiceSource() { speex_encoder_destroy(encoder_); }

VoiceBlock VoiceSource::NextBlock() {
  VoiceBlock block{};
  SpeexBits bits;
  speex_bits_init(&bits);
  std::array<float, kSamplesPerSpeexFrame> samples;
  for (std::size_t frame = 0; frame < kSpeexFramesPerBlock; ++frame) {
    for (float& sample : samples) sample = SampleAt(sample_index_++);
    // Without the reset this frame's bits would follow the previous frame's, and the write would
    // start with old data.
    speex_bits_reset(&bits);
    speex_encode(encoder_, samples.data(), &bits);
    // Quality 8 fills 37.5 bytes; the last half byte is padding.
    speex_bits_write(&bits, reinterpret_cast<char*>(block.data() + frame * kSpeexFrameBytes),
                     static_cast<int>(kSpeexFrameBytes));
  }
  speex_bits_destroy(&bits);
  return block;
}

}  // namespace broadcast_sim
