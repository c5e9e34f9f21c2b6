/*
 * Keeps the process's run-time path behind a mutex and reads and writes the link tags in an ini
 * file below it. Reads go to the thread's snapshot when one lives, otherwise to the file. Writes
 * go straight to the file, so a snapshot that has already loaded its tags keeps answering the old
 * value.
 */
#include <mutex>

#include "link_snapshot.h"
#include "terminal/linkboard/linkboard.h"
#include "winport/os/ini.h"

namespace terminal {
namespace {

std::mutex& RunTimePathMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& RunTimePathValue() {
  static std::string path = "C:\\Program Files\\VelcorCommon";
  return path;
}

}  // namespace

std::string LinkTagFile() { return GetRunTimePath() + "\\System\\VQLink.ini"; }

std::string GetRunTimePath() {
  std::lock_guard<std::mutex> lock(RunTimePathMutex());
  return RunTimePathValue();
}

// Trailing separators go because callers append paths that start with one: "C:\App\" is kept as
// "C:\App".
void SetRunTimePath(std::string windows_path) {
  while (!windows_path.empty() && (windows_path.back() == '\\' || windows_path.back() == '/')) windows_path.pop_back();
  std::lock_guard<std::mutex> lock(RunTimePathMutex());
  RunTimePathValue() = std::move(windows_path);
}

std::string VQLink_GetLinkTagData(std::string_view section, std::string_view key) {
  if (const LinkSnapshot* snapshot = CurrentLinkSnapshot()) return snapshot->tags().Text(section, key, "");
  return winport::GetProfileText(section, key, "", LinkTagFile());
}

int VQLink_SetLinkTagData(std::string_view section, std::string_view key, std::string_view value) {
  const std::string s(section), k(key), v(value);
  return winport::WritePrivateProfileString(s.c_str(), k.c_str(), v.c_str(), LinkTagFile().c_str()) ? 1 : 0;
}

// A missing or empty code gives "01".
std::string VQLink_GetMaeCheGB(int) {
  const std::string code = VQLink_GetLinkTagData(kSharedMainKey, "MEDIA_CODE");
  return code.empty() ? "01" : code;
}

}  // namespace terminal
