// What libspeex makes of a voice block when asked directly: a fresh
// narrowband decoder with the enhancer off, each 38-byte frame decoded into
// 160 samples, clipped to +-32000 and cut toward zero.  The tests hold the
// control's decoding against it.
#ifndef TALKWAVE_TESTS_SPEEX_REFERENCE_H_
#define TALKWAVE_TESTS_SPEEX_REFERENCE_H_

#include <speex/speex.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace talkwave::testing {

inline std::vector<std::int16_t> ReferenceDecode(std::span<const std::uint8_t> block) {
  void* decoder = speex_decoder_init(&speex_nb_mode);
  int off = 0;
  speex_decoder_ctl(decoder, SPEEX_SET_ENH, &off);
  SpeexBits bits;
  speex_bits_init(&bits);
  std::vector<std::int16_t> pcm;
  for (std::size_t at = 0; at + 38 <= block.size(); at += 38) {
    std::vector<char> frame(block.begin() + at, block.begin() + at + 38);
    speex_bits_read_from(&bits, frame.data(), 38);
    float out[160] = {};
    speex_decode(decoder, &bits, out);
    for (const float sample : out) {
      const float clipped = sample > 32000.0f ? 32000.0f : sample < -32000.0f ? -32000.0f : sample;
      pcm.push_back(static_cast<std::int16_t>(std::trunc(clipped)));
    }
  }
  speex_bits_destroy(&bits);
  speex_decoder_destroy(decoder);
  return pcm;
}

// The samples as the little-endian bytes a wave-out device plays.
inline std::vector<std::uint8_t> LittleEndianBytes(const std::vector<std::int16_t>& pcm) {
  std::vector<std::uint8_t> bytes;
  for (const std::int16_t sample : pcm) {
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
  }
  return bytes;
}

}  // namespace talkwave::testing

#endif  // TALKWAVE_TESTS_SPEEX_REFERENCE_H_
