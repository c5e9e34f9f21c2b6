// Feeds arbitrary bytes to the search connection's frame reader, as the
// socket would, and hands every frame it cuts to the decoders and the result
// router the client uses.  A frame must be what its header says, a result's
// records must lie inside its frame, and routing must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frame_reader.h"
#include "result_router.h"
#include "search_protocol.h"

namespace {

// Subscribers of two codes in every market, so results take each path.
const pickscan::TVLSearchList& Subscriptions() {
  static const pickscan::TVLSearchList* list = [] {
    auto* made = new pickscan::TVLSearchList;
    for (std::int32_t code : {0, 100}) {
      made->Regist(code, 1, '0');
      made->Regist(code, 2, '1');
      made->Regist(code, 3, '2');
    }
    return made;
  }();
  return *list;
}

bool Inside(pickscan::Bytes part, pickscan::Bytes whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static pickscan::FrameReader reader;
  static pickscan::ResultRouter router;
  reader.Reset();
  unsigned checksum = 0;
  for (std::size_t at = 0; at < size; ++at) {
    const auto frame = reader.Push(data[at]);
    if (!frame) continue;
    const auto header = pickscan::DecodeHeader(*frame);
    if (!header || header->total_length != frame->size() || !pickscan::IsTrailer(frame->last(3))) std::abort();
    if (const auto redirect = pickscan::DecodeRedirect(*frame)) checksum += static_cast<unsigned>(redirect->host.size());
    if (const auto result = pickscan::DecodeResult(*frame)) {
      if (!Inside(result->records, *frame) || !Inside(result->body, *frame) ||
          result->records.size() != 14u * static_cast<std::size_t>(result->count)) {
        std::abort();
      }
      router.Route(*result, Subscriptions(), [&](winport::HWND, pickscan::Bytes delivered) {
        for (std::uint8_t byte : delivered) checksum += byte;
      });
    }
  }
  return checksum == 0xFFFFFFFF ? 1 : 0;
}
