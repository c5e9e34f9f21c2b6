/*
 * Repeats one block back to back using memcpy.
 */
#include "delivered_copy.h"

#include <cstring>

namespace pulo_bench {

// `into` must hold windows * block.size() bytes and not overlap `block`.
void CopyDelivered(std::span<const char> block, std::span<char> into, int windows) {
  for (int i = 0; i < windows; ++i) std::memcpy(into.data() + i * block.size(), block.data(), block.size());
}

}  // namespace pulo_bench
