#include "frame_reader.h"

#include "search_protocol.h"

namespace pickscan {

std::optional<std::span<const std::uint8_t>> FrameReader::Push(std::uint8_t byte) {
  last_three_ = {last_three_[1], last_three_[2], byte};
  if (count_ >= kFrameBufferSize) count_ = 0;  // too long a frame is lost
  frame_[count_++] = byte;
  if (!IsTrailer(last_three_)) return std::nullopt;

  const std::size_t length = count_;
  count_ = 0;  // the next byte starts a new frame, whatever becomes of this one
  const auto header = DecodeHeader(std::span(frame_).first(length));
  if (!header || header->total_length != length) return std::nullopt;
  return std::span<const std::uint8_t>(frame_.data(), length);
}

void FrameReader::Reset() {
  count_ = 0;
  last_three_ = {};
}

}  // namespace pickscan
