// The wire format between the communication library and the trading server.
//
// Frame: magic "QT" (2 bytes), frame kind (1 byte), 0 (1 byte), body length
// (4 bytes, little-endian), then the body.  Bodies are encoded field by field:
// integers little-endian, texts as a 32-bit length and the bytes, lists as a
// 32-bit count and the elements.
//
//   request:  id u32, type u8, option1-3 u8, window id u8, kind u8,
//             TR code (8 bytes), texts list, body text
//   reply:    id u32, kind u8, TR code (8 bytes), refused u8,
//             message code text, message text, rows (list of lists of texts)
//   real-time push: real type u8, record kind u8, key text,
//             blocks (list of lists of texts)
//
// Pure functions over bytes: the decoders accept any input and answer nothing
// for what they cannot read; they never read past the bytes given.  Safe to
// call from any thread.
#ifndef TERMINAL_COMMGATE_TRADING_FRAME_H_
#define TERMINAL_COMMGATE_TRADING_FRAME_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

enum class FrameKind : std::uint8_t { kRequest = 1, kReply = 2, kRealPush = 3 };

constexpr std::size_t kFrameHeaderSize = 8;
// Largest body either side accepts; a larger announced length is a broken peer.
constexpr std::uint32_t kMaxFrameBody = 8u << 20;

using TextRows = std::vector<std::vector<std::string>>;

struct TrRequestFrame {
  std::uint32_t request_id = 0;
  char request_type = 0;
  std::uint8_t option1 = 0;
  std::uint8_t option2 = 0;
  std::uint8_t option3 = 0;
  std::uint8_t window_id = 0;
  std::uint8_t request_kind = 0;
  std::string tr_code;  // up to 8 bytes; padded with zeros on the wire
  std::vector<std::string> texts;
  std::string body;
  friend bool operator==(const TrRequestFrame&, const TrRequestFrame&) = default;
};

struct TrReplyFrame {
  std::uint32_t request_id = 0;
  std::uint8_t request_kind = 0;
  std::string tr_code;
  bool refused = false;
  std::string message_code;
  std::string message;
  TextRows rows;
  friend bool operator==(const TrReplyFrame&, const TrReplyFrame&) = default;
};

struct RealPushFrame {
  std::uint8_t real_type = 0;    // 67 order notices, 85 quotes
  std::uint8_t record_kind = 0;  // notice kind, or quote record kind ('K', 'L' ...)
  std::string key;               // account or item code
  TextRows blocks;
  friend bool operator==(const RealPushFrame&, const RealPushFrame&) = default;
};

// Whole frames, header included.
std::string EncodeFrame(const TrRequestFrame& request);
std::string EncodeFrame(const TrReplyFrame& reply);
std::string EncodeFrame(const RealPushFrame& push);

enum class FrameStatus { kComplete, kNeedMore, kInvalid };

struct FrameView {
  FrameKind kind = FrameKind::kRequest;
  std::string_view body;       // points into the buffer given
  std::size_t frame_size = 0;  // header and body
};

// Looks at the front of `buffer`: a whole frame (kComplete, `*frame` set), a
// frame not yet whole (kNeedMore), or bytes that are no frame of this format
// (kInvalid: wrong magic, unknown kind, or a body over kMaxFrameBody).
FrameStatus PeekFrame(std::string_view buffer, FrameView* frame);

std::optional<TrRequestFrame> DecodeRequestBody(std::string_view body);
std::optional<TrReplyFrame> DecodeReplyBody(std::string_view body);
std::optional<RealPushFrame> DecodeRealPushBody(std::string_view body);

}  // namespace terminal

#endif  // TERMINAL_COMMGATE_TRADING_FRAME_H_
