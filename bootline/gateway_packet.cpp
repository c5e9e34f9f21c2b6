/*
 * Translates the packet header and the TR header between structs and wire bytes, and makes the
 * header-only answers to received packets. Both headers carry their length as five ASCII digits,
 * so all lengths pass through ReadDigits5 and WriteDigits5. Decoders return nothing for bytes they
 * cannot read. No state is kept, so calls need no order.
 */
#include "bootline/gateway_packet.h"

#include <algorithm>

namespace bootline {

// Takes digits only, without sign or blanks: "00042" gives 42, "   42" gives nothing. Bytes after
// the fifth are ignored.
std::optional<int> ReadDigits5(ByteView field) {
  if (field.size() < 5) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    const std::uint8_t c = field[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Fills from the last digit backwards, so 42 becomes "00042". The field needs five bytes and the
// value must lie in 0 to 99999, as higher digits are dropped.
void WriteDigits5(std::span<std::uint8_t> field, int value) {
  for (int i = 4; i >= 0; --i) {
    field[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + value % 10);
    value /= 10;
  }
}

std::array<std::uint8_t, kGwHeaderSize> EncodeGwHeader(const GwHeader& header) {
  std::array<std::uint8_t, kGwHeaderSize> out{};
  out[0] = kGwLead;
  out[1] = kGwLead;
  out[2] = static_cast<std::uint8_t>(header.type);
  out[3] = static_cast<std::uint8_t>(header.sub_type);
  out[4] = header.flags;
  out[5] = header.reserved[0];
  out[6] = header.reserved[1];
  WriteDigits5(std::span(out).subspan(kGwLenOffset, 5), header.body_length);
  return out;
}

// Tests size, lead and length in that order, so `fault` names the first one that failed. It may be
// null; on success it is set to kNone.
std::optional<GwHeader> DecodeGwHeader(ByteView bytes, GwHeaderFault* fault) {
  auto fail = [&](GwHeaderFault why) -> std::optional<GwHeader> {
    if (fault != nullptr) *fault = why;
    return std::nullopt;
  };
  if (bytes.size() < kGwHeaderSize) return fail(GwHeaderFault::kShort);
  if (bytes[0] != kGwLead || bytes[1] != kGwLead) return fail(GwHeaderFault::kLead);
  const std::optional<int> length = ReadDigits5(bytes.subspan(kGwLenOffset, 5));
  if (!length || *length > kMaxGwLen) return fail(GwHeaderFault::kLength);
  if (fault != nullptr) *fault = GwHeaderFault::kNone;
  GwHeader header;
  header.type = static_cast<char>(bytes[2]);
  header.sub_type = static_cast<char>(bytes[3]);
  header.flags = bytes[4];
  header.reserved = {bytes[5], bytes[6]};
  header.body_length = *length;
  return header;
}

// The offsets here and in DecodeTrHeader mirror each other and must change together.
std::array<std::uint8_t, kTrHeaderSize> EncodeTrHeader(const TrHeader& header) {
  std::array<std::uint8_t, kTrHeaderSize> out{};
  out[0] = static_cast<std::uint8_t>(header.kind);
  out[1] = header.tr_flags;
  out[2] = header.reply_flags;
  out[3] = header.copied_byte3;
  out[4] = header.major_id;
  out[5] = header.minor_id;
  std::copy(header.tr_code.begin(), header.tr_code.end(), out.begin() + 6);
  std::copy(header.request_fields.begin(), header.request_fields.end(), out.begin() + 14);
  out[26] = header.copied_byte26;
  // Bytes 27-30 stay zero.
  WriteDigits5(std::span(out).subspan(kTrDataLengthOffset, 5), header.data_length);
  return out;
}

// Checks only that the header is whole and its length readable. The data may still be shorter than
// data_length, so callers compare the two. Bytes 27-30 are not kept and become zero when the
// header is encoded again.
std::optional<TrHeader> DecodeTrHeader(ByteView bytes) {
  if (bytes.size() < kTrHeaderSize) return std::nullopt;
  const std::optional<int> length = ReadDigits5(bytes.subspan(kTrDataLengthOffset, 5));
  if (!length) return std::nullopt;
  TrHeader header;
  header.kind = static_cast<char>(bytes[0]);
  header.tr_flags = bytes[1];
  header.reply_flags = bytes[2];
  header.copied_byte3 = bytes[3];
  header.major_id = bytes[4];
  header.minor_id = bytes[5];
  std::copy(bytes.begin() + 6, bytes.begin() + 14, header.tr_code.begin());
  std::copy(bytes.begin() + 14, bytes.begin() + 26, header.request_fields.begin());
  header.copied_byte26 = bytes[26];
  header.data_length = *length;
  return header;
}

namespace {

// Input shorter than a header leaves zeros in the remaining bytes.
std::array<std::uint8_t, kGwHeaderSize> CopyHeader(ByteView received) {
  std::array<std::uint8_t, kGwHeaderSize> out{};
  std::copy_n(received.begin(), std::min(received.size(), kGwHeaderSize), out.begin());
  return out;
}

}  // namespace

// Echoes the received header, type and flags included, with a body length of zero.
std::array<std::uint8_t, kGwHeaderSize> PollAnswer(ByteView received_header) {
  auto out = CopyHeader(received_header);
  WriteDigits5(std::span(out).subspan(kGwLenOffset, 5), 0);
  return out;
}

// Keeps only the lead and reserved bytes of the received header.
std::array<std::uint8_t, kGwHeaderSize> Acknowledgement(ByteView received_header) {
  auto out = CopyHeader(received_header);
  out[2] = static_cast<std::uint8_t>(kTypeAck);
  out[3] = static_cast<std::uint8_t>(kSubTypeTr);
  out[4] = 0;
  WriteDigits5(std::span(out).subspan(kGwLenOffset, 5), 0);
  return out;
}

// Needs four bytes; 00 00 01 02 gives 258. Each byte is widened before its shift, since a plain
// byte would become a signed int and 0x80 << 24 would not fit.
std::uint32_t ReadBigEndian32(ByteView bytes) {
  return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
         (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

// Takes every byte; a zero does not end the text.
std::string AsText(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace bootline
