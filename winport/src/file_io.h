// Whole-file reads and atomic replacement (internal to winport).
//
// The profile files and the registry hives are small files that are read
// whole and rewritten whole.  A rewrite goes to a temporary file beside the
// target and is renamed over it, so a reader in any process sees either the
// old contents or the new, never a half-written file.  Both functions are
// safe to call from any thread; serialising writers is the caller's job.
#ifndef WINPORT_SRC_FILE_IO_H_
#define WINPORT_SRC_FILE_IO_H_

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace winport::internal {

// The bytes of a host file, or nothing when it cannot be read.
inline std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      if (n < 0) return std::nullopt;
      return bytes;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

// Replaces `file` with `bytes` through a temporary file and a rename.  The
// file gets permission bits `mode`.  Returns false, leaving `file` as it was,
// when any step fails.
inline bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                  mode_t mode) {
  std::string temp = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace winport::internal

#endif  // WINPORT_SRC_FILE_IO_H_
