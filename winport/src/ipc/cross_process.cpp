#include "ipc/cross_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "loop/thread_queue.h"
#include "winport/base/bytes.h"
#include "winport/base/debug_output.h"
#include "winport/base/format_string.h"
#include "winport/base/text.h"
#include "winport/os/path.h"
#include "winport/ui/window.h"

namespace winport {
namespace internal {
namespace {

constexpr unsigned kSlots = 255;
constexpr std::uint32_t kMaxFrame = 64u << 20;
// Look-ups are answered by the other program's server thread at once; this
// only bounds the wait on a program that is stopped.
constexpr timeval kLookUpLimit{5, 0};
constexpr char kFolderName[] = "messages";
constexpr char kLockName[] = "lock";
constexpr char kRegisteredName[] = "registered";

enum class Kind : std::uint8_t { kFind = 1, kExists, kPost, kSend };

void PutU64(ByteWriter& out, std::uint64_t value) {
  out.U32LE(static_cast<std::uint32_t>(value));
  out.U32LE(static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t GetU64(ByteReader& in) {
  const std::uint64_t low = in.U32LE();
  return low | static_cast<std::uint64_t>(in.U32LE()) << 32;
}

void PutBlock(ByteWriter& out, std::string_view bytes) {
  out.U32LE(static_cast<std::uint32_t>(bytes.size()));
  out.Bytes(bytes);
}

std::string_view GetBlock(ByteReader& in) { return in.Bytes(in.U32LE()); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteFrame(int fd, std::string_view body) {
  ByteWriter frame;
  PutBlock(frame, body);
  return WriteAll(fd, frame.bytes());
}

std::optional<std::string> ReadFrame(int fd) {
  char header[4];
  if (!ReadAll(fd, header, sizeof header)) return std::nullopt;
  const std::uint32_t size = little_endian::Load32(ByteView(header, sizeof header), 0);
  if (size > kMaxFrame) return std::nullopt;
  std::string body(size, '\0');
  if (!ReadAll(fd, body.data(), size)) return std::nullopt;
  return body;
}

std::string Reply(bool ok, std::uint64_t value) {
  ByteWriter out;
  out.U8(ok ? 1 : 0);
  PutU64(out, value);
  return std::move(out).bytes();
}

// The address of an entry of the folder open as `dir_fd`, reached through
// the descriptor so the sandbox's path never runs into the address's limit.
sockaddr_un AddressOf(int dir_fd, unsigned slot) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = Format("/proc/self/fd/%d/%u", dir_fd, slot);
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

const sockaddr* AsSockaddr(const sockaddr_un& address) { return reinterpret_cast<const sockaddr*>(&address); }

std::string SlotName(unsigned slot) { return Format("%u", slot); }

// Holds the folder's lock file locked; the sandbox's programs take slots,
// remove dead ones and register message names only under it.
class FolderLock {
 public:
  explicit FolderLock(int dir_fd)
      : fd_(::openat(dir_fd, kLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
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
    unsigned slot = 0;
    if (n > 0) std::from_chars(text, text + n, slot);
    return slot;
  }
  void SetLastSlot(unsigned slot) const {
    const std::string text = SlotName(slot);
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return;
    [[maybe_unused]] ssize_t n = ::pwrite(fd_, text.data(), text.size(), 0);
  }

 private:
  const int fd_;
};

enum class Peer { kLive, kAbsent, kDead };

// Connects to `slot`'s socket: the descriptor, or -1 with what was found.
int Connect(int dir_fd, unsigned slot, Peer* peer) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *peer = Peer::kAbsent;
    return -1;
  }
  const sockaddr_un address = AddressOf(dir_fd, slot);
  if (::connect(fd, AsSockaddr(address), sizeof address) == 0) {
    *peer = Peer::kLive;
    return fd;
  }
  *peer = errno == ECONNREFUSED ? Peer::kDead : Peer::kAbsent;
  ::close(fd);
  return -1;
}

// Removes `slot`'s socket when, under the lock, nobody listens on it.
void RemoveIfDead(int dir_fd, unsigned slot) {
  FolderLock lock(dir_fd);
  Peer peer;
  const int fd = Connect(dir_fd, slot, &peer);
  if (fd >= 0) ::close(fd);
  if (peer == Peer::kDead) ::unlinkat(dir_fd, SlotName(slot).c_str(), 0);
}

// The bytes of a WM_COPYDATA while the receiving window reads them.
struct CopyPayload {
  std::string bytes;
  COPYDATASTRUCT block;
};

// One program's share in the sandbox: its folder, slot and server thread.
class Sharing : public std::enable_shared_from_this<Sharing> {
 public:
  Sharing(int dir_fd, int listen_fd, unsigned slot)
      : dir_fd_(dir_fd), listen_fd_(listen_fd), wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), slot_(slot) {}
  ~Sharing() {
    ::close(listen_fd_);
    ::close(wake_fd_);
    ::close(dir_fd_);
  }
  Sharing(const Sharing&) = delete;
  Sharing& operator=(const Sharing&) = delete;

  int dir_fd() const { return dir_fd_; }
  unsigned slot() const { return slot_; }

  // Numbers of message names this program has registered: a name keeps its
  // number for the sandbox's life, so the table is read once per name.
  std::optional<UINT> KnownNumber(const std::string& upper_name) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = known_numbers_.find(upper_name);
    return it == known_numbers_.end() ? std::nullopt : std::optional<UINT>(it->second);
  }
  void KeepNumber(const std::string& upper_name, UINT number) {
    std::lock_guard<std::mutex> guard(mutex_);
    known_numbers_.emplace(upper_name, number);
  }

  void Start() {
    thread_ = std::thread([self = shared_from_this()] { self->Serve(); });
  }

  // Ends the server thread and gives the slot back.
  void Stop() {
    stopping_ = true;
    Wake();
    thread_.join();
    ::unlinkat(dir_fd_, SlotName(slot_).c_str(), 0);
  }

 private:
  struct Pending {
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<SentMessage> sent;
    bool abandoned = false;  // the sender hung up while the message ran
  };
  struct Completion {
    int fd;
    bool answered;
    LRESULT result;
  };

  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
  }

