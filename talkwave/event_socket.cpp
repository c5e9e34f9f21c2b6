/*
 * Runs one non-blocking TCP connection on a thread of its own, which sleeps in poll on the socket
 * and on an eventfd. The owner steers that thread by setting phase_ or running_ and then writing
 * to the eventfd, so the flag has to change before the wake. CreateSocket starts the thread,
 * Connect waits until FinishConnect signals the outcome, and ReleaseConnection joins the thread
 * before it closes either descriptor.
 */
#include "talkwave/event_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "winport/message_loop.h"
#include "winport/socket.h"

namespace talkwave {

using namespace winport;

namespace {

constexpr int kWsaEAlready = 10037;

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
    last_error_ = kWsaEAlready;
    return false;
  }
  // A Close on the network thread leaves has_socket_ false but the thread unjoined and the
  // descriptors open. They go here, since assigning to a std::thread that is still joinable ends
  // the program.
  ReleaseConnection();
  socket_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      (wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0) {
    // errno is read before ReleaseConnection, whose own calls could overwrite it.
    last_error_ = WsaErrorFromErrno(errno);
    ReleaseConnection();
    return false;
  }
  connect_done_.Reset();
  phase_ = Phase::kIdle;
  peer_closed_ = false;
  peer_error_ = 0;
  thread_ended_ = false;
  OnSocketCreated();
  // Set before the thread starts, or Run could find it false and leave at once.
  running_ = true;
  has_socket_ = true;
  network_thread_ = std::thread([this] { Run(); });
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
  phase_ = Phase::kConnecting;
  if (connect(socket_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
    FinishConnect(0);
  } else if (errno == EINPROGRESS) {
    WakeNetworkThread();  // it watches for the end of the connect now
    if (!connect_done_.Wait(kTimeoutMs)) last_error_ = WSAETIMEDOUT;
  } else {
    FinishConnect(WsaErrorFromErrno(errno));
  }
  connected_ = phase_ == Phase::kConnected;
  return connected_;
}

// Runs on the owner's thread when connect settles at once, otherwise on the network thread. The
// phase is stored before the event is set, because Connect reads it as soon as it wakes.
void EventSocket::FinishConnect(int error) {
  if (error == 0 && IsConnectedToItself(socket_)) error = WSAECONNREFUSED;
  if (error != 0) last_error_ = error;
  phase_ = error == 0 ? Phase::kConnected : Phase::kEnded;
  connect_done_.Set();
  WakeNetworkThread();
}

int EventSocket::Close() {
  const bool had_socket = has_socket_.exchange(false);
  connected_ = false;
  running_ = false;
  WakeNetworkThread();
  const bool on_network_thread = std::this_thread::get_id() == network_thread_.get_id();
  if (!on_network_thread) ReleaseConnection();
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

// The eventfd keeps a count, so a wake sent before the thread reaches poll is not lost.
void EventSocket::WakeNetworkThread() {
  if (wake_fd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);
}

void EventSocket::Run() {
  while (running_) {
    const Phase phase = phase_;
    const short events = phase == Phase::kConnecting ? POLLOUT : phase == Phase::kConnected ? POLLIN : 0;
    // A socket with no events asked is left out: poll would report its
    // hang-up state again and again.
    pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {events != 0 ? socket_ : -1, events, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Reading sets the count back to zero; otherwise poll would keep returning at once.
    if (fds[0].revents != 0) {
      std::uint64_t count;
      [[maybe_unused]] ssize_t n = read(wake_fd_, &count, sizeof count);
    }
    if (!running_ || fds[1].revents == 0) continue;
    if (phase == Phase::kConnecting) {
      int error = 0;
      socklen_t size = sizeof error;
      // A pending connect makes the socket writable on failure as well as on success; SO_ERROR
      // tells which.
      getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size);
      FinishConnect(error == 0 ? 0 : WsaErrorFromErrno(error));
      continue;
    }
    OnRead(0);
    if (peer_closed_ && running_) {
      // kEnded takes the socket out of the poll set, so OnClose is called once for a connection.
      phase_ = Phase::kEnded;
      OnClose(peer_error_);
    }
  }
  // Set before the post, so that a pump woken by WM_NULL finds its condition true.
  thread_ended_ = true;
  if (owner_window_ != 0) PostMessage(owner_window_, WM_NULL);
}

void EventSocket::ReleaseConnection() {
  if (network_thread_.joinable()) {
    closing_ = true;
    // Only the window's own thread can answer a SendMessage to it, so a bare join there could
    // leave both threads waiting for each other.
    if (IsWindow(owner_window_) && IsOwnedByCurrentThread(owner_window_)) {
      // Keeps answering what the network thread sends until it has ended.
      // A pump that meets a quit message returns early and is asked again.
      while (!thread_ended_) {
        if (!PumpUntil([this] { return thread_ended_.load(); })) std::this_thread::yield();
      }
    }
    network_thread_.join();
    closing_ = false;
  }
  // A descriptor number closed before the join could be handed out again while poll still uses it.
  if (socket_ >= 0) close(socket_);
  if (wake_fd_ >= 0) close(wake_fd_);
  socket_ = -1;
  wake_fd_ = -1;
}

}  // namespace talkwave
