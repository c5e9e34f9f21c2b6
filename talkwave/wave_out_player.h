// The double-buffered wave-out player of the voice stream.
//
// The player owns one wave-out device (8000 Hz, 16-bit mono PCM) and two
// 8000-byte buffers (0.5 s each).  Once started it keeps one buffer in the
// device, silent (800 bytes, 50 ms) until the queue has started; with the
// first block of sound both buffers cycle.  Every buffer the device hands
// back is filled again from the queue while playing: a buffer with nothing to
// play goes out as 50 ms of silence and counts as an underrun, and each
// underrun is caught up by one 10 % shorter (7200-byte) buffer later.
//
// The control's thread opens, closes, starts and stops the player; refills
// run on the device's callback thread.  One lock serialises the refills with
// start and stop; a buffer is written again only once the device has handed
// it back.
#ifndef TALKWAVE_WAVE_OUT_PLAYER_H_
#define TALKWAVE_WAVE_OUT_PLAYER_H_

#include <array>
#include <cstdint>
#include <mutex>

#include "pcm_chunk_queue.h"
#include "winport/audio/wave_out.h"

namespace talkwave {

class WaveOutPlayer {
 public:
  static constexpr winport::DWORD kBufferBytes = 8000;
  static constexpr winport::DWORD kSilenceBytes = 800;
  static constexpr winport::DWORD kCatchUpBytes = 7200;

  explicit WaveOutPlayer(PcmChunkQueue& queue) : queue_(queue) {}
  ~WaveOutPlayer();  // closes
  WaveOutPlayer(const WaveOutPlayer&) = delete;
  WaveOutPlayer& operator=(const WaveOutPlayer&) = delete;

  // Opens the wave mapper's device.  False when there is no device for the
  // format; the player then stays closed.
  bool Open();
  // Returns every buffer and closes the device.  Failures are shown in a
  // message box ("Audio reset error", "Audio close error").
  void Close();
  // Starts the buffers cycling and forgets the underruns; while playing it
  // only forgets the underruns, and while closed it does nothing.
  void Start();
  // Lets the buffers in the device play out without writing them again, and
  // empties the queue.
  void Stop();

  bool is_open() const;
  bool playing() const;
  int underruns() const;

 private:
  static void DeviceCallback(winport::HWAVEOUT device, winport::UINT message, std::uintptr_t instance,
                             std::uintptr_t param1, std::uintptr_t param2);
  // Fills buffer `index` from the queue and writes it (lock held).
  void Refill(std::size_t index);
  void Write(std::size_t index, winport::DWORD length);

  PcmChunkQueue& queue_;
  winport::HWAVEOUT device_ = nullptr;
  std::array<std::array<std::uint8_t, kBufferBytes>, 2> buffers_{};
  std::array<winport::WAVEHDR, 2> headers_{};
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  std::array<bool, 2> in_device_{};
  bool open_ = false;
  bool playing_ = false;
  int underruns_ = 0;
};

}  // namespace talkwave

#endif  // TALKWAVE_WAVE_OUT_PLAYER_H_
