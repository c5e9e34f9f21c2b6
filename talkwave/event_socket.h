// An event-driven TCP client with a network thread of its own.
//
// CreateSocket makes the socket and starts the network thread; Connect
// connects it (waiting up to 5000 ms of winport's clock); from then on the
// network thread waits on the socket and calls OnRead when data is there and
// OnClose when the peer has closed the connection.  One socket, one thread
// and one connect event belong to one connection; a new connection needs a
// new socket.
//
// The owner's thread (the one that owns `owner_window`) creates, connects and
// closes.  Close stops the network thread cooperatively and joins it; while
// it waits, the owner's thread keeps handling its messages, so a network
// thread inside a SendMessage to the owner can finish it.  The socket and the
// thread's wake-up descriptor are released only after the join.  Close may
// also be called on the network thread itself (from OnClose): the thread then
// leaves its loop when the call returns, and the owner's next CreateSocket or
// Close joins it.
//
// Derived classes must call Close() in their destructor: the network thread
// calls their overrides.
#ifndef TALKWAVE_EVENT_SOCKET_H_
#define TALKWAVE_EVENT_SOCKET_H_

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <thread>

#include "winport/sync.h"
#include "winport/window.h"

namespace talkwave {

class EventSocket {
 public:
  static constexpr winport::DWORD kTimeoutMs = 5000;

  EventSocket() = default;
  virtual ~EventSocket();
  EventSocket(const EventSocket&) = delete;
  EventSocket& operator=(const EventSocket&) = delete;

  // The window whose thread owns this socket.  The network thread posts it
  // WM_NULL when it ends, which wakes a Close waiting for that end.
  void set_owner_window(winport::HWND window) { owner_window_ = window; }

  // A TCP socket bound to any local address, and its network thread.  False,
  // with last_error() WSAEALREADY, when a socket exists already.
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

  winport::HWND owner_window() const { return owner_window_; }

 private:
  enum class Phase { kIdle, kConnecting, kConnected, kEnded };

  void Run();
  void WakeNetworkThread();
  // Joins the network thread and releases the socket and wake-up descriptor.
  void ReleaseConnection();
  void FinishConnect(int error);

  winport::HWND owner_window_ = 0;
  int socket_ = -1;
  int wake_fd_ = -1;
  std::thread network_thread_;
  winport::Event connect_done_{winport::Event::ResetMode::kManual};
  std::atomic<Phase> phase_{Phase::kIdle};
  std::atomic<bool> running_{false};
  std::atomic<bool> has_socket_{false};
  std::atomic<bool> connected_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> thread_ended_{false};
  std::atomic<bool> peer_closed_{false};
  std::atomic<int> peer_error_{0};
  std::atomic<int> last_error_{0};
};

}  // namespace talkwave

#endif  // TALKWAVE_EVENT_SOCKET_H_
