/*
 * Assembles one message at a time: index 0 resets the state, and each accepted fragment appends
 * its bytes and moves the expected index on. A refused later fragment leaves the partial message
 * as it was.
 */
#include "board_stream.h"

namespace talkwave {

namespace le = winport::little_endian;

std::optional<std::string> BoardStream::Append(winport::ByteView fragment) {
  if (fragment.size() < kFragmentHeaderSize) return std::nullopt;
  const std::uint32_t id = le::Load32(fragment, 0);
  const auto index = static_cast<std::int32_t>(le::Load32(fragment, 8));
  const std::uint32_t total = le::Load32(fragment, 12);
  const std::string_view data = fragment.chars().substr(kFragmentHeaderSize);

  if (index == 0) {
    // A new message replaces whatever was assembling.
    assembling_ = total <= kMaxBoardMessageSize;
    if (!assembling_) return std::nullopt;
    message_id_ = id;
    total_size_ = total;
    next_index_ = 0;
    message_.clear();
    message_.reserve(total);
  }
  if (!assembling_ || id != message_id_ || index != next_index_) return std::nullopt;
  // The bytes held never exceed the total, so the subtraction cannot wrap: with 6 of 10 held, 5
  // more are refused.
  if (data.size() > total_size_ - message_.size()) return std::nullopt;
  message_.append(data);
  ++next_index_;
  if (message_.size() != total_size_) return std::nullopt;
  // Further fragments are now dropped until an index 0 arrives, which also clears the moved-from
  // string.
  assembling_ = false;
  return std::move(message_);
}

}  // namespace talkwave
