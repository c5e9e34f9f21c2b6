/*
 * Implements a blocking TCP client socket over POSIX calls and keeps failures as WSA codes in
 * last_error_. Connect drops any earlier connection and sets the time-outs that later sends and
 * reads run under; fd_ is -1 while closed.
 */
#include "winport/net/socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string_view>

#include "winport/net/resolver.h"
#include "winport/os/retry_on_interrupt.h"
#include "winport/os/stream_io.h"

namespace winport {

using internal::MakeAddress;

namespace {

// A blocking call that ran out of its time-out ends as a non-blocking one would.
int BlockingError(int error) {
  // An expired socket time-out shows as EAGAIN from a read or send and as EINPROGRESS from a
  // connect.
  return error == EAGAIN || error == EINPROGRESS ? WSAETIMEDOUT : WsaErrorFromErrno(error);
}

}  // namespace

BlockingSocket::~BlockingSocket() { Close(); }

bool BlockingSocket::Connect(std::string_view host, std::uint16_t port) {
  Close();
  const auto address = MakeAddress(host, port);
  if (!address) {
    last_error_ = WSAHOST_NOT_FOUND;
    return false;
  }
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Without a positive time-out the options stay unset. A time-out of 1500 ms becomes 1 s and
  // 500000 microseconds.
  if (fd_ >= 0 && timeout_.count() > 0) {
    // On this system the send time-out bounds the connect as well.
    const timeval limit{static_cast<time_t>(timeout_.count() / 1000),
                        static_cast<suseconds_t>(timeout_.count() % 1000 * 1000)};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }
  if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    // Taken before Close, which could change errno.
    last_error_ = BlockingError(errno);
    Close();
    return false;
  }
  return true;
}

bool BlockingSocket::SendAll(const void* data, std::size_t size) {
  if (WriteAll(fd_, std::string_view(static_cast<const char*>(data), size))) return true;
  last_error_ = BlockingError(errno);
  return false;
}

int BlockingSocket::Receive(void* data, int size) {
  const ssize_t n = RetryOnInterrupt([&] { return recv(fd_, data, static_cast<std::size_t>(size), 0); });
  if (n >= 0) return static_cast<int>(n);
  last_error_ = BlockingError(errno);
  return SOCKET_ERROR;
}

int BlockingSocket::Receive(void* data, int size, std::chrono::milliseconds within) {
  if (fd_ < 0) {
    last_error_ = WSAENOTSOCK;
    return SOCKET_ERROR;
  }
  // A negative wait becomes 0, and a longer one than poll's int can hold is cut to INT_MAX.
  const auto wait_ms = static_cast<int>(std::clamp<std::int64_t>(within.count(), 0, INT_MAX));
  pollfd polled{fd_, POLLIN, 0};
  const int ready = RetryOnInterrupt([&] { return poll(&polled, 1, wait_ms); });
  if (ready == 0) {
    // A wait of 0 only looks, so finding nothing is "would block" and not a time-out.
    last_error_ = wait_ms > 0 ? WSAETIMEDOUT : WSAEWOULDBLOCK;
    return SOCKET_ERROR;
  }
  if (ready < 0) {
    last_error_ = WsaErrorFromErrno(errno);
    return SOCKET_ERROR;
  }
  return Receive(data, size);
}

void BlockingSocket::Close() {
  if (fd_ >= 0) close(fd_);
  // Makes a second Close, such as the destructor's, do nothing.
  fd_ = -1;
}

}  // namespace winport
