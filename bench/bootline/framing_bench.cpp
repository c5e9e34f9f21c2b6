// The gateway socket's receive path on compressed 64 KB bodies: framing the
// stream, inflating each body and walking its TR block, against the
// reference: bare zlib inflate of the same compressed bytes into a buffer of
// its own.  The "vs_reference" counter is the reference's time over the
// receive path's (higher is better; 1 would be framing for free).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gateway/gateway_packet.h"
#include "gateway/packet_framer.h"
#include "gateway/packet_processor.h"
#include "testing/null_owner.h"

namespace {

using bootline::Bytes;

// One TR block whose inflated size is exactly the 65536-byte work buffer.
Bytes InflatedBody() {
  bootline::TrHeader header;
  header.kind = 'L';
  header.major_id = 1;
  header.data_length = 65536 - static_cast<int>(bootline::kTrHeaderSize);
  Bytes body(header.data_length);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>((i * 31 + i / 700) % 97);
  const auto tr = bootline::EncodeTrHeader(header);
  body.insert(body.begin(), tr.begin(), tr.end());
  return body;
}

Bytes CompressedPacket(const Bytes& body) {
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  Bytes deflated(size);
  compress(deflated.data(), &size, body.data(), static_cast<uLong>(body.size()));
  deflated.resize(size);
  bootline::GwHeader header;
  header.flags = bootline::kGwCompressed;
  header.body_length = static_cast<int>(deflated.size());
  const auto encoded = bootline::EncodeGwHeader(header);
  Bytes packet(encoded.begin(), encoded.end());
  packet.insert(packet.end(), deflated.begin(), deflated.end());
  return packet;
}

// The reference: zlib's uncompress of a packet's body into `out`.
void BareInflate(const Bytes& packet, Bytes& out) {
  uLongf size = static_cast<uLongf>(out.size());
  uncompress(out.data(), &size, packet.data() + bootline::kGwHeaderSize,
             static_cast<uLong>(packet.size() - bootline::kGwHeaderSize));
}

void BM_FramingAndInflate(benchmark::State& state) {
  const Bytes packet = CompressedPacket(InflatedBody());
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
  bootline::testing::NullOwner owner;
  bootline::testing::NullLink link;
  bootline::PacketProcessor processor(owner, link);
  bootline::PacketFramer framer;
  std::vector<Bytes> packets;
  Bytes out(65536);
  double path_seconds = 0;
  double bare_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < packet.size();) {
      const auto space = framer.FreeSpace();
      const std::size_t n = std::min({chunk, packet.size() - at, space.size()});
      std::copy_n(packet.begin() + static_cast<std::ptrdiff_t>(at), n, space.begin());
      at += n;
      framer.Commit(n, packets);
    }
    for (Bytes& listed : packets) processor.Process(std::move(listed));
    packets.clear();
    const auto middle = std::chrono::steady_clock::now();
    BareInflate(packet, out);
    benchmark::DoNotOptimize(out.data());
    const auto end = std::chrono::steady_clock::now();
    path_seconds += std::chrono::duration<double>(middle - start).count();
    bare_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 65536);
  state.counters["bare_inflate_us"] = bare_seconds / static_cast<double>(state.iterations()) * 1e6;
  state.counters["vs_reference"] = path_seconds > 0 ? bare_seconds / path_seconds : 0;
}
BENCHMARK(BM_FramingAndInflate)->Arg(1460)->Arg(65536)->UseManualTime();

}  // namespace
