/*
 * Holds byte blocks in arrival order behind one mutex. Each method keeps the lock for its whole
 * body, so Fetch's start check and removal are one step.
 */
#include "pcm_chunk_queue.h"

#include <algorithm>

namespace talkwave {

bool PcmChunkQueue::Push(std::span<const std::uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (chunks_.size() >= kMaxChunks) return false;
  chunks_.emplace_back(bytes.begin(), bytes.end());
  return true;
}

bool PcmChunkQueue::Fetch(std::span<std::uint8_t> out) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Cleared before any return: a refused fetch yields zeros, and a 6-byte block in a 10-byte
  // buffer leaves 4 zeros behind it.
  std::ranges::fill(out, 0);
  if (chunks_.empty() || (!started_ && chunks_.size() < kChunksBeforeStart)) return false;
  // Stays set when the queue runs dry; Reset alone brings the waiting back.
  started_ = true;
  const std::vector<std::uint8_t>& head = chunks_.front();
  std::copy_n(head.begin(), std::min(head.size(), out.size()), out.begin());
  chunks_.pop_front();
  return true;
}

void PcmChunkQueue::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  chunks_.clear();
  started_ = false;
}

bool PcmChunkQueue::started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

std::size_t PcmChunkQueue::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return chunks_.size();
}

}  // namespace talkwave