  // Runs on the window's thread once a send is answered.
  void Complete(int fd, const SentMessage& sent) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      completions_.push_back(Completion{fd, sent.answered, sent.result});
    }
    Wake();
  }

  void Serve() {
    std::map<int, Pending> pending;  // connection -> the send it waits for
    while (!stopping_) {
      std::vector<pollfd> polled{{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      for (const auto& [fd, p] : pending) {
        if (!p.abandoned) polled.push_back(pollfd{fd, POLLIN, 0});
      }
      if (::poll(polled.data(), polled.size(), -1) < 0) continue;
      if (polled[1].revents != 0) AnswerCompleted(pending);
      for (std::size_t i = 2; i < polled.size(); ++i) {
        if (polled[i].revents != 0) Abandon(pending, polled[i].fd);
      }
      if (polled[0].revents != 0) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) Answer(fd, pending);
      }
    }
    for (auto& [fd, p] : pending) {
      p.queue->Withdraw(p.sent);
      ::close(fd);
    }
  }

  void AnswerCompleted(std::map<int, Pending>& pending) {
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
    std::vector<Completion> done;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      done.swap(completions_);
    }
    for (const Completion& c : done) {
      auto it = pending.find(c.fd);
      if (it != pending.end() && !it->second.abandoned) WriteFrame(c.fd, Reply(c.answered, c.result));
      ::close(c.fd);
      pending.erase(c.fd);
    }
  }

  // The sender hung up (time-out or end): withdraw its message if not begun;
  // one already running keeps its connection until answered, so the number
  // is not reused under it.
  static void Abandon(std::map<int, Pending>& pending, int fd) {
    auto it = pending.find(fd);
    if (it == pending.end()) return;  // answered in this same round
    if (it->second.queue->Withdraw(it->second.sent)) {
      ::close(fd);
      pending.erase(it);
    } else {
      it->second.abandoned = true;
    }
  }

  void Answer(int fd, std::map<int, Pending>& pending) {
    // A sender writes its whole request at once; this only bounds a broken one.
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kLookUpLimit, sizeof kLookUpLimit);
    const std::optional<std::string> frame = ReadFrame(fd);
    if (!frame) {
      ::close(fd);
      return;
    }
    ByteReader in{ByteView(*frame)};
    const auto kind = static_cast<Kind>(in.U8());
    const HWND hwnd = in.U32LE();
    const UINT message = in.U32LE();
    const auto wParam = static_cast<WPARAM>(GetU64(in));
    auto lParam = static_cast<LPARAM>(GetU64(in));
    std::string reply = Reply(false, 0);
    switch (kind) {
      case Kind::kFind: {
        const std::uint8_t given = in.U8();
        const std::string class_name(GetBlock(in));
        const std::string caption(GetBlock(in));
        if (!in.AtEnd()) break;
        const HWND found = FindWindowEx(0, 0, (given & 1) ? class_name.c_str() : nullptr,
                                           (given & 2) ? caption.c_str() : nullptr);
        reply = Reply(found != 0, found);
        break;
      }
      case Kind::kExists:
        reply = Reply(in.AtEnd() && IsWindow(hwnd), 0);
        break;
      case Kind::kPost: {
        const auto queue = QueueOfWindow(hwnd);
        reply = Reply(in.AtEnd() && queue && queue->Post(MSG{hwnd, message, wParam, lParam}), 0);
        break;
      }
      case Kind::kSend: {
        std::shared_ptr<CopyPayload> payload;
        if (in.U8() != 0) {
          payload = std::make_shared<CopyPayload>();
          payload->block.dwData = static_cast<std::uintptr_t>(GetU64(in));
          payload->bytes = GetBlock(in);
          payload->block.cbData = static_cast<DWORD>(payload->bytes.size());
          payload->block.lpData = payload->bytes.data();
          lParam = reinterpret_cast<LPARAM>(&payload->block);
        }
        const auto queue = QueueOfWindow(hwnd);
        if (!in.AtEnd() || !queue) break;
        auto sent = queue->SendAsync(hwnd, message, wParam, lParam,
                                     [self = shared_from_this(), fd, payload](const SentMessage& s) {
                                       self->Complete(fd, s);
                                     });
        pending[fd] = Pending{queue, std::move(sent)};
        return;
      }
    }
    WriteFrame(fd, reply);
    ::close(fd);
  }

  const int dir_fd_;
  const int listen_fd_;
  const int wake_fd_;
  const unsigned slot_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<Completion> completions_;
  std::map<std::string, UINT> known_numbers_;
};

