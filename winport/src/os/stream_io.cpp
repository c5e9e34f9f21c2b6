/*
 * Loops over partial socket transfers until the whole buffer has moved; on false, part may already
 * have gone through.
 */
#include "winport/os/stream_io.h"

#include <sys/socket.h>

#include <cerrno>

#include "winport/os/retry_on_interrupt.h"

namespace winport {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
    const ssize_t n = RetryOnInterrupt([&] { return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = RetryOnInterrupt([&] { return ::recv(fd, data, size, 0); });
    // Zero means the stream ended before `size` bytes arrived.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace winport
