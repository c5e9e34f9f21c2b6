// The frames of the broadcast stream, read field by field.
//
// A frame is, with big-endian integers and offsets from its start:
//   0 length L (4, these 4 bytes included) | 4 type (1) | 5 unused (11) |
//   16 parameter (1) | 17 unused (3) | 20 payload length (4) |
//   24 payload offset (2, from the frame start) | 26 the rest, which holds the
//   payload at the payload offset.
// A frame shorter than its 26-byte header reads its missing fields as zero,
// as the client has always read them from a cleared buffer.
//
// These are pure functions over bytes: no state, callable from any thread.
// The spans they return point into the frame they were given.
#ifndef TALKWAVE_FRAME_PARSER_H_
#define TALKWAVE_FRAME_PARSER_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace talkwave {

inline constexpr std::size_t kFrameLengthSize = 4;
inline constexpr std::size_t kFrameHeaderSize = 26;
// Lengths outside this range are skipped with their body.
inline constexpr std::uint32_t kMinFrameLength = 4;
inline constexpr std::uint32_t kMaxFrameLength = 4104;
// A length beyond this is no frame of the stream (its payload offset, a
// 16-bit field, could not reach past it): the stream is broken.
inline constexpr std::uint32_t kMaxSkippedFrameLength = 0xFFFF;

inline constexpr std::size_t kTypeOffset = 4;
inline constexpr std::size_t kParameterOffset = 16;
inline constexpr std::size_t kPayloadLengthOffset = 20;
inline constexpr std::size_t kPayloadOffsetOffset = 24;

// A voice payload: 25 Speex narrowband frames of 38 bytes, 0.5 s of sound.
inline constexpr std::size_t kVoicePayloadSize = 950;

enum FrameType : std::uint8_t {
  FRAME_SOUND = 9,
  FRAME_SHOW_BOARD = 13,
  FRAME_BOARD_DATA = 14,
  FRAME_HIDE_BOARD = 15,
  FRAME_BOARD_DATA_ALT = 16,  // a second type number for board data
  FRAME_HEARTBEAT = 20,
};

struct FrameHeader {
  std::uint8_t type = 0;
  std::uint8_t parameter = 0;
  std::uint32_t payload_length = 0;
  std::uint16_t payload_offset = 0;
};

// L from the first four bytes of a frame.
std::uint32_t DecodeFrameLength(std::span<const std::uint8_t, kFrameLengthSize> bytes);
bool IsAcceptedFrameLength(std::uint32_t length);

// The header fields of a whole frame (length bytes included).
FrameHeader DecodeFrameHeader(std::span<const std::uint8_t> frame);

// What a whole frame asks of the client.
struct FrameAction {
  enum class Kind {
    kSound,          // sound on when `parameter` is not zero, off otherwise
    kShowBoard,
    kBoardFragment,  // `payload` is one board fragment
    kHideBoard,
    kHeartbeat,
    kVoice,          // `payload` is one 950-byte voice block
    kLost,           // a frame the stream should never carry: the connection is lost
    kDropped,        // a board or voice frame whose payload does not fit: ignored
  };
  Kind kind = Kind::kDropped;
  std::uint8_t parameter = 0;  // byte 16 of the frame
  std::span<const std::uint8_t> payload;
};

// Reads a whole frame (its length bytes included; the caller has checked the
// length).  Board payloads must run from an offset of at least 4 to the
// frame's end; a voice payload must lie inside the frame.
FrameAction ParseFrame(std::span<const std::uint8_t> frame);

}  // namespace talkwave

#endif  // TALKWAVE_FRAME_PARSER_H_
