/*
 * Packs a delivery into a block of fixed size and reads it back: three zero-padded texts, an id, a
 * payload length and the payload. EncodeDeliveryBlock fills a caller's block in one call.
 * DeliveryBlockWriter reuses its own buffer: Begin writes the head, the payload has to be in place
 * next, and End records its length. DecodeDeliveryBlock refuses a block whose size or length is
 * out of range.
 */
#include "delivery_block.h"

#include <algorithm>
#include <cstdint>

#include "winport/base/bytes.h"

namespace pulo {

namespace {

using winport::Field;
namespace le = winport::little_endian;

constexpr Field kPacket{0, kDeliveryTextSize};
constexpr Field kField{32, kDeliveryTextSize};
constexpr Field kCode{64, kDeliveryTextSize};
constexpr std::size_t kIdOffset = 96;
constexpr std::size_t kLengthOffset = 100;
constexpr Field kPayload{104, kDeliveryPayloadSize};

// Leaves the length and payload alone, because the writer learns the length only in End.
void PutHead(std::span<char, kDeliveryBlockSize> out, std::string_view packet, std::string_view field,
             std::string_view code, int id) {
  winport::PutText(out, kPacket, packet, '\0');
  winport::PutText(out, kField, field, '\0');
  winport::PutText(out, kCode, code, '\0');
  le::Store32(out, kIdOffset, static_cast<std::uint32_t>(id));
}

}  // namespace

void EncodeDeliveryBlock(std::string_view packet, std::string_view field, std::string_view code, int id,
                         std::string_view payload, std::span<char, kDeliveryBlockSize> out) {
  PutHead(out, packet, field, code, id);
  // A longer payload is cut without an error. The stored length is the cut one, as
  // DecodeDeliveryBlock refuses anything above kDeliveryPayloadSize.
  const std::size_t n = std::min(payload.size(), kDeliveryPayloadSize);
  le::Store32(out, kLengthOffset, static_cast<std::uint32_t>(n));
  winport::PutBytes(out, kPayload, payload, '\0');
}

void DeliveryBlockWriter::Begin(std::string_view packet, std::string_view field, std::string_view code, int id) {
  PutHead(bytes_, packet, field, code, id);
}

void DeliveryBlockWriter::End(std::size_t length) {
  const std::size_t n = std::min(length, kDeliveryPayloadSize);
  le::Store32(bytes_, kLengthOffset, static_cast<std::uint32_t>(n));
  // Clears what a longer earlier payload left behind: after 50 bytes and then 20, bytes 20 to 49
  // are zeroed. A payload that grew has overwritten the old one, so nothing needs clearing.
  if (dirty_ > n) std::fill(bytes_.begin() + kPayloadOffset + n, bytes_.begin() + kPayloadOffset + dirty_, '\0');
  dirty_ = n;
}

std::optional<DeliveryBlock> DecodeDeliveryBlock(std::string_view bytes) {
  if (bytes.size() != kDeliveryBlockSize) return std::nullopt;
  const auto length = static_cast<std::int32_t>(le::Load32(bytes, kLengthOffset));
  // The length is read as signed, so the negative test must come before the cast to size_t, which
  // would turn -1 into a huge number.
  if (length < 0 || static_cast<std::size_t>(length) > kDeliveryPayloadSize) return std::nullopt;
  DeliveryBlock block;
  block.packet = winport::FieldText(bytes, kPacket);
  block.field = winport::FieldText(bytes, kField);
  block.code = winport::FieldText(bytes, kCode);
  block.id = static_cast<std::int32_t>(le::Load32(bytes, kIdOffset));
  block.payload = winport::FieldBytes(bytes, Field{kPayload.offset, static_cast<std::size_t>(length)});
  return block;
}

}  // namespace pulo
