// The login form's connection to the login server: a blocking client socket
// with time-outs, whole requests out and whole replies in.  A reply is read
// only once its stored size has arrived, however the server splits it; bytes
// behind it wait for the next reply.  Every failure says why in error().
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
  explicit LoginLink(std::chrono::milliseconds timeout) { socket_.SetTimeout(timeout); }

  // An open link is kept as it is.
  bool Connect(std::string_view address, std::uint16_t port);
  bool is_open() const { return socket_.is_open(); }
  void Close();

  bool Send(std::string_view packet);
  // The stored bytes of the next reply, which must carry `code`.
  std::optional<std::string> Receive(std::int16_t code);

  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string why);

  winport::BlockingSocket socket_;
  std::string pending_;
  std::string error_;
};

}  // namespace signgate

#endif  // SIGNGATE_LOGIN_LINK_H_
