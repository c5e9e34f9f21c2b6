#include "winport/net/event_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "winport/ui/message_loop.h"
#include "winport/net/socket.h"

namespace winport {

namespace {

// A socket bound to any port can be handed the very port it connects to on
// this machine, and then connects to itself.  That is no connection.
bool IsConnectedToItself(int socket) {
  sockaddr_in local{};
  sockaddr_in peer{};
  socklen_t local_size = sizeof local;
  socklen_t peer_size = sizeof peer;
  return getsockname(socket, reinterpret_cast<sockaddr*>(&local), &local_size) == 0 &&
         getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peer_size) == 0 &&
         local.sin_port == peer.sin_port && local.sin_addr.s_addr == peer.sin_addr.s_addr;
}

}  // namespace

EventSocket::~EventSocket() { Close(); }

bool EventSocket::CreateSocket() {
  if (has_socket_) {
    last_error_ = WSAEALREADY;
    return false;
  }
  if (closing_) {
    // Called from a message answered while Close joins: the old connection
    // is not released yet.
    last_error_ = WSAEINPROGRESS;
    return false;
  }
  ReleaseConnection();
  socket_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    last_error_ = WsaErrorFromErrno(errno);
    ReleaseConnection();
    return false;
  }
  connect_done_.Reset();
  phase_ = Phase::kIdle;
  peer_closed_ = false;
  peer_error_ = 0;
  OnSocketCreated();
  if (!network_thread_.Start([this](std::stop_token stop) { Run(stop); })) {
    last_error_ = WSAEINVAL;
    ReleaseConnection();
    return false;
  }
  has_socket_ = true;
  return true;
}

bool EventSocket::Connect(std::string_view host, std::uint16_t port) {
  if (connected_) return true;
  const std::optional<std::string> address = ResolveHostIPv4(host);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  if (!address || inet_pton(AF_INET, address->c_str(), &peer.sin_addr) != 1) {
    last_error_ = WSAHOST_NOT_FOUND;
    return false;
  }
  if (!has_socket_ && !CreateSocket()) return false;
  connect_done_.Reset();
  int rc;
  int connect_errno;
  {
    // The watch asks for "writable" only once the connect is under way: an
    // unconnected socket reads as writable and would pass for connected.
    std::lock_guard<std::mutex> lock(phase_mutex_);
    phase_ = Phase::kConnecting;
    rc = connect(socket_, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    connect_errno = errno;
    if (rc != 0 && connect_errno == EINPROGRESS) WatchPhaseLocked();
  }
  if (rc == 0) {
    FinishConnect(0);
  } else if (connect_errno == EINPROGRESS) {
    if (!connect_done_.Wait(kTimeoutMs)) last_error_ = WSAETIMEDOUT;
  } else {
    FinishConnect(WsaErrorFromErrno(connect_errno));
  }
  connected_ = phase_ == Phase::kConnected;
  return connected_;
}

void EventSocket::FinishConnect(int error) {
  if (error == 0 && IsConnectedToItself(socket_)) error = WSAECONNREFUSED;
  if (error != 0) last_error_ = error;
  EnterPhase(error == 0 ? Phase::kConnected : Phase::kEnded);
  connect_done_.Set();
}

int EventSocket::Close() {
  const bool had_socket = has_socket_.exchange(false);
  connected_ = false;
  network_thread_.RequestStop();
  if (!network_thread_.IsCurrent()) ReleaseConnection();
  return had_socket ? 0 : -1;
}

void EventSocket::OnClose(int) { connected_ = false; }

std::size_t EventSocket::Receive(std::span<std::uint8_t> into) {
  for (;;) {
    const ssize_t n = recv(socket_, into.data(), into.size(), 0);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    peer_error_ = n == 0 ? 0 : WsaErrorFromErrno(errno);
    peer_closed_ = true;
    return 0;
  }
}

void EventSocket::EnterPhase(Phase phase) {
  std::lock_guard<std::mutex> lock(phase_mutex_);
  phase_ = phase;
  WatchPhaseLocked();
}

void EventSocket::WatchPhaseLocked() {
  // A socket with no events asked is left out of the wait: poll would
  // report its hang-up state again and again.
  const Phase phase = phase_;
  SetFdEvents(socket_, phase == Phase::kConnecting ? POLLOUT : phase == Phase::kConnected ? POLLIN : 0);
}

void EventSocket::Run(std::stop_token stop) {
  WatchFd(socket_, 0, [this, stop](int, short) {
    if (!stop.stop_requested()) OnReady(stop);
  });
  {
    // The owner may have started connecting before the watch was there.
    std::lock_guard<std::mutex> lock(phase_mutex_);
    WatchPhaseLocked();
  }
  PumpUntil([&] { return stop.stop_requested(); });
  UnwatchFd(socket_);
}

void EventSocket::OnReady(const std::stop_token& stop) {
  const Phase phase = phase_;
  if (phase == Phase::kConnecting) {
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size);
    FinishConnect(error == 0 ? 0 : WsaErrorFromErrno(error));
    return;
  }
  if (phase != Phase::kConnected) return;
  OnRead(0);
  if (peer_closed_ && !stop.stop_requested()) {
    EnterPhase(Phase::kEnded);
    OnClose(peer_error_);
  }
}

void EventSocket::ReleaseConnection() {
  // A Close re-entered from a message that the join below answers leaves
  // the join and the socket to the release under way: joining again would
  // join the thread twice, or wait for a network thread that is waiting for
  // this very answer.
  if (closing_) return;
  if (network_thread_.joinable()) {
    closing_ = true;
    network_thread_.RequestStop();
    network_thread_.Join();
    closing_ = false;
  }
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
}

}  // namespace winport
