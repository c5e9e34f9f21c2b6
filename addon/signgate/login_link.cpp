/*
 * Sends one request at a time to the login server and gathers its reply through a blocking socket.
 * Send sets the reply's deadline and Receive spends what is left of it, so a Receive belongs to
 * the Send just before it. Failures leave their reason in error_, which a later success does not
 * clear.
 */
#include "login_link.h"

#include <utility>

#include "reply_receive.h"
#include "winport/base/text.h"
#include "winport/os/clock.h"

namespace signgate {

namespace {

class SocketSource final : public ReplySource {
 public:
  explicit SocketSource(winport::BlockingSocket& socket) : socket_(socket) {}
  int Receive(char* data, int size, std::chrono::milliseconds within) override {
    return socket_.Receive(data, size, within);
  }
  int LastError() const override { return socket_.LastError(); }

 private:
  winport::BlockingSocket& socket_;
};

}  // namespace

bool LoginLink::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

bool LoginLink::Connect(std::string_view address, std::uint16_t port) {
  if (socket_.is_open()) return true;
  if (address.empty() || port == 0) return Fail("no server address or port");
  if (!socket_.Connect(address, port)) {
    return Fail(winport::Format("connect to %s:%u failed (error %d)", std::string(address).c_str(),
                                static_cast<unsigned>(port), socket_.LastError()));
  }
  return true;
}

void LoginLink::DropArrived() {
  char buffer[4096];
  // The zero wait ends the loop once nothing is waiting; a close or a receive error ends it too
  // and goes unreported here.
  while (socket_.Receive(buffer, static_cast<int>(sizeof buffer), std::chrono::milliseconds(0)) > 0) {
  }
}

bool LoginLink::Send(std::string_view packet) {
  if (!socket_.is_open()) return Fail("not connected");
  DropArrived();
  // Set before SendAll, so a send that takes 300 ms of a 10000 ms time-out leaves 9700 ms for the
  // reply.
  reply_deadline_ms_ = winport::GetClock().NowMs() + timeout_.count();
  if (!socket_.SendAll(packet.data(), packet.size())) {
    return Fail(winport::Format("send failed (error %d)", socket_.LastError()));
  }
  return true;
}

std::optional<std::string> LoginLink::Receive(std::int16_t code) {
  if (!socket_.is_open()) {
    Fail("not connected");
    return std::nullopt;
  }
  SocketSource source(socket_);
  return ReceiveReply(source, code, reply_deadline_ms_, error_);
}

}  // namespace signgate
