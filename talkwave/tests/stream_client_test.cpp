// The stream client against the simulated broadcast server over loopback:
// frames become messages, voice becomes queued PCM, and broken streams, a
// closing server and a closing owner are survived.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "radio_messages.h"
#include "radio_stream_client.h"
#include "broadcast_frames.h"
#include "broadcast_server.h"
#include "voice_source.h"
#include "speex_reference.h"
#include "winport/ui/message_loop.h"
#include "winport/net/socket.h"
#include "winport/testing/recording_window.h"

namespace talkwave {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr winport::DWORD kPatienceMs = 10000;
constexpr auto kPatience = std::chrono::seconds(10);

struct Message {
  winport::UINT message;
  winport::WPARAM wParam;
  winport::LPARAM lParam;
  friend bool operator==(const Message&, const Message&) = default;
};

class StreamClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    ASSERT_TRUE(window_.CreateTopLevel());
    client_.Attach(window_.hwnd(), &queue_, [this](std::span<const std::uint8_t> fragment) {
      std::lock_guard<std::mutex> lock(board_mutex_);
      fragments_.emplace_back(fragment.begin(), fragment.end());
    });
  }
  void TearDown() override { client_.Close(); }

  void Connect() {
    ASSERT_TRUE(client_.CreateSocket());
    ASSERT_TRUE(client_.Connect("127.0.0.1", server_.port()));
    ASSERT_TRUE(server_.WaitForClients(1, kPatience));
  }
  void Send(const Bytes& bytes) { ASSERT_EQ(server_.Send(bytes), 1u); }
  // Handles the messages the network thread sends until `count` of `message` came.
  bool WaitFor(winport::UINT message, std::size_t count) {
    return winport::PumpUntil([&] { return window_.Count(message) >= count; }, kPatienceMs);
  }
  // The UM_RADIO_* messages the client sent, in order.
  std::vector<Message> Sent() const {
    std::vector<Message> sent;
    for (const auto& r : window_.UserMessages()) sent.push_back(Message{r.message, r.wParam, r.lParam});
    return sent;
  }
  std::vector<Bytes> Fragments() {
    std::lock_guard<std::mutex> lock(board_mutex_);
    return fragments_;
  }

  broadcast_sim::BroadcastServer server_;
  winport::testing::RecordingWindow window_;
  PcmChunkQueue queue_;
  std::mutex board_mutex_;
  std::vector<Bytes> fragments_;
  RadioStreamClient client_;
};

TEST_F(StreamClientTest, VoiceFramesDecodeToWhatLibspeexMakesOfThem) {
  Connect();
  broadcast_sim::VoiceSource source;
  constexpr std::size_t kBlocks = 5;
  std::vector<std::uint8_t> expected;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    const broadcast_sim::VoiceBlock block = source.NextBlock();
    const Bytes pcm = testing::LittleEndianBytes(testing::ReferenceDecode(block));
    expected.insert(expected.end(), pcm.begin(), pcm.end());
    Send(broadcast_sim::VoiceFrame(block));
  }
  ASSERT_TRUE(WaitFor(UM_RADIO_VOICE, kBlocks));
  for (const Message& m : Sent()) EXPECT_EQ(m, (Message{UM_RADIO_VOICE, 2000, 0}));
  ASSERT_EQ(queue_.count(), kBlocks);
  std::vector<std::uint8_t> queued;
  std::vector<std::uint8_t> chunk(8000);
  while (queue_.Fetch(chunk)) queued.insert(queued.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(queued, expected);
}

TEST_F(StreamClientTest, EachFrameTypeReachesTheControlAsItsMessage) {
  Connect();
  const Bytes fragment = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  broadcast_sim::FrameFields not_voice;
  not_voice.type = 7;
  not_voice.payload = Bytes(100, 0);
  broadcast_sim::FrameFields sound_level_5;
  sound_level_5.type = broadcast_sim::kTypeSound;
  sound_level_5.parameter = 5;
  for (const Bytes& frame : {broadcast_sim::EncodeFrame(sound_level_5), broadcast_sim::SoundFrame(false),
                             broadcast_sim::ShowBoardFrame(), broadcast_sim::BoardFrame(fragment),
                             broadcast_sim::HideBoardFrame(), broadcast_sim::HeartbeatFrame(),
                             broadcast_sim::EncodeFrame(not_voice)}) {
    Send(frame);
  }
  ASSERT_TRUE(WaitFor(UM_RADIO_LOST, 1));
  const std::vector<Message> expected = {
      {UM_RADIO_SOUND, 5, 0},          {UM_RADIO_SOUND, 0, 0},   {UM_RADIO_SHOW_BOARD, 100, 100},
      {UM_RADIO_HIDE_BOARD, 200, 200}, {UM_RADIO_HEARTBEAT, 0, 0}, {UM_RADIO_LOST, 0, 0},
  };
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(Fragments(), std::vector<Bytes>{fragment});
  EXPECT_TRUE(client_.connected()) << "a frame that should not come is reported, the connection stays";
}

