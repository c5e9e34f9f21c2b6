// sndPlaySound: the platform's one-call sound player for a wave file.
//
// Every call is recorded (file name and flags, in order), so tests and the
// demo read what a program asked to play.  No sound is produced: the
// programs of this system use it only for alert sounds, which a headless run
// does not hear.  It gives TRUE when the named file exists, FALSE otherwise,
// as the platform does for a file it cannot find.  Any thread may call it.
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
