// How long a decoded voice block waits between its arrival in the queue and
// its first sample reaching the sound device, once playback runs and the
// player is cycling silence (the queue ran dry).  Real clock and real
// threads: the device plays each buffer for as long as its sound lasts, so
// an iteration takes about half a second.  The time reported is that wait.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "pcm_chunk_queue.h"
#include "voice_decoder.h"
#include "wave_out_player.h"
#include "winport/audio/wave_out.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kMarker = 0x5A;

// The device: notes when a buffer starting with the marker arrives, and
// whether a silent one went out since.
class MarkerSink final : public winport::WaveSink {
 public:
  bool Open(const winport::WAVEFORMATEX&) override { return true; }
  void Close() override {}
  void Play(std::span<const std::uint8_t> bytes, std::int64_t) override {
    const std::lock_guard lock(mutex_);
    if (!bytes.empty() && bytes[0] == kMarker) {
      marked_at_ = Clock::now();
      marked_ = true;
    } else if (!bytes.empty() && bytes[0] == 0) {
      silent_ = true;
    }
    changed_.notify_all();
  }
  void AwaitSilence() {
    std::unique_lock lock(mutex_);
    silent_ = false;
    changed_.wait(lock, [this] { return silent_; });
    marked_ = false;
  }
  Clock::time_point AwaitMarker() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return marked_; });
    marked_ = false;
    return marked_at_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool marked_ = false;
  bool silent_ = false;
  Clock::time_point marked_at_;
};

void BM_BlockArrivalToDevice(benchmark::State& state) {
  auto sink = std::make_shared<MarkerSink>();
  winport::SetWaveOutSink(sink);
  talkwave::PcmChunkQueue queue;
  talkwave::WaveOutPlayer player(queue);
  if (!player.Open()) {
    state.SkipWithError("no wave-out device");
    return;
  }
  const std::vector<std::uint8_t> block(talkwave::kPcmBlockBytes, kMarker);
  for (std::size_t i = 0; i < talkwave::PcmChunkQueue::kChunksBeforeStart; ++i) queue.Push(block);
  player.Start();
  for (auto _ : state) {
    sink->AwaitSilence();  // the queue ran dry
    const Clock::time_point arrived = Clock::now();
    queue.Push(block);
    const Clock::time_point handed = sink->AwaitMarker();
    state.SetIterationTime(std::chrono::duration<double>(handed - arrived).count());
  }
  player.Stop();
  player.Close();
  winport::SetWaveOutSink(std::make_shared<winport::NullWaveSink>());
}
BENCHMARK(BM_BlockArrivalToDevice)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
