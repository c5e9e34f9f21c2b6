// The simulated broadcast server: a TCP listener on 127.0.0.1 that sends
// whatever its caller hands it to every connected listener.
//
// The server only sends (the stream is one-way).  Its caller decides what
// goes out and when: whole frames, a frame cut in two with a pause between
// the halves, a garbage length, nothing at all for a while (a stall), or the
// end of every connection or of every stream.  An accept thread takes new
// listeners; Send, CloseClients and EndStreams may be called from any thread
// and are serialised.
#ifndef SIM_BROADCAST_BROADCAST_SERVER_H_
#define SIM_BROADCAST_BROADCAST_SERVER_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace broadcast_sim {

class BroadcastServer {
 public:
  // Listens on 127.0.0.1:`port`; 0 picks a free port.  Check ok().
  explicit BroadcastServer(std::uint16_t port = 0);
  ~BroadcastServer();
  BroadcastServer(const BroadcastServer&) = delete;
  BroadcastServer& operator=(const BroadcastServer&) = delete;

  bool ok() const { return listen_fd_ >= 0; }
  std::uint16_t port() const { return port_; }

  // Connections accepted since the start, and those open now.
  std::size_t accepted_count() const;
  std::size_t client_count() const;
  // Wait until `count` connections have been accepted since the start, or
  // until `count` are open.
  bool WaitForAccepted(std::size_t count, std::chrono::milliseconds timeout);
  bool WaitForClients(std::size_t count, std::chrono::milliseconds timeout);
  // Waits until no connection is open.
  bool WaitForNoClients(std::chrono::milliseconds timeout);

  // Sends the bytes whole to every open connection; a connection that fails
  // is closed.  Returns the number of connections that took them.
  std::size_t Send(std::span<const std::uint8_t> bytes);
  // Ends every open connection.
  void CloseClients();
  // Ends the stream of every open connection but keeps each open until its
  // listener closes its end; client_count() counts it until then.
  void EndStreams();

 private:
  void AcceptLoop();
  // Closes a connection whose listener has gone.
  void DropIfEnded(int client);

  int listen_fd_ = -1;
  int stop_fd_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable clients_changed_;
  std::vector<int> clients_;
  std::size_t accepted_ = 0;
  std::thread accept_thread_;
};

}  // namespace broadcast_sim

#endif  // SIM_BROADCAST_BROADCAST_SERVER_H_
