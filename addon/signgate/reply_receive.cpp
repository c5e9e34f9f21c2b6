/*
 * Collects one fixed-size reply from a source that may deliver it in any number of pieces. The
 * size follows from the reply's code, each pass waits only for what is left until the deadline,
 * and the first two bytes are compared with the expected code as soon as they are in.
 */
#include "reply_receive.h"

#include <algorithm>

#include "login_packets.h"
#include "winport/base/bytes.h"
#include "winport/os/clock.h"
#include "winport/base/text.h"

namespace signgate {

std::optional<std::string> ReceiveReply(ReplySource& source, std::int16_t code, std::int64_t deadline_ms,
                                        std::string& error) {
  const std::size_t size = StoredReplySize(code);
  if (size == 0) {
    error = winport::Format("no reply has code %d", code);
    return std::nullopt;
  }
  std::string reply;
  reply.reserve(size);
  const auto late = [&] {
    error = winport::Format("no whole reply in time: %zu of %zu bytes", reply.size(), size);
    return std::nullopt;
  };
  char buffer[4096];
  while (reply.size() < size) {
    const std::int64_t remaining = deadline_ms - winport::GetClock().NowMs();
    if (remaining <= 0) return late();
    const int n = source.Receive(buffer, static_cast<int>(sizeof buffer), std::chrono::milliseconds(remaining));
    if (n == 0) {
      error = winport::Format("the server closed after %zu of %zu reply bytes", reply.size(), size);
      return std::nullopt;
    }
    if (n < 0) {
      error = winport::Format("receive failed after %zu of %zu reply bytes (error %d)", reply.size(), size,
                              source.LastError());
      return std::nullopt;
    }
    // With 1380 of 1385 bytes gathered, an arrival of 20 adds 5, so the reply never grows past its
    // size.
    reply.append(buffer, std::min(static_cast<std::size_t>(n), size - reply.size()));
    // A first arrival of one byte cannot hold the code yet. A wrong code ends the wait at once
    // instead of running on to the deadline.
    if (reply.size() >= 2) {
      const auto got = static_cast<std::int16_t>(winport::little_endian::Load16(reply, 0));
      if (got != code) {
        error = winport::Format("reply %d where %d was expected", got, code);
        return std::nullopt;
      }
    }
    // The last bytes may have come only as the deadline passed.
    if (winport::GetClock().NowMs() >= deadline_ms) return late();
  }
  return reply;
}

}  // namespace signgate
