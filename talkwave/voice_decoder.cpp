#include "voice_decoder.h"

#include <speex/speex.h>

#include <algorithm>
#include <cmath>

#include "winport/base/bytes.h"

namespace talkwave {

namespace {

constexpr float kSampleLimit = 32000.0f;

// Speex decoder state and bit buffer for the one block they serve.
class SpeexBlockDecoder {
 public:
  SpeexBlockDecoder() : state_(speex_decoder_init(&speex_nb_mode)) {
    speex_bits_init(&bits_);
    int enhancement = 0;
    speex_decoder_ctl(state_, SPEEX_SET_ENH, &enhancement);
  }
  ~SpeexBlockDecoder() {
    speex_bits_reset(&bits_);
    speex_bits_destroy(&bits_);
    speex_decoder_destroy(state_);
  }
  SpeexBlockDecoder(const SpeexBlockDecoder&) = delete;
  SpeexBlockDecoder& operator=(const SpeexBlockDecoder&) = delete;

  // Decodes one frame.  A frame the decoder refuses leaves `out` as it was,
  // so `out` is cleared first.
  void Decode(std::span<const std::uint8_t> frame, std::array<float, kSamplesPerSpeexFrame>& out) {
    out.fill(0.0f);
    speex_bits_reset(&bits_);
    // The library's reader takes a non-const pointer but only reads.
    speex_bits_read_from(&bits_, const_cast<char*>(reinterpret_cast<const char*>(frame.data())),
                         static_cast<int>(frame.size()));
    speex_decode(state_, &bits_, out.data());
  }

 private:
  void* state_;
  SpeexBits bits_;
};

}  // namespace

std::int16_t SampleToPcm(float sample) {
  if (std::isnan(sample)) return 0;  // only a broken stream gives one; it must not reach the cast
  return static_cast<std::int16_t>(std::clamp(sample, -kSampleLimit, kSampleLimit));
}

PcmBlock DecodeVoiceBlock(std::span<const std::uint8_t, kVoicePayloadSize> payload) {
  SpeexBlockDecoder decoder;
  std::array<float, kSamplesPerSpeexFrame> samples;
  PcmBlock block;
  for (std::size_t frame = 0; frame < kSpeexFramesPerBlock; ++frame) {
    decoder.Decode(payload.subspan(frame * kSpeexFrameBytes, kSpeexFrameBytes), samples);
    std::ranges::transform(samples, block.begin() + static_cast<std::ptrdiff_t>(frame * kSamplesPerSpeexFrame),
                           SampleToPcm);
  }
  return block;
}

std::array<std::uint8_t, kPcmBlockBytes> PcmBytes(const PcmBlock& block) {
  std::array<std::uint8_t, kPcmBlockBytes> bytes;
  for (std::size_t i = 0; i < block.size(); ++i) {
    winport::little_endian::Store16(bytes, 2 * i, static_cast<std::uint16_t>(block[i]));
  }
  return bytes;
}

}  // namespace talkwave
