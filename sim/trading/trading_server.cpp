#include "trading_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "consent_reply.h"
#include "order_reply.h"
#include "terminal/utilbox/quick_order.h"
#include "winport/clock.h"
#include "winport/text.h"

namespace sim {

using terminal::FrameKind;
using terminal::FrameStatus;
using terminal::FrameView;
using terminal::TrReplyFrame;
using terminal::TrRequestFrame;

// Wakes the server's poll when a manual clock moves, so delayed replies fall due.
class ServerWakeTarget : public winport::WakeTarget {
 public:
  explicit ServerWakeTarget(int fd) : fd_(fd) {}
  void Wake() override {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(fd_, &byte, 1);
  }

 private:
  int fd_;
};

TradingServer::TradingServer(std::uint16_t port) {
  default_handler_ = [](const TrRequestFrame&) { return ScriptedReply{}; };
  // The terminal's own quick-order TR: every order is accepted with the next number.
  handlers_[terminal::kQuickOrderTrCode] = [next = std::make_shared<std::atomic<int>>(1000)](const TrRequestFrame&) {
    return ScriptedReply{{{std::to_string(++*next)}}, winport::cp949(u8"정상처리되었습니다."), "0000", false};
  };
  // The screen's risk-notice consent: agreed, unless a test or --consent says otherwise.
  handlers_[kConsentTrCode] = ConsentReplyHandler('1');
  // The screen's order TR: every well-formed order is accepted with the next number.
  handlers_[kOrderTrCode] = OrderDesk::Create()->Handler();
  if (::pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) return;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  wake_target_ = std::make_shared<ServerWakeTarget>(wake_pipe_[1]);
  winport::RegisterWakeTarget(wake_target_);
  thread_ = std::thread([this] { Run(); });
}

TradingServer::~TradingServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  Wake();
  if (thread_.joinable()) thread_.join();
  for (auto& [fd, client] : clients_) ::close(fd);
  if (listen_fd_ >= 0) ::close(listen_fd_);
  for (int fd : wake_pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void TradingServer::Wake() {
  if (wake_pipe_[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_pipe_[1], &byte, 1);
}

void TradingServer::SetReply(const std::string& tr_code, ScriptedReply reply) {
  SetHandler(tr_code, [reply](const TrRequestFrame&) { return reply; });
}

void TradingServer::SetHandler(const std::string& tr_code, ReplyHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_[tr_code] = std::move(handler);
}

void TradingServer::SetDefaultReply(ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  default_handler_ = [reply](const TrRequestFrame&) { return reply; };
}

void TradingServer::DelayNextReply(std::int64_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = Fault::kDelay;
  fault_delay_ms_ = ms;
}

void TradingServer::DropNextReply() {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = Fault::kDrop;
}

void TradingServer::CutShortNextReply(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = Fault::kCutShort;
  fault_bytes_ = bytes;
}

void TradingServer::RefuseNextReply(std::string message) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = Fault::kRefuse;
  fault_message_ = std::move(message);
}

void TradingServer::Push(const terminal::RealPushFrame& push) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pushes_.push_back(terminal::EncodeFrame(push));
  }
  Wake();
}

std::vector<TrRequestFrame> TradingServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool TradingServer::WaitForRequests(std::size_t count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= count; });
}

bool TradingServer::WaitForClients(std::size_t count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return client_count_ >= count; });
}

int TradingServer::PollTimeoutMs() const {
  if (delayed_.empty()) return -1;
  if (winport::GetClock().IsManual()) return -1;  // a manual clock's move wakes the poll
  std::int64_t due = delayed_.front().due_ms;
  for (const Delayed& d : delayed_) due = std::min(due, d.due_ms);
  return static_cast<int>(std::clamp<std::int64_t>(due - winport::GetClock().NowMs(), 0, 1000));
}

