// sndPlaySound records what was asked for and tells whether the file exists.
#include <gtest/gtest.h>

#include "winport/testing/temp_sandbox.h"
#include "winport/audio/sound.h"

namespace winport {
namespace {

class SoundTest : public testing::TempSandboxTest {};

TEST_F(SoundTest, RecordsEveryCallAndFindsTheFile) {
  WriteHostFile("C/alarm.wav", "RIFF");
  // The record outlives a single call, so it is emptied first; plays left from before would break
  // the count of three below.
  ClearPlayedSounds();
  EXPECT_EQ(sndPlaySound("C:\\alarm.wav", SND_ASYNC), TRUE);
  EXPECT_EQ(sndPlaySound("C:\\missing.wav", SND_ASYNC), FALSE);
  // A null name fails like a missing file, yet it is still recorded, as an entry with an empty
  // name (index 2 below).
  EXPECT_EQ(sndPlaySound(nullptr, SND_SYNC), FALSE);
  const std::vector<PlayedSound> played = PlayedSounds();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[0].file, "C:\\alarm.wav");
  EXPECT_EQ(played[0].flags, SND_ASYNC);
  EXPECT_EQ(played[2].file, "");
  ClearPlayedSounds();
  EXPECT_TRUE(PlayedSounds().empty());
}

}  // namespace
}  // namespace winport
