// The chart request header (also the header of every history reply) and the
// chart request body: fixed little-endian records of 40 and 24 bytes.
#ifndef ADDON_CHART_PACKET_H_
#define ADDON_CHART_PACKET_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace addon {

enum PacketType : std::int32_t {
  PT_HISTORY_REQUEST = 3001,
  PT_CHART_DATA = 5007,
  PT_MASTER_DATA = 5009,
  PT_MODIFY_DATA = 5011,
};

inline constexpr std::size_t kHeaderPacketSize = 40;
inline constexpr std::size_t kCandleBodySize = 24;

using _header_packet = std::array<unsigned char, kHeaderPacketSize>;
using _candle_request_body_data = std::array<unsigned char, kCandleBodySize>;

namespace header_packet {
inline constexpr std::size_t kRequestKind = 0;  // int16, 3001
inline constexpr std::size_t kType = 4;
inline constexpr std::size_t kArg1 = 8;
inline constexpr std::size_t kArg2 = 12;  // in a reply: the number of middle headers
inline constexpr std::size_t kArg3 = 24;
inline constexpr std::size_t kArg4 = 28;
inline constexpr std::size_t kOne = 32;
inline constexpr std::size_t kEnd = 37;  // FF 0D 0A
}  // namespace header_packet

inline constexpr std::size_t kBodyAcodeOffset = 4;

}  // namespace addon

#endif  // ADDON_CHART_PACKET_H_
