/*
 * Turns packet and TR headers into bytes and back, and derives two bodiless control packets from a
 * header just received. Both decoders check the size before they index a byte, read the length
 * through ReadDigitField, and return nothing rather than a half-filled header. The encoders check
 * no values, so the caller must supply lengths that fit five digits. No state is shared between
 * calls.
 */
#include "gateway/gateway_packet.h"

#include <algorithm>

namespace bootline {

namespace {

using winport::Field;

// A packet header whose fields are those of `received` (cut or zero-filled
// to 12 bytes).
std::array<std::uint8_t, kGwHeaderSize> CopyHeader(ByteView received) {
  std::array<std::uint8_t, kGwHeaderSize> out{};
  winport::PutBytes(out, Field{0, kGwHeaderSize}, received);
  return out;
}

}  // namespace

std::optional<std::int64_t> ReadDigitField(ByteView bytes, Field field) {
  // GetDigits reads a sign too; these fields hold digits only.
  const std::string_view text = winport::FieldBytes(bytes, field);
  // The empty test comes first because front() needs at least one byte. A field such as "+0012" or
  // " 0012" is turned away here by its first character.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  return winport::GetDigits(bytes, field);
}

std::array<std::uint8_t, kGwHeaderSize> EncodeGwHeader(const GwHeader& header) {
  std::array<std::uint8_t, kGwHeaderSize> out{};
  out[0] = kGwLead;
  out[1] = kGwLead;
  out[2] = static_cast<std::uint8_t>(header.type);
  out[3] = static_cast<std::uint8_t>(header.sub_type);
  out[4] = header.flags;
  winport::PutBytes(out, kGwReservedField, header.reserved);
  // Padded with zeros to the field's width: a body of 123 bytes is written as 00123 in bytes 7-11.
  winport::PutDigits(out, kGwLenField, header.body_length);
  return out;
}

std::optional<GwHeader> DecodeGwHeader(ByteView bytes, GwHeaderFault* fault) {
  auto fail = [&](GwHeaderFault why) -> std::optional<GwHeader> {
    if (fault != nullptr) *fault = why;
    return std::nullopt;
  };
  // This must stay the first check, because the lines below index the bytes directly.
  if (bytes.size() < kGwHeaderSize) return fail(GwHeaderFault::kShort);
  if (bytes[0] != kGwLead || bytes[1] != kGwLead) return fail(GwHeaderFault::kLead);
  const std::optional<std::int64_t> length = ReadDigitField(bytes, kGwLenField);
  // 65512 passes; 65513 also has five digits but fails with kLength, so the later cast to int
  // cannot overflow.
  if (!length || *length > kMaxGwLen) return fail(GwHeaderFault::kLength);
  if (fault != nullptr) *fault = GwHeaderFault::kNone;
  GwHeader header;
  header.type = static_cast<char>(bytes[2]);
  header.sub_type = static_cast<char>(bytes[3]);
  header.flags = bytes[4];
  std::ranges::copy(winport::FieldBytes(bytes, kGwReservedField), header.reserved.begin());
  header.body_length = static_cast<int>(*length);
  return header;
}

std::array<std::uint8_t, kTrHeaderSize> EncodeTrHeader(const TrHeader& header) {
  std::array<std::uint8_t, kTrHeaderSize> out{};
  out[0] = static_cast<std::uint8_t>(header.kind);
  out[1] = header.tr_flags;
  out[2] = header.reply_flags;
  out[3] = header.copied_byte3;
  out[4] = header.major_id;
  out[5] = header.minor_id;
  winport::PutBytes(out, kTrCodeField, header.tr_code);
  winport::PutBytes(out, kTrRequestField, header.request_fields);
  out[26] = header.copied_byte26;
  // Bytes 27-30 stay zero.
  winport::PutDigits(out, kTrDataLengthField, header.data_length);
  return out;
}

std::optional<TrHeader> DecodeTrHeader(ByteView bytes) {
  if (bytes.size() < kTrHeaderSize) return std::nullopt;
  // Unlike GWLen, this length has no limit beyond its five digits, so 99999 gets through; the
  // caller must compare it with the bytes that really follow.
  const std::optional<std::int64_t> length = ReadDigitField(bytes, kTrDataLengthField);
  if (!length) return std::nullopt;
  TrHeader header;
  header.kind = static_cast<char>(bytes[0]);
  header.tr_flags = bytes[1];
  header.reply_flags = bytes[2];
  header.copied_byte3 = bytes[3];
  header.major_id = bytes[4];
  header.minor_id = bytes[5];
  std::ranges::copy(winport::FieldBytes(bytes, kTrCodeField), header.tr_code.begin());
  std::ranges::copy(winport::FieldBytes(bytes, kTrRequestField), header.request_fields.begin());
  header.copied_byte26 = bytes[26];
  header.data_length = static_cast<int>(*length);
  return header;
}

std::array<std::uint8_t, kGwHeaderSize> PollAnswer(ByteView received_header) {
  auto out = CopyHeader(received_header);
  // Type, flags and reserved bytes go back as they came; only the length changes, since no body
  // follows.
  winport::PutDigits(out, kGwLenField, 0);
  return out;
}

std::array<std::uint8_t, kGwHeaderSize> Acknowledgement(ByteView received_header) {
  auto out = CopyHeader(received_header);
  out[2] = static_cast<std::uint8_t>(kTypeAck);
  out[3] = static_cast<std::uint8_t>(kSubTypeTr);
  // With the flags cleared, the answer does not carry over kGwAckWanted from the packet it
  // acknowledges.
  out[4] = 0;
  winport::PutDigits(out, kGwLenField, 0);
  return out;
}

std::string AsText(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace bootline
