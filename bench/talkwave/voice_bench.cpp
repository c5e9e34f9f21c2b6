// What one voice frame costs the network thread: cutting it from the
// stream, decoding its 25 Speex frames and queueing the PCM, against the
// half second of sound it carries.  The counter "x_real_time" is how many
// seconds of sound one second of this work handles (above 1 keeps up).
#include <benchmark/benchmark.h>

#include <vector>

#include "frame_reader.h"
#include "pcm_chunk_queue.h"
#include "broadcast_frames.h"
#include "voice_source.h"
#include "voice_decoder.h"

namespace {

constexpr double kSecondsPerBlock = 0.5;

std::vector<broadcast_sim::VoiceBlock> Blocks(int count) {
  broadcast_sim::VoiceSource source;
  std::vector<broadcast_sim::VoiceBlock> blocks;
  for (int i = 0; i < count; ++i) blocks.push_back(source.NextBlock());
  return blocks;
}

void SetRealTime(benchmark::State& state) {
  state.counters["x_real_time"] =
      benchmark::Counter(kSecondsPerBlock * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeAndQueue(benchmark::State& state) {
  const auto blocks = Blocks(16);
  talkwave::PcmChunkQueue queue;
  std::vector<std::uint8_t> out(talkwave::kPcmBlockBytes);
  std::size_t next = 0;
  for (auto _ : state) {
    const talkwave::PcmBlock pcm = talkwave::DecodeVoiceBlock(blocks[next++ % blocks.size()]);
    queue.Push(talkwave::PcmBytes(pcm));
    // The player takes blocks as fast as they come, so the queue stays short.
    if (queue.count() > talkwave::PcmChunkQueue::kChunksBeforeStart) queue.Fetch(out);
  }
  SetRealTime(state);
}
BENCHMARK(BM_DecodeAndQueue);

void BM_FrameToQueue(benchmark::State& state) {
  std::vector<std::vector<std::uint8_t>> frames;
  for (const auto& block : Blocks(16)) frames.push_back(broadcast_sim::VoiceFrame(block));
  talkwave::FrameReader reader;
  talkwave::PcmChunkQueue queue;
  std::vector<std::uint8_t> out(talkwave::kPcmBlockBytes);
  std::size_t next = 0;
  for (auto _ : state) {
    reader.Feed(frames[next++ % frames.size()], [&](std::span<const std::uint8_t> frame) {
      const talkwave::FrameAction action = talkwave::ParseFrame(frame);
      queue.Push(talkwave::PcmBytes(talkwave::DecodeVoiceBlock(action.payload.first<talkwave::kVoicePayloadSize>())));
    });
    if (queue.count() > talkwave::PcmChunkQueue::kChunksBeforeStart) queue.Fetch(out);
  }
  SetRealTime(state);
}
BENCHMARK(BM_FrameToQueue);

}  // namespace
