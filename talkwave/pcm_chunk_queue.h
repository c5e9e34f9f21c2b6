// The queue of decoded voice blocks between the network thread, which pushes
// them, and the wave-out callback thread, which fetches them for playback.
//
// Playback waits until 3 blocks are queued (1.5 s) before it takes the first;
// from then on ("started") any queued block is taken.  At most 400 blocks
// wait; a block pushed to a full queue is dropped.  Every operation runs
// under the queue's lock, so any thread may call any of them.
#ifndef TALKWAVE_PCM_CHUNK_QUEUE_H_
#define TALKWAVE_PCM_CHUNK_QUEUE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

namespace talkwave {

class PcmChunkQueue {
 public:
  static constexpr std::size_t kMaxChunks = 400;
  static constexpr std::size_t kChunksBeforeStart = 3;

  // Appends a copy of the bytes.  False when the queue is full and the block
  // was dropped.
  bool Push(std::span<const std::uint8_t> bytes);

  // Fills `out` from the oldest block and removes that block (bytes beyond
  // `out` are discarded; a shorter block leaves the rest of `out` zero) and
  // marks the queue started.  With nothing to take — empty, or not started
  // and fewer than 3 blocks — fills `out` with zeros and returns false.
  bool Fetch(std::span<std::uint8_t> out);

  // Empties the queue and clears the started flag.
  void Reset();

  bool started() const;
  std::size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::vector<std::uint8_t>> chunks_;
  bool started_ = false;
};

}  // namespace talkwave

#endif  // TALKWAVE_PCM_CHUNK_QUEUE_H_
