// The loopback peer of the simulated search gateway and search server: it
// hands its owner whole frames of each connection, read by the header's
// length as a careful server would, and closes a connection whose framing
// breaks.
//
// It runs on the thread that creates it, which must pump its messages (the
// tests' PumpUntil does); see sim_common::LoopbackPeer.
#ifndef SIM_SEARCH_SEARCH_PEER_H_
#define SIM_SEARCH_SEARCH_PEER_H_

#include <functional>
#include <map>
#include <span>

#include "sim_codec.h"
#include "sim_common/loopback_peer.h"

namespace searchsim {

class SearchPeer {
 public:
  using FrameHandler = std::function<void(int connection, const Bytes& frame)>;
  using AcceptHandler = std::function<void(int connection)>;

  SearchPeer(FrameHandler on_frame, AcceptHandler on_accept);

  sim_common::LoopbackPeer& loopback() { return peer_; }
  const sim_common::LoopbackPeer& loopback() const { return peer_; }

  // Sends `bytes` in writes of `piece` bytes, calling `between` after each
  // (the tests pump there, so the client reads each piece on its own).
  void SendInPieces(int connection, const Bytes& bytes, std::size_t piece, const std::function<void()>& between);

 private:
  void OnBytes(int connection, std::span<const std::uint8_t> bytes);

  FrameHandler on_frame_;
  std::map<int, Bytes> inboxes_;  // bytes not yet a whole frame, by connection
  sim_common::LoopbackPeer peer_;
};

}  // namespace searchsim

#endif  // SIM_SEARCH_SEARCH_PEER_H_
