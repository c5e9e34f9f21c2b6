// CTcp over real loopback sockets against the simulated gateway.
#include "gateway/gateway_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "bytes.h"
#include "gateway_wire.h"
#include "install/resource_list.h"
#include "sandbox.h"
#include "sim_gateway.h"
#include "test_owner.h"
#include "testing/zip_maker.h"
#include "winport/shell/message_box.h"
#include "winport/testing/scoped_responder.h"
#include "winport/ui/message_loop.h"

namespace bootline {
namespace {

namespace fs = std::filesystem;
using gateway_sim::SimGateway;
using gateway_sim::WirePacket;
using gateway_sim::WireTr;
using gateway_sim::WritePacket;
using gateway_sim::WriteTr;
using testing::RecordingWindow;
using namespace std::string_literals;

// Keeps this thread's messages running until `done` holds (the sim's side
// changes without a message to this thread, so the condition is looked at
// again every few milliseconds).  Gives up after ten seconds.
bool PumpUntilTrue(const std::function<bool()>& done) {
  // Real time, not a test clock, because the sockets and the simulated gateway run in real time.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    winport::PumpUntil(done, 5);
  }
  return true;
}

std::string Tr(std::uint8_t major, const std::string& data) {
  // With minor id 0 the request id equals the major id, so Tr(1, ...) belongs to the window
  // registered under 1.
  return WriteTr(WireTr{'L', 0, 0, major, 0, "VLLOGON", data});
}

// Runs one CTcp at a time against a simulated gateway. Socket events and replies come as messages
// to windows of this thread, so a test has to pump messages before it can see a result.
class GatewaySocketTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
  }

  // Connects a new CTcp of `owner` to the gateway.  The owner's login window
  // answers a closed connection by closing the socket, as the login window
  // does.
  void Connect(SimGateway& gateway, testing::TestOwner& owner) {
    // The handler looks up tcp_ when a message comes, so it acts on the connection that is current
    // then.
    owner.login_window.handler = [this](winport::UINT message, winport::WPARAM,
                                        winport::LPARAM lParam) -> std::optional<winport::LRESULT> {
      // The low word of lParam is the event, the high word its error code.
      if (message == UM_SOCKETEVENT && winport::LOWORD(static_cast<std::uintptr_t>(lParam)) == kSocketClosed) {
        tcp_->CloseSocket();
      }
      // No result means that the message is handled as usual; closing the socket is extra.
      return std::nullopt;
    };
    tcp_ = std::make_unique<CTcp>(owner);
    tcp_->SetServer("127.0.0.1", gateway.port());
    ASSERT_EQ(tcp_->CreateSocket(), 1);
    ASSERT_EQ(tcp_->ConnectServer(), 1);
    // The connection is completed through messages, and packets may be sent only after the
    // send-ready event.
    ASSERT_TRUE(PumpUntilTrue([&] { return testing::HasSocketEvent(owner.login_window, kSocketSendReady); }));
    // The gateway must have taken the connection as well, or a test that sends from its side at
    // once would have no client to send to.
    ASSERT_TRUE(gateway.WaitForClient());
  }
  void Connect(SimGateway& gateway) { Connect(gateway, owner_); }

  RecordingWindow& Requester(std::uint16_t id, std::string file_name = {}) {
    // The windows are held by pointer, so a reference returned earlier stays good when the vector
    // grows.
    auto& window = windows_.emplace_back(std::make_unique<RecordingWindow>(testing::kTestWindowClass));
    owner_.requests.AddRequest(id, window->hwnd(), 500, std::move(file_name));
    return *window;
  }

  void TearDown() override {
    // The socket goes before the owner and the windows that it reports to.
    tcp_.reset();
    SandboxTest::TearDown();
  }

  winport::testing::ScopedResponder responder_;
  testing::TestOwner owner_;
  std::vector<std::unique_ptr<RecordingWindow>> windows_;
  std::unique_ptr<CTcp> tcp_;
};

