/*
 * Manages the folder through which the sandbox's programs find each other, with a listening socket
 * for each slot taken, a lock file and a table of message numbers. OpenFolder yields the
 * descriptor that the other functions take, so they no longer depend on the folder's path. Taking
 * a slot, removing a dead socket and using the table happen under FolderLock, because each looks
 * first and then changes the folder. Connect is the liveness test behind both TakeSlot and
 * RemoveIfDead.
 */
#include "ipc/slot_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <set>

#include "ipc/wire.h"
#include "ui/other_programs.h"
#include "winport/base/format_string.h"
#include "winport/base/messages.h"
#include "winport/base/text.h"
#include "winport/os/path.h"

namespace winport::internal {

namespace {

constexpr char kFolderName[] = "messages";
constexpr char kLockName[] = "lock";
constexpr char kRegisteredName[] = "registered";

// Holds the folder's lock file locked; the sandbox's programs take slots,
// remove dead ones and register message names only under it.
class FolderLock {
 public:
  explicit FolderLock(int dir_fd)
      : fd_(::openat(dir_fd, kLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    // The lock belongs to this opening of the file, so two threads of one program exclude each
    // other as well; closing the descriptor releases it.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // The slot taken last, kept in the lock file.
  unsigned LastSlot() const {
    char text[8] = {};
    const ssize_t n = fd_ < 0 ? -1 : ::pread(fd_, text, sizeof text, 0);
    // Stays 0 when the lock file is new and empty, which makes TakeSlot begin at slot 1.
    unsigned slot = 0;
    if (n > 0) std::from_chars(text, text + n, slot);
    return slot;
  }
  void SetLastSlot(unsigned slot) const {
    const std::string text = SlotName(slot);
    // Emptied first, or a shorter number would keep old digits: 9 written over 255 would read back
    // as 955.
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return;
    [[maybe_unused]] ssize_t n = ::pwrite(fd_, text.data(), text.size(), 0);
  }

 private:
  const int fd_;
};

}  // namespace

sockaddr_un AddressOf(int dir_fd, unsigned slot) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = Format("/proc/self/fd/%d/%u", dir_fd, slot);
  // The path is short whatever the sandbox's is: "/proc/self/fd/12/255" has 20 characters. The
  // last byte of sun_path is left zero to end the string.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

const sockaddr* AsSockaddr(const sockaddr_un& address) { return reinterpret_cast<const sockaddr*>(&address); }

std::string SlotName(unsigned slot) { return Format("%u", slot); }

int Connect(int dir_fd, unsigned slot, Peer* peer) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *peer = Peer::kAbsent;
    return -1;
  }
  const sockaddr_un address = AddressOf(dir_fd, slot);
  // A refused connection means the socket's file is there but nobody listens on it, so the slot is
  // dead. Other failures, such as a missing file, count as absent and never lead to a removal.
  if (::connect(fd, AsSockaddr(address), sizeof address) == 0) {
    *peer = Peer::kLive;
    return fd;
  }
  *peer = errno == ECONNREFUSED ? Peer::kDead : Peer::kAbsent;
  ::close(fd);
  return -1;
}

void RemoveIfDead(int dir_fd, unsigned slot) {
  FolderLock lock(dir_fd);
  Peer peer;
  // Probed again under the lock, since another program may have taken the slot after the caller
  // found it dead. TakeSlot binds and listens under the same lock, so a socket between those two
  // steps is not mistaken for a dead one.
  const int fd = Connect(dir_fd, slot, &peer);
  if (fd >= 0) ::close(fd);
  if (peer == Peer::kDead) ::unlinkat(dir_fd, SlotName(slot).c_str(), 0);
}

int OpenFolder() {
  std::error_code error;
  const std::filesystem::path root = SandboxRoot();
  std::filesystem::create_directories(root, error);
  const std::filesystem::path folder = root / kFolderName;
  ::mkdir(folder.c_str(), 0700);
  // Failures to create the folders are not looked at, as they usually exist already; this open
  // decides. It refuses a symbolic link in the folder's place.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  // Checks the opened descriptor, not the path, so the folder examined is the one used. Mode 0750
  // fails, as 0750 & 077 is 050; 0700 passes.
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int TakeSlot(int dir_fd, unsigned* slot) {
  FolderLock lock(dir_fd);
  const unsigned last = lock.LastSlot();
  for (unsigned i = 1; i <= kSlots; ++i) {
    // Runs through 1 to 255 once, ending with the last slot taken: after 254 come 255, then (254 +
    // 2 - 1) % 255 + 1 = 1.
    const unsigned candidate = (last + i - 1) % kSlots + 1;
    Peer peer;
    if (const int probe = Connect(dir_fd, candidate, &peer); probe >= 0) {
      ::close(probe);
      continue;
    }
    // The dead program's file must go first, because bind fails on a name that exists.
    if (peer == Peer::kDead) ::unlinkat(dir_fd, SlotName(candidate).c_str(), 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_un address = AddressOf(dir_fd, candidate);
    if (::bind(fd, AsSockaddr(address), sizeof address) == 0 && ::listen(fd, 64) == 0) {
      lock.SetLastSlot(candidate);
      *slot = candidate;
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

// Goes by file names alone and without the lock, so a listed slot may be dead or gone when the
// caller connects.
std::vector<unsigned> OtherSlots(int dir_fd, unsigned own_slot) {
  std::vector<unsigned> slots;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(Format("/proc/self/fd/%d", dir_fd), error)) {
    const std::string name = entry.path().filename().string();
    unsigned slot = 0;
    const auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), slot);
    // The whole name must be a number in range, which leaves out "lock" and "registered".
    if (failure == std::errc() && end == name.data() + name.size() && slot >= 1 && slot <= kSlots &&
        slot != own_slot) {
      slots.push_back(slot);
    }
  }
  std::sort(slots.begin(), slots.end());
  return slots;
}

std::optional<UINT> TableNumber(int dir_fd, const std::string& upper_name, std::uint32_t first_choice) {
  // Held until the return, so that search and addition are one step and two programs cannot give
  // the same number to different names.
  FolderLock lock(dir_fd);
  const int fd =
      ::openat(dir_fd, kRegisteredName, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  // Records: number (16 bits) and the name as a block.
  std::string table;
  char chunk[4096];
  for (ssize_t n; (n = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(table.size()))) > 0;) {
    table.append(chunk, static_cast<std::size_t>(n));
  }
  std::set<UINT> taken;
  ByteReader in{ByteView(table)};
  std::size_t whole = 0;  // bytes of whole records
  while (in.left() > 0) {
    const UINT number = in.U16LE();
    const std::string_view name = GetBlock(in);
    if (!in.ok()) break;
    // Moves on only after a complete record. With two 9-byte records and 5 stray bytes it stops at
    // 18, and the file is cut to that length.
    whole = table.size() - in.left();
    if (name == upper_name) {
      ::close(fd);
      return number;
    }
    taken.insert(number);
  }
  // A program that ended in the middle of a record leaves it cut short: drop
  // it, so the records added after it are read.
  if (whole < table.size() && ::ftruncate(fd, static_cast<off_t>(whole)) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  std::optional<UINT> number;
  // Tries at most as many candidates as there are numbers from kFirstRegisteredMessage to 0xFFFF,
  // the largest a record can hold; if none is free, the result is empty.
  for (UINT probe = 0; probe < 0x10000 - kFirstRegisteredMessage && !number; ++probe) {
    const UINT candidate = RegisteredMessageCandidate(first_choice, probe);
    if (!taken.contains(candidate)) number = candidate;
  }
  if (number) {
    ByteWriter record;
    record.U16LE(static_cast<std::uint16_t>(*number));
    PutBlock(record, upper_name);
    // The number counts only once its whole record is written; a partial record is cut off by a
    // later call. O_APPEND puts the record at the file's end, also after the truncation above.
    if (::write(fd, record.bytes().data(), record.size()) != static_cast<ssize_t>(record.size())) number.reset();
  }
  ::close(fd);
  return number;
}

}  // namespace winport::internal