struct State {
  std::mutex mutex;  // guards joining and leaving
  std::shared_ptr<Sharing> sharing;
  std::atomic<HWND> handle_base{0};
};

// Never destroyed: the server thread may still run while the process ends.
State& TheState() {
  static State* state = new State;
  return *state;
}

std::shared_ptr<Sharing> CurrentSharing() {
  State& state = TheState();
  std::lock_guard<std::mutex> guard(state.mutex);
  return state.sharing;
}

unsigned SlotOf(HWND hwnd) { return hwnd >> 24; }

// Opens the sandbox's message folder: -1 when it cannot be made, or when it
// is not a folder of this user that only this user may enter.
int OpenFolder() {
  std::error_code error;
  const std::filesystem::path root = SandboxRoot();
  std::filesystem::create_directories(root, error);
  const std::filesystem::path folder = root / kFolderName;
  ::mkdir(folder.c_str(), 0700);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Binds a listening socket to the next free slot after the last one taken.
int TakeSlot(int dir_fd, unsigned* slot) {
  FolderLock lock(dir_fd);
  const unsigned last = lock.LastSlot();
  for (unsigned i = 1; i <= kSlots; ++i) {
    const unsigned candidate = (last + i - 1) % kSlots + 1;
    Peer peer;
    if (const int probe = Connect(dir_fd, candidate, &peer); probe >= 0) {
      ::close(probe);
      continue;
    }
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

struct Answer {
  bool ok = false;
  std::uint64_t value = 0;
};

// One request to the program in `slot`; nothing when it has ended, hung up
// or did not answer in time.  A look-up (no `deadline`) is answered by the
// program's server thread, so it waits in real time, whatever winport's clock
// does.  A send waits until `deadline` on winport's clock, answering what is
// sent to this thread meanwhile, so two programs sending to each other do not
// deadlock.
std::optional<Answer> Call(const Sharing& sharing, unsigned slot, std::string_view request,
                           std::optional<std::int64_t> deadline = std::nullopt) {
  Peer peer;
  const int fd = Connect(sharing.dir_fd(), slot, &peer);
  if (fd < 0) {
    if (peer == Peer::kDead) RemoveIfDead(sharing.dir_fd(), slot);
    return std::nullopt;
  }
  if (!deadline) ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kLookUpLimit, sizeof kLookUpLimit);
  std::optional<std::string> frame;
  if (WriteFrame(fd, request) &&
      (!deadline || ThreadQueue::Current()->AnswerSentUntilReadable(fd, *deadline))) {
    frame = ReadFrame(fd);
  }
  ::close(fd);
  if (!frame) return std::nullopt;
  ByteReader in{ByteView(*frame)};
  Answer answer;
  answer.ok = in.U8() != 0;
  answer.value = GetU64(in);
  if (!in.AtEnd()) return std::nullopt;
  return answer;
}

std::string Request(Kind kind, HWND hwnd, UINT message = 0, WPARAM wParam = 0, LPARAM lParam = 0) {
  ByteWriter out;
  out.U8(static_cast<std::uint8_t>(kind));
  out.U32LE(hwnd);
  out.U32LE(message);
  PutU64(out, wParam);
  PutU64(out, static_cast<std::uint64_t>(lParam));
  return std::move(out).bytes();
}

// The slots of the other programs, in order.
std::vector<unsigned> OtherSlots(const Sharing& sharing) {
  std::vector<unsigned> slots;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(Format("/proc/self/fd/%d", sharing.dir_fd()), error)) {
    const std::string name = entry.path().filename().string();
    unsigned slot = 0;
    const auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), slot);
    if (failure == std::errc() && end == name.data() + name.size() && slot >= 1 && slot <= kSlots &&
        slot != sharing.slot()) {
      slots.push_back(slot);
    }
  }
  std::sort(slots.begin(), slots.end());
  return slots;
}

