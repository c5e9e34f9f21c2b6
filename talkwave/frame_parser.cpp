#include "talkwave/frame_parser.h"

namespace talkwave {

namespace {

// A byte of the frame, or zero past its end.
std::uint32_t ByteAt(std::span<const std::uint8_t> frame, std::size_t offset) {
  return offset < frame.size() ? frame[offset] : 0;
}

std::uint32_t BigEndian(std::span<const std::uint8_t> frame, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = (value << 8) | ByteAt(frame, offset + i);
  return value;
}

}  // namespace

std::uint32_t DecodeFrameLength(std::span<const std::uint8_t, kFrameLengthSize> bytes) {
  return BigEndian(bytes, 0, kFrameLengthSize);
}

bool IsAcceptedFrameLength(std::uint32_t length) {
  return length >= kMinFrameLength && length <= kMaxFrameLength;
}

FrameHeader DecodeFrameHeader(std::span<const std::uint8_t> frame) {
  FrameHeader header;
  header.type = static_cast<std::uint8_t>(ByteAt(frame, kTypeOffset));
  header.parameter = static_cast<std::uint8_t>(ByteAt(frame, kParameterOffset));
  header.payload_length = BigEndian(frame, kPayloadLengthOffset, 4);
  header.payload_offset = static_cast<std::uint16_t>(BigEndian(frame, kPayloadOffsetOffset, 2));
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
  if (header.payload_offset + kVoicePayloadSize > length) return action(Kind::kDropped);
  return action(Kind::kVoice, frame.subspan(header.payload_offset, kVoicePayloadSize));
}

}  // namespace talkwave
