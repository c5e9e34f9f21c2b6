// Cuts the search connection's byte stream into frames at the trailer
// FF 0D 0A.
//
// Bytes are pushed one at a time into a fixed 8192-byte frame buffer.  When
// the last three bytes are the trailer, a frame ends there: it is handed on
// when its header's total length equals the bytes collected, and dropped
// otherwise; either way a new frame starts behind the trailer.  The trailer is
// the protocol's only delimiter, so a frame whose data holds FF 0D 0A is cut
// there and dropped, and the stream is in step again at the next trailer.  A
// frame longer than the buffer is lost and collecting starts over.
//
// A FrameReader belongs to one connection and one thread; Reset() when a new
// connection opens, so a frame half-received on the old one is not joined to
// the new one's bytes.
#ifndef PICKSCAN_FRAME_READER_H_
#define PICKSCAN_FRAME_READER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pickscan {

inline constexpr std::size_t kFrameBufferSize = 8192;

class FrameReader {
 public:
  // Takes one byte.  When it completes a frame, returns the frame; the view
  // points into the reader and stays valid until the next Push or Reset.
  std::optional<std::span<const std::uint8_t>> Push(std::uint8_t byte);
  // Drops a half-received frame and the trailer detector's bytes.
  void Reset();

 private:
  std::array<std::uint8_t, kFrameBufferSize> frame_{};
  std::size_t count_ = 0;
  std::array<std::uint8_t, 3> last_three_{};
};

}  // namespace pickscan

#endif  // PICKSCAN_FRAME_READER_H_