void TradingServer::Run() {
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({wake_pipe_[0], POLLIN, 0});
    fds.push_back({listen_fd_, POLLIN, 0});
    for (auto& [fd, client] : clients_) {
      fds.push_back({fd, static_cast<short>(POLLIN | (client.outgoing.empty() ? 0 : POLLOUT)), 0});
    }
    ::poll(fds.data(), fds.size(), PollTimeoutMs());
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (::read(wake_pipe_[0], drain, sizeof drain) > 0) {
      }
    }
    std::deque<std::string> pushes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      pushes.swap(pushes_);
    }
    for (const std::string& frame : pushes) {
      for (auto& [fd, client] : clients_) client.outgoing += frame;
    }
    if (fds[1].revents & POLLIN) Accept();
    for (std::size_t i = 2; i < fds.size(); ++i) {
      auto it = clients_.find(fds[i].fd);
      if (it == clients_.end()) continue;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(it->second);
    }
    SendDue();
    for (auto it = clients_.begin(); it != clients_.end();) {
      WriteTo(it->second);
      if (it->second.fd < 0) {
        it = clients_.erase(it);
        std::lock_guard<std::mutex> lock(mutex_);
        --client_count_;
      } else {
        ++it;
      }
    }
  }
}

void TradingServer::Accept() {
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    clients_[fd].fd = fd;
    std::lock_guard<std::mutex> lock(mutex_);
    ++client_count_;
    changed_.notify_all();
  }
}

void TradingServer::ReadFrom(Client& client) {
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::read(client.fd, chunk, sizeof chunk);
    if (got > 0) {
      client.incoming.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      client.outgoing.clear();
      client.close_after_write = true;
    }
    break;
  }
  for (;;) {
    FrameView frame;
    const FrameStatus status = terminal::PeekFrame(client.incoming, &frame);
    if (status == FrameStatus::kNeedMore) return;
    std::optional<TrRequestFrame> request;
    if (status == FrameStatus::kComplete && frame.kind == FrameKind::kRequest) {
      request = terminal::DecodeRequestBody(frame.body);
    }
    if (!request) {  // a peer that speaks something else is cut off
      client.incoming.clear();
      client.close_after_write = true;
      return;
    }
    client.incoming.erase(0, frame.frame_size);
    Answer(client, *request);
  }
}

void TradingServer::Answer(Client& client, const TrRequestFrame& request) {
  ReplyHandler handler;
  Fault fault;
  std::int64_t delay_ms;
  std::size_t cut_bytes;
  std::string refusal;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    changed_.notify_all();
    auto it = handlers_.find(request.tr_code);
    handler = it != handlers_.end() ? it->second : default_handler_;
    fault = fault_;
    delay_ms = fault_delay_ms_;
    cut_bytes = fault_bytes_;
    refusal = fault_message_;
    fault_ = Fault::kNone;
  }
  if (fault == Fault::kDrop) return;
  ScriptedReply script = handler(request);
  if (fault == Fault::kRefuse) script = ScriptedReply{{}, refusal, "9999", true};
  TrReplyFrame reply;
  reply.request_id = request.request_id;
  reply.request_kind = request.request_kind;
  reply.tr_code = request.tr_code;
  reply.refused = script.refused;
  reply.message_code = script.message_code;
  reply.message = script.message;
  reply.rows = std::move(script.rows);
  std::string frame = terminal::EncodeFrame(reply);
  switch (fault) {
    case Fault::kDelay:
      delayed_.push_back({winport::GetClock().NowMs() + delay_ms, client.fd, std::move(frame)});
      return;
    case Fault::kCutShort:
      client.outgoing += frame.substr(0, cut_bytes);
      client.close_after_write = true;
      return;
    default:
      client.outgoing += frame;
  }
}

void TradingServer::SendDue() {
  const std::int64_t now = winport::GetClock().NowMs();
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    if (it->due_ms > now) {
      ++it;
      continue;
    }
    auto client = clients_.find(it->fd);
    if (client != clients_.end()) client->second.outgoing += it->frame;
    it = delayed_.erase(it);
  }
}

void TradingServer::WriteTo(Client& client) {
  while (!client.outgoing.empty()) {
    const ssize_t wrote = ::send(client.fd, client.outgoing.data(), client.outgoing.size(), MSG_NOSIGNAL);
    if (wrote <= 0) {
      if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      client.outgoing.clear();
      client.close_after_write = true;
      break;
    }
    client.outgoing.erase(0, static_cast<std::size_t>(wrote));
  }
  if (client.close_after_write) {
    ::close(client.fd);
    client.fd = -1;
  }
}

}  // namespace sim
