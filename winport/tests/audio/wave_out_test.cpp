// The wave-out stand-in: buffers play one after the other for as long as
// their bytes last, on the manual clock, and come back through the callback.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "winport/testing/faulty_file_system.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/os/clock.h"
#include "winport/audio/wave_out.h"

namespace winport {
namespace {

// A limit in real time, not on the manual clock. WaitFor returns as soon as its condition holds,
// so only a failing test spends the ten seconds.
constexpr auto kPatience = std::chrono::seconds(10);

// One sample is 2 bytes, so a second takes 8000 * 2 = 16000 bytes and 16 bytes last one
// millisecond. The buffer sizes in the tests follow from this: 8000 bytes last 500 ms and 800
// bytes last 50 ms.
WAVEFORMATEX Mono8k16() { return MakePcmFormat(1, 8000, 16); }

// What the device handed back, with the clock time of each return.
struct Returns {
  std::mutex mutex;
  std::condition_variable changed;
  // Kept in the order of the returns and guarded by the mutex, since the callback adds to it while
  // the test waits.
  std::vector<std::pair<WAVEHDR*, std::int64_t>> done;
  // Written again from the callback while this many rewrites are left.
  int rewrites = 0;

  // The instance value is the address of the Returns object that SetUp passed to waveOutOpen, and
  // param1 is the returned header. Messages other than WOM_DONE are dropped, so opening and
  // closing leave no entries.
  static void Callback(HWAVEOUT device, UINT message, std::uintptr_t instance, std::uintptr_t param1,
                       std::uintptr_t) {
    if (message != WOM_DONE) return;
    auto* self = reinterpret_cast<Returns*>(instance);
    auto* header = reinterpret_cast<WAVEHDR*>(param1);
    // Whether to write again is decided under the lock, but acted on after it is released.
    bool rewrite = false;
    {
      std::lock_guard<std::mutex> lock(self->mutex);
      self->done.emplace_back(header, GetClock().NowMs());
      rewrite = self->rewrites > 0;
      if (rewrite) --self->rewrites;
    }
    // Written with the lock released: the mutex is not recursive, so a write that led to another
    // callback on this thread would block on it forever.
    if (rewrite) waveOutWrite(device, header, sizeof(WAVEHDR));
    self->changed.notify_all();
  }

  // The predicate is tested under the lock before sleeping, so returns that came in before the
  // call count too. False means that the time ran out.
  bool WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kPatience, [&] { return done.size() >= count; });
  }
  // Returns a copy, so the caller can look through it without holding the lock.
  std::vector<std::pair<WAVEHDR*, std::int64_t>> Done() {
    std::lock_guard<std::mutex> lock(mutex);
    return done;
  }
};

// A prepared header over its own buffer.
struct Buffer {
  std::vector<std::uint8_t> bytes;
  WAVEHDR header;
  // The header points into this object's own vector. A copied Buffer would still point at the
  // source's bytes, and a Buffer must outlive its stay in the queue.
  Buffer(std::size_t size, std::uint8_t fill) : bytes(size, fill) {
    header.lpData = bytes.data();
    header.dwBufferLength = static_cast<DWORD>(size);
  }
};

