#include "search_protocol.h"

#include <algorithm>
#include <cstring>

#include "winport/text.h"

namespace pickscan {

namespace {

void PutU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint16_t GetU16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t GetU32(const std::uint8_t* at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// Text copied into a zero-filled field, cut to the field.
void PutText(std::uint8_t* at, std::size_t width, std::string_view text) {
  std::memcpy(at, text.data(), std::min(width, text.size()));
}

// A zero-filled packet of `size` bytes with its header and trailer in place.
std::vector<std::uint8_t> NewPacket(std::uint16_t type, std::size_t size) {
  std::vector<std::uint8_t> packet(size, 0);
  PutU16(&packet[0], type);
  PutU16(&packet[2], kHeaderSize);
  PutU32(&packet[4], static_cast<std::uint32_t>(size));
  std::copy(kTrailer.begin(), kTrailer.end(), packet.end() - kTrailer.size());
  return packet;
}

}  // namespace

std::string GetFullUsername(int client_number, std::string_view username) {
  // The name ends at its first zero byte, as "%s" reads it.
  username = username.substr(0, username.find('\0'));
  if (username.empty()) return {};
  return winport::Format("%04d", client_number) + std::string(username);
}

std::vector<std::uint8_t> EncodeLogin(std::string_view full_username, std::string_view password,
                                      int client_number) {
  auto packet = NewPacket(PT_SEARCH_LOGIN, kLoginSize);
  PutText(&packet[16], 32, full_username);
  PutText(&packet[48], 32, password.substr(0, password.find('\0')));
  PutU16(&packet[80], static_cast<std::uint16_t>(client_number));
  return packet;
}

std::vector<std::uint8_t> EncodeHello(std::string_view full_username) {
  auto packet = NewPacket(PT_SEARCH_HELLO, kHelloSize);
  PutText(&packet[16], 32, full_username);
  return packet;
}

std::array<std::uint8_t, kConditionSize> EncodeCondition(std::int32_t code, ConditionKind kind) {
  const auto built = NewPacket(PT_SEARCH_CONDITION, kConditionSize);
  std::array<std::uint8_t, kConditionSize> packet;
  std::copy(built.begin(), built.end(), packet.begin());
  PutU32(&packet[16], 1);
  PutU32(&packet[20], static_cast<std::uint32_t>(code));
  packet[24] = static_cast<std::uint8_t>(kind);
  return packet;
}

std::optional<PacketHeader> DecodeHeader(Bytes bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  return PacketHeader{GetU16(&bytes[0]), GetU16(&bytes[2]), GetU32(&bytes[4])};
}

std::optional<Redirect> DecodeRedirect(Bytes frame) {
  if (frame.size() < kRedirectMinSize) return std::nullopt;
  const auto* host = reinterpret_cast<const char*>(&frame[kRedirectHostOffset]);
  Redirect redirect;
  redirect.host.assign(host, strnlen(host, kRedirectHostSize));
  redirect.port = static_cast<std::int32_t>(GetU32(&frame[kRedirectPortOffset]));
  return redirect;
}

std::optional<SearchResult> DecodeResult(Bytes frame) {
  if (frame.size() < kResultFixedSize + kTrailer.size()) return std::nullopt;
  SearchResult result;
  result.code = static_cast<std::int32_t>(GetU32(&frame[16]));
  result.count = static_cast<std::int32_t>(GetU32(&frame[20]));
  const std::size_t room = frame.size() - kResultFixedSize - kTrailer.size();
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
    if (result.records[at + kResultMarketOffset] != static_cast<std::uint8_t>(market)) continue;
    if (written + kResultRecordSize > out.size()) break;
    std::copy_n(&result.records[at], kResultRecordSize, &out[written]);
    written += kResultRecordSize;
    ++copied;
  }
  PutU32(&out[0], static_cast<std::uint32_t>(result.code));
  PutU32(&out[4], copied);
  return written;
}

std::optional<Registration> DecodeRegistration(Bytes record) {
  if (record.size() < kRegistrationSize) return std::nullopt;
  return Registration{GetU32(&record[0]), static_cast<std::int32_t>(GetU32(&record[4])),
                      static_cast<char>(record[8])};
}

bool IsTrailer(Bytes tail) {
  return tail.size() >= kTrailer.size() && std::equal(kTrailer.begin(), kTrailer.end(), tail.begin());
}

}  // namespace pickscan
