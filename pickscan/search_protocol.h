// The search protocol's packets, encoded and decoded field by field.
//
// Every packet is a 16-byte header (type, header length 16, total length with
// header and trailer, eight zero bytes), a body and the trailer FF 0D 0A; all
// integers are little-endian.  The client sends the login to the gateway, the
// greeting and condition (un)registrations to the search server; the gateway
// answers with a redirect and the search server pushes results.
//
// Everything here is a pure function over bytes and may be called from any
// thread.  Decoders accept any input and reject what they cannot read.
#ifndef PICKSCAN_SEARCH_PROTOCOL_H_
#define PICKSCAN_SEARCH_PROTOCOL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "winport/base/types.h"

namespace pickscan {

using Bytes = std::span<const std::uint8_t>;

inline constexpr std::uint16_t PT_SEARCH_LOGIN = 10001;
inline constexpr std::uint16_t PT_SEARCH_REDIRECT = 10002;
inline constexpr std::uint16_t PT_SEARCH_HELLO = 10010;
inline constexpr std::uint16_t PT_SEARCH_CONDITION = 11020;
inline constexpr std::uint16_t PT_SEARCH_RESULT = 11230;

// Header: type (2), header length (2), total length (4), zero (8).
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::array<std::uint8_t, 3> kTrailer = {0xFF, 0x0D, 0x0A};
inline constexpr std::size_t kLoginSize = 88;
inline constexpr std::size_t kHelloSize = 96;
inline constexpr std::size_t kConditionSize = 28;
// A result: header, condition code (4), count n (4), n records of 14 bytes, trailer.
inline constexpr std::size_t kResultRecordSize = 14;
inline constexpr std::size_t kResultMarketOffset = 9;  // within a record
inline constexpr std::size_t kResultFixedSize = kHeaderSize + 8;
// The filtered copy handed to windows: condition code (4), count k (4), k records.
inline constexpr std::size_t kFilteredHeadSize = 8;
// The redirect's fields: host (32 bytes at 1196), port (4 at 1228), then the trailer.
inline constexpr std::size_t kRedirectHostOffset = 1196;
inline constexpr std::size_t kRedirectHostSize = 32;
inline constexpr std::size_t kRedirectPortOffset = 1228;
inline constexpr std::size_t kRedirectMinSize = kRedirectPortOffset + 4 + kTrailer.size();
// The client number that every login and greeting carries.
inline constexpr int kClientNumber = 3;

struct PacketHeader {
  std::uint16_t type = 0;
  std::uint16_t header_length = 0;
  std::uint32_t total_length = 0;
};

// Register or unregister a condition (the kind byte of PT_SEARCH_CONDITION).
enum class ConditionKind : std::uint8_t { kRegister = 1, kUnregister = 2 };

struct Redirect {
  std::string host;
  std::int32_t port = 0;
};

// A result frame's parts; the views point into the frame.
struct SearchResult {
  std::int32_t code = 0;
  std::int32_t count = 0;
  Bytes records;  // count records of kResultRecordSize bytes
  Bytes body;     // from the condition code to the end of the trailer
};

// The caller's registration record (window 4, condition code 4, market 1).
inline constexpr std::size_t kRegistrationSize = 9;
struct Registration {
  winport::HWND window = 0;
  std::int32_t code = 0;
  char market = 0;
};

// "%04d%s" of the client number and the user name; empty without a user name.
std::string GetFullUsername(int client_number, std::string_view username);

std::vector<std::uint8_t> EncodeLogin(std::string_view full_username, std::string_view password,
                                      int client_number);
std::vector<std::uint8_t> EncodeHello(std::string_view full_username);
std::array<std::uint8_t, kConditionSize> EncodeCondition(std::int32_t code, ConditionKind kind);

// The header at the start of `bytes`; nothing when fewer than 16 bytes.
std::optional<PacketHeader> DecodeHeader(Bytes bytes);
// A redirect frame's host and port; nothing when the frame is shorter than
// its fields and trailer.
std::optional<Redirect> DecodeRedirect(Bytes frame);
// A result frame; nothing when it is shorter than its fixed part or its count
// does not match its length.
std::optional<SearchResult> DecodeResult(Bytes frame);
// Writes the result's records of one market behind an 8-byte head (code,
// number copied) into `out`; returns the bytes written (8 + 14 per record).
// Records that `out` has no room for are left out; an `out` shorter than the
// head gets nothing and gives 0.
std::size_t FilterResultByMarket(const SearchResult& result, char market,
                                 std::span<std::uint8_t> out);

// The first 9 bytes of a caller's record; nothing when it is shorter.
std::optional<Registration> DecodeRegistration(Bytes record);
// True when the first three bytes of `tail` are the trailer.
bool IsTrailer(Bytes tail);

}  // namespace pickscan

#endif  // PICKSCAN_SEARCH_PROTOCOL_H_