// Opens one device per test on a manual clock and a capturing sink. The device holds the address
// of returns_, so it has to be closed in TearDown, before the members are destroyed.
class WaveOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the open, because waveOutOpen answers MMSYSERR_NODRIVER while there is no
    // sink.
    SetWaveOutSink(sink_);
    ASSERT_EQ(waveOutOpen(&device_, WAVE_MAPPER, &format_, &Returns::Callback,
                          reinterpret_cast<std::uintptr_t>(&returns_), CALLBACK_FUNCTION | WAVE_FORMAT_DIRECT),
              MMSYSERR_NOERROR);
  }
  void TearDown() override {
    if (device_ != nullptr) {
      // A close is refused while buffers are queued, so they are handed back first. Buffers local
      // to a test body are already destroyed here; a test that may leave one queued has to reset
      // the device itself.
      waveOutReset(device_);
      EXPECT_EQ(waveOutClose(device_), MMSYSERR_NOERROR);
    }
    SetWaveOutSink(std::make_shared<NullWaveSink>());
  }
  // Can be called again for a header that is already prepared: preparing it twice is expected to
  // succeed. A failed ASSERT leaves only this helper, not the calling test.
  void Write(Buffer& buffer) {
    ASSERT_EQ(waveOutPrepareHeader(device_, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device_, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }

  testing::ScopedManualClock clock_;
  std::shared_ptr<CaptureWaveSink> sink_ = std::make_shared<CaptureWaveSink>();
  WAVEFORMATEX format_ = Mono8k16();
  Returns returns_;
  // Null tells TearDown that there is nothing to close, either because the open failed or because
  // the test closed the device itself.
  HWAVEOUT device_ = nullptr;
};

TEST_F(WaveOutTest, BuffersPlayInTurnForAsLongAsTheirBytesLast) {
  Buffer half_second(8000, 1);
  Buffer fifty_ms(800, 2);
  Write(half_second);
  Write(fifty_ms);
  // The clock may move only after the device has started the first buffer; otherwise its start
  // could be stamped later than 0.
  ASSERT_TRUE(sink_->WaitForBuffers(1, kPatience));
  EXPECT_TRUE(sink_->is_open());
  EXPECT_EQ(sink_->format().nAvgBytesPerSec, 16000u);

  clock_->Advance(500);
  ASSERT_TRUE(returns_.WaitFor(1));
  clock_->Advance(50);
  ASSERT_TRUE(returns_.WaitFor(2));

  const auto played = sink_->buffers();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].at_ms, 0);
  EXPECT_EQ(played[0].bytes, half_second.bytes);
  EXPECT_EQ(played[1].at_ms, 500) << "the second buffer follows the first without a gap";
  EXPECT_EQ(played[1].bytes, fifty_ms.bytes);
  const auto done = returns_.Done();
  EXPECT_EQ(done[0].first, &half_second.header);
  // The stamp is taken when the callback runs, so only a lower bound is asked for. The exact start
  // times come from the sink.
  EXPECT_GE(done[0].second, 500);
  EXPECT_EQ(done[1].first, &fifty_ms.header);
  EXPECT_GE(done[1].second, 550);
  // A returned buffer is marked done and no longer queued; the mask leaves out other flags, such
  // as the prepared one.
  EXPECT_EQ(half_second.header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
}

TEST_F(WaveOutTest, TheCallbackCanWriteTheNextBufferAndALateBufferStartsAtOnce) {
  Buffer buffer(800, 3);
  // One write from the test and two from the callback make the three rounds of the loop, starting
  // at 0, 50 and 100 ms.
  returns_.rewrites = 2;
  Write(buffer);
  for (std::size_t round = 1; round <= 3; ++round) {
    // The clock moves only once the device plays the buffer.
    ASSERT_TRUE(sink_->WaitForBuffers(round, kPatience));
    clock_->Advance(50);
    ASSERT_TRUE(returns_.WaitFor(round));
  }
  clock_->Advance(1000);  // nothing to play: an underrun
  Write(buffer);
  ASSERT_TRUE(sink_->WaitForBuffers(4, kPatience));
  const auto played = sink_->buffers();
  EXPECT_EQ(played[1].at_ms, 50);
  EXPECT_EQ(played[2].at_ms, 100);
  // The loop ends at 150 ms and the pause adds 1000. The late buffer starts at the time it is
  // written, not at 150 where the previous one ended.
  EXPECT_EQ(played[3].at_ms, 1150);
  EXPECT_EQ(waveOutReset(device_), MMSYSERR_NOERROR);  // the buffer goes before the device
}

