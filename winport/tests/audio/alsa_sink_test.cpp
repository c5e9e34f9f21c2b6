// The desktop's sound through ALSA, played into a file device of the test's
// own ALSA configuration: what the device gets is what was written.
#include "winport/audio/alsa_sink.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "winport/base/debug_output.h"
#include "winport/testing/alsa_file_device.h"
#include "winport/testing/temp_sandbox.h"

namespace winport {
namespace {

// Counts finished buffers for a waiting test. The device is given this object's address as its
// instance value, so the object must stay alive until the device is closed.
struct Done {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  static void Callback(HWAVEOUT, UINT message, std::uintptr_t instance, std::uintptr_t, std::uintptr_t) {
    // Other messages are ignored, so `count` is the number of finished buffers alone.
    if (message != WOM_DONE) return;
    auto* self = reinterpret_cast<Done*>(instance);
    std::lock_guard lock(self->mutex);
    ++self->count;
    self->changed.notify_all();
  }
  // The count is checked before sleeping, so buffers that finished earlier are not missed. False
  // after ten seconds.
  bool WaitFor(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return count >= n; });
  }
};

class AlsaSinkTest : public testing::TempSandboxTest {
 protected:
  // Replaces the ALSA sink while device_ and the sandbox still exist; both go after TearDown.
  void TearDown() override {
    SetWaveOutSink(std::make_shared<NullWaveSink>());
    TempSandboxTest::TearDown();
  }
  // The base class is built first, so root() is ready here, and the device goes before its folder.
  testing::AlsaFileDevice device_{root()};
};

TEST_F(AlsaSinkTest, BuffersReachTheDeviceWholeAndInOrder) {
  SetWaveOutSink(std::make_shared<AlsaWaveSink>(testing::AlsaFileDevice::kDeviceName));
  const WAVEFORMATEX format = MakePcmFormat(1, 8000, 16);
  HWAVEOUT device = nullptr;
  Done done;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, &Done::Callback, reinterpret_cast<std::uintptr_t>(&done),
                        CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  std::vector<std::uint8_t> first(1600), second(800);
  // Rises by 7 and wraps at 256 (i = 37 gives 259, stored as 3), while the second buffer counts
  // down from 255, so swapped or lost data shows.
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<std::uint8_t>(255 - i);
  WAVEHDR a{.lpData = first.data(), .dwBufferLength = 1600};
  WAVEHDR b{.lpData = second.data(), .dwBufferLength = 800};
  for (WAVEHDR* header : {&a, &b}) {
    ASSERT_EQ(waveOutPrepareHeader(device, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // Both buffers must be finished before their headers are unprepared and the device is closed.
  ASSERT_TRUE(done.WaitFor(2));
  for (WAVEHDR* header : {&a, &b}) waveOutUnprepareHeader(device, header, sizeof(WAVEHDR));
  ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  std::string expected(first.begin(), first.end());
  expected.append(second.begin(), second.end());
  EXPECT_EQ(device_.Played(), expected);
}

TEST_F(AlsaSinkTest, AMissingDeviceRefusesTheOpenAndIsToldAtMostOnce) {
  SetWaveOutSink(std::make_shared<AlsaWaveSink>("quillon_no_such_device"));
  const DebugOutputCapture capture;
  const WAVEFORMATEX format = MakePcmFormat(1, 8000, 16);
  // Two attempts, since a message per failure would show only at the second.
  for (int i = 0; i < 2; ++i) {
    HWAVEOUT device = nullptr;
    EXPECT_NE(waveOutOpen(&device, WAVE_MAPPER, &format, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  }
  // No message at all passes as well.
  EXPECT_LE(capture.lines().size(), 1u);
}

}  // namespace
}  // namespace winport
