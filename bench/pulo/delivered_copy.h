// The reference the delivery benchmark measures the feed against: the bytes
// one record hands to its subscribers, copied with memcpy and nothing else.
#ifndef BENCH_PULO_DELIVERED_COPY_H_
#define BENCH_PULO_DELIVERED_COPY_H_

#include <span>

namespace pulo_bench {

// Copies `block` into each of `windows` receive areas of block.size()
// bytes, laid out one after another in `into`.
void CopyDelivered(std::span<const char> block, std::span<char> into, int windows);

}  // namespace pulo_bench

#endif  // BENCH_PULO_DELIVERED_COPY_H_
