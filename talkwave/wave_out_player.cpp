/*
 * Plays the queue's PCM blocks through two buffers that are prepared once in Open and reused until
 * Close. Start primes buffer 0; after that the device drives the cycle, as each WOM_DONE clears
 * the buffer's in_device_ flag and, while playing_, calls Refill for it. The callback takes mutex_
 * itself, so a device call that hands buffers back must run with the lock released.
 */
#include "wave_out_player.h"

#include "winport/base/debug_output.h"
#include "winport/shell/message_box.h"

namespace talkwave {

using namespace winport;

namespace {

constexpr DWORD kUnityRate = 0x10000;  // 1.0 in 16.16 fixed point

}  // namespace

WaveOutPlayer::~WaveOutPlayer() { Close(); }

bool WaveOutPlayer::Open() {
  if (is_open()) return true;
  const WAVEFORMATEX format = MakePcmFormat(1, 8000, 16);  // the stream's voice
  OutputDebugString(waveOutOpen(nullptr, WAVE_MAPPER, &format, nullptr, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR
                        ? "!!! TALKWAVECLIENT !!! Format IS SUPPORTED !!!!"
                        : "!!! TALKWAVECLIENT !!! Format NOT SUPPORTED !!!!");
  if (waveOutOpen(&device_, WAVE_MAPPER, &format, &DeviceCallback, reinterpret_cast<std::uintptr_t>(this),
                  CALLBACK_FUNCTION | WAVE_FORMAT_DIRECT) != MMSYSERR_NOERROR) {
    device_ = nullptr;
    return false;
  }
  WAVEOUTCAPS caps;
  if (waveOutGetDevCaps(device_, &caps) == MMSYSERR_NOERROR) {
    if ((caps.dwSupport & WAVECAPS_PLAYBACKRATE) != 0) waveOutSetPlaybackRate(device_, kUnityRate);
    if ((caps.dwSupport & WAVECAPS_PITCH) != 0) waveOutSetPitch(device_, kUnityRate);
  }
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    // dwUser carries the buffer's index back to DeviceCallback. The header is prepared at the full
    // 8000 bytes, so the later writes of 800 or 7200 stay inside the prepared range.
    headers_[i] = WAVEHDR{};
    headers_[i].lpData = buffers_[i].data();
    headers_[i].dwBufferLength = kBufferBytes;
    headers_[i].dwUser = i;
    waveOutPrepareHeader(device_, &headers_[i], sizeof(WAVEHDR));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  in_device_ = {};
  open_ = true;
  playing_ = false;
  underruns_ = 0;
  return true;
}

void WaveOutPlayer::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return;
    // Closing also stops: a buffer handed back by the reset is not written
    // again, so the device can be closed.
    open_ = false;
    playing_ = false;
  }
  // The lock is released by now: the reset hands buffers back through DeviceCallback, which waits
  // for mutex_. Unpreparing comes after it, since a header still queued in the device is refused.
  if (waveOutReset(device_) != MMSYSERR_NOERROR) {
    MessageBox(0, "Audio reset error", "", MB_OK);
    return;
  }
  for (WAVEHDR& header : headers_) waveOutUnprepareHeader(device_, &header, sizeof(WAVEHDR));
  if (waveOutClose(device_) != MMSYSERR_NOERROR) {
    MessageBox(0, "Audio close error", "", MB_OK);
    return;
  }
  device_ = nullptr;
}

void WaveOutPlayer::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) return;
  // A start while playing still forgets the underruns, so the blocks after a
  // dry spell play whole again.
  underruns_ = 0;
  if (playing_) return;
  playing_ = true;
  // If buffer 0 is still in the device after a quick stop, Refill returns at once and the buffer's
  // WOM_DONE resumes the cycle.
  Refill(0);
}

void WaveOutPlayer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = false;
  }
  queue_.Reset();
}

bool WaveOutPlayer::is_open() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

bool WaveOutPlayer::playing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return playing_;
}

int WaveOutPlayer::underruns() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return underruns_;
}

void WaveOutPlayer::DeviceCallback(HWAVEOUT, UINT message, std::uintptr_t instance, std::uintptr_t param1,
                                   std::uintptr_t) {
  if (message != WOM_DONE) return;
  auto* player = reinterpret_cast<WaveOutPlayer*>(instance);
  const std::size_t index = reinterpret_cast<const WAVEHDR*>(param1)->dwUser;
  std::lock_guard<std::mutex> lock(player->mutex_);
  player->in_device_[index] = false;
  if (player->playing_) player->Refill(index);
}

void WaveOutPlayer::Refill(std::size_t index) {
  // A buffer still in the device is refilled when the device hands it back.
  if (in_device_[index]) return;
  // Read before Fetch, so a successful fetch with this false marks the first block, and silence
  // before that is no underrun.
  const bool had_started = queue_.started();
  if (!queue_.Fetch(buffers_[index])) {
    if (had_started) ++underruns_;
    Write(index, kSilenceBytes);
    return;
  }
  if (underruns_ > 0) {
    // Each underrun put in 800 bytes of silence, and each shortened block leaves out its last 800.
    // After two underruns the next two blocks go out at 7200 bytes and the third at 8000.
    --underruns_;
    Write(index, kCatchUpBytes);
  } else {
    Write(index, kBufferBytes);
  }
  if (had_started) return;
  // The first block of playback: the second buffer joins the cycle.
  OutputDebugString("RADIO SECOND FRAME SENT ----- >");
  const std::size_t other = 1 - index;
  if (!in_device_[other] && queue_.Fetch(buffers_[other])) Write(other, kBufferBytes);
}

void WaveOutPlayer::Write(std::size_t index, DWORD length) {
  headers_[index].dwBufferLength = length;
  // A refused write leaves the flag false, as no WOM_DONE will come for it.
  in_device_[index] = waveOutWrite(device_, &headers_[index], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

}  // namespace talkwave