// The name's number in the sandbox's table, added from `first_choice` on
// when the table lacks it.
std::optional<UINT> TableNumber(const Sharing& sharing, const std::string& upper_name, std::uint32_t first_choice) {
  FolderLock lock(sharing.dir_fd());
  const int fd =
      ::openat(sharing.dir_fd(), kRegisteredName, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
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
  for (UINT probe = 0; probe < 0x10000 - kFirstRegisteredMessage && !number; ++probe) {
    const UINT candidate = RegisteredMessageCandidate(first_choice, probe);
    if (!taken.contains(candidate)) number = candidate;
  }
  if (number) {
    ByteWriter record;
    record.U16LE(static_cast<std::uint16_t>(*number));
    PutBlock(record, upper_name);
    if (::write(fd, record.bytes().data(), record.size()) != static_cast<ssize_t>(record.size())) number.reset();
  }
  ::close(fd);
  return number;
}

}  // namespace

UINT RegisteredMessageCandidate(std::uint32_t first_choice, UINT probe) {
  constexpr UINT kRange = 0x10000 - kFirstRegisteredMessage;
  return kFirstRegisteredMessage + (first_choice + probe) % kRange;
}

HWND SharedHandleBase() { return TheState().handle_base.load(); }

bool IsOtherProgramWindow(HWND hwnd) {
  const HWND base = SharedHandleBase();
  return base != 0 && SlotOf(hwnd) != 0 && SlotOf(hwnd) != SlotOf(base);
}

