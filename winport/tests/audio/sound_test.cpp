// sndPlaySound plays a wave file on the wave-out device and records what was
// asked for.
#include <gtest/gtest.h>

#include "winport/audio/sound.h"
#include "winport/audio/wave_out.h"
#include "winport/base/bytes.h"
#include "winport/testing/temp_sandbox.h"

namespace winport {
namespace {

// A RIFF WAVE file of 16-bit mono PCM at 8000 samples a second.
std::string WaveFile(const std::vector<std::uint8_t>& samples) {
  std::vector<std::uint8_t> file(44 + samples.size());
  const MutableByteView out(file.data(), file.size());
  std::copy_n("RIFF", 4, file.begin());
  little_endian::Store32(out, 4, static_cast<std::uint32_t>(36 + samples.size()));
  std::copy_n("WAVEfmt ", 8, file.begin() + 8);
  little_endian::Store32(out, 16, 16);
  little_endian::Store16(out, 20, WAVE_FORMAT_PCM);
  little_endian::Store16(out, 22, 1);
  little_endian::Store32(out, 24, 8000);
  little_endian::Store32(out, 28, 16000);
  little_endian::Store16(out, 32, 2);
  little_endian::Store16(out, 34, 16);
  std::copy_n("data", 4, file.begin() + 36);
  little_endian::Store32(out, 40, static_cast<std::uint32_t>(samples.size()));
  std::copy(samples.begin(), samples.end(), file.begin() + 44);
  return std::string(file.begin(), file.end());
}

class SoundTest : public testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    SetWaveOutSink(sink_);
    ClearPlayedSounds();
  }
  void TearDown() override {
    sndPlaySound(nullptr, SND_ASYNC);
    ClearPlayedSounds();
    SetWaveOutSink(std::make_shared<NullWaveSink>());
    TempSandboxTest::TearDown();
  }
  std::shared_ptr<CaptureWaveSink> sink_ = std::make_shared<CaptureWaveSink>();
};

TEST_F(SoundTest, AWaveFilePlaysWhileTheCallerGoesOn) {
  std::vector<std::uint8_t> samples(1600);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i % 251);
  WriteHostFile("C/alarm.wav", WaveFile(samples));
  EXPECT_EQ(sndPlaySound("C:\\alarm.wav", SND_ASYNC | SND_NODEFAULT), TRUE);
  ASSERT_TRUE(sink_->WaitForBuffers(1, std::chrono::seconds(10)));
  EXPECT_EQ(sink_->buffers()[0].bytes, samples);
  EXPECT_EQ(sink_->format().nSamplesPerSec, 8000u);
  // The next sound stops this one and plays in its place.
  EXPECT_EQ(sndPlaySound("C:\\alarm.wav", SND_ASYNC), TRUE);
  ASSERT_TRUE(sink_->WaitForBuffers(2, std::chrono::seconds(10)));
}

TEST_F(SoundTest, WhatIsNoWaveIsNotPlayedAndEveryCallIsRecorded) {
  WriteHostFile("C/not-a-wave.wav", "RIFF");
  EXPECT_EQ(sndPlaySound("C:\\not-a-wave.wav", SND_ASYNC), FALSE);
  EXPECT_EQ(sndPlaySound("C:\\missing.wav", SND_ASYNC), FALSE);
  EXPECT_EQ(sndPlaySound(nullptr, SND_SYNC), FALSE);
  EXPECT_TRUE(sink_->buffers().empty());
  const std::vector<PlayedSound> played = PlayedSounds();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[0].file, "C:\\not-a-wave.wav");
  EXPECT_EQ(played[0].flags, SND_ASYNC);
  EXPECT_EQ(played[2].file, "");
  ClearPlayedSounds();
  EXPECT_TRUE(PlayedSounds().empty());
}

}  // namespace
}  // namespace winport
