/*
 * Lays out broadcast frames: the named builders fill a FrameFields, directly or through TypeOnly,
 * and EncodeFrame turns it into bytes, working out the two lengths unless the fields override
 * them.
 */
#include "broadcast_frames.h"

#include <algorithm>

namespace broadcast_sim {

namespace {

// Overwrites bytes in place, highest first, so `out` must already reach offset + size: 300 in two
// bytes becomes 0x01, 0x2C.
void PutBigEndian(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    out[offset + i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
  }
}

std::vector<std::uint8_t> TypeOnly(std::uint8_t type, std::uint8_t parameter = 0) {
  FrameFields fields;
  fields.type = type;
  fields.parameter = parameter;
  return EncodeFrame(fields);
}

}  // namespace

std::vector<std::uint8_t> EncodeFrame(const FrameFields& fields) {
  constexpr std::size_t kHeaderSize = 26;
  // An offset of 10 still puts the payload at 26, while the offset field keeps saying 10.
  const std::size_t payload_start = std::max<std::size_t>(fields.payload_offset, kHeaderSize);
  std::vector<std::uint8_t> frame(payload_start + fields.payload.size() + fields.trailing_bytes, 0);
  // A payload offset inside the header overlaps it; the header fields win.
  std::copy(fields.payload.begin(), fields.payload.end(), frame.begin() + static_cast<std::ptrdiff_t>(payload_start));
  // The frame has its final size here, so the length counts the trailing bytes while the payload
  // length does not: no payload and 5000 trailing bytes give 5026 and 0.
  PutBigEndian(frame, 0, fields.length_field.value_or(static_cast<std::uint32_t>(frame.size())), 4);
  frame[4] = fields.type;
  frame[16] = fields.parameter;
  PutBigEndian(frame, 20, fields.payload_length_field.value_or(static_cast<std::uint32_t>(fields.payload.size())), 4);
  PutBigEndian(frame, 24, fields.payload_offset, 2);
  return frame;
}

std::vector<std::uint8_t> VoiceFrame(std::span<const std::uint8_t> voice_payload) {
  FrameFields fields;
  fields.type = kTypeVoice;
  fields.payload.assign(voice_payload.begin(), voice_payload.end());
  return EncodeFrame(fields);
}

std::vector<std::uint8_t> SoundFrame(bool on) { return TypeOnly(kTypeSound, on ? 1 : 0); }
std::vector<std::uint8_t> ShowBoardFrame() { return TypeOnly(kTypeShowBoard); }
std::vector<std::uint8_t> HideBoardFrame() { return TypeOnly(kTypeHideBoard); }
std::vector<std::uint8_t> HeartbeatFrame() { return TypeOnly(kTypeHeartbeat); }

std::vector<std::uint8_t> BoardFrame(std::span<const std::uint8_t> fragment) {
  FrameFields fields;
  fields.type = kTypeBoardData;
  fields.payload.assign(fragment.begin(), fragment.end());
  return EncodeFrame(fields);
}

}  // namespace broadcast_sim
