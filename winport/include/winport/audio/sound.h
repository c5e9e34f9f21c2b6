// sndPlaySound: the platform's one-call sound player for a wave file.
//
// The file (a RIFF WAVE of linear PCM) plays on the wave-out device behind
// WAVE_MAPPER (wave_out.h: the desktop's sound unless a sink is set): with
// SND_ASYNC the call returns as the sound starts, otherwise when it has
// ended.  One sound plays at a time: a new call stops the one playing, and a
// call without a file only stops it.  It gives TRUE when the sound plays,
// FALSE for a file that is missing or no playable wave, or when no device
// could be opened.  Every call is recorded as well (file name and flags, in
// order), so tests and the demo read what a program asked to play.  Any
// thread may call it.
#ifndef WINPORT_SOUND_H_
#define WINPORT_SOUND_H_

#include <string>
#include <vector>

#include "winport/base/types.h"

namespace winport {

constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;

struct PlayedSound {
  std::string file;
  UINT flags = 0;
};

BOOL sndPlaySound(const char* file, UINT flags);

// Every sndPlaySound call of the process so far, oldest first.
std::vector<PlayedSound> PlayedSounds();
void ClearPlayedSounds();

}  // namespace winport

#endif  // WINPORT_SOUND_H_
