// A non-blocking TCP client socket in the manner of the VCL's client socket
// component: set the host and port, Open(), and the connection is made in the
// background while events report its course.
//
// Events, in the order a connection meets them: look-up (before the host name
// is resolved), connecting (name resolved, connection under way), connect
// (established), then read and write whenever data arrives or the socket can
// take more, and disconnect when the peer closes.  Any failure is an error
// event with its kind and the platform's WSA error number; after an error or a
// disconnect the socket is closed and may be opened again.  Close() ends the
// connection without any event, as the owner knows what it did.
//
// Like the class library's socket, it receives its notices through a hidden
// window of its own, created on the thread that first calls Open(); every
// event runs there, inside that thread's message loop.  Use the socket from
// that one thread.  A handler may Close() or Open() the socket; notices that
// belong to a connection closed meanwhile are dropped.  The socket raises no
// errors of its own: an error that no handler takes is simply dropped.
#ifndef WINPORT_VCL_SOCKET_H_
#define WINPORT_VCL_SOCKET_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "winport/net/socket.h"
#include "winport/base/types.h"

namespace winport {

// Kinds of socket error, numbered as the class library numbers them.
enum class SocketErrorEvent : int {
  kGeneral = 0,
  kSend = 1,
  kReceive = 2,
  kConnect = 3,
  kDisconnect = 4,
  kAccept = 5,
  kLookup = 6,
};

class ClientSocket {
 public:
  using Handler = std::function<void(ClientSocket&)>;
  using ErrorHandler = std::function<void(ClientSocket&, SocketErrorEvent, int error_code)>;

  struct Handlers {
    Handler on_lookup;
    Handler on_connecting;
    Handler on_connect;
    Handler on_disconnect;
    Handler on_read;
    Handler on_write;
    ErrorHandler on_error;
  };

  ClientSocket();
  ~ClientSocket();  // closes without events
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;

  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

  // Where Open() connects: a host name or dotted address, and a port.
  void set_host(std::string_view host) { host_ = host; }
  const std::string& host() const { return host_; }
  void set_port(std::uint16_t port) { port_ = port; }
  std::uint16_t port() const { return port_; }

  // Starts a connection in the background; false when one is active already.
  bool Open();
  // Ends the connection (or the attempt) without any event.
  void Close();
  // From Open() until Close(), an error or a disconnect.
  bool active() const { return active_; }
  bool connected() const { return connected_; }

  // Bytes the socket took, or SOCKET_ERROR (also when not connected).
  int SendBuf(const void* data, int size);
  // Sends all `size` bytes, holding what the socket cannot take now and
  // sending it when it can (AsyncSocket::SendAll).  False when not connected
  // or the connection has failed.
  bool SendAll(const void* data, std::size_t size);
  // Bytes read, 0 when the peer has closed, or SOCKET_ERROR.
  int ReceiveBuf(void* data, int size);

 private:
  class NoticeWindow;
  friend class NoticeWindow;

  void OnStart(std::uint32_t serial);
  void OnNotice(WORD event, int error);
  // Closes the connection, then reports `event`.
  void Fail(SocketErrorEvent event, int error);
  // Runs `handler` when set; false when the handler ended this connection.
  bool Fire(const Handler& handler);
  UINT NoticeMessage() const;

  Handlers handlers_;
  std::unique_ptr<NoticeWindow> window_;
  AsyncSocket socket_;
  std::string host_;
  std::uint16_t port_ = 0;
  bool active_ = false;
  bool connected_ = false;
  // One number per connection, so notices of an earlier one are told apart.
  std::uint32_t serial_ = 0;
};

}  // namespace winport

#endif  // WINPORT_VCL_SOCKET_H_
