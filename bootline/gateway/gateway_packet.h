// The gateway's wire format: the 12-byte packet header, the 36-byte TR header
// and the control packets the launcher answers with.
//
// Every function here is pure: it reads or writes bytes at the fixed offsets
// of the format and never touches a socket, so the codec can be tested
// against hand-written bytes and fuzzed.  Safe to call from any thread.
//
// Packet header: lead FE FE (2), type (1), sub-type (1), flags (1),
// reserved (2), body length as five ASCII digits (5).
// TR header: kind (1), TR flags (1), reply flags (1), copied byte (1),
// major id (1), minor id (1), TR code (8), request fields (12), copied
// byte (1), zero (4), data length as five ASCII digits (5).
#ifndef BOOTLINE_GATEWAY_GATEWAY_PACKET_H_
#define BOOTLINE_GATEWAY_GATEWAY_PACKET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "winport/base/bytes.h"

namespace bootline {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline constexpr std::size_t kGwHeaderSize = 12;
inline constexpr std::size_t kTrHeaderSize = 36;
// The first TR's data starts here in a packet.
inline constexpr std::size_t kFirstTrDataOffset = kGwHeaderSize + kTrHeaderSize;
inline constexpr std::uint8_t kGwLead = 0xFE;
// The largest body a packet header may announce.
inline constexpr int kMaxGwLen = 65512;

// The fields of more than one byte.
inline constexpr winport::Field kGwReservedField{5, 2};
inline constexpr winport::Field kGwLenField{7, 5};
inline constexpr winport::Field kTrIdField{4, 2};  // major id, minor id
inline constexpr winport::Field kTrCodeField{6, 8};
inline constexpr winport::Field kTrRequestField{14, 12};
inline constexpr winport::Field kTrDataLengthField{31, 5};
// The first TR's request id in a packet.
inline constexpr std::size_t kFirstTrIdOffset = kGwHeaderSize + kTrIdField.offset;
// The first block of a downloaded file starts its data with the file's size,
// big-endian.
inline constexpr winport::Field kFileSizeField{kFirstTrDataOffset, 4};

// Packet types and sub-types.
inline constexpr char kTypeRequest = 'M';
inline constexpr char kTypeAck = 'A';
inline constexpr char kTypeErrorText = 'E';
inline constexpr char kTypeNak = 'N';
inline constexpr char kTypePoll = 'P';
inline constexpr char kSubTypeTr = 'T';
inline constexpr char kSubTypeFileData = 'D';
inline constexpr char kSubTypeLogOnly = 'R';
inline constexpr char kSubTypeNotice = 'B';

// Packet header flags.
inline constexpr std::uint8_t kGwAckWanted = 0x01;
inline constexpr std::uint8_t kGwCompressed = 0x02;
inline constexpr std::uint8_t kGwSessionStop = 0x04;
inline constexpr std::uint8_t kGwMoreParts = 0x08;

// TR kinds and TR flags.
inline constexpr char kTrKindKeyExchange = 'C';
inline constexpr char kTrKindSkipped = 'U';
inline constexpr std::uint8_t kTrEnciphered = 0x01;
inline constexpr std::uint8_t kTrSameFileNext = 0x02;
inline constexpr std::uint8_t kTrLastBlock = 0x04;

// The request id of a TR: its major and minor id, TR header bytes 4-5, read
// as one little-endian number.
inline std::uint16_t RequestId(std::uint8_t major_id, std::uint8_t minor_id) {
  const std::array<std::uint8_t, 2> id{major_id, minor_id};
  return winport::little_endian::Load16(id, 0);
}

struct GwHeader {
  char type = kTypeRequest;
  char sub_type = kSubTypeTr;
  std::uint8_t flags = 0;
  std::array<std::uint8_t, 2> reserved{};
  int body_length = 0;  // GWLen

  friend bool operator==(const GwHeader&, const GwHeader&) = default;
};

// Why a packet header cannot be read.
enum class GwHeaderFault {
  kNone,
  kShort,   // fewer than 12 bytes
  kLead,    // not FE FE
  kLength,  // GWLen not five digits, or above 65512
};

std::array<std::uint8_t, kGwHeaderSize> EncodeGwHeader(const GwHeader& header);
// The header at the start of `bytes`; on failure nothing, and `*fault` (if
// given) says why.
std::optional<GwHeader> DecodeGwHeader(ByteView bytes, GwHeaderFault* fault = nullptr);

struct TrHeader {
  char kind = 0;
  std::uint8_t tr_flags = 0;
  std::uint8_t reply_flags = 0;
  std::uint8_t copied_byte3 = 0;
  std::uint8_t major_id = 0;
  std::uint8_t minor_id = 0;
  std::array<char, 8> tr_code{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::array<std::uint8_t, 12> request_fields{};
  std::uint8_t copied_byte26 = 0;
  int data_length = 0;

  std::uint16_t MajorMinorId() const { return RequestId(major_id, minor_id); }
  friend bool operator==(const TrHeader&, const TrHeader&) = default;
};

std::array<std::uint8_t, kTrHeaderSize> EncodeTrHeader(const TrHeader& header);
// The TR header at the start of `bytes`; nothing when fewer than 36 bytes are
// there or the data length is not five digits.
std::optional<TrHeader> DecodeTrHeader(ByteView bytes);

// A length or count field of the protocol: its decimal digits as a number
// (written with winport::PutDigits, "%05d" for the lengths).  Nothing when
// the field is cut short or holds anything but digits, a sign or blank too.
std::optional<std::int64_t> ReadDigitField(ByteView bytes, winport::Field field);

// The answer to a poll: the received header with GWLen "00000".
std::array<std::uint8_t, kGwHeaderSize> PollAnswer(ByteView received_header);
// The acknowledgement of a packet that asked for one: the received header
// with type 'A', sub-type 'T', flags 0 and GWLen "00000".
std::array<std::uint8_t, kGwHeaderSize> Acknowledgement(ByteView received_header);

// Bytes as text for the debug viewer (they are CP949 text in the packets
// that carry text).
std::string AsText(ByteView bytes);

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_GATEWAY_PACKET_H_
