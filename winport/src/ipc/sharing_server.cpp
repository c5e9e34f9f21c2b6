#include "ipc/sharing_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "ipc/slot_folder.h"
#include "ipc/wire.h"
#include "ui/window_table.h"
#include "winport/base/bytes.h"
#include "winport/base/messages.h"
#include "winport/ui/window.h"

namespace winport::internal {

namespace {

// Look-ups are answered by the other program's server thread at once; this
// only bounds the wait on a program that is stopped.
constexpr timeval kLookUpLimit{5, 0};

// The bytes of a WM_COPYDATA while the receiving window reads them.
struct CopyPayload {
  std::string bytes;
  COPYDATASTRUCT block;
};

}  // namespace

Sharing::Sharing(int dir_fd, int listen_fd, unsigned slot)
    : dir_fd_(dir_fd), listen_fd_(listen_fd), wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), slot_(slot) {}

Sharing::~Sharing() {
  ::close(listen_fd_);
  ::close(wake_fd_);
  ::close(dir_fd_);
}

void Sharing::Start() {
  thread_ = std::thread([self = shared_from_this()] { self->Serve(); });
}

void Sharing::Stop() {
  stopping_ = true;
  Wake();
  thread_.join();
  ::unlinkat(dir_fd_, SlotName(slot_).c_str(), 0);
}

void Sharing::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

// Runs on the window's thread once a send is answered.
void Sharing::Complete(int fd, const SentMessage& sent) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    completions_.push_back(Completion{fd, sent.answered, sent.result});
  }
  Wake();
}

void Sharing::Serve() {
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

void Sharing::AnswerCompleted(std::map<int, Pending>& pending) {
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
void Sharing::Abandon(std::map<int, Pending>& pending, int fd) {
  auto it = pending.find(fd);
  if (it == pending.end()) return;  // answered in this same round
  if (it->second.queue->Withdraw(it->second.sent)) {
    ::close(fd);
    pending.erase(it);
  } else {
    it->second.abandoned = true;
  }
}

void Sharing::Answer(int fd, std::map<int, Pending>& pending) {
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
  const auto wParam = static_cast<WPARAM>(in.U64LE());
  auto lParam = static_cast<LPARAM>(in.U64LE());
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
        payload->block.dwData = static_cast<std::uintptr_t>(in.U64LE());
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

}  // namespace winport::internal
