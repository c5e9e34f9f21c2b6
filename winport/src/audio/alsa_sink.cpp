/*
 * Plays PCM bytes on an ALSA device with blocking writes. Open readies the device for one format,
 * Play writes whole frames until all are taken, and Close lets the written sound finish. pcm_ is
 * null whenever no device is open, and the methods test it, so a failed device turns later Play
 * calls into no-ops.
 */
#include "winport/audio/alsa_sink.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdio>

#include "audio/desktop_sink.h"
#include "winport/base/debug_output.h"
#include "winport/base/text.h"

namespace winport {

namespace {

// Tells of the first failure of the sound device, once per process: a
// program without sound goes on, and need not say so for every sound.
void TellOnce(const std::string& what) {
  static std::atomic<bool> told = false;
  // exchange sets the flag and returns its old value in one step, so of two threads failing
  // together only one reports.
  if (told.exchange(true)) return;
  const std::string line = "wave out: " + what + "; the program goes on without sound";
  std::fprintf(stderr, "%s\n", line.c_str());
  OutputDebugString(line);
}

}  // namespace

AlsaWaveSink::~AlsaWaveSink() { Close(); }

bool AlsaWaveSink::Open(const WAVEFORMATEX& format) {
  Close();
  int error = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (error < 0) {
    pcm_ = nullptr;
    TellOnce(Format("the sound device \"%s\" cannot be opened (%s)", device_.c_str(), snd_strerror(error)));
    return false;
  }
  const snd_pcm_format_t sample = format.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  error = snd_pcm_set_params(pcm_, sample, SND_PCM_ACCESS_RW_INTERLEAVED, format.nChannels, format.nSamplesPerSec,
                             1, kAlsaLatencyUs);
  if (error < 0) {
    TellOnce(Format("the sound device \"%s\" refuses the format (%s)", device_.c_str(), snd_strerror(error)));
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    return false;
  }
  // Play divides by this, so it is kept at 1 or more.
  frame_bytes_ = format.nBlockAlign > 0 ? format.nBlockAlign : 1;
  return true;
}

void AlsaWaveSink::Play(std::span<const std::uint8_t> bytes, std::int64_t) {
  // ALSA counts frames, not bytes: 1000 bytes of 16-bit stereo are 250 frames. A partial frame at
  // the end is dropped.
  snd_pcm_uframes_t left = bytes.size() / frame_bytes_;
  const std::uint8_t* data = bytes.data();
  while (pcm_ != nullptr && left > 0) {
    snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, left);
    // A successful recovery gives 0, so data and left stay as they are and the loop writes the
    // same frames again.
    if (written < 0) written = snd_pcm_recover(pcm_, static_cast<int>(written), 1);  // an underrun: go on
    if (written < 0) {
      TellOnce(Format("the sound device \"%s\" failed (%s)", device_.c_str(), snd_strerror(static_cast<int>(written))));
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
      return;
    }
    data += static_cast<std::size_t>(written) * frame_bytes_;
    left -= static_cast<snd_pcm_uframes_t>(written);
  }
}

void AlsaWaveSink::Close() {
  if (pcm_ == nullptr) return;
  snd_pcm_drain(pcm_);  // what was written still plays
  snd_pcm_close(pcm_);
  pcm_ = nullptr;
}

std::shared_ptr<WaveSink> MakeDesktopSink() { return std::make_shared<AlsaWaveSink>(); }

}  // namespace winport
