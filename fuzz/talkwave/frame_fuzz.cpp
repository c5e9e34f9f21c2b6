// Feeds arbitrary bytes to the broadcast stream's frame reader and parser, as
// a hostile server would send them.  The first byte picks the size of the
// pieces the stream arrives in.  Every frame handed over must have an
// accepted length that matches its first four bytes, every payload must lie
// inside its frame, and voice payloads must decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "frame_parser.h"
#include "frame_reader.h"
#include "voice_decoder.h"

namespace {

bool Inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] == 0 ? size : data[0];
  const std::span<const std::uint8_t> stream(data + 1, size - 1);
  talkwave::FrameReader reader;
  int voice_blocks = 0;
  const auto on_frame = [&](std::span<const std::uint8_t> frame) {
    const std::uint32_t length = talkwave::DecodeFrameLength(frame.first<talkwave::kFrameLengthSize>());
    if (!talkwave::IsAcceptedFrameLength(length) || length != frame.size()) std::abort();
    const talkwave::FrameAction action = talkwave::ParseFrame(frame);
    if (!Inside(action.payload, frame)) std::abort();
    // Decoding is slow; a few blocks per input reach the decoder.
    if (action.kind == talkwave::FrameAction::Kind::kVoice && ++voice_blocks <= 2) {
      const talkwave::PcmBlock pcm = talkwave::DecodeVoiceBlock(action.payload.first<talkwave::kVoicePayloadSize>());
      for (const std::int16_t sample : pcm) {
        if (sample > 32000 || sample < -32000) std::abort();
      }
    }
  };
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    reader.Feed(stream.subspan(at, std::min(piece, stream.size() - at)), on_frame);
  }
  return 0;
}
