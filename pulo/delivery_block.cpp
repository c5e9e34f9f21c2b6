#include "delivery_block.h"

#include <algorithm>
#include <cstdint>

namespace pulo {

namespace {

constexpr std::size_t kPacketOffset = 0;
constexpr std::size_t kFieldOffset = 32;
constexpr std::size_t kCodeOffset = 64;
constexpr std::size_t kIdOffset = 96;
constexpr std::size_t kLengthOffset = 100;
constexpr std::size_t kPayloadOffset = 104;

void PutText(std::span<char, kDeliveryBlockSize> out, std::size_t offset, std::string_view text) {
  const std::size_t n = std::min(text.size(), kDeliveryTextSize);
  std::copy_n(text.data(), n, out.data() + offset);
}

void PutInt32(std::span<char, kDeliveryBlockSize> out, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::string GetText(std::string_view bytes, std::size_t offset) {
  const std::string_view slot = bytes.substr(offset, kDeliveryTextSize);
  return std::string(slot.substr(0, slot.find('\0')));
}

std::int32_t GetInt32(std::string_view bytes, std::size_t offset) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  return static_cast<std::int32_t>(bits);
}

}  // namespace

void EncodeDeliveryBlock(std::string_view packet, std::string_view field, std::string_view code, int id,
                         std::string_view payload, std::span<char, kDeliveryBlockSize> out) {
  std::fill(out.begin(), out.end(), '\0');
  PutText(out, kPacketOffset, packet);
  PutText(out, kFieldOffset, field);
  PutText(out, kCodeOffset, code);
  PutInt32(out, kIdOffset, id);
  const std::size_t n = std::min(payload.size(), kDeliveryPayloadSize);
  PutInt32(out, kLengthOffset, static_cast<std::int32_t>(n));
  std::copy_n(payload.data(), n, out.data() + kPayloadOffset);
}

std::optional<DeliveryBlock> DecodeDeliveryBlock(std::string_view bytes) {
  if (bytes.size() != kDeliveryBlockSize) return std::nullopt;
  const std::int32_t length = GetInt32(bytes, kLengthOffset);
  if (length < 0 || static_cast<std::size_t>(length) > kDeliveryPayloadSize) return std::nullopt;
  DeliveryBlock block;
  block.packet = GetText(bytes, kPacketOffset);
  block.field = GetText(bytes, kFieldOffset);
  block.code = GetText(bytes, kCodeOffset);
  block.id = GetInt32(bytes, kIdOffset);
  block.payload = std::string(bytes.substr(kPayloadOffset, static_cast<std::size_t>(length)));
  return block;
}

}  // namespace pulo
