// RealFileSystem: the file system's primitive calls on POSIX.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <system_error>
#include <utility>

#include "winport/os/file_system.h"

namespace winport {

namespace fs = std::filesystem;

namespace {

// These bits count only when open() creates the file, and the process's umask can still take some
// away.
mode_t PermissionBits(FileMode mode) {
  switch (mode) {
    case FileMode::kOwnerOnly:
      return 0600;
    case FileMode::kProgram:
      return 0755;
    case FileMode::kShared:
      break;
  }
  return 0644;
}

// On -1, errno still holds the reason from the last open(), so callers must read it before making
// another call.
int OpenRetrying(const fs::path& file, int flags, mode_t bits = 0) {
  int fd;
  do {
    fd = ::open(file.c_str(), flags, bits);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor to the caller; the destructor then finds -1 and closes nothing.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Owns its descriptor. Once closed, fd_ is -1 and further writes, flushes and truncations answer
// EBADF instead of using a number the system may have given to another file.
class PosixWritableFile final : public WritableFile {
 public:
  PosixWritableFile(fs::path path, int fd) : WritableFile(std::move(path)), fd_(fd) {}
  // The status of this close is lost; a caller who needs it must call Close() first.
  ~PosixWritableFile() override { Close(); }

  // May take fewer bytes than given; the caller has to go on from the returned count.
  FileResult<std::size_t> WriteSome(std::string_view bytes) override {
    if (fd_ < 0) return FileStatus::Error(EBADF, "write", path());
    ssize_t n;
    do {
      n = ::write(fd_, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return FileStatus::Error(errno, "write", path());
    return static_cast<std::size_t>(n);
  }

  // Leaves the position used by WriteSome where it was.
  FileResult<std::size_t> WriteSomeAt(std::uint64_t offset, std::string_view bytes) override {
    if (fd_ < 0) return FileStatus::Error(EBADF, "write", path());
    ssize_t n;
    do {
      n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return FileStatus::Error(errno, "write", path());
    return static_cast<std::size_t>(n);
  }

  FileStatus Sync() override {
    if (fd_ < 0) return FileStatus::Error(EBADF, "flush", path());
    // Flushes the data and what is needed to read it back, such as the size, but not necessarily
    // the file times.
    if (::fdatasync(fd_) != 0) return FileStatus::Error(errno, "flush", path());
    return FileStatus();
  }

  FileStatus Truncate() override {
    if (fd_ < 0) return FileStatus::Error(EBADF, "truncate", path());
    int result;
    do {
      // Changes the length, not the write position: a file opened with kAppending goes on at 0,
      // others where the last WriteSome ended.
      result = ::ftruncate(fd_, 0);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return FileStatus::Error(errno, "truncate", path());
    return FileStatus();
  }

  // A second call finds -1 and reports success, so closing by hand before the destructor runs does
  // no harm.
  FileStatus Close() override {
    if (fd_ < 0) return FileStatus();
    // The descriptor is gone whatever close says; EINTR is no failure.
    const int result = ::close(std::exchange(fd_, -1));
    if (result != 0 && errno != EINTR) return FileStatus::Error(errno, "close", path());
    return FileStatus();
  }

 private:
  int fd_;
};

// Takes over a descriptor that is already locked and keeps it open for as long as the lock is to
// last.
class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }  // closing releases the lock
  PosixFileLock(const PosixFileLock&) = delete;
  PosixFileLock& operator=(const PosixFileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

FileResult<std::string> RealFileSystem::ReadWholeFile(const fs::path& file, FileMode expected) {
  const bool owner_only = expected == FileMode::kOwnerOnly;
  // For an owner-only file O_NOFOLLOW makes the open fail when the last part of the path is a
  // symbolic link.
  const Descriptor fd(OpenRetrying(file, O_RDONLY | O_CLOEXEC | (owner_only ? O_NOFOLLOW : 0)));
  if (fd.get() < 0) return FileStatus::Error(errno, "open", file);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return FileStatus::Error(errno, "read", file);
  // Asks the open descriptor, not the path, so the file checked is the file read even if the path
  // is replaced meanwhile. The mask 077 covers group and others: 0600 passes, while 0640 leaves
  // 040 and is refused.
  if (owner_only && (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)) {
    return FileStatus::Error(EACCES, "read", file, "not an owner-only file of this user");
  }
  std::string bytes;
  // The size is only a hint for the buffer. Files in /proc report 0 and others may grow, so the
  // loop reads until read() returns 0.
  if (S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileStatus::Error(errno, "read", file);
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

FileResult<std::unique_ptr<WritableFile>> RealFileSystem::OpenForWriting(const fs::path& file, FileMode mode,
                                                                         OpenFor how) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  switch (how) {
    case OpenFor::kAppending:
      flags |= O_APPEND;
      break;
    case OpenFor::kOverwriting:
      flags |= O_TRUNC;
      break;
    case OpenFor::kNewFile:
      // Together with O_CREAT this fails with EEXIST if the name is already taken, even by a
      // dangling link.
      flags |= O_EXCL;
      break;
  }
  const bool owner_only = mode == FileMode::kOwnerOnly;
  if (owner_only) flags |= O_NOFOLLOW;
  Descriptor fd(OpenRetrying(file, flags, PermissionBits(mode)));
  if (fd.get() < 0) return FileStatus::Error(errno, "open", file);
  // A file that was there already keeps its bits unless it must be closed to others.
  if (owner_only && ::fchmod(fd.get(), 0600) != 0) return FileStatus::Error(errno, "make owner-only", file);
  // Without release() both the writer and `fd` would close the same descriptor.
  return std::unique_ptr<WritableFile>(new PosixWritableFile(file, fd.release()));
}

FileStatus RealFileSystem::Rename(const fs::path& from, const fs::path& to) {
  // Replaces an existing `to` in one step, but fails with EXDEV between two file systems.
  if (::rename(from.c_str(), to.c_str()) != 0) return FileStatus::Error(errno, "rename " + from.string() + " to", to);
  return FileStatus();
}

FileStatus RealFileSystem::RemoveFile(const fs::path& file) {
  if (std::remove(file.c_str()) != 0) return FileStatus::Error(errno, "remove", file);
  return FileStatus();
}

FileStatus RealFileSystem::CreateFolders(const fs::path& folder) {
  // A bare file name has an empty parent path, which leaves nothing to create.
  if (folder.empty()) return FileStatus();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return FileStatus::Error(error.value(), "create folder", folder);
  return FileStatus();
}

FileResult<std::uint64_t> RealFileSystem::FileSize(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return FileStatus::Error(errno, "size of", file);
  if (S_ISDIR(info.st_mode)) return FileStatus::Error(EISDIR, "size of", file);
  return static_cast<std::uint64_t>(info.st_size);
}

FileResult<FileStamp> RealFileSystem::Stamp(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return FileStatus::Error(errno, "stamp of", file);
  const auto nanoseconds = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  FileStamp stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modified_ns = nanoseconds(info.st_mtim);
  // Catches a rewrite whose modification time was set back afterwards, because that also moves the
  // change time.
  stamp.changed_ns = nanoseconds(info.st_ctim);
  // File times come from the kernel's coarse clock (one tick is at most
  // 10 ms): two writes inside one tick may leave the same times.
  constexpr std::int64_t kTickNs = 20'000'000;
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Settled means that a further write would show in the times. With a last change 5 ms ago the
  // stamp is not settled, with one 25 ms ago it is; a time in the future gives a negative age and
  // counts as unsettled.
  stamp.settled = nanoseconds(now) - std::max(stamp.modified_ns, stamp.changed_ns) >= kTickNs;
  return stamp;
}

// Follows links, and any failure of stat counts as missing, including a dangling link or a folder
// that may not be searched.
FileKind RealFileSystem::KindOf(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return FileKind::kMissing;
  if (S_ISREG(info.st_mode)) return FileKind::kFile;
  if (S_ISDIR(info.st_mode)) return FileKind::kFolder;
  return FileKind::kOther;
}

// Creates the lock file if needed and leaves it in place when the lock is released.
FileResult<std::unique_ptr<FileLock>> RealFileSystem::LockFile(const fs::path& file, bool exclusive, LockWait wait) {
  Descriptor fd(OpenRetrying(file, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.get() < 0) return FileStatus::Error(errno, "open", file);
  int result;
  do {
    // The lock belongs to this one opening of the file, so two calls within the same process also
    // exclude each other. With kNoWait a conflicting lock gives EWOULDBLOCK at once.
    result = ::flock(fd.get(), (exclusive ? LOCK_EX : LOCK_SH) | (wait == LockWait::kNoWait ? LOCK_NB : 0));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return FileStatus::Error(errno, "lock", file);
  return std::unique_ptr<FileLock>(new PosixFileLock(fd.release()));
}

}  // namespace winport
