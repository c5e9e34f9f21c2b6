// The control's status machine on the manual clock, embedded in a host
// window and connected over loopback to the simulated broadcast server:
// connect, voice, silence, the alive check, lost connections, reconnects,
// disconnect and CloseConnect, broken streams, and the first-instance rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "control_helpers.h"
#include "radio_messages.h"
#include "resources.h"
#include "board_records.h"
#include "broadcast_frames.h"
#include "broadcast_server.h"
#include "voice_source.h"
#include "speex_reference.h"
#include "winport/os/clock.h"
#include "winport/base/debug_output.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"
#include "winport/testing/pump.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/audio/wave_out.h"

namespace talkwave {
namespace {

using namespace winport;
using Bytes = std::vector<std::uint8_t>;
constexpr auto kPatience = std::chrono::seconds(10);

class StatusMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWaveOutSink(sink_);
    ASSERT_TRUE(server_.ok());
    ASSERT_TRUE(host_.CreateTopLevel("TalkwaveHost", "host"));
  }
  void TearDown() override {
    for (auto& control : controls_) {
      ComPtr<IOleObject>::Query(control.get(), IID_IOleObject)->Close(OLECLOSE_NOSAVE);
    }
    controls_.clear();
    SetWaveOutSink(std::make_shared<NullWaveSink>());
  }

  // Creates a control, lets `configure` set its properties, and activates it
  // in the host window, as a host page does.
  TalkwaveCtrl& Embed(const std::function<void(ITalkwaveCtrl&)>& configure = {}) {
    ComPtr<ITalkwaveCtrl> control = testing::NewControl();
    control->put_serverHost("127.0.0.1");
    control->put_serverPort(server_.port());
    if (configure) configure(*control);
    ComPtr<IOleObject> ole = ComPtr<IOleObject>::Query(control.get(), IID_IOleObject);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, host_.hwnd(), RECT{0, 0, 16, 16}), S_OK);
    controls_.push_back(std::move(control));
    return testing::Impl(controls_.back());
  }

  // Handles the host thread's messages (those the network thread sends
  // included) until `done` holds.  The patience is real time: the manual
  // clock would never end the wait of a test that fails.
  bool PumpUntil(const std::function<bool()>& done) { return winport::testing::PumpUntilPatient(done, kPatience); }
  bool WaitForState(const TalkwaveCtrl& control, RadioState state) {
    return PumpUntil([&] { return control.state() == state; });
  }
  // Moves the clock and fires the timers that came due.
  void Advance(std::int64_t ms) {
    clock_->Advance(ms);
    PumpPending();
  }
  void Send(const Bytes& bytes) { ASSERT_EQ(server_.Send(bytes), 1u); }
  void SendVoice() { Send(broadcast_sim::VoiceFrame(voice_.NextBlock())); }
  // Sends a frame that counts as traffic and waits until the control has
  // heard it.
  void SendHeard(TalkwaveCtrl& control, const Bytes& frame) {
    const int before = control.alive_count();
    Send(frame);
    ASSERT_TRUE(PumpUntil([&] { return control.alive_count() > before; }));
  }
  void Speak(TalkwaveCtrl& control) { SendHeard(control, broadcast_sim::VoiceFrame(voice_.NextBlock())); }
  bool Connected(std::size_t accepted) { return server_.WaitForAccepted(accepted, kPatience) && server_.WaitForClients(1, kPatience); }

  winport::testing::ScopedManualClock clock_;
  winport::testing::ScopedResponder responder_;
  std::shared_ptr<CaptureWaveSink> sink_ = std::make_shared<CaptureWaveSink>();
  broadcast_sim::BroadcastServer server_;
  broadcast_sim::VoiceSource voice_;
  winport::testing::RecordingWindow host_;
  std::vector<ComPtr<ITalkwaveCtrl>> controls_;
};

void ExpectLook(const TalkwaveCtrl& control, UINT icon, std::string_view tooltip) {
  EXPECT_EQ(control.status_button().icon(), icon);
  EXPECT_EQ(LoadString(control.status_button().tooltip()), tooltip);
}

