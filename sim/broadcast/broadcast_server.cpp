/*
 * Forwards its calls to a peer whose sockets run on a thread of its own: sending and closing wait
 * until that thread has run them, while the counts read a snapshot.
 */
#include "broadcast_server.h"

namespace broadcast_sim {

BroadcastServer::BroadcastServer(std::uint16_t port) : peer_({}, sim_common::Home::kOwnThread) { peer_.Listen(port); }

std::size_t BroadcastServer::accepted_count() const { return peer_.accepted(); }

std::size_t BroadcastServer::client_count() const { return peer_.connections().size(); }

bool BroadcastServer::WaitForAccepted(std::size_t count, std::chrono::milliseconds timeout) {
  return peer_.WaitForAccepted(count, timeout);
}

bool BroadcastServer::WaitForClients(std::size_t count, std::chrono::milliseconds timeout) {
  return peer_.WaitForClients(count, timeout);
}

bool BroadcastServer::WaitForNoClients(std::chrono::milliseconds timeout) {
  // WaitForClients(0) would hold at once, since it tests for at least that many, so this compares
  // with zero itself.
  return peer_.WaitUntil([](std::size_t open, std::size_t) { return open == 0; }, timeout);
}

std::size_t BroadcastServer::Send(std::span<const std::uint8_t> bytes) { return peer_.SendToAll(bytes); }

void BroadcastServer::CloseClients() { peer_.CloseAll(); }

void BroadcastServer::EndStreams() { peer_.EndAllStreams(); }

}  // namespace broadcast_sim
