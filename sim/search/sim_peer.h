// The listening and connection handling that the simulated gateway and
// search server share: a listener on a loopback address, its accepted
// connections, whole frames handed to the owner, and writes that are queued
// until the socket takes them.
//
// A SimPeer runs on the thread that creates it: its socket notices arrive on
// a window of that thread, so the thread must pump its messages (the tests'
// PumpUntil does).  Connections are named by a number counted from 1 in the
// order they were accepted.
#ifndef SIM_SEARCH_SIM_PEER_H_
#define SIM_SEARCH_SIM_PEER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "sim_codec.h"
#include "winport/socket.h"
#include "winport/window.h"

namespace searchsim {

class SimPeer : private winport::Window {
 public:
  using FrameHandler = std::function<void(int connection, const Bytes& frame)>;
  using AcceptHandler = std::function<void(int connection)>;

  SimPeer(FrameHandler on_frame, AcceptHandler on_accept);
  ~SimPeer() override;

  // Listens on `address` at `port` (0 picks a free one); returns the port, 0
  // on failure.
  std::uint16_t Listen(std::string_view address, std::uint16_t port);
  void StopListening();

  // Queues `bytes` for the connection; they go out as fast as it takes them.
  void Send(int connection, const Bytes& bytes);
  // Sends `bytes` in writes of `piece` bytes, calling `between` after each
  // (the tests pump there, so the client reads each piece on its own).
  void SendInPieces(int connection, const Bytes& bytes, std::size_t piece, const std::function<void()>& between);
  // Ends the connection gracefully (the peer sees its end of data, and what
  // it still sends is ignored), or with a reset.
  void Close(int connection, bool reset = false);

  // Open connections, oldest first.
  std::vector<int> connections() const;
  int accepted() const { return accepted_; }

 private:
  struct Connection {
    winport::AsyncSocket socket;
    Bytes inbox;
    Bytes outbox;
    bool closing = false;  // our end is shut; waiting for the peer to close
  };

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void OnAccept();
  void OnRead(int id);
  void Flush(Connection& connection);
  int IdOf(winport::SOCKET socket) const;

  FrameHandler on_frame_;
  AcceptHandler on_accept_;
  winport::AsyncSocket listener_;
  std::map<int, std::unique_ptr<Connection>> connections_;
  int accepted_ = 0;
};

}  // namespace searchsim

#endif  // SIM_SEARCH_SIM_PEER_H_