TEST_F(StatusMachineTest, VoiceSilenceAndTheAliveCheck) {
  TalkwaveCtrl& control = Embed();
  EXPECT_EQ(control.state(), STATE_CONNECTED);
  ExpectLook(control, IDI_CONNECTED, "vantor radio onair");
  ASSERT_TRUE(Connected(1));

  Speak(control);  // t=0
  ExpectLook(control, IDI_ON_AIR, "vantor radio onair");
  Advance(1000);
  Speak(control);  // t=1000: a block every second keeps the broadcast on air
  Advance(1000);   // t=2000: the alive check sees traffic
  EXPECT_EQ(control.state(), STATE_ON_AIR);
  Advance(999);
  EXPECT_EQ(control.state(), STATE_ON_AIR);
  Advance(1);  // t=3000: 2000 ms of silence
  EXPECT_EQ(control.state(), STATE_CONNECTED);

  Advance(1000);  // t=4000: no voice, no heartbeat for one alive period
  EXPECT_EQ(control.state(), STATE_OFF_AIR);
  ExpectLook(control, IDI_OFF_AIR, "offair");
  for (int i = 0; i < 5; ++i) Advance(2000);
  EXPECT_EQ(control.state(), STATE_OFF_AIR);
  EXPECT_EQ(server_.accepted_count(), 1u) << "the socket is still open: no reconnect";

  // A heartbeat counts as traffic at the next alive check.
  SendHeard(control, broadcast_sim::HeartbeatFrame());
  EXPECT_EQ(control.state(), STATE_OFF_AIR);
  Advance(2000);
  EXPECT_EQ(control.state(), STATE_CONNECTED);
}

TEST_F(StatusMachineTest, ALostConnectionIsClosedAtOnceAndRetriedAfterASecond) {
  TalkwaveCtrl& control = Embed();
  ASSERT_TRUE(Connected(1));
  Speak(control);
  server_.EndStreams();
  ASSERT_TRUE(WaitForState(control, STATE_OFF_AIR));
  PumpPending();  // what the control does next on its own
  EXPECT_TRUE(server_.WaitForNoClients(kPatience)) << "the control's end is closed before the reconnect is due";
  Advance(999);
  EXPECT_EQ(server_.accepted_count(), 1u);
  Advance(1);
  EXPECT_EQ(control.state(), STATE_CONNECTED);
  ASSERT_TRUE(Connected(2));
  Speak(control);
  EXPECT_EQ(control.state(), STATE_ON_AIR);
}

TEST_F(StatusMachineTest, AFrameThatShouldNeverComeMakesTheControlReconnect) {
  TalkwaveCtrl& control = Embed();
  ASSERT_TRUE(Connected(1));
  broadcast_sim::FrameFields odd;
  odd.type = 7;
  odd.payload = Bytes(100, 0);
  Send(broadcast_sim::EncodeFrame(odd));
  ASSERT_TRUE(WaitForState(control, STATE_OFF_AIR));
  Advance(1000);
  EXPECT_EQ(control.state(), STATE_CONNECTED);
  ASSERT_TRUE(Connected(2)) << "the old connection was closed and a new one made";
}

TEST_F(StatusMachineTest, DisconnectReconnectsByItselfAndCloseConnectDoesNot) {
  TalkwaveCtrl& control = Embed();
  ASSERT_TRUE(Connected(1));
  EXPECT_EQ(control.disconnect(), S_OK);
  EXPECT_EQ(control.state(), STATE_PAUSED);
  ExpectLook(control, IDI_PAUSED, "paused");
  Advance(2000);  // the alive check finds no traffic and no socket
  EXPECT_EQ(control.state(), STATE_OFF_AIR);
  Advance(2000);
  Advance(2000);
  EXPECT_EQ(server_.accepted_count(), 1u);
  Advance(1000);  // t=7000
  EXPECT_EQ(control.state(), STATE_CONNECTED);
  ASSERT_TRUE(Connected(2));

  Speak(control);
  EXPECT_EQ(control.CloseConnect(), S_OK);
  EXPECT_EQ(control.state(), STATE_PAUSED);
  for (int i = 0; i < 15; ++i) Advance(2000);
  EXPECT_EQ(control.state(), STATE_PAUSED);
  EXPECT_EQ(server_.accepted_count(), 2u);
}

