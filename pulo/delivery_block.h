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

#include <algorithm>
#include <array>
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

// One block written again for send after send, each time exactly as
// EncodeDeliveryBlock writes it, without zeroing the whole block each time:
// only the payload bytes that an earlier, longer payload left are cleared.
// The payload is written in place.  Receivers only read the block.
class DeliveryBlockWriter {
 public:
  // The texts and the ID; the payload follows.
  void Begin(std::string_view packet, std::string_view field, std::string_view code, int id);
  // Where the payload goes: kDeliveryPayloadSize bytes.
  std::span<char> payload() { return std::span<char>(bytes_).subspan(kPayloadOffset); }
  // Ends the block with the first `length` bytes of payload() (at most
  // kDeliveryPayloadSize).
  void End(std::size_t length);
  // Gives up a block that will not be sent after `written` payload bytes
  // were written.
  void Abandon(std::size_t written) { dirty_ = std::max(dirty_, std::min(written, kDeliveryPayloadSize)); }
  std::span<char, kDeliveryBlockSize> bytes() { return bytes_; }

 private:
  static constexpr std::size_t kPayloadOffset = 104;
  std::array<char, kDeliveryBlockSize> bytes_{};
  std::size_t dirty_ = 0;  // payload bytes that may be other than zero
};

// Reads a block; nothing when the size or the payload length is wrong.
std::optional<DeliveryBlock> DecodeDeliveryBlock(std::string_view bytes);

}  // namespace pulo

#endif  // PULO_DELIVERY_BLOCK_H_
