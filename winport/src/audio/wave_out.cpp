/*
 * Runs wave-out devices: waveOutWrite puts buffers in a per-device queue, and the device's own
 * thread passes each to a WaveSink and reports it done when its computed play time is over. That
 * time comes from the clock and the byte count, not from the sink. Open handles sit in a
 * process-wide set with its own mutex, while a device's queue and buffer flags are guarded by the
 * mutex of its condition. A buffer must be prepared before it is written, and waveOutClose
 * succeeds only with an empty queue, which waveOutReset forces.
 */
#include "winport/audio/wave_out.h"

#include <algorithm>
#include <deque>
#include <set>
#include <thread>

#include "audio/desktop_sink.h"
#include "winport/os/clock.h"

namespace winport {

// One open device, which is also what the HWAVEOUT handle points to. waveOutOpen allocates it, and
// waveOutClose deletes it after its thread has ended.
struct WaveOutDevice {
  WAVEFORMATEX format;
  std::shared_ptr<WaveSink> sink;
  WAVEOUTPROC callback = nullptr;
  std::uintptr_t instance = 0;
  std::shared_ptr<ClockCondition> condition = ClockCondition::Create();

  // Guarded by condition->mutex().
  struct Queued {
    // The caller's own header, not a copy: it and its data must stay valid until the buffer is
    // marked WHDR_DONE.
    WAVEHDR* header;
    std::int64_t written_ms;  // a buffer never starts before it was written
  };
  std::deque<Queued> queue;     // written and not yet done; the front plays
  bool front_started = false;   // the front's bytes went to the sink
  std::int64_t front_end_ms = 0;
  std::int64_t play_end_ms = 0;  // when the sound written so far ends
  std::uint64_t resets = 0;     // tells the device thread a reset happened
  // True while the device thread delivers WOM_DONE with the lock let go; waveOutReset waits for it
  // to clear.
  bool in_callback = false;
  bool closing = false;

  std::thread thread;

