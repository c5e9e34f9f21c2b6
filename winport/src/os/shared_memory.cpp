#include "winport/os/shared_memory.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "winport/os/path.h"
#include "winport/base/text.h"

namespace winport {

namespace {

// Where the system keeps POSIX shared memory objects as files.
constexpr std::string_view kObjectFolder = "/dev/shm";

std::string ObjectFile(const std::string& object_name) {
  return std::string(kObjectFolder) + object_name;
}

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

bool IsPlainNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// "/winport-<uid>-<hash of the sandbox root>-<name>".  Bytes an object name
// cannot hold are written as %XX, so two names never share an object; a name
// too long for the system is replaced by its hash.
std::string ObjectName(std::string_view name) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(SandboxRoot(), error);
  const std::string root_text = error ? SandboxRoot().string() : root.string();
  const std::string prefix = Format("/winport-%u-%016llx-", static_cast<unsigned>(geteuid()),
                                    static_cast<unsigned long long>(Fnv1a(root_text)));
  std::string object = prefix;
  for (const unsigned char c : name) {
    object += IsPlainNameByte(c) ? std::string(1, static_cast<char>(c)) : Format("%%%02X", c);
  }
  if (object.size() > NAME_MAX) {
    object = prefix + Format("#%016llx", static_cast<unsigned long long>(Fnv1a(name)));
  }
  return object;
}

enum class Outcome { kDone, kNameTaken, kNameMissing, kFailed };

// An object opened for mapping: `fd` and `size` are set when kDone.
struct Opened {
  Outcome outcome = Outcome::kFailed;
  int fd = -1;
  std::size_t size = 0;
};

// shm_open cannot create an object together with its size, so a new object
// is made and sized under a private name and then linked to its real name:
// an opener never sees a half-made object, and the link fails if the name
// was taken meanwhile.
Opened CreateNew(const std::string& object, std::size_t size) {
  static std::atomic<unsigned> counter{0};
  const std::string temp = Format("/winport-%u-new-%d-%u", static_cast<unsigned>(geteuid()),
                                  static_cast<int>(getpid()), counter++);
  const int fd = ::shm_open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return {};
  const bool sized = ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  const bool linked = sized && ::link(ObjectFile(temp).c_str(), ObjectFile(object).c_str()) == 0;
  const bool taken = sized && !linked && errno == EEXIST;
  ::shm_unlink(temp.c_str());
  if (linked) return {Outcome::kDone, fd, size};
  ::close(fd);
  return {taken ? Outcome::kNameTaken : Outcome::kFailed};
}

Opened OpenExisting(const std::string& object) {
  const int fd = ::shm_open(object.c_str(), O_RDWR, 0);
  if (fd < 0) return {errno == ENOENT ? Outcome::kNameMissing : Outcome::kFailed};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_uid != geteuid() || info.st_size <= 0) {
    ::close(fd);
    return {};
  }
  return {Outcome::kDone, fd, static_cast<std::size_t>(info.st_size)};
}

}  // namespace

std::optional<SharedMemory> SharedMemory::Create(std::string_view name, std::size_t size,
                                                 bool* already_existed) {
  if (size == 0) return std::nullopt;
  const std::string object = ObjectName(name);
  // A name that its creator removes between our two steps is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Opened opened = CreateNew(object, size);
    const bool created = opened.outcome == Outcome::kDone;
    if (opened.outcome == Outcome::kNameTaken) opened = OpenExisting(object);
    if (opened.outcome == Outcome::kNameMissing) continue;
    if (opened.outcome != Outcome::kDone) return std::nullopt;
    if (already_existed != nullptr) *already_existed = !created;
    std::optional<SharedMemory> view = Map(opened.fd, opened.size, object, created);
    if (!view && created) ::shm_unlink(object.c_str());
    return view;
  }
  return std::nullopt;
}

std::optional<SharedMemory> SharedMemory::Open(std::string_view name) {
  const std::string object = ObjectName(name);
  const Opened opened = OpenExisting(object);
  if (opened.outcome != Outcome::kDone) return std::nullopt;
  return Map(opened.fd, opened.size, object, /*creator=*/false);
}

std::optional<SharedMemory> SharedMemory::Map(int fd, std::size_t size, const std::string& object,
                                              bool creator) {
  struct stat info {};
  void* data = MAP_FAILED;
  if (::fstat(fd, &info) == 0) {
    data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  ::close(fd);
  if (data == MAP_FAILED) return std::nullopt;
  return SharedMemory(data, size, object, creator, info.st_dev, info.st_ino);
}

SharedMemory::SharedMemory(void* data, std::size_t size, std::string object_name, bool creator,
                           dev_t device, ino_t inode)
    : data_(data),
      size_(size),
      object_name_(std::move(object_name)),
      creator_(creator),
      device_(device),
      inode_(inode) {}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      object_name_(std::move(other.object_name_)),
      creator_(std::exchange(other.creator_, false)),
      device_(other.device_),
      inode_(other.inode_) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    object_name_ = std::move(other.object_name_);
    creator_ = std::exchange(other.creator_, false);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

SharedMemory::~SharedMemory() { Release(); }

void SharedMemory::Release() {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  if (!creator_) return;
  creator_ = false;
  struct stat info {};
  if (::stat(ObjectFile(object_name_).c_str(), &info) == 0 && info.st_dev == device_ &&
      info.st_ino == inode_) {
    ::shm_unlink(object_name_.c_str());
  }
}

}  // namespace winport