TEST_F(GatewaySocketTest, ConnectingReportsConnectedThenReadyToSend) {
  SimGateway gateway;
  Connect(gateway);
  const std::vector<int> events = testing::SocketEvents(owner_.login_window);
  // More events may follow; only the first two and their order are fixed.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], kSocketConnected);
  EXPECT_EQ(events[1], kSocketSendReady);
}

TEST_F(GatewaySocketTest, AReplyWrittenOneByteAtATimeArrivesWholeAtItsWindow) {
  SimGateway gateway;
  Connect(gateway);
  // A second window with another id shows that the reply goes by its id and not to every
  // requester.
  RecordingWindow& other = Requester(2);
  RecordingWindow& window = Requester(1);
  const std::string tr = Tr(1, "reply in single bytes");
  ASSERT_TRUE(gateway.SendTrReply({WireTr{'L', 0, 0, 1, 0, "VLLOGON", "reply in single bytes"}}, 0, 1));
  ASSERT_TRUE(PumpUntilTrue([&] { return !window.CopyData().empty(); }));
  // However many reads it took, the window gets one message with the whole TR block, header
  // included.
  EXPECT_EQ(window.CopyData(), std::vector<std::string>{tr});
  EXPECT_TRUE(other.CopyData().empty());
}

TEST_F(GatewaySocketTest, ACompressedBodyIsInflated) {
  SimGateway gateway;
  Connect(gateway);
  RecordingWindow& window = Requester(1);
  const std::string data(20000, 'c');
  ASSERT_TRUE(gateway.SendCompressed(WirePacket{'M', 'T', 0, Tr(1, data)}));
  ASSERT_TRUE(PumpUntilTrue([&] { return !window.CopyData().empty(); }));
  // The window sees the same block as for an uncompressed packet; inflating happens before the
  // delivery.
  EXPECT_EQ(window.CopyData(), std::vector<std::string>{Tr(1, data)});
}

TEST_F(GatewaySocketTest, AThreePartPacketIsDeliveredOnceAndWhole) {
  SimGateway gateway;
  Connect(gateway);
  RecordingWindow& window = Requester(1);
  std::string data;
  for (int i = 0; i < 9000; ++i) data += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(gateway.SendInParts(WirePacket{'M', 'T', 0, Tr(1, data)}, 3));
  ASSERT_TRUE(PumpUntilTrue([&] { return !window.CopyData().empty(); }));
  // Runs the messages still waiting, so that a second delivery of the same packet would be seen.
  winport::PumpPending();
  EXPECT_EQ(window.CopyData(), std::vector<std::string>{Tr(1, data)});
}

TEST_F(GatewaySocketTest, PollsAndAcknowledgementRequestsAreAnswered) {
  SimGateway gateway;
  Connect(gateway);
  ASSERT_TRUE(gateway.SendPacket(WirePacket{'P', 'T', 0, ""}));
  // Flag 0x01 asks for an acknowledgement; the poll before it is answered without one.
  ASSERT_TRUE(gateway.SendPacket(WirePacket{'M', 'B', 0x01, "notice"}));
  ASSERT_TRUE(PumpUntilTrue([&] { return gateway.Received().size() >= 2; }));
  const auto received = gateway.Received();
  EXPECT_EQ(received[0].type, 'P');
  EXPECT_EQ(received[0].sub_type, 'T');
  EXPECT_EQ(received[0].body, "");
  EXPECT_EQ(received[1].type, 'A');
  EXPECT_EQ(received[1].sub_type, 'T');
  EXPECT_EQ(received[1].flags, 0);
  // These two are the connected and the send-ready events from Connect.
  EXPECT_TRUE(testing::SocketEvents(owner_.login_window).size() == 2u);  // no close
}