HWND FindOtherProgramWindow(const char* class_name, const char* caption) {
  const auto sharing = CurrentSharing();
  if (!sharing) return 0;
  ByteWriter request;
  request.Bytes(Request(Kind::kFind, 0));
  request.U8(static_cast<std::uint8_t>((class_name ? 1 : 0) | (caption ? 2 : 0)));
  PutBlock(request, class_name ? class_name : "");
  PutBlock(request, caption ? caption : "");
  for (const unsigned slot : OtherSlots(*sharing)) {
    const auto answer = Call(*sharing, slot, request.bytes());
    if (answer && answer->ok && SlotOf(static_cast<HWND>(answer->value)) == slot) {
      return static_cast<HWND>(answer->value);
    }
  }
  return 0;
}

bool OtherProgramWindowExists(HWND hwnd) {
  const auto sharing = CurrentSharing();
  if (!sharing) return false;
  const auto answer = Call(*sharing, SlotOf(hwnd), Request(Kind::kExists, hwnd));
  return answer && answer->ok;
}

bool PostToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The platform refuses to post WM_COPYDATA: its bytes live only during a send.
  const auto sharing = CurrentSharing();
  if (!sharing || message == WM_COPYDATA) return false;
  const auto answer = Call(*sharing, SlotOf(hwnd), Request(Kind::kPost, hwnd, message, wParam, lParam));
  return answer && answer->ok;
}

bool SendToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::int64_t deadline,
                        LRESULT* result) {
  const auto sharing = CurrentSharing();
  if (!sharing) return false;
  const auto* copy = message == WM_COPYDATA ? reinterpret_cast<const COPYDATASTRUCT*>(lParam) : nullptr;
  ByteWriter request;
  request.Bytes(Request(Kind::kSend, hwnd, message, wParam, copy ? 0 : lParam));
  request.U8(copy ? 1 : 0);
  if (copy) {
    PutU64(request, copy->dwData);
    PutBlock(request, std::string_view(static_cast<const char*>(copy->lpData), copy->lpData ? copy->cbData : 0));
  }
  const auto answer = Call(*sharing, SlotOf(hwnd), request.bytes(), deadline);
  if (!answer && GetClock().NowMs() >= deadline) {
    OutputDebugString(Format("SendMessageTimeout: window %08X of another program did not answer message %04X in "
                             "time; the message is withdrawn unless it was begun",
                             static_cast<unsigned>(hwnd), message));
  }
  if (!answer || !answer->ok) return false;
  *result = static_cast<LRESULT>(answer->value);
  return true;
}

std::optional<UINT> SharedMessageNumber(const std::string& upper_name, std::uint32_t first_choice) {
  const auto sharing = CurrentSharing();
  if (!sharing) return std::nullopt;
  if (const std::optional<UINT> known = sharing->KnownNumber(upper_name)) return known;
  const std::optional<UINT> number = TableNumber(*sharing, upper_name, first_choice);
  if (number) sharing->KeepNumber(upper_name, *number);
  return number;
}

}  // namespace internal

bool ShareWindowsInSandbox() {
  internal::State& state = internal::TheState();
  std::lock_guard<std::mutex> guard(state.mutex);
  if (state.sharing) return true;
  const int dir_fd = internal::OpenFolder();
  if (dir_fd < 0) return false;
  unsigned slot = 0;
  const int listen_fd = internal::TakeSlot(dir_fd, &slot);
  if (listen_fd < 0) {
    ::close(dir_fd);
    return false;
  }
  state.sharing = std::make_shared<internal::Sharing>(dir_fd, listen_fd, slot);
  state.sharing->Start();
  state.handle_base = static_cast<HWND>(slot) << 24;
  // The slot goes back when the program ends normally; a killed program's
  // slot is removed by whoever meets it next.
  [[maybe_unused]] static const int at_exit = std::atexit([] { StopSharingWindows(); });
  return true;
}

void StopSharingWindows() {
  internal::State& state = internal::TheState();
  std::shared_ptr<internal::Sharing> sharing;
  {
    std::lock_guard<std::mutex> guard(state.mutex);
    sharing.swap(state.sharing);
    state.handle_base = 0;
  }
  if (sharing) sharing->Stop();
}

}  // namespace winport
