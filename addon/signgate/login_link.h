// The login form's connection to the login server: a blocking client socket,
// whole requests out and whole replies in.  The reply to a request is due
// whole within the time-out from the moment the request goes, however the
// server splits it.  Bytes that come with a reply beyond its end, or after
// it before the next request goes, are dropped.  Every failure says why in
// error().
#ifndef SIGNGATE_LOGIN_LINK_H_
#define SIGNGATE_LOGIN_LINK_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "winport/net/socket.h"

namespace signgate {

class LoginLink {
 public:
  explicit LoginLink(std::chrono::milliseconds timeout) : timeout_(timeout) { socket_.SetTimeout(timeout); }

  // An open link is kept as it is.
  bool Connect(std::string_view address, std::uint16_t port);
  bool is_open() const { return socket_.is_open(); }
  void Close() { socket_.Close(); }

  bool Send(std::string_view packet);
  // The stored bytes of the reply to the last request, which must carry
  // `code`.
  std::optional<std::string> Receive(std::int16_t code);

  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string why);
  // Drops what has arrived and is no part of any reply asked for.
  void DropArrived();

  winport::BlockingSocket socket_;
  std::chrono::milliseconds timeout_;
  std::int64_t reply_deadline_ms_ = 0;  // on winport's clock
  std::string error_;
};

}  // namespace signgate

#endif  // SIGNGATE_LOGIN_LINK_H_
