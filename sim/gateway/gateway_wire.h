// The simulated gateway's own reading and writing of the gateway protocol.
//
// Written apart from the launcher's codec on purpose, so that a fault in one
// is not mirrored in the other.  Bytes are held in std::string.  Packet:
// FE FE, type, sub-type, flags, two zero bytes, body length "%05d", body.
// TR block: kind, TR flags, reply flags, byte 3, major id, minor id, TR code
// (8, blank-padded), 12 request bytes, byte 26, four zeros, data length
// "%05d", data.
#ifndef SIM_GATEWAY_GATEWAY_WIRE_H_
#define SIM_GATEWAY_GATEWAY_WIRE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gateway_sim {

struct WirePacket {
  char type = 'M';
  char sub_type = 'T';
  std::uint8_t flags = 0;
  std::string body;
};

struct WireTr {
  char kind = 'L';
  std::uint8_t tr_flags = 0;
  std::uint8_t reply_flags = 0;
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
  std::string code;  // up to 8 characters
  std::string data;
};

// Header and body; the length field says `body.size()` unless
// `announced_length` overrides it (for broken packets).
std::string WritePacket(const WirePacket& packet, std::optional<int> announced_length = std::nullopt);
std::string WriteTr(const WireTr& tr);

// Reads packets from a byte stream as they complete.
class PacketReader {
 public:
  void Feed(const std::string& bytes);
  // The next complete packet; nothing until one is complete or once the
  // stream is unreadable.
  std::optional<WirePacket> Next();
  bool broken() const { return broken_; }

 private:
  std::string pending_;
  bool broken_ = false;
};

// The TR blocks of a body; stops at the first block that does not fit.
std::vector<WireTr> ReadTrs(const std::string& body);

}  // namespace gateway_sim

#endif  // SIM_GATEWAY_GATEWAY_WIRE_H_
