/*
 * Feeds byte streams to a PacketFramer in pieces of chosen sizes and checks which whole packets
 * come out. The cycle is the one a receiver uses: ask FreeSpace for room, copy bytes in, then
 * Commit the count, which appends completed packets to a list. After a fault the framer offers no
 * room until Reset is called.
 */
#include "gateway/packet_framer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bytes.h"

namespace bootline {
namespace {

using testing::ToText;
using namespace std::string_literals;

// The header is 12 bytes: two lead bytes, two letters, three zero bytes and five decimal digits,
// so "hello" gives 00005. The literals are split because a hex or octal escape would otherwise
// swallow a following character that is also a digit.
std::string Packet(char sub_type, const std::string& body) {
  char length[6];
  std::snprintf(length, sizeof length, "%05zu", body.size());
  return "\xFE\xFE" "M"s + sub_type + "\0\0\0"s + length + body;
}

// Feeds `stream` in pieces of at most `chunk` bytes, as receives that take
// what fits, and returns the packets listed.
std::vector<Bytes> Feed(PacketFramer& framer, const std::string& stream, std::size_t chunk,
                        std::optional<PacketFramer::Fault>* fault = nullptr) {
  std::vector<Bytes> packets;
  for (std::size_t at = 0; at < stream.size();) {
    auto space = framer.FreeSpace();
    // A broken framer offers no space; without this exit the loop would copy nothing and never
    // advance.
    if (space.empty()) break;
    const std::size_t n = std::min({chunk, stream.size() - at, space.size()});
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), n, space.begin());
    auto result = framer.Commit(n, packets);
    if (result && fault != nullptr) *fault = result;
    at += n;
  }
  return packets;
}

TEST(PacketFramerTest, ListsWholePacketsInOrderWhateverTheChunking) {
  const std::string first = Packet('T', "hello");
  const std::string second = Packet('B', std::string(3000, 'x'));
  const std::string empty = Packet('T', "");
  // 11, 12 and 13 end a piece just before, at and just after the end of the 12-byte header.
  for (std::size_t chunk : {1u, 2u, 11u, 12u, 13u, 100u, 65536u}) {
    SCOPED_TRACE(chunk);
    PacketFramer framer;
    const auto packets = Feed(framer, first + second + empty, chunk);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(ToText(packets[0]), first);
    EXPECT_EQ(ToText(packets[1]), second);
    EXPECT_EQ(ToText(packets[2]), empty);
    EXPECT_EQ(framer.held(), 0u);
  }
}

TEST(PacketFramerTest, APacketSplitOverThreeReceivesIsListedOnceWhenComplete) {
  const std::string packet = Packet('T', std::string(100, 'a'));
  PacketFramer framer;
  std::vector<Bytes> packets;
  std::size_t at = 0;
  // The packet has 112 bytes, cut into 5, 50 and 57, so the first cut falls inside the header. The
  // check for an empty list runs before each Commit.
  for (std::size_t n : {std::size_t{5}, std::size_t{50}, packet.size() - 55}) {
    EXPECT_TRUE(packets.empty());
    std::copy_n(packet.begin() + static_cast<std::ptrdiff_t>(at), n, framer.FreeSpace().begin());
    framer.Commit(n, packets);
    at += n;
  }
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(ToText(packets[0]), packet);
}

TEST(PacketFramerTest, BadHeadersBreakTheStreamBeforeTheBodyArrives) {
  struct Case {
    const char* name;
    std::string header;
    GwHeaderFault reason;
    // A value of -1 leaves the announced length unchecked.
    int announced;
  };
  const Case cases[] = {
      {"body of 65513", "\xFE\xFE" "MT\0\0\0" "65513"s, GwHeaderFault::kLength, 65513},
      {"letters for the length", "\xFE\xFE" "MT\0\0\0" "0x100"s, GwHeaderFault::kLength, -1},
      {"garbage lead", "GET / HTTP/1.0"s, GwHeaderFault::kLead, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketFramer framer;
    std::optional<PacketFramer::Fault> fault;
    // Pieces of one byte make the fault surface at the earliest byte that shows it.
    const auto packets = Feed(framer, Packet('T', "ok") + c.header, 1, &fault);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->reason, c.reason);
    if (c.announced >= 0) {
      EXPECT_EQ(fault->announced_length, c.announced);
    }
    EXPECT_EQ(packets.size(), 1u);  // the packet before the fault still counts
    EXPECT_TRUE(framer.broken());
    EXPECT_TRUE(framer.FreeSpace().empty());
    framer.Reset();
    EXPECT_EQ(Feed(framer, Packet('T', "again"), 7).size(), 1u);
  }
}

TEST(PacketFramerTest, TheLargestPacketFitsTheStreamBuffer) {
  const std::string packet = Packet('T', std::string(kMaxGwLen, 'z'));
  PacketFramer framer;
  // 40000 is less than one packet, so a piece can hold the end of the first and the start of the
  // second.
  const auto packets = Feed(framer, packet + packet, 40000);
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[1].size(), kGwHeaderSize + kMaxGwLen);
}

}  // namespace
}  // namespace bootline
