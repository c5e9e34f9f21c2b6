/*
 * Received bytes collect in one inbox per connection, and OnBytes cuts them into whole frames that
 * go to the owner's handler one at a time. An inbox is created by a connection's first bytes and
 * erased when the connection ends, its framing breaks or the handler closes it. Sending keeps no
 * state here and goes straight to the loopback peer.
 */
#include "search_peer.h"

#include <algorithm>

namespace searchsim {

SearchPeer::SearchPeer(FrameHandler on_frame, AcceptHandler on_accept)
    : on_frame_(std::move(on_frame)),
      peer_({.on_accept = std::move(on_accept),
             .on_receive = [this](int connection, std::span<const std::uint8_t> bytes) { OnBytes(connection, bytes); },
             .on_end = [this](int connection) { inboxes_.erase(connection); }}) {}

void SearchPeer::SendInPieces(int connection, const Bytes& bytes, std::size_t piece,
                              const std::function<void()>& between) {
  // `piece` must be at least 1, since it is the loop's step. Ten bytes in pieces of 4 go out as 4,
  // 4 and 2.
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    peer_.Send(connection, std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
    if (between) between();
  }
}

void SearchPeer::OnBytes(int connection, std::span<const std::uint8_t> bytes) {
  Bytes& inbox = inboxes_[connection];
  inbox.insert(inbox.end(), bytes.begin(), bytes.end());
  for (;;) {
    bool malformed = false;
    const auto frame = TakeFrame(inbox, malformed);
    // Tested before `frame`, because TakeFrame returns a frame together with the flag when only
    // the end bytes are wrong.
    if (malformed) {
      // A client that breaks the framing gets its connection closed.
      inboxes_.erase(connection);
      peer_.Close(connection);
      return;
    }
    if (!frame) return;
    on_frame_(connection, *frame);
    // The handler may have closed this connection: what follows is not read.
    const std::vector<int> open = peer_.connections();
    if (std::ranges::find(open, connection) == open.end()) {
      // `inbox` refers to the entry erased here, so the loop must not go round again.
      inboxes_.erase(connection);
      return;
    }
  }
}

}  // namespace searchsim
