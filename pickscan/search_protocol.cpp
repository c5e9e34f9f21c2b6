/*
 * Builds outgoing packets and takes incoming ones apart at fixed byte offsets. The encoders start
 * from a zero-filled packet that already has its header and trailer, then store their own fields,
 * so bytes they do not touch go out as zero. The decoders compare the length with the highest
 * offset they need before loading anything, and return nothing when it falls short. DecodeResult
 * copies no records: its views feed FilterResultByMarket and stay valid only as long as the
 * frame's bytes.
 */
#include "search_protocol.h"

#include <algorithm>

#include "winport/base/bytes.h"
#include "winport/base/text.h"

namespace pickscan {

namespace {

using winport::Field;
namespace le = winport::little_endian;

// Header: type (2), header length (2), total length (4).
constexpr std::size_t kTypeOffset = 0;
constexpr std::size_t kHeaderLengthOffset = 2;
constexpr std::size_t kTotalLengthOffset = 4;
// Login and greeting: the full user name behind the header; the login goes
// on with the password and the client number (2).
constexpr Field kUserField{16, 32};
// Each field starts where the one before ends: 16 + 32 = 48 and 48 + 32 = 80. In the 88-byte
// login, bytes 82 to 84 stay zero before the trailer.
constexpr Field kPasswordField{48, 32};
constexpr std::size_t kClientNumberOffset = 80;
// Condition: 1 (4), code (4), kind (1).
constexpr std::size_t kConditionOneOffset = 16;
constexpr std::size_t kConditionCodeOffset = 20;
// The kind byte at 24 directly precedes the trailer at 25 to 27, which fills the 28-byte packet.
constexpr std::size_t kConditionKindOffset = 24;
// Result: code (4), count (4); the filtered copy's head has the same two.
constexpr std::size_t kResultCodeOffset = 16;
constexpr std::size_t kResultCountOffset = 20;
constexpr std::size_t kFilteredCodeOffset = 0;
constexpr std::size_t kFilteredCountOffset = 4;
constexpr Field kRedirectHostField{kRedirectHostOffset, kRedirectHostSize};
// Registration record: window (4), code (4), market (1).
constexpr std::size_t kRegistrationWindowOffset = 0;
constexpr std::size_t kRegistrationCodeOffset = 4;
constexpr std::size_t kRegistrationMarketOffset = 8;

// A zero-filled packet of `size` bytes with its header and trailer in place.
std::vector<std::uint8_t> NewPacket(std::uint16_t type, std::size_t size) {
  // The size counts header and trailer, so it must be at least 19 for the two not to overlap.
  std::vector<std::uint8_t> packet(size, 0);
  le::Store16(packet, kTypeOffset, type);
  le::Store16(packet, kHeaderLengthOffset, kHeaderSize);
  le::Store32(packet, kTotalLengthOffset, static_cast<std::uint32_t>(size));
  std::copy(kTrailer.begin(), kTrailer.end(), packet.end() - kTrailer.size());
  return packet;
}

}  // namespace

std::string GetFullUsername(int client_number, std::string_view username) {
  // The name ends at its first zero byte, as "%s" reads it.
  username = username.substr(0, username.find('\0'));
  if (username.empty()) return {};
  // The number is padded to four digits, so client 3 with the name "abc" gives "0003abc".
  return winport::Format("%04d", client_number) + std::string(username);
}

std::vector<std::uint8_t> EncodeLogin(std::string_view full_username, std::string_view password,
                                      int client_number) {
  auto packet = NewPacket(PT_SEARCH_LOGIN, kLoginSize);
  winport::PutText(packet, kUserField, full_username, '\0');
  // The password is cut at its first zero byte, so nothing behind that byte reaches the packet.
  winport::PutBytes(packet, kPasswordField, password.substr(0, password.find('\0')));
  le::Store16(packet, kClientNumberOffset, static_cast<std::uint16_t>(client_number));
  return packet;
}

std::vector<std::uint8_t> EncodeHello(std::string_view full_username) {
  auto packet = NewPacket(PT_SEARCH_HELLO, kHelloSize);
  winport::PutText(packet, kUserField, full_username, '\0');
  return packet;
}

std::array<std::uint8_t, kConditionSize> EncodeCondition(std::int32_t code, ConditionKind kind) {
  const auto built = NewPacket(PT_SEARCH_CONDITION, kConditionSize);
  std::array<std::uint8_t, kConditionSize> packet;
  // The array starts uninitialised and is filled whole by this copy, so the fields must be stored
  // after it.
  std::copy(built.begin(), built.end(), packet.begin());
  le::Store32(packet, kConditionOneOffset, 1);
  le::Store32(packet, kConditionCodeOffset, static_cast<std::uint32_t>(code));
  packet[kConditionKindOffset] = static_cast<std::uint8_t>(kind);
  return packet;
}

std::optional<PacketHeader> DecodeHeader(Bytes bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  return PacketHeader{le::Load16(bytes, kTypeOffset), le::Load16(bytes, kHeaderLengthOffset),
                      le::Load32(bytes, kTotalLengthOffset)};
}

std::optional<Redirect> DecodeRedirect(Bytes frame) {
  // The minimum is 1228 + 4 + 3 = 1235 bytes, which puts both fields inside the frame.
  if (frame.size() < kRedirectMinSize) return std::nullopt;
  Redirect redirect;
  redirect.host = winport::FieldText(frame, kRedirectHostField);
  // The port keeps its full signed 32-bit value; the range check is left to HandleRedirect, which
  // needs it before narrowing to 16 bits.
  redirect.port = static_cast<std::int32_t>(le::Load32(frame, kRedirectPortOffset));
  return redirect;
}

std::optional<SearchResult> DecodeResult(Bytes frame) {
  // The least accepted is 24 + 3 = 27 bytes, a result with no records. This also keeps the
  // unsigned subtraction for the room below from wrapping.
  if (frame.size() < kResultFixedSize + kTrailer.size()) return std::nullopt;
  SearchResult result;
  result.code = static_cast<std::int32_t>(le::Load32(frame, kResultCodeOffset));
  result.count = static_cast<std::int32_t>(le::Load32(frame, kResultCountOffset));
  const std::size_t room = frame.size() - kResultFixedSize - kTrailer.size();
  // A frame of 55 bytes has room for 55 - 27 = 28 bytes, so its count must be 2. Dividing the
  // room, rather than multiplying the count, cannot overflow, and a negative count is refused
  // before the cast would make it huge.
  if (result.count < 0 || room % kResultRecordSize != 0 ||
      room / kResultRecordSize != static_cast<std::size_t>(result.count)) {
    return std::nullopt;
  }
  result.records = frame.subspan(kResultFixedSize, room);
  result.body = frame.subspan(kHeaderSize);
  return result;
}

std::size_t FilterResultByMarket(const SearchResult& result, char market, std::span<std::uint8_t> out) {
  if (out.size() < kFilteredHeadSize) return 0;
  std::size_t written = kFilteredHeadSize;
  std::uint32_t copied = 0;
  for (std::size_t at = 0; at + kResultRecordSize <= result.records.size(); at += kResultRecordSize) {
    // The market byte is compared as it stands, so neither '0' nor kAnyMarket selects every record
    // here.
    if (result.records[at + kResultMarketOffset] != static_cast<std::uint8_t>(market)) continue;
    // With an out of 30 bytes, the first match ends at 22 and a second would need 36, so the loop
    // stops and 22 is returned with a count of 1.
    if (written + kResultRecordSize > out.size()) break;
    std::copy_n(&result.records[at], kResultRecordSize, &out[written]);
    written += kResultRecordSize;
    ++copied;
  }
  le::Store32(out, kFilteredCodeOffset, static_cast<std::uint32_t>(result.code));
  // The head is written last because the number copied is known only after the loop; it can be
  // lower than the result's own count.
  le::Store32(out, kFilteredCountOffset, copied);
  return written;
}

std::optional<Registration> DecodeRegistration(Bytes record) {
  // A longer record is accepted and its bytes past the ninth are ignored.
  if (record.size() < kRegistrationSize) return std::nullopt;
  return Registration{le::Load32(record, kRegistrationWindowOffset),
                      static_cast<std::int32_t>(le::Load32(record, kRegistrationCodeOffset)),
                      static_cast<char>(record[kRegistrationMarketOffset])};
}

bool IsTrailer(Bytes tail) {
  // The size is tested first because equal reads three bytes from the tail without knowing where
  // it ends.
  return tail.size() >= kTrailer.size() && std::equal(kTrailer.begin(), kTrailer.end(), tail.begin());
}

}  // namespace pickscan
