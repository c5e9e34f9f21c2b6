// Feeds an arbitrary byte stream, cut into arbitrary chunks, to the gateway
// socket's receive framing and hands every packet it lists to the packet
// processor, as the socket and its worker do.  The first byte chooses the
// chunk size, the second whether encryption is on; the rest is the stream.
// The owner waits for a few downloads, so a finished file is installed
// through the unzip stand-in, and nothing may land outside the install
// folders.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gateway/packet_framer.h"
#include "gateway/packet_processor.h"
#include "installing_owner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static fuzzing::InstallingOwner owner;
  owner.encryption = (data[1] & 1) != 0;
  owner.RegisterDownloads();
  const std::size_t chunk = 1 + data[0] * 97u;
  bootline::testing::NullLink link;
  bootline::PacketProcessor processor(owner, link);
  bootline::PacketFramer framer;
  std::vector<bootline::Bytes> packets;
  bool alive = true;
  for (std::size_t at = 2; at < size && alive;) {
    const auto space = framer.FreeSpace();
    if (space.empty()) break;
    const std::size_t n = std::min({chunk, size - at, space.size()});
    std::copy_n(data + at, n, space.begin());
    at += n;
    const auto fault = framer.Commit(n, packets);
    for (bootline::Bytes& packet : packets) {
      if (packet.size() > bootline::kGwHeaderSize + bootline::kMaxGwLen) std::abort();
      if (alive) alive = processor.Process(std::move(packet));
    }
    packets.clear();
    if (fault) break;
  }
  if (owner.files_received()) owner.CheckAndClear();
  return 0;
}
