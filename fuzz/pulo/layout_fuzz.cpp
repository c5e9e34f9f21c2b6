// Feeds arbitrary bytes to the packet-layout parser, then reads a record made
// of the same bytes through every packet it found.  Item offsets must add up,
// keys must stay within their limit and no look-up may read out of bounds.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "layout_parser.h"

namespace {

void CheckBlock(const pulo::DataBlockDef& block) {
  std::int64_t total = 0;
  for (const pulo::ItemDef& item : block.items) {
    if (item.length < 0 || item.offset != static_cast<int>(std::min<std::int64_t>(total, INT_MAX))) std::abort();
    if (item.name.size() > pulo::kShortFieldLimit || item.description.size() > pulo::kLongFieldLimit) std::abort();
    total += item.length;
  }
  if (block.total_length != static_cast<int>(std::min<std::int64_t>(total, INT_MAX))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const pulo::Layout layout = pulo::ParseLayout(bytes);
  std::array<char, 64> out;
  for (const auto& packet : layout.root.packets) {
    if (packet->name.size() > pulo::kShortFieldLimit) std::abort();
    for (const auto* block : {packet->key_block.get(), packet->data_block.get()}) {
      if (block != nullptr) CheckBlock(*block);
    }
    if (pulo::ExtractKey(*packet, bytes).size() > pulo::kMaxKeyLength) std::abort();
    if (!packet->data_block) continue;
    const auto& items = packet->data_block->items;
    for (const pulo::ItemDef& item : items) {
      // The first item of a name answers for it.
      const auto first = std::find_if(items.begin(), items.end(), [&](const pulo::ItemDef& i) { return i.name == item.name; });
      if (pulo::ExtractItem(*packet, item.name, bytes, out) != first->length) std::abort();
    }
  }
  return 0;
}
