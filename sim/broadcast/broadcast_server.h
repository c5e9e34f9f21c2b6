// The simulated broadcast server: a TCP listener on 127.0.0.1 that sends
// whatever its caller hands it to every connected listener.
//
// The server only sends (the stream is one-way).  Its caller decides what
// goes out and when: whole frames, a frame cut in two with a pause between
// the halves, a garbage length, nothing at all for a while (a stall), or the
// end of every connection or of every stream.  Its sockets run on a thread of
// its own (sim_common::LoopbackPeer); Send, CloseClients and EndStreams may be
// called from any thread and are serialised.
#ifndef SIM_BROADCAST_BROADCAST_SERVER_H_
#define SIM_BROADCAST_BROADCAST_SERVER_H_

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "sim_common/loopback_peer.h"

namespace broadcast_sim {

class BroadcastServer {
 public:
  // Listens on 127.0.0.1:`port`; 0 picks a free port.  Check ok().
  explicit BroadcastServer(std::uint16_t port = 0);
  BroadcastServer(const BroadcastServer&) = delete;
  BroadcastServer& operator=(const BroadcastServer&) = delete;

  bool ok() const { return peer_.ok(); }
  std::uint16_t port() const { return peer_.port(); }
  // Why the server does not listen.
  std::string error() const { return peer_.error(); }

  // Connections accepted since the start, and those open now.
  std::size_t accepted_count() const;
  std::size_t client_count() const;
  // Wait until `count` connections have been accepted since the start, or
  // until `count` are open.
  bool WaitForAccepted(std::size_t count, std::chrono::milliseconds timeout);
  bool WaitForClients(std::size_t count, std::chrono::milliseconds timeout);
  // Waits until no connection is open.
  bool WaitForNoClients(std::chrono::milliseconds timeout);

  // Sends the bytes whole to every open connection, in order with what went
  // before.  Returns the number of connections that took them.
  std::size_t Send(std::span<const std::uint8_t> bytes);
  // Ends every open connection, after what was sent to it.
  void CloseClients();
  // Ends the stream of every open connection but keeps each open until its
  // listener closes its end; client_count() counts it until then.
  void EndStreams();

 private:
  sim_common::LoopbackPeer peer_;  // what listeners send is dropped
};

}  // namespace broadcast_sim

#endif  // SIM_BROADCAST_BROADCAST_SERVER_H_
