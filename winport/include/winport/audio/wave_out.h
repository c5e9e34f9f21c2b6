// Wave-out: the platform's sound output, with pluggable sinks.
//
// A device opened with waveOutOpen plays the buffers written to it one after
// the other, each for as long as its bytes last at the device's rate, timed on
// winport's clock (so on a manual clock a test decides when a buffer is done).
// As a buffer starts to play its bytes go to the device's sink; when it is
// done the device marks it WHDR_DONE and calls the open's callback with
// WOM_DONE on the device's own thread, as the platform's driver thread does.
// A buffer written after the previous one ended starts at once: the gap is
// an underrun, heard as silence.
//
// The sink stands for the sound card: the process-wide sink chosen with
// SetWaveOutSink is the device behind WAVE_MAPPER (a NullWaveSink until
// something else is set; none at all means no device is installed).
// NullWaveSink drops the sound, WavFileSink writes it to a WAV file and
// CaptureWaveSink keeps every buffer with the clock time it started, for tests.
//
// The functions may be called from any thread, and from the callback, except
// waveOutClose, which must not be called from the device's callback.  The
// callback may call waveOutWrite.  A header belongs to the device from
// waveOutWrite until it is marked done.
#ifndef WINPORT_WAVE_OUT_H_
#define WINPORT_WAVE_OUT_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "winport/os/file_system.h"
#include "winport/base/types.h"

namespace winport {

using MMRESULT = UINT;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFF;
constexpr WORD WAVE_FORMAT_PCM = 1;

// waveOutOpen flags.
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
constexpr DWORD WAVE_FORMAT_DIRECT = 0x0008;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

// Callback messages.
constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

// Header flags.
constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;

// Capabilities.
constexpr DWORD WAVECAPS_PITCH = 0x01;
constexpr DWORD WAVECAPS_PLAYBACKRATE = 0x02;
constexpr DWORD WAVECAPS_VOLUME = 0x04;

struct WAVEFORMATEX {
  WORD wFormatTag = 0;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  DWORD nAvgBytesPerSec = 0;
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
  WORD cbSize = 0;
};

struct WAVEHDR {
  std::uint8_t* lpData = nullptr;
  DWORD dwBufferLength = 0;
  DWORD dwBytesRecorded = 0;
  std::uintptr_t dwUser = 0;
  DWORD dwFlags = 0;
  DWORD dwLoops = 0;
};

struct WAVEOUTCAPS {
  WORD wChannels = 0;
  DWORD dwSupport = 0;
};

struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;
// param1 is the WAVEHDR* for WOM_DONE.
using WAVEOUTPROC = void (*)(HWAVEOUT device, UINT message, std::uintptr_t instance, std::uintptr_t param1,
                             std::uintptr_t param2);

// Where a device's sound goes.
class WaveSink {
 public:
  virtual ~WaveSink() = default;
  // Called when a device opens; false refuses the open.
  virtual bool Open(const WAVEFORMATEX& format) = 0;
  // The bytes of each buffer as it starts to play, at clock time `at_ms`.
  virtual void Play(std::span<const std::uint8_t> bytes, std::int64_t at_ms) = 0;
  // Called when the device closes.
  virtual void Close() = 0;
};

class NullWaveSink final : public WaveSink {
 public:
  bool Open(const WAVEFORMATEX&) override { return true; }
  void Play(std::span<const std::uint8_t>, std::int64_t) override {}
  void Close() override {}
};

// Writes a RIFF WAV file (host path), whose sizes are completed on close.
// The open fails when the file cannot be created.
class WavFileSink final : public WaveSink {
 public:
  explicit WavFileSink(std::filesystem::path path) : path_(std::move(path)) {}
  ~WavFileSink() override;
  bool Open(const WAVEFORMATEX& format) override;
  void Play(std::span<const std::uint8_t> bytes, std::int64_t at_ms) override;
  void Close() override;

 private:
  std::filesystem::path path_;
  std::unique_ptr<WritableFile> file_;
  std::uint32_t data_bytes_ = 0;
};

// Keeps everything played, for tests.
class CaptureWaveSink final : public WaveSink {
 public:
  struct Buffer {
    std::int64_t at_ms;
    std::vector<std::uint8_t> bytes;
  };

  bool Open(const WAVEFORMATEX& format) override;
  void Play(std::span<const std::uint8_t> bytes, std::int64_t at_ms) override;
  void Close() override;

  std::vector<Buffer> buffers() const;
  bool is_open() const;
  WAVEFORMATEX format() const;
  // Waits, in real time, until `count` buffers have started playing; the
  // device plays on its own thread.
  bool WaitForBuffers(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable played_;
  std::vector<Buffer> buffers_;
  WAVEFORMATEX format_;
  bool open_ = false;
};

// The sink behind WAVE_MAPPER for devices opened from now on; null means no
// device.
void SetWaveOutSink(std::shared_ptr<WaveSink> sink);
std::shared_ptr<WaveSink> GetWaveOutSink();

// Linear PCM with the given shape; the block alignment and byte rate follow.
WAVEFORMATEX MakePcmFormat(WORD channels, DWORD samples_per_sec, WORD bits_per_sample);

// True for linear PCM, 1 or 2 channels, 8 or 16 bits, 8000..48000 samples a
// second, with block alignment and byte rate that agree.
bool IsPlayableFormat(const WAVEFORMATEX& format);

MMRESULT waveOutOpen(HWAVEOUT* device, UINT device_id, const WAVEFORMATEX* format, WAVEOUTPROC callback,
                     std::uintptr_t instance, DWORD flags);
// WAVERR_STILLPLAYING while buffers are queued.
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutGetDevCaps(HWAVEOUT device, WAVEOUTCAPS* caps);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
// Stops playing: every queued buffer is marked done and returned through the
// callback before the call returns.
MMRESULT waveOutReset(HWAVEOUT device);
// Rates and pitches are 16.16 fixed-point multipliers; the stand-in plays at
// 1.0 only.
MMRESULT waveOutSetPlaybackRate(HWAVEOUT device, DWORD rate);
MMRESULT waveOutSetPitch(HWAVEOUT device, DWORD pitch);

}  // namespace winport

#endif  // WINPORT_WAVE_OUT_H_
