#include "winport/audio/sound.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "winport/audio/wave_out.h"
#include "winport/base/bytes.h"
#include "winport/os/file.h"

namespace winport {

namespace {

std::mutex& SoundMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<PlayedSound>& Played() {
  static std::vector<PlayedSound> played;
  return played;
}

struct Wave {
  WAVEFORMATEX format;
  std::vector<std::uint8_t> samples;
};

// A RIFF WAVE file of linear PCM: its "fmt " chunk and the samples of its
// "data" chunk (cut to what the file holds).  Chunks are padded to even sizes.
std::optional<Wave> ReadWave(const std::string& file) {
  const ByteView bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return std::nullopt;
  std::optional<WAVEFORMATEX> format;
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::string id = file.substr(at, 4);
    const std::size_t size = little_endian::Load32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::size_t present = std::min(size, file.size() - body);
    if (id == "fmt " && present >= 16) {
      WAVEFORMATEX f;
      f.wFormatTag = little_endian::Load16(bytes, body);
      f.nChannels = little_endian::Load16(bytes, body + 2);
      f.nSamplesPerSec = little_endian::Load32(bytes, body + 4);
      f.nAvgBytesPerSec = little_endian::Load32(bytes, body + 8);
      f.nBlockAlign = little_endian::Load16(bytes, body + 12);
      f.wBitsPerSample = little_endian::Load16(bytes, body + 14);
      format = f;
    } else if (id == "data" && format && IsPlayableFormat(*format)) {
      return Wave{*format, std::vector<std::uint8_t>(file.begin() + body, file.begin() + body + present)};
    }
    at = body + present + (present % 2);
  }
  return std::nullopt;
}

// One sound at a time, as the platform plays them: a new one stops the one
// that plays.  Each plays on a device of its own, closed by a thread of its
// own once the sound is done.
class SoundPlayer {
 public:
  bool Play(Wave wave, bool wait) {
    Stop();
    auto job = std::make_shared<Job>();
    job->wave = std::move(wave);
    if (waveOutOpen(&job->device, WAVE_MAPPER, &job->wave.format, &Job::Callback,
                    reinterpret_cast<std::uintptr_t>(job.get()), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
      return false;
    }
    job->header.lpData = job->wave.samples.data();
    job->header.dwBufferLength = static_cast<DWORD>(job->wave.samples.size());
    waveOutPrepareHeader(job->device, &job->header, sizeof(WAVEHDR));
    waveOutWrite(job->device, &job->header, sizeof(WAVEHDR));
    std::thread closer([job] {
      job->WaitDone();
      waveOutUnprepareHeader(job->device, &job->header, sizeof(WAVEHDR));
      waveOutClose(job->device);
    });
    if (wait) {
      closer.join();
      return true;
    }
    const std::lock_guard lock(mutex_);
    current_ = job;
    closer_ = std::move(closer);
    return true;
  }

  void Stop() {
    std::shared_ptr<Job> job;
    std::thread closer;
    {
      const std::lock_guard lock(mutex_);
      job = std::move(current_);
      closer = std::move(closer_);
    }
    if (!job) return;
    waveOutReset(job->device);  // returns the buffer, which ends the sound
    closer.join();
  }

 private:
  struct Job {
    Wave wave;
    HWAVEOUT device = nullptr;
    WAVEHDR header;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;

    static void Callback(HWAVEOUT, UINT message, std::uintptr_t instance, std::uintptr_t, std::uintptr_t) {
      if (message != WOM_DONE) return;
      auto* self = reinterpret_cast<Job*>(instance);
      const std::lock_guard lock(self->mutex);
      self->done = true;
      self->changed.notify_all();
    }
    void WaitDone() {
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return done; });
    }
  };

  std::mutex mutex_;
  std::shared_ptr<Job> current_;
  std::thread closer_;
};

SoundPlayer& Player() {
  static auto* player = new SoundPlayer;  // plays on while the process ends
  return *player;
}

}  // namespace

BOOL sndPlaySound(const char* file, UINT flags) {
  const std::string name = file ? file : "";
  {
    const std::lock_guard lock(SoundMutex());
    Played().push_back({name, flags});
  }
  if (name.empty()) {
    Player().Stop();
    return FALSE;
  }
  const FileResult<std::string> bytes = ReadWholeFile(name);
  std::optional<Wave> wave = bytes.ok() ? ReadWave(*bytes) : std::nullopt;
  if (!wave) return FALSE;
  return Player().Play(std::move(*wave), (flags & SND_ASYNC) == 0) ? TRUE : FALSE;
}

std::vector<PlayedSound> PlayedSounds() {
  const std::lock_guard lock(SoundMutex());
  return Played();
}

void ClearPlayedSounds() {
  const std::lock_guard lock(SoundMutex());
  Played().clear();
}

}  // namespace winport
