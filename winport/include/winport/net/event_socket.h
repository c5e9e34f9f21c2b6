// An event-driven TCP client with a network thread of its own.
//
// CreateSocket makes the socket and starts the network thread, whose message
// loop watches the socket; Connect connects it (waiting up to 5000 ms of
// winport's clock); from then on the network thread calls OnRead when data is
// there and OnClose when the peer has closed the connection or it broke.
// One socket, one thread and one connect event belong to one connection; a
// new connection needs a new socket.
//
// The owner's thread (the one that owns `owner_window`) creates, connects and
// closes.  Close stops the network thread and joins it, answering meanwhile
// what the network thread sends to the owner's windows (winport::Thread), so
// a network thread inside a SendMessage to the owner can finish.  The socket
// is released only after the join.  A Close called from one of the messages
// answered meanwhile returns at once and leaves the release to the Close
// under way; a new socket cannot be made until that one returns.  Close may
// also be called on the network thread itself (from OnClose): the thread then
// leaves its loop when the call returns, and the owner's next CreateSocket or
// Close joins it.
//
// Derived classes must call Close() in their destructor: the network thread
// calls their overrides.
#ifndef WINPORT_EVENT_SOCKET_H_
#define WINPORT_EVENT_SOCKET_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <stop_token>
#include <string_view>

#include "winport/os/sync.h"
#include "winport/loop/thread.h"
#include "winport/base/types.h"

namespace winport {

class EventSocket {
 public:
  static constexpr DWORD kTimeoutMs = 5000;

  EventSocket() = default;
  virtual ~EventSocket();
  EventSocket(const EventSocket&) = delete;
  EventSocket& operator=(const EventSocket&) = delete;

  // The window whose thread owns this socket (where the network thread's
  // messages go).
  void set_owner_window(HWND window) { owner_window_ = window; }

  // A TCP socket bound to any local address, and its network thread.  False,
  // with last_error() WSAEALREADY, when a socket exists already, or
  // WSAEINPROGRESS while Close releases the last one.
  bool CreateSocket();
  // Connects to a dotted IPv4 address or a host name, creating the socket
  // when there is none.  True at once when connected already.
  bool Connect(std::string_view host, std::uint16_t port);
  // Ends the connection.  0, or -1 when there was no socket.
  int Close();

  bool has_socket() const { return has_socket_; }
  bool connected() const { return connected_; }
  int last_error() const { return last_error_; }
  // True while the owner's Close waits for the network thread.
  bool closing() const { return closing_; }

 protected:
  // Data is there: read it with Receive.  Network thread.
  virtual void OnRead(int error) = 0;
  // The peer closed the connection (error 0) or it broke.  Network thread.
  virtual void OnClose(int error);
  // A new socket is made; its network thread has not started yet.  Owner's
  // thread.
  virtual void OnSocketCreated() {}

  // Takes what has arrived, without waiting: the bytes read, or 0 when
  // nothing is there now or the connection has ended (the network thread
  // then calls OnClose).
  std::size_t Receive(std::span<std::uint8_t> into);

  HWND owner_window() const { return owner_window_; }

 private:
  enum class Phase { kIdle, kConnecting, kConnected, kEnded };

  void Run(std::stop_token stop);
  void OnReady(const std::stop_token& stop);
  // Sets the phase and the socket events its watch asks for.
  void EnterPhase(Phase phase);
  // Asks the watch for the events of the current phase.  Caller holds
  // phase_mutex_.
  void WatchPhaseLocked();
  void FinishConnect(int error);
  // Joins the network thread and releases the socket.
  void ReleaseConnection();

  HWND owner_window_ = 0;
  int socket_ = -1;
  Thread network_thread_;
  Event connect_done_{Event::ResetMode::kManual};
  std::mutex phase_mutex_;  // keeps a phase and its watched events together
  std::atomic<Phase> phase_{Phase::kIdle};
  std::atomic<bool> has_socket_{false};
  std::atomic<bool> connected_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> peer_closed_{false};
  std::atomic<int> peer_error_{0};
  std::atomic<int> last_error_{0};
};

}  // namespace winport

#endif  // WINPORT_EVENT_SOCKET_H_
