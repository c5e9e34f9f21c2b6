/*
 * Received bytes collect behind the held_ bytes already in buffer_, and each commit cuts complete
 * packets off the front. What is left, an unfinished packet, slides back to offset 0. The parsed
 * body length outlives the call, so a header is decoded once however many commits its body takes.
 */
#include "gateway/packet_framer.h"

#include <cstring>

namespace bootline {

PacketFramer::PacketFramer() : buffer_(kStreamBufferSize) {}

std::span<std::uint8_t> PacketFramer::FreeSpace() {
  if (broken_) return {};
  return std::span(buffer_).subspan(held_);
}

std::optional<PacketFramer::Fault> PacketFramer::Commit(std::size_t count,
                                                        std::vector<Bytes>& packets) {
  if (broken_) return std::nullopt;
  // The clamp keeps held_ within the buffer even when count is larger than the free space.
  held_ += std::min(count, kStreamBufferSize - held_);
  std::size_t start = 0;
  for (;;) {
    const std::size_t available = held_ - start;
    if (available < kGwHeaderSize) break;
    const ByteView view(buffer_.data() + start, available);
    if (!header_parsed_) {
      GwHeaderFault reason = GwHeaderFault::kNone;
      const std::optional<GwHeader> header = DecodeGwHeader(view, &reason);
      if (!header) {
        broken_ = true;
        // Packets cut earlier in this call stay in the caller's vector; only the bytes still held
        // are dropped.
        held_ = 0;
        const std::optional<std::int64_t> announced = ReadDigitField(view, kGwLenField);
        return Fault{reason, static_cast<int>(announced.value_or(-1))};
      }
      header_parsed_ = true;
      body_length_ = static_cast<std::size_t>(header->body_length);
    }
    const std::size_t packet_size = kGwHeaderSize + body_length_;
    if (available < packet_size) break;
    packets.emplace_back(view.begin(), view.begin() + static_cast<std::ptrdiff_t>(packet_size));
    header_parsed_ = false;
    start += packet_size;
  }
  if (start > 0) {
    // The tail may overlap its new place, hence memmove.
    std::memmove(buffer_.data(), buffer_.data() + start, held_ - start);
    held_ -= start;
  }
  return std::nullopt;
}

void PacketFramer::Reset() {
  held_ = 0;
  header_parsed_ = false;
  body_length_ = 0;
  broken_ = false;
}

}  // namespace bootline
