// Cuts the broadcast byte stream into frames.
//
// Bytes are fed as they arrive, in pieces of any size.  Each frame whose
// length is accepted is handed over whole (its length bytes included) once
// its last byte is in; a frame with a length outside 4..4104 is skipped
// together with its L - 4 bytes (none when L is below 4).  A length beyond
// the longest frame skipped breaks the stream: nothing more is read from it.
// A frame cut short
// by a pause in the stream simply waits for the rest, so the reader never
// falls out of step with the stream and never parses a frame from its middle.
//
// One reader per connection, used by one thread at a time.  Reset() starts
// over for a new connection.
#ifndef TALKWAVE_FRAME_READER_H_
#define TALKWAVE_FRAME_READER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "frame_parser.h"

namespace talkwave {

class FrameReader {
 public:
  // Called with each whole frame; the bytes are valid during the call only.
  using FrameHandler = std::function<void(std::span<const std::uint8_t> frame)>;

  FrameReader();

  // False once the stream is broken.
  bool Feed(std::span<const std::uint8_t> bytes, const FrameHandler& on_frame);
  void Reset();

  // True while a frame (or a skipped frame's body) is only partly in.
  bool InFrame() const;

 private:
  std::array<std::uint8_t, kFrameLengthSize> length_bytes_{};
  std::size_t length_have_ = 0;
  // The frame being read, sized to its length; it holds the largest frame
  // accepted.
  std::vector<std::uint8_t> frame_;
  std::size_t frame_have_ = 0;
  bool reading_body_ = false;
  std::uint64_t skip_left_ = 0;
  bool broken_ = false;
};

}  // namespace talkwave

#endif  // TALKWAVE_FRAME_READER_H_
