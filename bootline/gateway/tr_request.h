// The records of TR routing: the request descriptor a caller fills
// (TrRequest), the block the router hands to the login window (TrSendRecord),
// the message and data records the requesting windows receive (TrMsgInfo,
// TrReplyInfo), their window message numbers, and the pure encoding of
// descriptors into one gateway request packet.
//
// These records stay inside the process: they are typed C++ with the
// descriptor's fields in its order.  Only EncodeTrRequestPacket makes wire
// bytes.  Records delivered with a message are valid only during the call.
#ifndef BOOTLINE_GATEWAY_TR_REQUEST_H_
#define BOOTLINE_GATEWAY_TR_REQUEST_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gateway/gateway_packet.h"
#include "winport/base/types.h"

namespace bootline {

inline constexpr winport::UINT UM_TRSEND = 0x7F1;
inline constexpr winport::UINT UM_TRSENDING = 0x662;
inline constexpr winport::UINT UM_TRMSG = 0x664;
inline constexpr winport::UINT UM_TRDATA = 0x658;
inline constexpr winport::UINT UM_TRDONE = 0x663;

// Results of UM_TRSEND and PackTrRequests.
inline constexpr int kTrSent = 0;
inline constexpr int kTrSendError = 1;  // short count, or data that could not be enciphered
inline constexpr int kTrNotConnected = 2;
inline constexpr int kTrOutOfMemory = 6;

// Time-outs of this value and above never expire.
inline constexpr std::int32_t kNeverTimesOut = 10000;

struct TrRequest {
  char kind = 0;               // TR header byte 0
  std::uint8_t tr_flags = 0;   // byte 1; bit 0 asks for enciphering
  std::uint8_t reply_flags = 0;
  std::uint8_t byte3 = 0;
  std::uint8_t major_id = 0;
  std::uint8_t minor_id = 0;
  std::array<char, 8> tr_code{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::uint8_t byte14 = 0;     // becomes TR header byte 26
  std::array<std::uint8_t, 12> request_fields{};  // become TR header bytes 14-25
  std::int32_t time_out = 0;
  std::int32_t carried_value = 0;  // not sent
  // Per output block: where it goes, digits of its record-count field (0 =
  // none), its fixed record count (0 = none), a value handed to the receiver,
  // its record size.
  std::vector<winport::HWND> block_windows;
  std::vector<std::uint16_t> count_digits;
  std::vector<std::uint16_t> fixed_counts;
  std::vector<std::uint32_t> block_values;
  std::vector<std::uint16_t> record_sizes;
  Bytes data;

  std::uint16_t MajorMinorId() const { return RequestId(major_id, minor_id); }
  // Sets the code, blank-padded to eight characters.
  void SetCode(std::string_view code);
};

// UM_TRSEND's lParam: the request block of PackTrRequests.
struct TrSendRecord {
  winport::HWND requester = 0;
  std::vector<std::uint16_t> ids;
  std::vector<std::int32_t> time_outs;
  Bytes packet;  // packet header and every TR
};

// UM_TRMSG's lParam.
struct TrMsgInfo {
  char kind = 'E';                     // 'E' message only, 'M' message before data
  std::array<std::uint8_t, 12> header{};  // its last byte is the message length
  std::string text;
};

inline constexpr std::size_t kReplyBlockHeaderSize = 119;

// UM_TRDATA's lParam.
struct TrReplyInfo {
  std::uint32_t block_length = 0;  // binary blocks
  std::array<std::uint8_t, kReplyBlockHeaderSize> block_header{};
  std::vector<std::uint32_t> values;
  // Records of field texts; a binary block is one record of one element, the
  // raw bytes.
  std::vector<std::vector<std::string>> records;
  std::uint8_t minor_id = 0;
};

// The TR header a descriptor becomes, with `data_length`.
TrHeader TrHeaderOf(const TrRequest& request, int data_length);

// The request packet of `requests`: packet header (type 'M', sub-type 'D'
// for a file request else 'T', flags 2 when compression is asked) and each
// TR header with its data.
Bytes EncodeTrRequestPacket(const std::vector<TrRequest>& requests, bool compress, bool file_request);

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_TR_REQUEST_H_
