/*
 * Drives PacketProcessor with hand-built gateway packets and checks what it sends, delivers, logs
 * and closes. A packet body holds one or more TR blocks, and each is routed by its request number
 * to the window registered for it, or, for file data, collected and shown as progress. Process
 * returns false once the connection has to end, and the link is then told so once. TestOwner
 * supplies the requests, decipher hook and viewer, and FakeLink records outgoing traffic.
 */
#include "gateway/packet_processor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "bytes.h"
#include "gateway_wire.h"
#include "sandbox.h"
#include "test_owner.h"
#include "winport/shell/message_box.h"
#include "winport/testing/scoped_responder.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

using gateway_sim::WirePacket;
using gateway_sim::WritePacket;
using gateway_sim::WriteTr;
using gateway_sim::WireTr;
using testing::RecordingWindow;
using testing::ToBytes;
using namespace std::string_literals;

// Stands in for the connection: Send keeps each call's bytes as a separate string and claims full
// success by returning the whole size, and ReportClosed counts calls so that a double report would
// show.
class FakeLink : public PacketProcessor::Link {
 public:
  int Send(ByteView bytes) override {
    sent.emplace_back(bytes.begin(), bytes.end());
    return static_cast<int>(bytes.size());
  }
  void ReportClosed() override { ++closed; }
  std::vector<std::string> sent;
  int closed = 0;
};

// A TR reply block for request (major, minor) with `data`.
std::string Tr(std::uint8_t major, const std::string& data, std::uint8_t tr_flags = 0, char kind = 'L') {
  // The kind defaults to 'L', an ordinary reply. The finished block has a 36-byte header whose
  // last five bytes, at offset 31, are the data length in decimal digits.
  return WriteTr(WireTr{kind, tr_flags, 0, major, 0, "VLLOGON", data});
}

std::string TrPacket(const std::string& body, std::uint8_t flags = 0) {
  return WritePacket(WirePacket{'M', 'T', flags, body});
}

// A processor of its own with one request waiting, for a row of a table.
struct OwnConnection {
  // Members are built in declaration order, so owner and link exist before the processor that is
  // given them, and the window exists before this body asks for its handle. Keep that order when
  // adding members.
  explicit OwnConnection(std::uint16_t id) { owner.requests.AddRequest(id, window.hwnd(), 500); }
  // Processes the packets up to the first that ends the connection; false
  // when one did.
  bool Run(const std::vector<std::string>& packets) {
    bool alive = true;
    for (const std::string& packet : packets) {
      // Packets after the one that ended the connection are skipped, so a closed count of 1 comes
      // from a single report.
      if (alive) alive = processor.Process(ToBytes(packet));
    }
    return alive;
  }

  testing::TestOwner owner;
  FakeLink link;
  PacketProcessor processor{owner, link};
  RecordingWindow window{testing::kTestWindowClass};
};

// Shares one processor, link and owner across the packets of a test, so state such as a partly
// joined body carries over from one Process call to the next. The viewer is linked in SetUp,
// before any packet, because the log checks read what it received.
class PacketProcessorTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    owner_.LinkViewer();
  }

  // Registers request `major` (minor 0) for a new window and returns it.
  RecordingWindow& Requester(std::uint8_t major) {
    // Windows are held by pointer, so the references returned earlier stay valid when the vector
    // grows.
    auto& window = windows_.emplace_back(std::make_unique<RecordingWindow>(testing::kTestWindowClass));
    owner_.requests.AddRequest(major, window->hwnd(), 500);
    return *window;
  }

  bool Process(const std::string& packet) { return processor_.Process(ToBytes(packet)); }

  testing::TestOwner owner_;
  FakeLink link_;
  PacketProcessor processor_{owner_, link_};
  std::vector<std::unique_ptr<RecordingWindow>> windows_;
  winport::testing::ScopedResponder responder_;
};