TEST_F(GatewaySocketTest, BrokenStreamsCloseTheConnectionCleanly) {
  struct Case {
    const char* name;
    std::function<void(SimGateway&)> send;
  };
  // The first two rows are well-formed packets that end the session. The next three have headers
  // that cannot be read: a length one above the largest of 65512, letters among the digits, and a
  // start other than FE FE. In the last row the peer goes away before its packet is complete.
  const Case cases[] = {
      {"negative acknowledgement", [](SimGateway& g) { g.SendPacket(WirePacket{'N', 'T', 0, ""}); }},
      {"session stop", [](SimGateway& g) { g.SendPacket(WirePacket{'M', 'T', 0x04, Tr(1, "bye")}); }},
      {"oversize length", [](SimGateway& g) { g.SendRaw(WritePacket(WirePacket{'M', 'T', 0, "x"}, 65513)); }},
      {"letters for the length", [](SimGateway& g) { g.SendRaw("\xFE\xFE" "MT\0\0\0" "0x001" "z"s); }},
      {"garbage", [](SimGateway& g) { g.SendRaw("HTTP/1.1 400 Bad Request\r\n\r\n"); }},
      {"closed in the middle of a packet",
       [](SimGateway& g) {
         // Thirty bytes are the 12-byte packet header and half of the 36-byte TR header.
         g.SendRaw(WritePacket(WirePacket{'M', 'T', 0, Tr(1, "cut short")}).substr(0, 30));
         g.CloseClient();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestOwner owner;
    SimGateway gateway;
    Connect(gateway, owner);
    RecordingWindow window{testing::kTestWindowClass};
    // The stop packet carries a TR block for this very id, so the check for no copied data shows
    // that its body is dropped and not delivered.
    owner.requests.AddRequest(1, window.hwnd(), 500);

    c.send(gateway);
    EXPECT_TRUE(PumpUntilTrue([&] { return testing::HasSocketEvent(owner.login_window, kSocketClosed); }));
    // The event alone is not enough: the login window's handler must also have closed the socket,
    // which the gateway sees.
    EXPECT_TRUE(gateway.WaitForClientGone());
    EXPECT_TRUE(window.CopyData().empty());
    EXPECT_GE(owner.hello0_cleared, 1);
    // The socket refers to this pass's owner, so it must go before the owner does.
    tcp_.reset();
  }
}

TEST_F(GatewaySocketTest, RepliesThatArrivedBeforeThePeerClosedAreStillDelivered) {
  SimGateway gateway;
  Connect(gateway);
  RecordingWindow& window = Requester(1);
  ASSERT_TRUE(gateway.SendTrReply({WireTr{'L', 0, 0, 1, 0, "VLLOGON", "last words"}}));
  // The peer closes straight after sending and nothing is pumped in between, so the reply and the
  // close both wait when the messages run.
  gateway.CloseClient();
  ASSERT_TRUE(PumpUntilTrue([&] { return testing::HasSocketEvent(owner_.login_window, kSocketClosed); }));
  // Checked without further pumping: by the time the close is reported, the reply must have been
  // delivered.
  EXPECT_EQ(window.CopyData(), std::vector<std::string>{Tr(1, "last words")});
}

TEST_F(GatewaySocketTest, AShortSendIsFinishedBeforeTheNextPacket) {
  SimGateway gateway;
  Connect(gateway);
  // With nobody reading, the buffers of both sides fill up until the socket takes only part of a
  // packet.
  gateway.PauseReading(true);
  int accepted = 0;
  // 2000 packets of 60000 bytes are about 120 MB, an upper limit that is meant to be cut short by
  // the break.
  for (int i = 0; i < 2000; ++i) {
    const std::string body(60000, static_cast<char>('A' + i % 26));
    const std::string packet = WritePacket(WirePacket{'M', 'T', 0, body});
    const int sent = tcp_->Send(testing::ToBytes(packet));
    // Zero means that nothing of this packet was taken, so it is not counted and must not turn up
    // at the gateway.
    if (sent == 0) break;
    // A packet that the socket took only in part is still reported as its full size; the rest is
    // kept and sent later.
    ASSERT_EQ(sent, static_cast<int>(packet.size()));
    ++accepted;
  }
  ASSERT_GT(accepted, 0);
  gateway.PauseReading(false);
  ASSERT_TRUE(PumpUntilTrue([&] { return static_cast<int>(gateway.Received().size()) == accepted; }));
  const auto received = gateway.Received();
  for (int i = 0; i < accepted; ++i) {
    // Each body repeats a letter of its own, 'A' + i % 26, so a lost, swapped or mixed packet
    // would show.
    ASSERT_EQ(received[static_cast<std::size_t>(i)].body, std::string(60000, static_cast<char>('A' + i % 26)));
  }
  // Once the rest has gone, the socket takes packets again.
  ASSERT_TRUE(PumpUntilTrue([&] {
    return tcp_->Send(testing::ToBytes(WritePacket(WirePacket{'M', 'T', 0, "next"}))) > 0;
  }));
  ASSERT_TRUE(PumpUntilTrue([&] { return static_cast<int>(gateway.Received().size()) == accepted + 1; }));
  EXPECT_EQ(gateway.Received().back().body, "next");
}

TEST_F(GatewaySocketTest, AFailedConnectionIsReported) {
  std::uint16_t port;
  {
    // A gateway that is started and ended again leaves a port on which nobody listens any more.
    SimGateway closed_again;
    port = closed_again.port();
  }
  tcp_ = std::make_unique<CTcp>(owner_);
  tcp_->SetServer("127.0.0.1", port);
  ASSERT_EQ(tcp_->CreateSocket(), 1);
  // The result is not checked, since what counts here is the event that follows.
  tcp_->ConnectServer();
  ASSERT_TRUE(PumpUntilTrue([&] {
    // The failure may come as either event, so the error code is what tells that it failed.
    return testing::HasSocketEvent(owner_.login_window, kSocketConnected) ||
           testing::HasSocketEvent(owner_.login_window, kSocketConnectFailed);
  }));
  for (const auto& r : owner_.login_window.UserMessages()) {
    if (r.message == UM_SOCKETEVENT) {
      // The high word of lParam must not be zero, even when the event is kSocketConnected.
      EXPECT_NE(winport::HIWORD(static_cast<std::uintptr_t>(r.lParam)), 0) << "an error travels with the event";
    }
  }
}

// The launcher's download request for `name`, kind 0: TR 'D' 31/3 "download".
std::string DownloadRequest(const std::string& name) {
  TrHeader header;
  header.kind = 'D';
  header.tr_flags = 0x0E;
  header.major_id = 31;
  header.minor_id = 3;
  header.tr_code = {'d', 'o', 'w', 'n', 'l', 'o', 'a', 'd'};
  header.request_fields.fill(' ');
  // The kind, then eight blanks where a CRC would stand, then the name. For "data/evil.zip" that
  // is 9 + 13 = 22 bytes.
  const std::string data = "0        " + name;
  header.data_length = static_cast<int>(data.size());
  GwHeader gw;
  gw.type = 'M';
  gw.sub_type = 'D';
  // The packet's length counts the TR header and the data but not its own 12 bytes: 36 + 22 = 58
  // for the same name.
  gw.body_length = static_cast<int>(kTrHeaderSize + data.size());
  return testing::ToText(EncodeGwHeader(gw)) + testing::ToText(EncodeTrHeader(header)) + data;
}

// Adds the install folders and a server folder to the socket tests, and sends real download
// requests instead of made-up replies.
class FileDownloadSocketTest : public GatewaySocketTest {
 protected:
  void SetUp() override {
    GatewaySocketTest::SetUp();
    fs::create_directories(root() / "C/Program Files/Quillon/Bin/Temp");
    fs::create_directories(root() / "C/Program Files/VelcorCommon");
  }
  fs::path ServerFolder() const { return root() / "server"; }

  // Connects `owner` to a gateway of its own that sends files as `sending`,
  // asks for `name` for `window` and waits until the download is over or the
  // connection closed; then closes.
  void Download(testing::TestOwner& owner, SimGateway::FileSending sending, const std::string& name,
                RecordingWindow& window) {
    SimGateway gateway(ServerFolder());
    gateway.SetFileSending(sending);
    Connect(gateway, owner);
    // The request is in the table before it is sent, so the answer finds its window and its file
    // name.
    owner.requests.AddRequest(kDownloadId, window.hwnd(), 500, name);
    ASSERT_GT(tcp_->Send(testing::ToBytes(DownloadRequest(name))), 0);
    // Waits for a count of exactly one, so each call needs a fresh owner. A failure here does not
    // leave the function, and the socket is still closed below.
    EXPECT_TRUE(PumpUntilTrue([&] {
      return owner.downloads_completed == 1 || testing::HasSocketEvent(owner.login_window, kSocketClosed);
    }));
    // Closes while the gateway and the caller's owner are both still alive.
    tcp_.reset();
  }

  const std::uint16_t kDownloadId = 31 + 3 * 256;
};

TEST_F(FileDownloadSocketTest, AFileArrivesAndIsUnpackedIntoItsFolder) {
  std::string big;
  // A pattern whose period is 251 bytes, so a block that is lost or joined at the wrong place
  // changes the content.
  for (int i = 0; i < 30000; ++i) big += static_cast<char>((i * 7919) % 251);
  testing::MakeZip(ServerFolder() / "vqcommon/skin/skin.zip", {{"a.bmp", big}, {"sub/b.txt", "bee"}});
  SimGateway gateway(ServerFolder());
  Connect(gateway);
  RecordingWindow& window = Requester(kDownloadId, "vqcommon/skin/skin.zip");
  ASSERT_GT(tcp_->Send(testing::ToBytes(DownloadRequest("vqcommon/skin/skin.zip"))), 0);
  ASSERT_TRUE(PumpUntilTrue([&] { return owner_.downloads_completed == 1; }));

  // The leading vqcommon stands for the common folder and does not appear in the path; folders
  // inside the zip are created below it.
  EXPECT_EQ(ReadHostFile("C/Program Files/VelcorCommon/skin/a.bmp"), big);
  EXPECT_EQ(ReadHostFile("C/Program Files/VelcorCommon/skin/sub/b.txt"), "bee");
  // The temporary zip is removed once it has been unpacked.
  EXPECT_FALSE(fs::exists(root() / "C/Program Files/Quillon/Bin/Temp/temp.zip"));
  EXPECT_TRUE(owner_.files_received);
  EXPECT_FALSE(owner_.zip_error);
  ASSERT_EQ(window.CopyData().size(), 1u);
  const std::string done = window.CopyData()[0];
  // The requester gets a single message with the 36-byte header alone and a length of zero: it
  // learns that the download is over but does not get the file's bytes.
  ASSERT_EQ(done.size(), kTrHeaderSize);
  EXPECT_EQ(done.substr(0, 1), "D");
  EXPECT_EQ(done.substr(31, 5), "00000");
  EXPECT_EQ(owner_.requests.size(), 0u);
}

TEST_F(FileDownloadSocketTest, AZipEntryOutsideItsFolderIsRefused) {
  testing::MakeZip(ServerFolder() / "data/evil.zip", {{"../../x", "evil"}, {"good.txt", "fine"}});
  // Links the viewer that receives the debug copy, which is read back through ViewerLines below.
  owner_.LinkViewer();
  SimGateway gateway(ServerFolder());
  Connect(gateway);
  Requester(kDownloadId, "data/evil.zip");
  ASSERT_GT(tcp_->Send(testing::ToBytes(DownloadRequest("data/evil.zip"))), 0);
  ASSERT_TRUE(PumpUntilTrue([&] { return owner_.downloads_completed == 1; }));

  EXPECT_EQ(ReadHostFile("C/Program Files/Quillon/Bin/data/good.txt"), "fine");
  // The whole sandbox is searched, since an entry with ".." could land anywhere above its folder.
  for (const auto& entry : fs::recursive_directory_iterator(root())) {
    EXPECT_NE(entry.path().filename(), "x") << entry.path();
  }
  EXPECT_TRUE(responder_->boxes().empty());
  // The box is handed to the owner to be shown later, and none is shown directly. Its text has a
  // line break where the log line has a blank.
  EXPECT_EQ(owner_.PostedBoxes(), std::vector<std::string>{"Zip error 2:\nrefused entry ../../x"});
  // Logged as a refused list path is: the version log and the debug copy.
  const std::string line = "Zip error 2: refused entry ../../x";
  EXPECT_NE(std::find(owner_.version_log.begin(), owner_.version_log.end(), line), owner_.version_log.end());
  const std::vector<std::string> viewer = owner_.ViewerLines();
  EXPECT_NE(std::find(viewer.begin(), viewer.end(), line), viewer.end());
}

// Incompressible bytes, so a zip of them is about as long as they are.
std::string Noise(std::size_t size) {
  std::string out;
  // A xorshift generator with a fixed start gives the same bytes on every run. The start must not
  // be zero, as zero would stay zero for ever.
  std::uint32_t x = 2463534242u;
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out += static_cast<char>(x);
  }
  return out;
}

// A file that a list line describes replaces the installed copy only when it
// matches the line; a damaged one leaves that copy as it was.
TEST_F(FileDownloadSocketTest, AListedFileReplacesTheInstalledCopyOnlyWhenItMatches) {
  struct Case {
    const char* name;
    std::string served;
    const char* entry;  // the name the zip holds it under
    std::string installed_after;
    std::string copy_after;  // the "_" copy beside it, "" when none
  };
  // "master v2 damaged" has 17 bytes instead of 9 and fails by its size already; "master v3" has
  // the right size, so only the CRC can tell it apart. An entry with a leading "_" is checked
  // against the same line but put beside the installed file, which stays as it is.
  const Case cases[] = {
      {"a matching file", "master v2", "master.dat", "master v2", ""},
      {"a damaged file", "master v2 damaged", "master.dat", "master v1", ""},
      {"a matching launcher's file", "master v2", "_master.dat", "master v1", "master v2"},
      {"a damaged launcher's file", "master v3", "_master.dat", "master v1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestOwner owner;
    // The line describes "master v2" by its padded CRC and its length of 9 bytes.
    owner.listed["data/master.zip"] = ListEntry{"data/master.dat", CrcText(PaddedCrc32("master v2")), 9};
    WriteHostFile("C/Program Files/Quillon/Bin/data/master.dat", "master v1");
    // Removes the copy that an earlier case may have left, as the installed file is put back to v1
    // above.
    fs::remove(root() / "C/Program Files/Quillon/Bin/data/_master.dat");
    testing::MakeZip(ServerFolder() / "data/master.zip", {{c.entry, c.served}});
    RecordingWindow window;
    window.CreateTopLevel("Requester");
    Download(owner, {}, "data/master.zip", window);

    EXPECT_EQ(ReadHostFile("C/Program Files/Quillon/Bin/data/master.dat"), c.installed_after);
    const fs::path copy = root() / "C/Program Files/Quillon/Bin/data/_master.dat";
    EXPECT_EQ(fs::exists(copy) ? ReadHostFile("C/Program Files/Quillon/Bin/data/_master.dat") : "", c.copy_after);
    EXPECT_FALSE(fs::exists(root() / "C/Program Files/Quillon/Bin/data/~download")) << "nothing staged is left";
    // The download as a whole counts as received even when its file did not match and was not
    // installed.
    EXPECT_TRUE(owner.files_received);
  }
}

TEST_F(FileDownloadSocketTest, BlocksCutAnywhereAreJoinedAndTheFileUnpacked) {
  const std::string content = Noise(9000);
  testing::MakeZip(ServerFolder() / "data/cut.zip", {{"cut.bin", content}});
  // Cuts in the block body: inside the TR header, at its end, inside the size
  // field, right behind it, and deep in the data.
  for (std::size_t cut : {1, 20, 36, 38, 39, 40, 1000}) {
    SCOPED_TRACE(cut);
    // Clears the result of the cut before, so the content read below comes from this one.
    fs::remove_all(root() / "C/Program Files/Quillon/Bin/data");
    testing::TestOwner owner;
    RecordingWindow window{testing::kTestWindowClass};
    Download(owner, SimGateway::FileSending{cut, std::nullopt}, "data/cut.zip", window);
    EXPECT_FALSE(testing::HasSocketEvent(owner.login_window, kSocketClosed));
    EXPECT_EQ(ReadHostFile("C/Program Files/Quillon/Bin/data/cut.bin"), content);
    EXPECT_EQ(window.CopyData().size(), 1u);
  }
}

TEST_F(FileDownloadSocketTest, AnEmptyFileForAMissingOneWritesNothingAndShowsNoBox) {
  // The gateway has a file of this name with no bytes in it, so the download consists of no data
  // at all.
  WriteHostFile("server/data/missing.zip", "");
  SimGateway gateway(ServerFolder());
  Connect(gateway);
  RecordingWindow& window = Requester(kDownloadId, "data/missing.zip");
  ASSERT_GT(tcp_->Send(testing::ToBytes(DownloadRequest("data/missing.zip"))), 0);
  ASSERT_TRUE(PumpUntilTrue([&] { return owner_.downloads_completed == 1; }));

  EXPECT_TRUE(responder_->boxes().empty());
  EXPECT_TRUE(owner_.PostedBoxes().empty());
  // An empty file is not treated as a damaged zip.
  EXPECT_FALSE(owner_.zip_error);
  // Folders may exist, but no file may, the temporary zip included.
  for (const auto& entry : fs::recursive_directory_iterator(root() / "C")) {
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
  }
  // The requester is told that the download is over just as for a real file.
  EXPECT_EQ(window.CopyData().size(), 1u);
  EXPECT_FALSE(testing::HasSocketEvent(owner_.login_window, kSocketClosed));
}

TEST_F(FileDownloadSocketTest, FileDataPastItsAnnouncedSizeEndsTheConnection) {
  // A zip of about 9200 bytes in blocks of 4000: the block that crosses the
  // announced size is taken whole, a block after it is a bad packet.
  const std::string content = Noise(9000);
  const std::uint32_t zip_size = static_cast<std::uint32_t>(
      testing::MakeZip(ServerFolder() / "data/big.zip", {{"big.bin", content}}).size());
  ASSERT_GT(zip_size, 8000u);
  struct Case {
    const char* name;
    std::uint32_t announced;
    bool installed;
  };
  // With 9200 bytes the first row announces 8200: two blocks bring 8000, and the third, which is
  // the last, passes the size and is taken. In the second row the first block already passes 100,
  // so the second block is the bad one.
  const Case cases[] = {
      {"the last block passes the size", zip_size - 1000, true},
      {"a block after the size is reached", 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root() / "C/Program Files/Quillon/Bin/data");
    testing::TestOwner owner;
    RecordingWindow window{testing::kTestWindowClass};
    Download(owner, SimGateway::FileSending{0, c.announced}, "data/big.zip", window);
    EXPECT_EQ(testing::HasSocketEvent(owner.login_window, kSocketClosed), !c.installed);
    EXPECT_EQ(fs::exists(root() / "C/Program Files/Quillon/Bin/data/big.bin"), c.installed);
    // A connection that ends on a bad block does not count the download as completed.
    EXPECT_EQ(owner.downloads_completed, c.installed ? 1 : 0);
  }
}

}  // namespace
}  // namespace bootline
