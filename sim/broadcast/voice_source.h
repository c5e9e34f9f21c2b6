// The broadcaster's voice: a generated signal encoded with Speex narrowband
// into the 950-byte voice blocks of the stream (25 frames of 160 samples, 38
// bytes each at quality 8, 0.5 s per block).
//
// The signal is a slow melody of sine tones, so a listener hears that the
// stream plays in order.  One source per stream, used by one thread.
#ifndef SIM_BROADCAST_VOICE_SOURCE_H_
#define SIM_BROADCAST_VOICE_SOURCE_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace broadcast_sim {

inline constexpr std::size_t kSpeexFrameBytes = 38;
inline constexpr std::size_t kSpeexFramesPerBlock = 25;
inline constexpr std::size_t kSamplesPerSpeexFrame = 160;
inline constexpr std::size_t kVoiceBlockBytes = kSpeexFrameBytes * kSpeexFramesPerBlock;

using VoiceBlock = std::array<std::uint8_t, kVoiceBlockBytes>;

class VoiceSource {
 public:
  VoiceSource();
  ~VoiceSource();
  VoiceSource(const VoiceSource&) = delete;
  VoiceSource& operator=(const VoiceSource&) = delete;

  // The next half second of the signal, encoded.
  VoiceBlock NextBlock();

 private:
  void* encoder_;
  std::size_t sample_index_ = 0;
};

}  // namespace broadcast_sim

#endif  // SIM_BROADCAST_VOICE_SOURCE_H_