TEST_F(StatusMachineTest, TheStatusButtonPausesAndResumes) {
  TalkwaveCtrl& control = Embed([](ITalkwaveCtrl& c) { c.put_connecttoserver(0); });
  EXPECT_EQ(control.state(), STATE_PAUSED);
  ExpectLook(control, IDI_PAUSED, "paused");
  EXPECT_EQ(server_.accepted_count(), 0u);
  const auto click = [&] { SendMessage(control.hwnd(), WM_COMMAND, MAKELONG(kStatusButtonId, BN_CLICKED), 0); };

  click();
  EXPECT_EQ(control.state(), STATE_CONNECTED);
  ASSERT_TRUE(Connected(1));
  click();  // connected, not on air: nothing
  EXPECT_EQ(control.state(), STATE_CONNECTED);
  Speak(control);
  click();
  EXPECT_EQ(control.state(), STATE_PAUSED);
  for (int i = 0; i < 5; ++i) Advance(2000);
  EXPECT_EQ(control.state(), STATE_PAUSED);
  EXPECT_EQ(server_.accepted_count(), 1u);
}

TEST_F(StatusMachineTest, OnlyTheFirstControlConnectsAndPlays) {
  TalkwaveCtrl& first = Embed();
  TalkwaveCtrl& second = Embed();
  EXPECT_TRUE(first.is_first_instance());
  EXPECT_TRUE(first.has_player());
  EXPECT_FALSE(second.is_first_instance());
  EXPECT_FALSE(second.has_player());
  EXPECT_EQ(second.state(), STATE_OFF_AIR);
  ExpectLook(second, IDI_OFF_AIR, "offair");
  SendMessage(second.hwnd(), WM_COMMAND, MAKELONG(kStatusButtonId, BN_CLICKED), 0);
  for (int i = 0; i < 5; ++i) Advance(2000);
  EXPECT_EQ(second.state(), STATE_OFF_AIR);
  ASSERT_TRUE(Connected(1));
  EXPECT_EQ(server_.accepted_count(), 1u);

  // Once the first is gone, a new control is the first again.
  ComPtr<IOleObject>::Query(controls_[0].get(), IID_IOleObject)->Close(OLECLOSE_NOSAVE);
  controls_.erase(controls_.begin());
  EXPECT_TRUE(Embed().is_first_instance());
}

TEST_F(StatusMachineTest, AFailedStartIsRetriedEveryFiveSeconds) {
  std::uint16_t port = 0;
  {
    broadcast_sim::BroadcastServer gone;
    port = gone.port();
  }
  TalkwaveCtrl& control = Embed([&](ITalkwaveCtrl& c) { c.put_serverPort(port); });
  EXPECT_EQ(control.state(), STATE_OFF_AIR);
  Advance(5000);
  EXPECT_EQ(control.state(), STATE_OFF_AIR);
  broadcast_sim::BroadcastServer late(port);
  ASSERT_TRUE(late.ok());
  Advance(4999);
  EXPECT_EQ(control.state(), STATE_OFF_AIR);
  Advance(1);
  EXPECT_EQ(control.state(), STATE_CONNECTED);
  EXPECT_TRUE(late.WaitForAccepted(1, kPatience));
}

TEST_F(StatusMachineTest, AGarbageLengthAndACutFrameAreSurvived) {
  TalkwaveCtrl& control = Embed();
  ASSERT_TRUE(Connected(1));
  Speak(control);
  broadcast_sim::FrameFields garbage;
  garbage.type = broadcast_sim::kTypeVoice;
  garbage.trailing_bytes = 5000;
  Send(broadcast_sim::EncodeFrame(garbage));
  Speak(control);
  EXPECT_EQ(control.state(), STATE_ON_AIR);

  // The stream stalls in the middle of a frame.
  const broadcast_sim::VoiceBlock block = voice_.NextBlock();
  const Bytes frame = broadcast_sim::VoiceFrame(block);
  Send(Bytes(frame.begin(), frame.begin() + 400));
  Advance(2000);  // silence
  EXPECT_EQ(control.state(), STATE_CONNECTED);
  Advance(2000);  // no traffic: off air, but the socket is open
  EXPECT_EQ(control.state(), STATE_OFF_AIR);
  Advance(6000);
  EXPECT_EQ(server_.accepted_count(), 1u);
  // The rest comes: the frame is completed, not read from its middle.
  SendHeard(control, Bytes(frame.begin() + 400, frame.end()));
  EXPECT_EQ(control.state(), STATE_ON_AIR);
  EXPECT_TRUE(responder_->boxes().empty());
}

