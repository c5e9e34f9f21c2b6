// A stand-in for the keyboard protection library kdfapi2.dll: the calls the
// launcher binds by name.  There is no keyboard driver to start here; the
// library remembers what it was told, and kdfStandInLog gives that back as
// one line per call, so a caller can see what the launcher did.  Starting
// succeeds unless the start options are 0.
#include <mutex>
#include <string>

#include "winport/base/export.h"
#include "winport/base/text.h"

namespace {

std::mutex log_mutex;
std::string call_log;

void Log(const std::string& line) {
  const std::lock_guard lock(log_mutex);
  call_log += line + "\n";
}

}  // namespace

WINPORT_EXPORT int kdfAutoStart(int a, int b, int options) {
  return winport::GuardExport("kdfAutoStart", 0, [&] {
    Log(winport::Format("kdfAutoStart %d %d 0x%08X", a, b, static_cast<unsigned>(options)));
    return options != 0 ? 1 : 0;
  });
}

WINPORT_EXPORT int kdfGetVersion() { return 1; }
WINPORT_EXPORT int kdfProtectModeOn() { return 1; }
WINPORT_EXPORT int kdfProtectModeCheck() { return 1; }

WINPORT_EXPORT int kdfSetImageDir(const char* folder) {
  return winport::GuardExport("kdfSetImageDir", 0, [&] {
    Log(std::string("kdfSetImageDir ") + (folder != nullptr ? folder : ""));
    return 1;
  });
}

WINPORT_EXPORT int kdfExOption(int option, int, int, int) {
  return winport::GuardExport("kdfExOption", 0, [&] {
    Log(winport::Format("kdfExOption %d", option));
    return 1;
  });
}

WINPORT_EXPORT int kdfAutoStartClean() {
  return winport::GuardExport("kdfAutoStartClean", 0, [] {
    Log("kdfAutoStartClean");
    return 1;
  });
}

// The calls so far; the text stays valid until the next call.
WINPORT_EXPORT const char* kdfStandInLog() {
  static std::string copy;
  const std::lock_guard lock(log_mutex);
  copy = call_log;
  return copy.c_str();
}