TEST_F(StreamClientTest, AGarbageLengthAndACutFrameLeaveTheStreamInStep) {
  Connect();
  broadcast_sim::FrameFields garbage;
  garbage.type = 7;
  garbage.trailing_bytes = 5000;  // L = 5026: skipped with its body
  Send(broadcast_sim::EncodeFrame(garbage));
  Send(broadcast_sim::HeartbeatFrame());
  ASSERT_TRUE(WaitFor(UM_RADIO_HEARTBEAT, 1));

  // A frame cut after 300 bytes, a pause, then the rest: the frame is
  // completed, not read from its middle.
  broadcast_sim::VoiceSource source;
  const broadcast_sim::VoiceBlock block = source.NextBlock();
  const Bytes voice = broadcast_sim::VoiceFrame(block);
  Bytes heartbeat_and_head = broadcast_sim::HeartbeatFrame();
  heartbeat_and_head.insert(heartbeat_and_head.end(), voice.begin(), voice.begin() + 300);
  Send(heartbeat_and_head);
  ASSERT_TRUE(WaitFor(UM_RADIO_HEARTBEAT, 2));
  Send(Bytes(voice.begin() + 300, voice.end()));
  Send(broadcast_sim::HeartbeatFrame());
  ASSERT_TRUE(WaitFor(UM_RADIO_HEARTBEAT, 3));
  EXPECT_EQ(window_.Count(UM_RADIO_VOICE), 1u);
  EXPECT_EQ(window_.Count(UM_RADIO_LOST), 0u);
  ASSERT_EQ(queue_.count(), 1u);
  for (int i = 0; i < 2; ++i) queue_.Push(Bytes(8000, 0));  // enough to start fetching
  std::vector<std::uint8_t> chunk(8000);
  ASSERT_TRUE(queue_.Fetch(chunk));
  EXPECT_EQ(chunk, testing::LittleEndianBytes(testing::ReferenceDecode(block)));
}

TEST_F(StreamClientTest, AServerThatClosesIsReportedAndTheNetworkThreadEnds) {
  Connect();
  server_.CloseClients();
  ASSERT_TRUE(WaitFor(UM_RADIO_LOST, 1));
  EXPECT_FALSE(client_.connected());
  EXPECT_FALSE(client_.has_socket());
  EXPECT_EQ(client_.Close(), -1) << "the connection closed itself; this only joins its thread";
  // A new socket connects again.
  Connect();
  EXPECT_TRUE(client_.connected());
}

TEST_F(StreamClientTest, ALengthNoFrameHasClosesTheConnectionAsTheServerWould) {
  Connect();
  Bytes broken = {0xFF, 0xFF, 0xFF, 0xF0};
  const Bytes heartbeat = broadcast_sim::HeartbeatFrame();
  broken.insert(broken.end(), heartbeat.begin(), heartbeat.end());
  Send(broken);
  ASSERT_TRUE(WaitFor(UM_RADIO_LOST, 1));
  EXPECT_FALSE(client_.connected());
  EXPECT_FALSE(client_.has_socket());
  EXPECT_EQ(Sent(), (std::vector<Message>{{UM_RADIO_LOST, 0, 0}})) << "nothing after the broken length is read";
  EXPECT_EQ(client_.Close(), -1) << "the connection closed itself; this only joins its thread";
  ASSERT_TRUE(server_.WaitForNoClients(kPatience));
  // A new socket connects again and reads the stream from its start.
  Connect();
  Send(heartbeat);
  ASSERT_TRUE(WaitFor(UM_RADIO_HEARTBEAT, 1));
}

TEST_F(StreamClientTest, CloseWaitsForANetworkThreadThatIsSendingToTheOwner) {
  Connect();
  broadcast_sim::VoiceSource source;
  for (int i = 0; i < 20; ++i) Send(broadcast_sim::VoiceFrame(source.NextBlock()));
  ASSERT_TRUE(WaitFor(UM_RADIO_VOICE, 1));
  // No more pumping: the network thread soon waits inside a SendMessage to
  // this thread, and Close must answer it to let the thread end.
  EXPECT_EQ(client_.Close(), 0);
  EXPECT_FALSE(client_.has_socket());
  EXPECT_FALSE(client_.closing());
}

TEST_F(StreamClientTest, ConnectFailuresAreReportedAtOnce) {
  // A port nobody listens on: below the ephemeral range, so no other test's
  // server can be given it while this one runs.
  const std::uint16_t dead_port = 1;
  EXPECT_FALSE(client_.Connect("127.0.0.1", dead_port));
  EXPECT_FALSE(client_.connected());
  EXPECT_EQ(client_.last_error(), winport::WSAECONNREFUSED);
  EXPECT_FALSE(client_.CreateSocket()) << "the failed connect's socket is still there";
  EXPECT_EQ(client_.Close(), 0);

  // An empty host name (the control's default) resolves to nothing.
  EXPECT_FALSE(client_.Connect("", server_.port()));
  EXPECT_EQ(client_.last_error(), winport::WSAHOST_NOT_FOUND);
}

}  // namespace
}  // namespace talkwave
