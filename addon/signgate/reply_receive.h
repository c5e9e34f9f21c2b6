// The login connection's receive loop: one reply of the login server,
// gathered from however many arrivals the server splits it into, whole
// within one deadline on winport's clock.  A server that trickles its reply
// byte by byte holds the caller no longer than a silent one.  The connection
// is reached through ReplySource, so the loop runs against a script as well.
#ifndef SIGNGATE_REPLY_RECEIVE_H_
#define SIGNGATE_REPLY_RECEIVE_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace signgate {

class ReplySource {
 public:
  virtual ~ReplySource() = default;
  // Waits at most `within` for bytes: how many were read, 0 when the peer
  // has closed, or winport::SOCKET_ERROR with LastError().
  virtual int Receive(char* data, int size, std::chrono::milliseconds within) = 0;
  virtual int LastError() const = 0;
};

// The stored bytes of the reply of `code` (StoredReplySize of them), whole
// before `deadline_ms` on winport's clock; bytes that arrive with it beyond
// its end are dropped.  Nothing, with `error` saying why, when the reply
// carries another code, the peer closes or fails, or the deadline comes
// first.
std::optional<std::string> ReceiveReply(ReplySource& source, std::int16_t code, std::int64_t deadline_ms,
                                        std::string& error);

}  // namespace signgate

#endif  // SIGNGATE_REPLY_RECEIVE_H_