TEST_F(PacketProcessorTest, ControlPacketsAreAnsweredAndLogged) {
  struct Case {
    const char* name;
    std::string packet;
    std::vector<std::string> sent;
    std::string viewer_line;
  };
  const Case cases[] = {
      {"poll", "\xFE\xFE" "PT\0\x05\x06" "00000"s, {"\xFE\xFE" "PT\0\x05\x06" "00000"s}, ""},
      {"acknowledgement wanted", "\xFE\xFE" "MB\x01\0\0" "00002" "hi"s, {"\xFE\xFE" "AT\0\0\0" "00000"s}, "hi"},
      {"acknowledgement", "\xFE\xFE" "AT\0\0\0" "00000"s, {},
       winport::cp949(u8"<<<++++++ Socket ACK Data 수신 ++++!!!>>>")},
      {"error text", "\xFE\xFE" "EX\0\0\0" "00005" "sorry"s, {}, "sorry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one link, so the record is cleared to compare this row's answers only.
    link_.sent.clear();
    const auto lines_before = owner_.ViewerLines().size();
    EXPECT_TRUE(Process(c.packet));
    EXPECT_EQ(link_.sent, c.sent);
    const auto lines = owner_.ViewerLines();
    // An empty viewer line means the log is not checked for that row, as for the poll, which is
    // sent back unchanged with its 05 06 bytes.
    if (!c.viewer_line.empty()) {
      ASSERT_GT(lines.size(), lines_before);
      EXPECT_EQ(lines.back(), c.viewer_line);
    }
  }
  EXPECT_EQ(link_.closed, 0);
}

// The blocks are sent in the reverse order of registration, so delivery has to go by request
// number and not by position.
TEST_F(PacketProcessorTest, TwoTrsOfOnePacketGoEachToItsWindowInOrder) {
  RecordingWindow& first = Requester(1);
  RecordingWindow& second = Requester(2);
  const std::string tr1 = Tr(1, "first reply");
  const std::string tr2 = Tr(2, "second");
  EXPECT_TRUE(Process(TrPacket(tr2 + tr1)));
  EXPECT_EQ(first.CopyData(), std::vector<std::string>{tr1});
  EXPECT_EQ(second.CopyData(), std::vector<std::string>{tr2});
  EXPECT_EQ(owner_.requests.size(), 0u);  // both requests are settled
}

TEST_F(PacketProcessorTest, AShorterDecipheredTrDoesNotShiftTheNextOne) {
  owner_.encryption = true;
  // The hook drops the last three bytes, turning the 10 bytes "secret+pad" into the 7 bytes
  // "secret+". The walk must still step over 10 bytes to find the second block, while the
  // delivered header is rewritten to 00007.
  owner_.decipher = [](ByteView data) { return Bytes(data.begin(), data.end() - 3); };
  RecordingWindow& first = Requester(1);
  RecordingWindow& second = Requester(2);
  EXPECT_TRUE(Process(TrPacket(Tr(1, "secret+pad", 0x01) + Tr(2, "clear"))));
  ASSERT_EQ(first.CopyData().size(), 1u);
  const std::string delivered = first.CopyData()[0];
  EXPECT_EQ(delivered.substr(31, 5), "00007");
  EXPECT_EQ(delivered.substr(36), "secret+");
  EXPECT_EQ(second.CopyData(), std::vector<std::string>{Tr(2, "clear")});
}

// A failed decipher leaves the connection up, since Process still returns true, but the blocks
// behind the failed one are dropped. The message is posted to the owner and not shown directly.
TEST_F(PacketProcessorTest, ADecipheringFailurePostsItsBoxAndEndsTheWalk) {
  owner_.encryption = true;
  owner_.decipher = [](ByteView) { return std::optional<Bytes>(); };
  Requester(1);
  RecordingWindow& second = Requester(2);
  EXPECT_TRUE(Process(TrPacket(Tr(1, "garbled", 0x01) + Tr(2, "never"))));
  // The worker never shows a box itself.
  EXPECT_TRUE(responder_->boxes().empty());
  EXPECT_EQ(owner_.PostedBoxes(), std::vector<std::string>{winport::cp949(u8"복호화 에러...")});
  EXPECT_TRUE(second.CopyData().empty());
}

// The block carries the same 0x01 flag as the enciphered ones above, yet it arrives byte for byte,
// flag included, because the owner's encryption setting decides.
TEST_F(PacketProcessorTest, EncipheredBlocksAreDeliveredAsReceivedWhenEncryptionIsOff) {
  RecordingWindow& window = Requester(1);
  const std::string tr = Tr(1, "as sent", 0x01);
  EXPECT_TRUE(Process(TrPacket(tr)));
  EXPECT_EQ(window.CopyData(), std::vector<std::string>{tr});
}

TEST_F(PacketProcessorTest, ACompressedBodyIsHandledWithItsInflatedLength) {
  RecordingWindow& window = Requester(1);
  // 264 data bytes plus the 36-byte header make a block of exactly 300 bytes, the length expected
  // in the logged packet.
  const std::string tr = Tr(1, std::string(300 - 36, 'q'));
  uLongf size = compressBound(tr.size());
  std::string deflated(size, '\0');
  compress(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(tr.data()), tr.size());
  // compress stores the real length in size, so the unused tail of the bound is cut off before
  // sending.
  deflated.resize(size);
  EXPECT_TRUE(Process(TrPacket(deflated, kGwCompressed)));
  EXPECT_EQ(window.CopyData(), std::vector<std::string>{tr});
  // The viewer gets the packet as handled further: kind 4, GWLen 00300.
  std::string logged;
  for (const auto& r : owner_.viewer->UserMessages()) {
    if (r.copy_kind == kDebugIncomingTr) logged = r.copy_data;
  }
  EXPECT_EQ(logged, "\xFE\xFE" "MT\x02\0\0" "00300"s + tr);
}

TEST_F(PacketProcessorTest, PartsAreJoinedBeforeTheirTrsAreWalked) {
  RecordingWindow& window = Requester(1);
  const std::string tr = Tr(1, std::string(5000, 'j'));
  std::string stream;
  for (int i = 0; i < 3; ++i) {
    // The block is 5036 bytes, cut into 1700, 1700 and 1636; substr shortens the last piece
    // itself. Only the last lacks kGwMoreParts, and nothing may reach the window before it.
    const std::string part = tr.substr(static_cast<std::size_t>(i) * 1700, 1700);
    EXPECT_TRUE(Process(TrPacket(part, i < 2 ? kGwMoreParts : 0)));
    if (i < 2) {
      EXPECT_TRUE(window.CopyData().empty());
    }
  }
  EXPECT_EQ(window.CopyData(), std::vector<std::string>{tr});
}

// An unknown sub-type is dropped without ending the connection, and its body must not be joined to
// the packet that follows.
TEST_F(PacketProcessorTest, AfterAnUnknownSubTypeTheNextPacketStandsAlone) {
  RecordingWindow& window = Requester(1);
  EXPECT_TRUE(Process(WritePacket(WirePacket{'M', 'Q', 0, "whatever"})));
  EXPECT_TRUE(Process(TrPacket(Tr(1, "data"))));
  EXPECT_EQ(window.CopyData(), std::vector<std::string>{Tr(1, "data")});
}

// In a 'C' block the minor number carries the verdict: 1 hands the data to the owner as a key
// reply and the walk goes on, 0 stops the walk. Even then Process returns true, so the connection
// itself survives a refusal.
TEST_F(PacketProcessorTest, KeyExchangeAndSkippedBlocks) {
  RecordingWindow& window = Requester(3);
  // A skipped block, an accepted key reply (minor 1), then a reply.
  const std::string accepted = WriteTr(WireTr{'C', 0, 0, 1, 1, "HELL0", "public key"});
  EXPECT_TRUE(Process(TrPacket(Tr(9, "skip", 0, 'U') + accepted + Tr(3, "after"))));
  ASSERT_EQ(owner_.key_replies.size(), 1u);
  EXPECT_EQ(testing::ToText(owner_.key_replies[0]), "public key");
  EXPECT_EQ(window.CopyData(), std::vector<std::string>{Tr(3, "after")});
  // A refused exchange ends the walk.
  const std::string refused = WriteTr(WireTr{'C', 0, 0, 1, 0, "HELL1", ""});
  RecordingWindow& late = Requester(4);
  EXPECT_TRUE(Process(TrPacket(refused + Tr(4, "not reached"))));
  EXPECT_TRUE(late.CopyData().empty());
}

// Each row has its own connection, because one that has ended could not serve the next row. Every
// row must close once and deliver nothing, even the session stop, which carries a well-formed
// reply.
TEST_F(PacketProcessorTest, UnreadablePacketsEndTheConnection) {
  const std::string good_tr = Tr(1, "fine");
  std::string short_length = good_tr;
  // The digits claim 99 data bytes where only the 4 of "fine" follow.
  short_length.replace(31, 5, "00099");
  std::string letters = good_tr;
  // Read as hexadecimal this would be the true length 4, so the row shows that only decimal digits
  // are accepted.
  letters.replace(31, 5, "0x004");
  struct Case {
    const char* name;
    std::vector<std::string> packets;
  };
  const Case cases[] = {
      {"negative acknowledgement", {"\xFE\xFE" "NT\0\0\0" "00000"s}},
      {"session stop", {TrPacket(good_tr, kGwSessionStop)}},
      {"body that does not inflate", {TrPacket("not zlib at all", kGwCompressed)}},
      {"TR running past its packet", {TrPacket(short_length)}},
      {"TR length not digits", {TrPacket(letters)}},
      {"TR header cut short", {TrPacket(good_tr.substr(0, 20))}},
      {"file block without its size", {WritePacket(WirePacket{'M', 'D', 0, good_tr.substr(0, 36) + "ab"})}},
      {"file block without its TR header",
       {WritePacket(WirePacket{'M', 'D', 0, WriteTr(WireTr{'D', kTrSameFileNext, 0, 1, 0, "download", "\0\0\0\x09x"s})}),
        WritePacket(WirePacket{'M', 'D', 0, std::string(20, 'd')})}},
      {"joined body over the work buffer",
       {TrPacket(std::string(40000, 'a'), kGwMoreParts), TrPacket(std::string(30000, 'b'), kGwMoreParts)}},
      {"header length disagrees with the packet", {TrPacket(good_tr).substr(0, 20)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnConnection connection(1);
    EXPECT_FALSE(connection.Run(c.packets));
    EXPECT_EQ(connection.link.closed, 1);
    EXPECT_TRUE(connection.window.CopyData().empty());
  }
}

// With one of four files done the overall bar stands at 25. The first block opens with a four-byte
// big-endian size, 07 D0 for 2000, which is not counted as data: 1200 of 2000 gives 60, and 400
// more gives 1600 and 80. The window gets nothing, as kTrSameFileNext says the file continues.
TEST_F(PacketProcessorTest, FileBlocksDriveTheProgressDisplay) {
  owner_.progress_enabled = true;
  processor_.SetFilesToDownload(4);
  processor_.SetFilesDone(1);
  RecordingWindow& window = Requester(31);
  // First block: size 2000, 1200 data bytes; the file continues.
  const std::string first = WriteTr(WireTr{'D', kTrSameFileNext, 0, 31, 0, "download",
                                           "\x00\x00\x07\xD0"s + std::string(1200, 'z')});
  EXPECT_TRUE(Process(WritePacket(WirePacket{'M', 'D', 0, first})));
  EXPECT_EQ(owner_.progress_started, 1);
  EXPECT_EQ(owner_.overall_pos, 25);
  EXPECT_EQ(owner_.file_pos, 60);
  EXPECT_EQ(owner_.progress_texts[0], "1");
  EXPECT_EQ(owner_.progress_texts[1], "4");
  EXPECT_EQ(owner_.progress_texts[2], "1,200 / 2,000");
  // A second block of the same file is no first block: its bytes are data.
  const std::string more = WriteTr(WireTr{'D', kTrSameFileNext, 0, 31, 0, "download", std::string(400, 'y')});
  EXPECT_TRUE(Process(WritePacket(WirePacket{'M', 'D', 0, more})));
  EXPECT_EQ(owner_.progress_texts[2], "1,600 / 2,000");
  EXPECT_EQ(owner_.file_pos, 80);
  EXPECT_TRUE(window.CopyData().empty());
}

// A file-data packet of request 31 (minor 0) whose TR data is `data`.
std::string FileBlock(std::uint8_t tr_flags, const std::string& data) {
  return WritePacket(WirePacket{'M', 'D', 0, WriteTr(WireTr{'D', tr_flags, 0, 31, 0, "download", data})});
}

TEST_F(PacketProcessorTest, AFirstBlockCutInsideItsSizeStartsTheProgressOnceJoined) {
  owner_.progress_enabled = true;
  Requester(31);
  // Size 2000, 1200 data bytes; the body is cut two bytes into the size.
  const std::string body = WriteTr(WireTr{'D', kTrSameFileNext, 0, 31, 0, "download",
                                          "\x00\x00\x07\xD0"s + std::string(1200, 'z')});
  // 38 bytes are the 36-byte TR header and half of the size field, so the size cannot be known
  // until the second part is joined.
  EXPECT_TRUE(Process(WritePacket(WirePacket{'M', 'D', kGwMoreParts, body.substr(0, 38)})));
  EXPECT_EQ(owner_.progress_started, 0);
  EXPECT_TRUE(Process(WritePacket(WirePacket{'M', 'D', 0, body.substr(38)})));
  EXPECT_EQ(owner_.progress_started, 1);
  EXPECT_EQ(owner_.progress_texts[2], "1,200 / 2,000");
  EXPECT_EQ(owner_.file_pos, 60);
  EXPECT_EQ(link_.closed, 0);
}

// The limit is tested against what was collected before a block, not after it. With size 10 and 8
// bytes held, another 8 are taken whole, giving 16; with 10 held, one more byte ends the
// connection and is not kept, while an empty block is harmless.
TEST_F(PacketProcessorTest, TheDataOfADownloadStopsAtItsAnnouncedSize) {
  struct Case {
    const char* name;
    std::vector<std::string> data;  // per block; the first starts with the size 10
    bool alive;
    std::size_t collected;  // data bytes kept after the size field
  };
  const std::string size10 = "\0\0\0\x0A"s;
  const Case cases[] = {
      {"the block that crosses the size is taken whole", {size10 + std::string(8, 'a'), std::string(8, 'b')}, true, 16},
      {"a block after the size is reached", {size10 + std::string(10, 'a'), "b"}, false, 10},
      {"an empty block after the size is reached", {size10 + std::string(10, 'a'), ""}, true, 10},
      {"a first block alone may pass the size", {size10 + std::string(30, 'a')}, true, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnConnection connection(31);
    std::vector<std::string> packets;
    // Flagging each block as continued leaves the request open, so its collected data can still be
    // read below, even after the connection has ended.
    for (const std::string& data : c.data) packets.push_back(FileBlock(kTrSameFileNext, data));
    EXPECT_EQ(connection.Run(packets), c.alive);
    EXPECT_EQ(connection.link.closed, c.alive ? 0 : 1);
    const std::optional<Bytes> kept = connection.owner.requests.GetReqData(31);
    ASSERT_TRUE(kept);
    // The stored data begins with the TR header area and the four size bytes, so both are added to
    // the expected count.
    EXPECT_EQ(kept->size(), kFirstTrDataOffset + 4 + c.collected);
  }
}

}  // namespace
}  // namespace bootline
