// The desktop's sound: a wave-out sink on an ALSA playback device.
//
// ALSA's "default" device is what a desktop routes to its sound server
// (PipeWire or PulseAudio through their ALSA plugins) and, on a machine
// without one, to the sound card itself; a private ALSA configuration
// (ALSA_CONFIG_PATH) may point it anywhere, such as a file.  Each device
// opened with waveOutOpen opens the ALSA device with the wave format;
// the bytes of a buffer are written as it starts to play, and ALSA keeps
// about kAlsaLatencyUs of sound ahead of the speaker, so the next buffer
// written in time follows without a gap; a gap ALSA reports (an underrun) is
// recovered from and the sound goes on.  A device that is missing, or fails
// while it plays, is written once per process on standard error and the
// debug output: the open then fails (the program goes on without sound), or
// the rest of that device's sound is dropped.  Used from the wave-out
// device's thread; one instance may serve one open device at a time.
#ifndef WINPORT_AUDIO_ALSA_SINK_H_
#define WINPORT_AUDIO_ALSA_SINK_H_

#include <string>

#include "winport/audio/wave_out.h"

using snd_pcm_t = struct _snd_pcm;

namespace winport {

inline constexpr unsigned kAlsaLatencyUs = 1000000;

class AlsaWaveSink final : public WaveSink {
 public:
  explicit AlsaWaveSink(std::string device = "default") : device_(std::move(device)) {}
  ~AlsaWaveSink() override;

  bool Open(const WAVEFORMATEX& format) override;
  void Play(std::span<const std::uint8_t> bytes, std::int64_t at_ms) override;
  void Close() override;

 private:
  std::string device_;
  snd_pcm_t* pcm_ = nullptr;
  unsigned frame_bytes_ = 1;
};

}  // namespace winport

#endif  // WINPORT_AUDIO_ALSA_SINK_H_
