// The queue of decoded blocks and the double-buffered player, played through
// a capture sink on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pcm_chunk_queue.h"
#include "wave_out_player.h"
#include "winport/os/clock.h"
#include "winport/base/debug_output.h"
#include "winport/shell/message_box.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"

namespace talkwave {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The limit on each wait for the device, in real time. The manual clock moves only when a test
// advances it, so it could not end a wait for a buffer that fails to start.
constexpr auto kPatience = std::chrono::seconds(10);

// The default of 8000 bytes is one full player buffer, which lasts 500 ms in the timelines below.
// A uniform fill lets a played buffer be traced back to the block it came from.
Bytes Block(std::uint8_t fill, std::size_t size = 8000) { return Bytes(size, fill); }

TEST(PcmChunkQueueTest, PlaybackWaitsForThreeBlocksThenTakesAnyBlock) {
  PcmChunkQueue queue;
  // The 0xAA prefill shows that a failed Fetch really writes zeros and does not just leave the
  // buffer alone.
  Bytes out(8000, 0xAA);
  EXPECT_FALSE(queue.Fetch(out));
  EXPECT_EQ(out, Block(0)) << "nothing to take fills zeros";
  queue.Push(Block(1));
  queue.Push(Block(2));
  EXPECT_FALSE(queue.Fetch(out));
  // A Fetch refused before the start takes nothing, so both blocks still count towards the three
  // that are needed.
  EXPECT_EQ(queue.count(), 2u);
  EXPECT_FALSE(queue.started());

  queue.Push(Block(3));
  EXPECT_TRUE(queue.Fetch(out));
  EXPECT_EQ(out, Block(1));
  EXPECT_TRUE(queue.started());
  EXPECT_TRUE(queue.Fetch(out));
  EXPECT_TRUE(queue.Fetch(out));
  EXPECT_EQ(out, Block(3));
  EXPECT_FALSE(queue.Fetch(out)) << "empty";
  queue.Push(Block(4));
  EXPECT_TRUE(queue.Fetch(out)) << "once started, a single block plays";

  queue.Push(Block(5));
  // Reset drops the waiting block and also clears the started state, so a lone block no longer
  // plays after it.
  queue.Reset();
  EXPECT_EQ(queue.count(), 0u);
  EXPECT_FALSE(queue.started());
}

TEST(PcmChunkQueueTest, HoldsAtMost400Blocks) {
  PcmChunkQueue queue;
  // The cast wraps the fill after 255, which does no harm because only the number of blocks
  // matters here.
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(queue.Push(Block(static_cast<std::uint8_t>(i), 4)));
  EXPECT_FALSE(queue.Push(Block(0xFF, 4))) << "the 401st is dropped";
  EXPECT_EQ(queue.count(), 400u);
}

TEST(PcmChunkQueueTest, ABlockIsCutOrPaddedToTheBufferAsked) {
  PcmChunkQueue queue;
  // Three blocks are needed just to get past the start threshold; only the first two are fetched.
  for (const std::size_t size : {std::size_t{10}, std::size_t{2}, std::size_t{4}}) queue.Push(Block(7, size));
  Bytes out(4, 0xAA);
  EXPECT_TRUE(queue.Fetch(out));
  EXPECT_EQ(out, Block(7, 4));
  EXPECT_TRUE(queue.Fetch(out));
  // The six bytes cut from the 10-byte block are gone. Had they been carried over, this buffer
  // would begin with four sevens instead of two sevens and two zeros.
  EXPECT_EQ(out, (Bytes{7, 7, 0, 0}));
}

class WaveOutPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winport::SetWaveOutSink(sink_);
  }
  // The player is closed while its capture sink is still installed, and only then is the global
  // sink replaced, so that later tests do not inherit this one. CloseWhilePlaying closes the
  // player itself, so Close must also work on a closed player.
  void TearDown() override {
    player_.Close();
    winport::SetWaveOutSink(std::make_shared<winport::NullWaveSink>());
  }
  // Moves the clock, then waits until the device has started `count`
  // buffers, so whatever the test does next comes after the refill.
  void AdvanceThenPlayed(std::int64_t ms, std::size_t count) {
    clock_->Advance(ms);
    ASSERT_TRUE(sink_->WaitForBuffers(count, kPatience));
  }
  // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. After
  // a timeout the list may be short, so callers check its size before indexing.
  std::vector<winport::CaptureWaveSink::Buffer> Played(std::size_t count) {
    EXPECT_TRUE(sink_->WaitForBuffers(count, kPatience));
    return sink_->buffers();
  }

  winport::testing::ScopedManualClock clock_;
  std::shared_ptr<winport::CaptureWaveSink> sink_ = std::make_shared<winport::CaptureWaveSink>();
  PcmChunkQueue queue_;
  // Holds a reference to queue_ and so must stay declared after it: members are destroyed in
  // reverse order, and the player has to go first.
  WaveOutPlayer player_{queue_};
};

