// Feeds arbitrary bytes to the trading-server framing as the communication
// library reads them: frames are split off the front one by one, each body is
// decoded, and a decoded frame must survive encoding and decoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <optional>
#include <string_view>

#include "terminal/commgate/trading_frame.h"

namespace {

template <typename Frame, typename Decode>
void CheckRoundTrip(const std::optional<Frame>& frame, Decode decode) {
  if (!frame) return;
  const std::string bytes = terminal::EncodeFrame(*frame);
  terminal::FrameView again;
  if (terminal::PeekFrame(bytes, &again) != terminal::FrameStatus::kComplete || decode(again.body) != frame) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (;;) {
    terminal::FrameView frame;
    if (terminal::PeekFrame(rest, &frame) != terminal::FrameStatus::kComplete) break;
    if (frame.frame_size > rest.size() || frame.body.size() + terminal::kFrameHeaderSize != frame.frame_size) std::abort();
    switch (frame.kind) {
      case terminal::FrameKind::kRequest:
        CheckRoundTrip(terminal::DecodeRequestBody(frame.body), terminal::DecodeRequestBody);
        break;
      case terminal::FrameKind::kReply:
        CheckRoundTrip(terminal::DecodeReplyBody(frame.body), terminal::DecodeReplyBody);
        break;
      case terminal::FrameKind::kRealPush:
        CheckRoundTrip(terminal::DecodeRealPushBody(frame.body), terminal::DecodeRealPushBody);
        break;
    }
    rest.remove_prefix(frame.frame_size);
  }
  return 0;
}
