#include "login_link.h"

#include <utility>

#include "login_packets.h"
#include "winport/base/bytes.h"
#include "winport/base/text.h"

namespace signgate {

bool LoginLink::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

bool LoginLink::Connect(std::string_view address, std::uint16_t port) {
  if (socket_.is_open()) return true;
  if (address.empty() || port == 0) return Fail("no server address or port");
  pending_.clear();
  if (!socket_.Connect(address, port)) {
    return Fail(winport::Format("connect to %s:%u failed (error %d)", std::string(address).c_str(),
                                static_cast<unsigned>(port), socket_.LastError()));
  }
  return true;
}

void LoginLink::Close() {
  socket_.Close();
  pending_.clear();
}

bool LoginLink::Send(std::string_view packet) {
  if (!socket_.is_open()) return Fail("not connected");
  if (!socket_.SendAll(packet.data(), packet.size())) {
    return Fail(winport::Format("send failed (error %d)", socket_.LastError()));
  }
  return true;
}

std::optional<std::string> LoginLink::Receive(std::int16_t code) {
  const std::size_t size = StoredReplySize(code);
  if (!socket_.is_open() || size == 0) {
    Fail("not connected");
    return std::nullopt;
  }
  char buffer[4096];
  while (pending_.size() < size) {
    if (pending_.size() >= 2 && static_cast<std::int16_t>(winport::little_endian::Load16(pending_, 0)) != code) break;
    const int n = socket_.Receive(buffer, static_cast<int>(sizeof buffer));
    if (n == 0) {
      Fail(winport::Format("the server closed after %zu of %zu reply bytes", pending_.size(), size));
      return std::nullopt;
    }
    if (n < 0) {
      Fail(winport::Format("receive failed after %zu of %zu reply bytes (error %d)", pending_.size(), size,
                           socket_.LastError()));
      return std::nullopt;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  const auto got = static_cast<std::int16_t>(winport::little_endian::Load16(pending_, 0));
  if (got != code) {
    Fail(winport::Format("reply %d where %d was expected", got, code));
    return std::nullopt;
  }
  std::string reply = pending_.substr(0, size);
  pending_.erase(0, size);
  return reply;
}

}  // namespace signgate
