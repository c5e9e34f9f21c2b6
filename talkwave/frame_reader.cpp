/*
 * Carries a half-read frame over from one Feed to the next. Each turn of the loop either uses up
 * skipped bytes, or gathers the 4 length bytes and then the body, so one call may hand over
 * several frames or none. Once broken_ is set, Feed takes nothing more until Reset.
 */
#include "frame_reader.h"

#include <algorithm>
#include <cstring>

namespace talkwave {

FrameReader::FrameReader() { frame_.reserve(kMaxFrameLength); }

void FrameReader::Reset() {
  length_have_ = 0;
  frame_.clear();
  frame_have_ = 0;
  reading_body_ = false;
  skip_left_ = 0;
  broken_ = false;
}

bool FrameReader::InFrame() const { return length_have_ > 0 || reading_body_ || skip_left_ > 0; }

bool FrameReader::Feed(std::span<const std::uint8_t> bytes, const FrameHandler& on_frame) {
  while (!bytes.empty() && !broken_) {
    if (skip_left_ > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(skip_left_, bytes.size()));
      skip_left_ -= n;
      bytes = bytes.subspan(n);
      continue;
    }
    if (!reading_body_) {
      const std::size_t n = std::min(kFrameLengthSize - length_have_, bytes.size());
      std::memcpy(length_bytes_.data() + length_have_, bytes.data(), n);
      length_have_ += n;
      bytes = bytes.subspan(n);
      if (length_have_ < kFrameLengthSize) return true;
      length_have_ = 0;
      const std::uint32_t length = DecodeFrameLength(length_bytes_);
      if (length > kMaxSkippedFrameLength) {
        broken_ = true;
        break;
      }
      if (!IsAcceptedFrameLength(length)) {
        // A length of 5000 leaves 4996 bytes to skip; a length of 2 leaves none, and the next byte
        // starts a new length.
        skip_left_ = length > kFrameLengthSize ? length - kFrameLengthSize : 0;
        continue;
      }
      frame_.assign(length, 0);
      std::memcpy(frame_.data(), length_bytes_.data(), kFrameLengthSize);
      frame_have_ = kFrameLengthSize;
      reading_body_ = true;
    }
    // A frame of length 4 has no body: n is 0 and the frame is handed over at once.
    const std::size_t n = std::min(frame_.size() - frame_have_, bytes.size());
    std::memcpy(frame_.data() + frame_have_, bytes.data(), n);
    frame_have_ += n;
    bytes = bytes.subspan(n);
    if (frame_have_ < frame_.size()) return true;
    reading_body_ = false;
    on_frame(frame_);
  }
  return !broken_;
}

}  // namespace talkwave