TEST_F(StatusMachineTest, VoicePlaysAsLibspeexDecodesIt) {
  TalkwaveCtrl& control = Embed();
  ASSERT_TRUE(Connected(1));
  ASSERT_TRUE(sink_->WaitForBuffers(1, kPatience));  // silence while the queue fills
  std::vector<broadcast_sim::VoiceBlock> blocks;
  for (int i = 0; i < 3; ++i) {
    blocks.push_back(voice_.NextBlock());
    SendHeard(control, broadcast_sim::VoiceFrame(blocks.back()));
  }
  Advance(50);
  ASSERT_TRUE(sink_->WaitForBuffers(2, kPatience));
  Advance(500);
  ASSERT_TRUE(sink_->WaitForBuffers(3, kPatience));
  Advance(500);
  ASSERT_TRUE(sink_->WaitForBuffers(4, kPatience));
  const auto played = sink_->buffers();
  EXPECT_EQ(played[0].bytes, Bytes(800, 0));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(played[1 + i].bytes, testing::LittleEndianBytes(testing::ReferenceDecode(blocks[i])));
  }
}

TEST_F(StatusMachineTest, SoundFramesStopAndStartPlayback) {
  DebugOutputCapture debug;
  TalkwaveCtrl& control = Embed();
  ASSERT_TRUE(Connected(1));
  SendVoice();
  Send(broadcast_sim::SoundFrame(false));
  Send(broadcast_sim::SoundFrame(true));
  ASSERT_TRUE(PumpUntil([&] { return debug.lines().size() >= 3; }));
  const auto lines = debug.lines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{"SOUND OFF", "SOUND ON"}));
  EXPECT_EQ(control.state(), STATE_ON_AIR);
}

TEST_F(StatusMachineTest, SoundOnAfterADrySpellPlaysTheNextBlockWhole) {
  DebugOutputCapture debug;
  TalkwaveCtrl& control = Embed();
  ASSERT_TRUE(Connected(1));
  ASSERT_TRUE(sink_->WaitForBuffers(1, kPatience));  // t=0: silence while the queue fills
  for (int i = 0; i < 3; ++i) Speak(control);
  const auto played_after = [&](std::int64_t ms, std::size_t count) {
    Advance(ms);
    ASSERT_TRUE(sink_->WaitForBuffers(count, kPatience));
  };
  // Each step ends when the next buffer starts, after the refill of the one
  // that came back.
  played_after(50, 2);   // t=50: the first block, the second behind it
  played_after(500, 3);  // t=550: the second, the third behind it
  played_after(500, 4);  // t=1050: the third; the queue is dry: 50 ms of silence behind it
  played_after(500, 5);  // t=1550: that silence, and another underrun
  played_after(50, 6);   // t=1600: and another

  // The broadcaster turns the sound on again and speaks.
  Send(broadcast_sim::SoundFrame(true));
  ASSERT_TRUE(PumpUntil([&] {
    const auto lines = debug.lines();
    return std::find(lines.begin(), lines.end(), "SOUND ON") != lines.end();
  }));
  const broadcast_sim::VoiceBlock block = voice_.NextBlock();
  SendHeard(control, broadcast_sim::VoiceFrame(block));
  played_after(50, 7);  // t=1650: the block goes in behind the last silence
  played_after(50, 8);  // t=1700: and plays
  const auto played = sink_->buffers();
  ASSERT_GE(played.size(), 8u);
  EXPECT_EQ(played[4].bytes, Bytes(800, 0));
  EXPECT_EQ(played[7].bytes.size(), 8000u) << "not cut short by the underruns before the sound came on";
  EXPECT_EQ(played[7].bytes, testing::LittleEndianBytes(testing::ReferenceDecode(block)));
}

