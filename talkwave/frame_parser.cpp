/*
 * Turns the bytes of one whole frame into a FrameAction in two steps: DecodeFrameHeader picks out
 * the fixed fields, then ParseFrame chooses the action by type. A payload's bounds are checked
 * before its span is cut from the frame, so the span handed on lies inside the frame.
 */
#include "frame_parser.h"

#include "winport/base/bytes.h"

namespace talkwave {

namespace be = winport::big_endian;

std::uint32_t DecodeFrameLength(std::span<const std::uint8_t, kFrameLengthSize> bytes) {
  return be::Load32(bytes, 0);
}

bool IsAcceptedFrameLength(std::uint32_t length) {
  return length >= kMinFrameLength && length <= kMaxFrameLength;
}

FrameHeader DecodeFrameHeader(std::span<const std::uint8_t> frame) {
  // winport's loads read the bytes past the end of a short frame as zero.
  const winport::ByteView bytes(frame);
  FrameHeader header;
  header.type = bytes.at(kTypeOffset);
  header.parameter = bytes.at(kParameterOffset);
  header.payload_length = be::Load32(bytes, kPayloadLengthOffset);
  header.payload_offset = be::Load16(bytes, kPayloadOffsetOffset);
  return header;
}

FrameAction ParseFrame(std::span<const std::uint8_t> frame) {
  using Kind = FrameAction::Kind;
  const FrameHeader header = DecodeFrameHeader(frame);
  const std::size_t length = frame.size();
  const auto action = [&](Kind kind, std::span<const std::uint8_t> payload = {}) {
    return FrameAction{kind, header.parameter, payload};
  };
  switch (header.type) {
    case FRAME_SOUND:
      return action(Kind::kSound);
    case FRAME_SHOW_BOARD:
      return action(Kind::kShowBoard);
    case FRAME_HIDE_BOARD:
      return action(Kind::kHideBoard);
    case FRAME_HEARTBEAT:
      return action(Kind::kHeartbeat);
    // The offset is held against the length first, so the subtraction cannot wrap. With a frame of
    // 100 bytes and an offset of 26, the payload length has to be 74.
    case FRAME_BOARD_DATA:
    case FRAME_BOARD_DATA_ALT:
      // The payload must run from the offset to the frame's end.
      if (header.payload_offset < kFrameLengthSize || header.payload_offset > length ||
          header.payload_length != length - header.payload_offset) {
        return action(Kind::kDropped);
      }
      return action(Kind::kBoardFragment, frame.subspan(header.payload_offset));
    default:
      break;
  }
  // Any other type carries voice, and only voice.
  if (header.payload_length != kVoicePayloadSize) return action(Kind::kLost);
  // An offset of 26 needs a frame of at least 976 bytes. The sum is formed in std::size_t, so a
  // 16-bit offset cannot overflow it.
  if (header.payload_offset + kVoicePayloadSize > length) return action(Kind::kDropped);
  return action(Kind::kVoice, frame.subspan(header.payload_offset, kVoicePayloadSize));
}

}  // namespace talkwave