  void Notify(UINT message, std::uintptr_t param1) {
    // Called without the condition's mutex held, so the callback may itself call functions that
    // lock it, such as waveOutWrite.
    if (callback != nullptr) callback(this, message, instance, param1, 0);
  }
  std::int64_t DurationMs(DWORD bytes) const {
    // Widened to 64 bits before the multiplication, which could overflow a DWORD. At 44100 bytes
    // per second, 4410 bytes last 100 ms; the max keeps a zero rate from dividing.
    return static_cast<std::int64_t>(bytes) * 1000 / std::max<DWORD>(format.nAvgBytesPerSec, 1);
  }
  void Run();
};

namespace {

struct Devices {
  std::mutex mutex;
  std::set<HWAVEOUT> open;
  bool desktop = true;  // each device opens the desktop's sound of its own
  std::shared_ptr<WaveSink> sink;
};

Devices& AllDevices() {
  // Never deleted, so the table still exists while other static objects are destroyed at exit.
  static auto* devices = new Devices;
  return *devices;
}

bool IsOpen(HWAVEOUT device) {
  Devices& devices = AllDevices();
  std::lock_guard<std::mutex> guard(devices.mutex);
  return devices.open.contains(device);
}

}  // namespace

void WaveOutDevice::Run() {
  std::unique_lock<std::mutex> lock(condition->mutex());
  for (;;) {
    condition->WaitUntil(lock, kNoDeadline, [&] { return closing || !queue.empty(); });
    if (closing) return;
    // Taken before the lock is let go below, so a reset meanwhile is seen.
    const std::uint64_t resets_before = resets;
    WAVEHDR* header = queue.front().header;
    if (!front_started) {
      front_started = true;
      // Timed from the clock, not from when this thread gets here: a buffer
      // written in time follows the one before it without a gap.
      const std::int64_t start = std::max(queue.front().written_ms, play_end_ms);
      front_end_ms = start + DurationMs(header->dwBufferLength);
      play_end_ms = front_end_ms;
      // Copied under the lock, because a reset during Play can hand the buffer back to its owner
      // while the sink is still reading.
      const std::vector<std::uint8_t> bytes(header->lpData, header->lpData + header->dwBufferLength);
      lock.unlock();
      sink->Play(bytes, start);
      lock.lock();
    }
    // A reset that happened during Play has already changed the counter, so this wait then ends at
    // once.
    condition->WaitUntil(lock, front_end_ms, [&] { return resets != resets_before || closing; });
    if (closing) return;
    // Popping here would take a buffer written after the reset, since the old queue is gone.
    if (resets != resets_before) continue;  // the reset returned the buffer
    queue.pop_front();
    front_started = false;
    // The flags change before the callback runs, so the callback can write the same header again
    // without getting WAVERR_STILLPLAYING.
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    in_callback = true;
    lock.unlock();
    Notify(WOM_DONE, reinterpret_cast<std::uintptr_t>(header));
    lock.lock();
    in_callback = false;
    // Wakes a waveOutReset that waits for the callback to finish.
    condition->NotifyAll();
  }
}

WAVEFORMATEX MakePcmFormat(WORD channels, DWORD samples_per_sec, WORD bits_per_sample) {
  WAVEFORMATEX format;
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = samples_per_sec;
  format.wBitsPerSample = bits_per_sample;
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes per frame, and at 22050 samples per second 88200
  // bytes per second.
  format.nBlockAlign = static_cast<WORD>(channels * bits_per_sample / 8);
  format.nAvgBytesPerSec = samples_per_sec * format.nBlockAlign;
  return format;
}

bool IsPlayableFormat(const WAVEFORMATEX& format) {
  const bool shape = format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
                     (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
                     format.nSamplesPerSec >= 8000 && format.nSamplesPerSec <= 48000;
  // The derived fields must agree with the basic ones, as DurationMs takes its timing from
  // nAvgBytesPerSec.
  return shape && format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
         format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

void SetWaveOutSink(std::shared_ptr<WaveSink> sink) {
  Devices& devices = AllDevices();
  std::lock_guard<std::mutex> guard(devices.mutex);
  devices.desktop = false;
  devices.sink = std::move(sink);
}

void UseDesktopSound() {
  Devices& devices = AllDevices();
  std::lock_guard<std::mutex> guard(devices.mutex);
  devices.desktop = true;
  devices.sink.reset();
}

std::shared_ptr<WaveSink> GetWaveOutSink() {
  Devices& devices = AllDevices();
  std::lock_guard<std::mutex> guard(devices.mutex);
  // Desktop mode makes a new sink at each call, so devices do not share one; a sink given to
  // SetWaveOutSink is shared by the devices opened with it.
  if (devices.desktop) return MakeDesktopSink();
  return devices.sink;
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT device_id, const WAVEFORMATEX* format, WAVEOUTPROC callback,
                     std::uintptr_t instance, DWORD flags) {
  if (format == nullptr) return MMSYSERR_INVALPARAM;
  std::shared_ptr<WaveSink> sink = GetWaveOutSink();
  if (!sink) return MMSYSERR_NODRIVER;
  if (device_id != WAVE_MAPPER && device_id != 0) return MMSYSERR_BADDEVICEID;
  if (!IsPlayableFormat(*format)) return WAVERR_BADFORMAT;
  // A query ends before the sink is opened, and so needs no place for a handle.
  if ((flags & WAVE_FORMAT_QUERY) != 0) return MMSYSERR_NOERROR;
  if (device == nullptr) return MMSYSERR_INVALPARAM;
  if (!sink->Open(*format)) return MMSYSERR_ALLOCATED;

  auto* opened = new WaveOutDevice;
  opened->format = *format;
  opened->sink = std::move(sink);
  // Without this flag the callback argument is ignored and Notify does nothing.
  if ((flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION) {
    opened->callback = callback;
    opened->instance = instance;
  }
  opened->thread = std::thread([opened] { opened->Run(); });
  {
    Devices& devices = AllDevices();
    std::lock_guard<std::mutex> guard(devices.mutex);
    devices.open.insert(opened);
  }
  *device = opened;
  opened->Notify(WOM_OPEN, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> lock(device->condition->mutex());
    // A buffer stays in the queue until its play time is over, so closing too early is refused and
    // the device goes on unchanged.
    if (!device->queue.empty()) return WAVERR_STILLPLAYING;
    device->closing = true;
    device->condition->NotifyAll();
  }
  {
    Devices& devices = AllDevices();
    std::lock_guard<std::mutex> guard(devices.mutex);
    devices.open.erase(device);
  }
  // The thread must be gone before the sink is closed and the device deleted, as Run uses both.
  device->thread.join();
  device->sink->Close();
  device->Notify(WOM_CLOSE, 0);
  delete device;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetDevCaps(HWAVEOUT device, WAVEOUTCAPS* caps) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  if (caps == nullptr) return MMSYSERR_INVALPARAM;
  caps->wChannels = 2;
  caps->dwSupport = WAVECAPS_PITCH | WAVECAPS_PLAYBACKRATE | WAVECAPS_VOLUME;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(device->condition->mutex());
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(device->condition->mutex());
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(device->condition->mutex());
  if (device->closing) return MMSYSERR_INVALHANDLE;
  if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  // From here until WHDR_DONE the header belongs to the queue; a second write or an unprepare
  // answers WAVERR_STILLPLAYING.
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  device->queue.push_back(WaveOutDevice::Queued{header, GetClock().NowMs()});
  device->condition->NotifyAll();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  std::deque<WaveOutDevice::Queued> returned;
  {
    std::unique_lock<std::mutex> lock(device->condition->mutex());
    // A callback under way on the device thread finishes first, so the
    // owner sees its buffers come back one at a time.
    if (std::this_thread::get_id() != device->thread.get_id()) {
      device->condition->WaitUntil(lock, kNoDeadline, [&] { return !device->in_callback; });
    }
    returned.swap(device->queue);
    for (const auto& queued : returned) queued.header->dwFlags = (queued.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    device->front_started = false;
    // The discarded sound no longer counts, so the next buffer starts when it is written and not
    // after the old end.
    device->play_end_ms = GetClock().NowMs();
    ++device->resets;
    device->condition->NotifyAll();
  }
  // Sent in the order written, on the caller's thread and after the lock is released, so the
  // callback may write new buffers.
  for (const auto& queued : returned) device->Notify(WOM_DONE, reinterpret_cast<std::uintptr_t>(queued.header));
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetPlaybackRate(HWAVEOUT device, DWORD rate) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  // One rate is accepted; any other is refused, and neither answer changes the device.
  return rate == 0x10000 ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

MMRESULT waveOutSetPitch(HWAVEOUT device, DWORD pitch) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  return pitch == 0x10000 ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

}  // namespace winport