TEST_F(WaveOutPlayerTest, SilenceUntilThreeBlocksThenBothBuffersCycleAndUnderrunsCatchUp) {
  winport::DebugOutputCapture debug;
  ASSERT_TRUE(player_.Open());
  player_.Start();
  // The first silence must have started before the clock moves, so that it is stamped 0 ms.
  ASSERT_TRUE(sink_->WaitForBuffers(1, kPatience));
  queue_.Push(Block(1));
  queue_.Push(Block(2));
  AdvanceThenPlayed(50, 2);  // t=50: two blocks are not enough
  queue_.Push(Block(3));
  AdvanceThenPlayed(50, 3);   // t=100: the third starts playback, both buffers go out
  AdvanceThenPlayed(500, 4);  // t=600
  AdvanceThenPlayed(500, 5);  // t=1100: the queue is empty: an underrun is written
  AdvanceThenPlayed(500, 6);  // t=1600: another
  queue_.Push(Block(4));
  queue_.Push(Block(5));
  AdvanceThenPlayed(50, 7);   // t=1650
  AdvanceThenPlayed(50, 8);   // t=1700
  AdvanceThenPlayed(450, 9);  // t=2150

  const auto played = Played(9);
  struct Expected {
    std::int64_t at_ms;
    std::size_t size;
    std::uint8_t fill;
  };
  // Silence is 800 bytes or 50 ms, a block 8000 bytes or 500 ms. The refills at 1100 and 1600 find
  // the queue empty and queue the silences heard at 1600 and 1650. Each of those two underruns
  // then shortens one later block by 800 bytes, so blocks 4 and 5 last 450 ms each and the 100 ms
  // of delay is made up.
  const Expected expected[] = {
      {0, 800, 0},    {50, 800, 0},    {100, 8000, 1},  {600, 8000, 2},  {1100, 8000, 3},
      {1600, 800, 0}, {1650, 800, 0},  {1700, 7200, 4}, {2150, 7200, 5},
  };
  ASSERT_GE(played.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(played[i].at_ms, expected[i].at_ms);
    EXPECT_EQ(played[i].bytes, Block(expected[i].fill, expected[i].size));
  }
  const auto lines = debug.lines();
  EXPECT_EQ(lines.front(), "!!! TALKWAVECLIENT !!! Format IS SUPPORTED !!!!");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "RADIO SECOND FRAME SENT ----- >"), 1);
}

TEST_F(WaveOutPlayerTest, StartWhilePlayingTakesNothingFromTheQueueAndForgetsTheUnderruns) {
  ASSERT_TRUE(player_.Open());
  for (std::uint8_t i = 1; i <= 3; ++i) queue_.Push(Block(i));
  player_.Start();
  EXPECT_EQ(queue_.count(), 1u) << "both buffers took a block";
  player_.Start();
  // A second Start that filled buffers again would have taken the last block and left 0.
  EXPECT_EQ(queue_.count(), 1u);
  EXPECT_TRUE(player_.playing());

  AdvanceThenPlayed(500, 2);  // t=500: the second block; the third goes in behind it
  AdvanceThenPlayed(500, 3);  // t=1000: the third; the queue is dry: an underrun
  EXPECT_EQ(player_.underruns(), 1);
  player_.Start();
  EXPECT_EQ(player_.underruns(), 0);
  EXPECT_TRUE(player_.playing());
}

TEST_F(WaveOutPlayerTest, StopLetsTheBuffersPlayOutAndEmptiesTheQueue) {
  ASSERT_TRUE(player_.Open());
  for (std::uint8_t i = 1; i <= 4; ++i) queue_.Push(Block(i));
  player_.Start();
  // Blocks 1 and 2 are already with the device, so Stop can discard only 3 and 4.
  player_.Stop();
  EXPECT_EQ(queue_.count(), 0u);
  ASSERT_TRUE(sink_->WaitForBuffers(1, kPatience));
  AdvanceThenPlayed(500, 2);
  // Advances the clock directly because no third buffer is due to start, so there is nothing to
  // wait for.
  clock_->Advance(500);  // t=1000: both buffers are back and stay back
  player_.Start();            // playback starts afresh, with silence
  const auto played = Played(3);
  // Exactly three: blocks 1 and 2, then the silence of the new start. A fourth would mean that a
  // discarded block was played.
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[1].bytes, Block(2));
  EXPECT_EQ(played[2].at_ms, 1000);
  EXPECT_EQ(played[2].bytes, Block(0, 800));
}

TEST_F(WaveOutPlayerTest, WithoutADeviceThePlayerStaysClosed) {
  winport::DebugOutputCapture debug;
  // Takes away the sink installed by SetUp, which works because the player has not been opened
  // yet.
  winport::SetWaveOutSink(nullptr);
  EXPECT_FALSE(player_.Open());
  EXPECT_FALSE(player_.is_open());
  player_.Start();
  EXPECT_FALSE(player_.playing());
  EXPECT_EQ(debug.lines(), std::vector<std::string>{"!!! TALKWAVECLIENT !!! Format NOT SUPPORTED !!!!"});
}

TEST_F(WaveOutPlayerTest, CloseWhilePlayingReturnsTheBuffersQuietly) {
  const winport::testing::ScopedResponder responder;
  ASSERT_TRUE(player_.Open());
  for (std::uint8_t i = 1; i <= 3; ++i) queue_.Push(Block(i));
  player_.Start();
  // Makes sure that the device is really playing a buffer when Close is called.
  ASSERT_TRUE(sink_->WaitForBuffers(1, kPatience));
  player_.Close();
  EXPECT_FALSE(player_.is_open());
  EXPECT_FALSE(sink_->is_open());
  EXPECT_TRUE(responder->boxes().empty()) << "neither \"Audio reset error\" nor \"Audio close error\"";
}

}  // namespace
}  // namespace talkwave