// The clock never moves here, so both buffers stay queued and the three refusals do not depend on
// timing.
TEST_F(WaveOutTest, ResetReturnsEveryQueuedBufferBeforeItReturns) {
  Buffer first(8000, 1);
  Buffer second(8000, 2);
  Write(first);
  Write(second);
  EXPECT_EQ(waveOutUnprepareHeader(device_, &first.header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutWrite(device_, &first.header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(device_), WAVERR_STILLPLAYING);

  EXPECT_EQ(waveOutReset(device_), MMSYSERR_NOERROR);
  // Read without waiting: both callbacks must have run by the time waveOutReset returns.
  const auto done = returns_.Done();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].first, &first.header);
  EXPECT_EQ(done[1].first, &second.header);
  EXPECT_EQ(waveOutUnprepareHeader(device_, &first.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutWrite(device_, &first.header, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
}

TEST_F(WaveOutTest, FormatsDevicesAndHandlesAreChecked) {
  // A query only asks whether the format would be accepted, so it needs no place for a handle.
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &format_, nullptr, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  WAVEFORMATEX odd = format_;
  // Contradicts the other fields: 8000 samples of 2 bytes need 16000 bytes a second.
  odd.nAvgBytesPerSec = 8000;
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &odd, nullptr, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
  HWAVEOUT other = nullptr;
  EXPECT_EQ(waveOutOpen(&other, 7, &format_, nullptr, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);

  EXPECT_EQ(Mono8k16().nBlockAlign, 2);
  EXPECT_EQ(Mono8k16().nAvgBytesPerSec, 16000u);
  WAVEOUTCAPS caps;
  ASSERT_EQ(waveOutGetDevCaps(device_, &caps), MMSYSERR_NOERROR);
  EXPECT_NE(caps.dwSupport & WAVECAPS_PLAYBACKRATE, 0u);
  EXPECT_EQ(waveOutSetPlaybackRate(device_, 0x10000), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutSetPitch(device_, 0x20000), MMSYSERR_INVALPARAM);

  // Taking the sink away stops new opens only; the device opened in SetUp can still be closed
  // below.
  SetWaveOutSink(nullptr);
  EXPECT_EQ(waveOutOpen(&other, WAVE_MAPPER, &format_, nullptr, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);

  ASSERT_EQ(waveOutClose(device_), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(device_), MMSYSERR_INVALHANDLE);
  // Keeps TearDown from closing the handle a second time, which would fail its expectation.
  device_ = nullptr;
}

class WavFileSinkTest : public testing::TempSandboxTest {};

TEST_F(WavFileSinkTest, WritesAWavFileWhoseSizesAreCompleteAfterEachBuffer) {
  const std::filesystem::path path = root() / "out.wav";
  WavFileSink sink(path);
  ASSERT_TRUE(sink.Open(Mono8k16()));
  sink.Play(std::vector<std::uint8_t>(6, 0x11), 0);
  sink.Play(std::vector<std::uint8_t>(4, 0x22), 0);
  // Read while the sink is still open, so the sizes must have been brought up to date by Play and
  // not by Close.
  const std::string bytes = ReadHostFile("out.wav");
  ASSERT_EQ(bytes.size(), 44u + 10u);
  // Puts four bytes together, lowest first. Each goes through uint8_t because a plain char may be
  // signed, and a byte such as 0x80 would then fill the higher bits with ones.
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 of header, plus 10 of
  // sound.
  EXPECT_EQ(u32(4), 36u + 10u);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  // Two 16-bit fields read at once: the format tag in the low half and the channel count in the
  // high half.
  EXPECT_EQ(u32(20), 0x00010001u) << "PCM, one channel";
  EXPECT_EQ(u32(24), 8000u);
  EXPECT_EQ(u32(28), 16000u);
  EXPECT_EQ(u32(32), 0x00100002u) << "block alignment 2, 16 bits";
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(u32(40), 10u);
  EXPECT_EQ(bytes.substr(44), std::string(6, '\x11') + std::string(4, '\x22'));
  sink.Close();

  // The directory does not exist and the sink does not create it, so the open fails.
  WavFileSink nowhere(root() / "missing" / "out.wav");
  EXPECT_FALSE(nowhere.Open(Mono8k16()));
}

TEST_F(WavFileSinkTest, OnAFullDiskTheSizesCountOnlyTheSoundThatWasWritten) {
  const auto faults = std::make_shared<testing::FaultyFileSystem>();
  const testing::ScopedFileSystem installed(faults);
  // The header, six bytes of sound and the two sizes fit; nothing after them.
  faults->FillDiskAfter(root(), 44 + 6 + 4 + 4);
  WavFileSink sink(root() / "out.wav");
  ASSERT_TRUE(sink.Open(Mono8k16()));
  sink.Play(std::vector<std::uint8_t>(6, 0x11), 0);
  // The allowance of 58 bytes is used up by now, so these four bytes are not stored.
  sink.Play(std::vector<std::uint8_t>(4, 0x22), 0);
  sink.Close();
  const std::string bytes = ReadHostFile("out.wav");
  // The file holds 50 bytes, not 58: rewriting the two sizes uses up the allowance without making
  // the file longer.
  ASSERT_EQ(bytes.size(), 44u + 6u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[40]), 6u) << "the data size names what is there";
  // 36 + 6 = 42 fits in one byte, so the lowest byte of the little-endian size is enough to
  // compare.
  EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 36u + 6u);
}

}  // namespace
}  // namespace winport
