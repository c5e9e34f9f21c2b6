// Cuts the gateway's byte stream into whole packets.
//
// The framer owns the 65536-byte stream buffer of one connection.  The socket
// code receives straight into FreeSpace() and then calls Commit() with the
// count; every packet that is complete by then is handed out whole, header
// and body, in its own vector.  A header whose lead bytes are not FE FE, or whose length field is not
// five digits or exceeds 65512, breaks the stream: Commit reports the fault and
// the framer takes no more bytes until Reset().
//
// No I/O and no locks: one thread at a time (the socket's thread).
#ifndef BOOTLINE_GATEWAY_PACKET_FRAMER_H_
#define BOOTLINE_GATEWAY_PACKET_FRAMER_H_

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "gateway/gateway_packet.h"

namespace bootline {

class PacketFramer {
 public:
  static constexpr std::size_t kStreamBufferSize = 65536;

  struct Fault {
    GwHeaderFault reason = GwHeaderFault::kNone;
    // The length field as a number, -1 when it is not five digits.
    int announced_length = -1;
  };

  PacketFramer();

  // Where the next received bytes go; empty once the stream is broken.
  std::span<std::uint8_t> FreeSpace();
  // Takes `count` bytes written into FreeSpace() and appends each complete
  // packet to `packets`, in stream order.  The fault that broke the stream,
  // if this call broke it.
  std::optional<Fault> Commit(std::size_t count, std::vector<Bytes>& packets);
  // Forgets everything held: a new connection starts empty.
  void Reset();

  std::size_t held() const { return held_; }
  bool broken() const { return broken_; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t held_ = 0;
  bool header_parsed_ = false;
  std::size_t body_length_ = 0;
  bool broken_ = false;
};

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_PACKET_FRAMER_H_
