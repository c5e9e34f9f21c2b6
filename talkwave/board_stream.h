// Joins the board fragments of the broadcast stream into whole board
// messages.
//
// A fragment is, little-endian: 0 message id (4, unsigned) | 4 fragment count
// (4) | 8 fragment index (4, signed, from 0) | 12 total message size (4) |
// 16 the message bytes it carries.  Index 0 starts a message; the others
// continue it in order.  A message is whole when its bytes reach the total
// size, whatever the count says.  Dropped: fragments shorter than their
// header, index-0 fragments announcing more than kMaxBoardMessageSize bytes,
// fragments of another message, fragments that are not the next one in
// order (joining them in arrival order would scramble the message), and
// fragments whose bytes would pass the total.
//
// One thread uses a BoardStream at a time (the network thread).
#ifndef TALKWAVE_BOARD_STREAM_H_
#define TALKWAVE_BOARD_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "winport/base/bytes.h"

namespace talkwave {

inline constexpr std::size_t kFragmentHeaderSize = 16;
// The largest board message taken: a picture of the board's size with room
// to spare; the size field itself could ask for 4 GiB.
inline constexpr std::uint32_t kMaxBoardMessageSize = 8u << 20;

class BoardStream {
 public:
  // The message this fragment completes, or nothing.
  std::optional<std::string> Append(winport::ByteView fragment);

 private:
  std::uint32_t message_id_ = 0;
  std::uint32_t total_size_ = 0;
  std::int32_t next_index_ = 0;
  bool assembling_ = false;
  std::string message_;
};

}  // namespace talkwave

#endif  // TALKWAVE_BOARD_STREAM_H_
