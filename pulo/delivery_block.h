// The delivery block: what a subscribed window receives for each field of a
// real-time record, as the lpData of a WM_COPYDATA.
//
// 2152 bytes, little-endian:
//   0   32  packet name, zero-filled (a 32-byte text has no terminator)
//   32  32  field name, zero-filled
//   64  32  code, zero-filled
//   96  4   ID (signed)
//   100 4   payload length (signed)
//   104 2048 payload, zero-filled
// Encoding and decoding are pure functions over bytes.
#ifndef PULO_DELIVERY_BLOCK_H_
#define PULO_DELIVERY_BLOCK_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pulo {

constexpr std::size_t kDeliveryBlockSize = 2152;
constexpr std::size_t kDeliveryTextSize = 32;
constexpr std::size_t kDeliveryPayloadSize = 2048;
// A named field's payload is three zero bytes and then the field.
constexpr std::size_t kFieldPayloadLead = 3;

struct DeliveryBlock {
  std::string packet;
  std::string field;
  std::string code;
  int id = 0;
  std::string payload;
};

// Writes the block into `out`.  Texts longer than their slot and a payload
// longer than kDeliveryPayloadSize are cut.
void EncodeDeliveryBlock(std::string_view packet, std::string_view field, std::string_view code, int id,
                         std::string_view payload, std::span<char, kDeliveryBlockSize> out);

// Reads a block; nothing when the size or the payload length is wrong.
std::optional<DeliveryBlock> DecodeDeliveryBlock(std::string_view bytes);

}  // namespace pulo

#endif  // PULO_DELIVERY_BLOCK_H_
