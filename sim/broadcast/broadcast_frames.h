// Frames as the broadcast server sends them, written field by field:
//   0 length L (4, big-endian, these 4 bytes included) | 4 type | 5 zero (11) |
//   16 parameter | 17 zero (3) | 20 payload length (4, big-endian) |
//   24 payload offset (2, big-endian, from the frame start) | 26 payload.
// Every field can be given a wrong value on purpose, so tests and the
// server's fault modes can send what a broken server would.  Written apart
// from the control's frame parser on purpose, so a fault in one is not
// mirrored in the other.
//
// Pure functions; callable from any thread.
#ifndef SIM_BROADCAST_BROADCAST_FRAMES_H_
#define SIM_BROADCAST_BROADCAST_FRAMES_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace broadcast_sim {

inline constexpr std::uint8_t kTypeSound = 9;
inline constexpr std::uint8_t kTypeShowBoard = 13;
inline constexpr std::uint8_t kTypeBoardData = 14;
inline constexpr std::uint8_t kTypeHideBoard = 15;
inline constexpr std::uint8_t kTypeHeartbeat = 20;
// Voice frames carry a type the client does not interpret.
inline constexpr std::uint8_t kTypeVoice = 1;
inline constexpr std::uint16_t kStandardPayloadOffset = 26;

struct FrameFields {
  std::uint8_t type = 0;
  std::uint8_t parameter = 0;
  std::vector<std::uint8_t> payload;
  // The payload offset field.  The payload is placed there, or right after
  // the header when the offset points into the header; the bytes between the
  // header and the payload are zero.
  std::uint16_t payload_offset = kStandardPayloadOffset;
  // Values written in place of the true ones.
  std::optional<std::uint32_t> length_field;
  std::optional<std::uint32_t> payload_length_field;
  // Zero bytes added after the payload.
  std::size_t trailing_bytes = 0;
};

std::vector<std::uint8_t> EncodeFrame(const FrameFields& fields);

std::vector<std::uint8_t> VoiceFrame(std::span<const std::uint8_t> voice_payload);
std::vector<std::uint8_t> SoundFrame(bool on);
std::vector<std::uint8_t> ShowBoardFrame();
std::vector<std::uint8_t> HideBoardFrame();
std::vector<std::uint8_t> HeartbeatFrame();
std::vector<std::uint8_t> BoardFrame(std::span<const std::uint8_t> fragment);

}  // namespace broadcast_sim

#endif  // SIM_BROADCAST_BROADCAST_FRAMES_H_
