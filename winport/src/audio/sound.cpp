/*
 * Records requests to play sound files in a process-wide list under one mutex and plays nothing.
 */
#include "winport/audio/sound.h"

#include <mutex>

#include "winport/os/file.h"

namespace winport {

namespace {

std::mutex& SoundMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<PlayedSound>& Played() {
  static std::vector<PlayedSound> played;
  return played;
}

}  // namespace

BOOL sndPlaySound(const char* file, UINT flags) {
  const std::string name = file ? file : "";
  {
    const std::lock_guard lock(SoundMutex());
    // Logged before the file is looked for, so a null or missing name is recorded too, null as an
    // empty name.
    Played().push_back({name, flags});
  }
  return !name.empty() && IsFile(name) ? TRUE : FALSE;
}

std::vector<PlayedSound> PlayedSounds() {
  const std::lock_guard lock(SoundMutex());
  // The copy is made while the lock is still held.
  return Played();
}

void ClearPlayedSounds() {
  const std::lock_guard lock(SoundMutex());
  Played().clear();
}

}  // namespace winport
