// Splits an arbitrary TR reply with an arbitrary descriptor: the first six
// bytes choose the descriptor's count digits, fixed count and record size of
// two blocks; the rest is the reply (TR header and data).
#include <cstddef>
#include <cstdint>

#include "gateway/reply_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  bootline::TrRequest descriptor;
  descriptor.block_windows = {1, 2};
  descriptor.count_digits = {static_cast<std::uint16_t>(data[0] % 8), static_cast<std::uint16_t>(data[1] % 8)};
  descriptor.fixed_counts = {data[2], 0};
  descriptor.block_values = {0, 0};
  descriptor.record_sizes = {static_cast<std::uint16_t>(data[3] | (data[4] << 8)), data[5]};
  const auto split = bootline::SplitTrReply(bootline::ByteView(data + 6, size - 6), descriptor);
  if (split) {
    for (const auto& block : split->blocks) {
      if (block.block >= descriptor.block_windows.size()) __builtin_trap();
    }
  }
  return 0;
}
