// TCP sockets in the asynchronous-socket model of the original platform.
//
// An AsyncSocket is non-blocking.  After AsyncSelect(hwnd, message, events),
// each network event is posted to `hwnd` as `message`, with wParam the socket
// and lParam MAKELONG(event, error); the notices are raised by the loop of the
// thread that owns `hwnd`.  As on the original platform, FD_READ is posted
// once and again only after Receive was called (while data remains), FD_WRITE
// after the connection is made and after a Send that would have blocked, once
// the socket can take data again, and FD_CLOSE once, after the data before it.
//
// Writing: SendAll is the one way to write a stream that must arrive whole.
// It hands the socket what it takes now and keeps the rest, in order, sending
// it from the window thread's loop whenever the socket can take more (bytes
// written while connecting go out once connected).  Send is the platform's
// single call; while SendAll still holds bytes, Send takes nothing
// (WSAEWOULDBLOCK), so the two never interleave.
//
// Ending: Close ends the connection in order (the peer reads the end of the
// stream after the data before it).  ShutdownSend ends only what this side
// sends and keeps reading; CloseWithReset drops the connection at once, so
// the peer sees it fail (WSAECONNRESET) rather than end.
//
// BlockingSocket is a plain blocking client socket.  Both speak IPv4.  Error
// codes are the platform's WSA numbers.  A socket object may be used from one
// thread at a time; its notices arrive on the window's thread.
#ifndef WINPORT_SOCKET_H_
#define WINPORT_SOCKET_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "winport/base/types.h"

namespace winport {

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// Network events.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

constexpr WORD WSAGETSELECTEVENT(LPARAM l) { return LOWORD(static_cast<std::uintptr_t>(l)); }
constexpr WORD WSAGETSELECTERROR(LPARAM l) { return HIWORD(static_cast<std::uintptr_t>(l)); }

// Error numbers.
constexpr int WSAEINTR = 10004;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;

// The WSA number for an errno value.
int WsaErrorFromErrno(int error);

class AsyncSocket {
 public:
  AsyncSocket();
  ~AsyncSocket();  // closes
  AsyncSocket(const AsyncSocket&) = delete;
  AsyncSocket& operator=(const AsyncSocket&) = delete;

  // A TCP socket, non-blocking.
  bool Create();
  // Notices of `events` go to `hwnd` as `message`; events 0 stops them.
  bool AsyncSelect(HWND hwnd, UINT message, long events);
  // Starts connecting to a dotted address or host name.  Returns true when
  // the connection is made or under way (FD_CONNECT tells the outcome);
  // false with LastError() otherwise.
  bool Connect(std::string_view host, std::uint16_t port);
  // Listens on `address` (default loopback); port 0 picks a free port.
  bool Listen(std::uint16_t port = 0, std::string_view address = "127.0.0.1", int backlog = 16);
  // Takes a waiting connection into `into` (which must not be open).
  bool Accept(AsyncSocket& into);
  // Bytes taken, or SOCKET_ERROR with LastError() (WSAEWOULDBLOCK when the
  // socket cannot take data now; FD_WRITE follows when it can).
  int Send(const void* data, int size);
  // Sends all `size` bytes after what earlier calls still hold: now what the
  // socket takes, the rest from the loop of the window's thread (AsyncSelect
  // is needed for that).  FD_WRITE follows once the held bytes are gone.
  // False with LastError() when the connection has failed; a failure while
  // sending held bytes later closes the socket's notices with FD_CLOSE and
  // the error.  Held bytes are dropped by Close.
  bool SendAll(const void* data, std::size_t size);
  // Bytes that SendAll holds and the socket has not taken yet.
  std::size_t PendingSendBytes() const;
  // Bytes read, 0 when the peer has closed, or SOCKET_ERROR.
  int Receive(void* data, int size);
  // Ends what this socket sends, after the bytes SendAll still holds; the
  // socket still receives until the peer ends its side, and sending more
  // fails with WSAESHUTDOWN.  False with LastError() when the socket is not
  // connected.
  bool ShutdownSend();
  void Close();
  // Closes at once with a reset instead of an orderly end; held bytes are
  // dropped.
  void CloseWithReset();

  bool is_open() const;
  SOCKET handle() const;
  std::uint16_t LocalPort() const;
  int LastError() const;

 private:
  struct State;
  // Lets the loop of the window's thread watch the descriptor.
  static void WatchState(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

class BlockingSocket {
 public:
  BlockingSocket() = default;
  ~BlockingSocket();
  BlockingSocket(const BlockingSocket&) = delete;
  BlockingSocket& operator=(const BlockingSocket&) = delete;

  // A time-out for each later connect, send and receive (0: none, the
  // default); one that runs out fails the call with WSAETIMEDOUT.
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  bool Connect(std::string_view host, std::uint16_t port);
  // Sends everything; false on error.
  bool SendAll(const void* data, std::size_t size);
  // Bytes read (0: peer closed) or SOCKET_ERROR.
  int Receive(void* data, int size);
  // The same, waiting at most `within` for bytes to arrive (0: taking only
  // what has arrived), so a caller can hold one deadline over many reads.
  // SOCKET_ERROR with WSAETIMEDOUT when none came in time, WSAEWOULDBLOCK
  // for 0.
  int Receive(void* data, int size, std::chrono::milliseconds within);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  int LastError() const { return last_error_; }

 private:
  int fd_ = -1;
  int last_error_ = 0;
  std::chrono::milliseconds timeout_{0};
};

// IPv4 address of a host name or dotted address, as "a.b.c.d".
std::optional<std::string> ResolveHostIPv4(std::string_view host);
std::string GetHostName();

}  // namespace winport

#endif  // WINPORT_SOCKET_H_
