#include "winport/os/path.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "winport/base/text.h"

namespace winport {

namespace {

namespace fs = std::filesystem;

// A Windows path taken apart, with "." and ".." already resolved: the drive
// letter in upper case and the components below the drive's root.
struct WindowsPath {
  char drive = 'C';
  std::vector<std::string> parts;
};

struct PathState {
  std::mutex mutex;
  fs::path root;  // empty until SetSandboxRoot
  WindowsPath current;
  bool current_known = false;  // false until first asked or set
};

PathState& State() {
  static PathState* state = new PathState;
  return *state;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appends the components of `text` to `parts`.  ".." removes the last one
// but never climbs above the drive's root.  Neither separator can be the
// second byte of a CP949 character, so splitting byte by byte is safe.
void AppendComponents(std::string_view text, std::vector<std::string>& parts) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view part = text.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
}

WindowsPath Resolve(std::string_view path, const WindowsPath& current) {
  WindowsPath out = current;
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':' && IsAsciiLetter(rest[0])) {
    const char drive = AsciiUpper(rest[0]);
    if (drive != out.drive) {
      out.drive = drive;
      out.parts.clear();
    }
    rest.remove_prefix(2);
  }
  if (!rest.empty() && IsSeparator(rest[0])) out.parts.clear();
  AppendComponents(rest, out.parts);
  return out;
}

// A program started in a folder of the sandbox begins there, as a program
// started with a current folder does on the original platform; elsewhere it
// begins at "C:\".
WindowsPath StartFolder() {
  std::error_code error;
  const fs::path root = fs::weakly_canonical(SandboxRoot(), error);
  const fs::path relative = fs::current_path(error).lexically_relative(root);
  WindowsPath start;
  auto part = relative.begin();
  if (error || relative.empty() || part == relative.end()) return start;
  const std::string drive = part->string();
  if (drive.size() != 1 || !IsAsciiLetter(drive[0])) return start;
  start.drive = AsciiUpper(drive[0]);
  for (++part; part != relative.end(); ++part) {
    if (*part != ".") start.parts.push_back(cp949(part->string()));
  }
  return start;
}

WindowsPath CurrentFolder() {
  PathState& state = State();
  {
    std::lock_guard lock(state.mutex);
    if (state.current_known) return state.current;
  }
  WindowsPath start = StartFolder();
  std::lock_guard lock(state.mutex);
  if (!state.current_known) {
    state.current = std::move(start);
    state.current_known = true;
  }
  return state.current;
}

// Names on disk are UTF-8, where every byte of a multi-byte character is
// 0x80 or above, so folding ASCII letters byte by byte compares names the way
// the original platform did for the letters it folded.
bool SameNameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

fs::path HostPath(const WindowsPath& path) {
  std::vector<std::string> names;
  names.reserve(path.parts.size() + 1);
  names.emplace_back(1, path.drive);
  for (const std::string& part : path.parts) {
    // ASCII is the same bytes in both code pages: only other names convert.
    const bool ascii = std::all_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    names.push_back(ascii ? part : utf8(part));
  }
  const fs::path root = SandboxRoot();
  // Most paths name their files in the case they have on disk.  When the
  // whole path is there as given, each of its names is there too, and the
  // walk below would keep every one as it is: one look stands for the walk.
  fs::path host = root;
  for (const std::string& name : names) host /= name;
  std::error_code error;
  if (fs::exists(fs::symlink_status(host, error))) return host;
  host = root;
  bool exists = true;
  for (const std::string& name : names) {
    std::optional<std::string> entry;
    if (exists) entry = FindEntryIgnoringCase(host, name);
    exists = entry.has_value();
    host /= entry.value_or(name);
  }
  return host;
}

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  passwd entry{};
  passwd* result = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result != nullptr) {
    return result->pw_dir;
  }
  return fs::temp_directory_path();
}

}  // namespace

// The entry of `folder` that `name` names, whatever its case.  An exact match
// wins; among case variants the smallest name is taken, so the choice does not
// depend on the order the folder lists its entries.
std::optional<std::string> FindEntryIgnoringCase(const fs::path& folder, const std::string& name) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder / name, error))) return name;
  std::optional<std::string> found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (SameNameIgnoringAsciiCase(entry, name) && (!found || entry < *found))
      found = std::move(entry);
  }
  return found;
}

fs::path SandboxRoot() {
  {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.root.empty()) return state.root;
  }
  if (const char* root = std::getenv("WINPORT_ROOT"); root != nullptr && *root != '\0') return root;
  return DefaultSandboxRoot();
}

fs::path DefaultSandboxRoot() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    return fs::path(data) / "quillon";
  }
  return HomeFolder() / ".local" / "share" / "quillon";
}

void SetSandboxRoot(const fs::path& root) {
  std::error_code error;
  fs::path absolute = fs::absolute(root, error);
  PathState& state = State();
  std::lock_guard lock(state.mutex);
  state.root = error ? root : absolute;
}

fs::path MapPath(std::string_view windows_path) {
  return HostPath(Resolve(windows_path, CurrentFolder()));
}

std::string GetCurrentDirectory() {
  const WindowsPath current = CurrentFolder();
  std::string text{current.drive, ':', '\\'};
  for (std::size_t i = 0; i < current.parts.size(); ++i) {
    if (i > 0) text += '\\';
    text += current.parts[i];
  }
  return text;
}

bool SetCurrentDirectory(std::string_view windows_path) {
  WindowsPath target = Resolve(windows_path, CurrentFolder());
  std::error_code error;
  if (!fs::is_directory(HostPath(target), error)) return false;
  PathState& state = State();
  std::lock_guard lock(state.mutex);
  state.current = std::move(target);
  state.current_known = true;
  return true;
}

std::string GetWindowsDirectory() { return "C:\\WINDOWS"; }

std::string GetProgramFilesDirectory() { return "C:\\Program Files"; }

}  // namespace winport