TEST_F(StatusMachineTest, WithoutASoundDeviceTheControlStillWorks) {
  SetWaveOutSink(nullptr);
  TalkwaveCtrl& control = Embed();
  EXPECT_FALSE(control.has_player());
  ASSERT_TRUE(Connected(1));
  Speak(control);
  Send(broadcast_sim::SoundFrame(false));
  Send(broadcast_sim::ShowBoardFrame());
  ASSERT_TRUE(PumpUntil([&] { return control.board_shown(); }));
  Send(broadcast_sim::HideBoardFrame());
  ASSERT_TRUE(PumpUntil([&] { return !control.board_shown(); }));
  EXPECT_EQ(control.state(), STATE_ON_AIR);
}

TEST_F(StatusMachineTest, TheServerShowsFillsAndHidesTheBoard) {
  TalkwaveCtrl& control = Embed();
  ASSERT_TRUE(Connected(1));
  Send(broadcast_sim::ShowBoardFrame());
  ASSERT_TRUE(PumpUntil([&] { return control.board_shown(); }));
  EXPECT_TRUE(winport::IsWindowVisible(control.board().hwnd()));
  const std::vector<broadcast_sim::BoardShape> shapes = broadcast_sim::SampleBoard();
  std::uint32_t id = 0;
  for (const broadcast_sim::BoardShape& shape : shapes) {
    for (const std::string& fragment : broadcast_sim::SplitBoardMessage(broadcast_sim::EncodeBoardShape(shape), ++id, 300)) {
      Send(broadcast_sim::BoardFrame(Bytes(fragment.begin(), fragment.end())));
    }
  }
  // Board fragments reach the board on the network thread and wake nothing
  // here; the heartbeat behind them does, once they are in.
  Send(broadcast_sim::HeartbeatFrame());
  ASSERT_TRUE(PumpUntil([&] { return control.board().shape_count() == shapes.size(); }));
  // The first sample, a yellow rectangle, shows in the view.
  EXPECT_EQ(control.board().Snapshot().GetPixel(50, 40), winport::RGB(255, 255, 0));
  Send(broadcast_sim::HideBoardFrame());
  ASSERT_TRUE(PumpUntil([&] { return !control.board_shown(); }));
  EXPECT_FALSE(winport::IsWindowVisible(control.board().hwnd()));
  EXPECT_EQ(control.board().shape_count(), 0u);
}

TEST_F(StatusMachineTest, ErrorMessagesAreShownInABox) {
  TalkwaveCtrl& control = Embed([](ITalkwaveCtrl& c) { c.put_connecttoserver(0); });
  struct Case {
    WPARAM wParam;
    LPARAM lParam;
    const char* text;
  };
  const Case cases[] = {
      {1, 0, "Recieved bad audio packet"},
      {3, 0, "m_pCtrl doesn't exists"},
      {7, 9, "Default message: 7, 9"},
  };
  for (const Case& c : cases) SendMessage(control.hwnd(), UM_RADIO_ERROR, c.wParam, c.lParam);
  const auto boxes = responder_->boxes();
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(boxes[i].text, cases[i].text);
    EXPECT_EQ(boxes[i].caption, "Error");
    EXPECT_EQ(boxes[i].type, MB_OK);
  }
}

TEST_F(StatusMachineTest, ConnectByMethodStoresTheServerAndConnectsInAnyState) {
  TalkwaveCtrl& control = Embed([](ITalkwaveCtrl& c) {
    c.put_connecttoserver(0);
    c.put_serverPort(1);
  });
  EXPECT_EQ(control.connect("127.0.0.1", server_.port()), S_OK);
  EXPECT_EQ(control.state(), STATE_CONNECTED);
  ASSERT_TRUE(Connected(1));
  USHORT port = 0;
  control.get_serverPort(&port);
  EXPECT_EQ(port, server_.port());

  Speak(control);
  EXPECT_EQ(control.connect("", server_.port()), S_FALSE);
  EXPECT_EQ(control.state(), STATE_ON_AIR) << "a failed connect leaves the state";
}

}  // namespace
}  // namespace talkwave
