#include "winport/os/ini.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "winport/base/debug_output.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

namespace winport {

namespace {

namespace fs = std::filesystem;

IniLine ParseLine(std::string_view text) {
  IniLine line;
  line.text = text;
  const std::string_view body = TrimView(text);
  if (body.empty() || body[0] == ';') return line;
  if (body[0] == '[') {
    // A header without its closing bracket still opens a section, as the
    // original platform read it.  ']' is never the second byte of a CP949
    // character, so the search cannot stop inside one.
    const std::size_t close = body.find(']');
    line.kind = IniLine::Kind::kSection;
    line.name = TrimView(body.substr(1, close == std::string_view::npos ? close : close - 1));
    return line;
  }
  const std::size_t equals = body.find('=');
  if (equals == std::string_view::npos) return line;
  const std::string_view key = TrimView(body.substr(0, equals));
  if (key.empty()) return line;
  std::string_view value = TrimView(body.substr(equals + 1));
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    value = value.substr(1, value.size() - 2);
  }
  line.kind = IniLine::Kind::kEntry;
  line.name = key;
  line.value = value;
  return line;
}

// The body of the first section named `name`: lines [first, last), with its
// header at first - 1.
struct SectionBody {
  std::size_t first = 0;
  std::size_t last = 0;
};

std::optional<SectionBody> FindSection(const std::vector<IniLine>& lines, std::string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != IniLine::Kind::kSection || !EqualsNoCase(lines[i].name, name)) continue;
    SectionBody body{i + 1, i + 1};
    while (body.last < lines.size() && lines[body.last].kind != IniLine::Kind::kSection)
      ++body.last;
    return body;
  }
  return std::nullopt;
}

bool IsEntry(const IniLine& line, std::string_view key) {
  return line.kind == IniLine::Kind::kEntry && EqualsNoCase(line.name, key);
}

// A profile file read whole.  Writes replace files whole, so no lock is
// needed to read a consistent one.  A file that cannot be read has no lines,
// as a missing one.  The lines point into the profile's own bytes, so a
// profile is neither copied nor moved.
class Profile {
 public:
  explicit Profile(const fs::path& path) {
    FileResult<std::string> read = GetFileSystem().ReadWholeFile(path, FileMode::kShared);
    status_ = read.status();
    bytes_ = std::move(read).value_or(std::string());
    lines_ = ParseIni(bytes_);
  }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  const std::vector<IniLine>& lines() const { return lines_; }
  // Missing or read whole: a rewrite built on its lines loses nothing.
  bool known() const { return status_.ok() || status_.not_found(); }
  const FileStatus& status() const { return status_; }

 private:
  FileStatus status_;
  std::string bytes_;
  std::vector<IniLine> lines_;
};

// A file failure that makes a write return FALSE, told on the debug output.
BOOL WriteFailed(const FileStatus& status) {
  OutputDebugString("WritePrivateProfileString: " + status.ToString());
  return FALSE;
}

fs::path ProfilePath(const char* file) {
  const std::string_view name = file != nullptr ? file : "win.ini";
  if (name.find_first_of("\\/:") == std::string_view::npos) {
    return MapPath(GetWindowsDirectory() + "\\" + std::string(name));
  }
  return MapPath(name);
}

std::optional<std::string_view> FindValue(const std::vector<IniLine>& lines,
                                          std::string_view section, std::string_view key) {
  const std::optional<SectionBody> body = FindSection(lines, section);
  if (!body) return std::nullopt;
  for (std::size_t i = body->first; i < body->last; ++i) {
    if (IsEntry(lines[i], key)) return lines[i].value;
  }
  return std::nullopt;
}

// The value, or the default with its trailing blanks removed.
std::string ValueOrDefault(const std::vector<IniLine>& lines, std::string_view section, std::string_view key,
                           std::string_view def) {
  const std::optional<std::string_view> value = FindValue(lines, section, key);
  return value ? std::string(*value) : TrimRight(def);
}

std::string LookUp(std::string_view section, std::string_view key, std::string_view def,
                   const char* file) {
  const Profile profile(ProfilePath(file));
  return ValueOrDefault(profile.lines(), section, key, def);
}

// GetProfileText's cut of a value to size - 1 bytes.
std::string CutToSize(std::string text, DWORD size) {
  if (size == 0) return std::string();
  if (text.size() >= size) text.resize(size - 1);
  return text;
}

DWORD CopyText(std::string_view text, char* buf, DWORD size) {
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return static_cast<DWORD>(n);
}

// Copies names as a list of zero-terminated strings ending in one more zero.
DWORD CopyList(const std::vector<std::string_view>& names, char* buf, DWORD size) {
  std::string list;
  for (std::string_view name : names) {
    list.append(name);
    list.push_back('\0');
  }
  if (list.size() < size) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, list.data(), size - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

std::mutex& WriteMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

// The texts of `lines`, without those that `drop` marks.
std::vector<std::string_view> Texts(const std::vector<IniLine>& lines,
                                    const std::vector<bool>& drop = {}) {
  std::vector<std::string_view> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i >= drop.size() || !drop[i]) kept.push_back(lines[i].text);
  }
  return kept;
}

// The lines after setting `entry_line` ("key=value") for `key` in `section`:
// an existing entry is replaced in place, a new one goes after the last
// non-blank line of the section, and a new section goes at the end.
std::vector<std::string_view> WithEntry(const std::vector<IniLine>& lines, std::string_view section,
                                        std::string_view key, std::string_view section_line,
                                        std::string_view entry_line) {
  std::vector<std::string_view> out = Texts(lines);
  const std::optional<SectionBody> body = FindSection(lines, section);
  if (!body) {
    out.push_back(section_line);
    out.push_back(entry_line);
    return out;
  }
  std::size_t insert_at = body->first;
  for (std::size_t i = body->first; i < body->last; ++i) {
    if (IsEntry(lines[i], key)) {
      out[i] = entry_line;
      return out;
    }
    if (!TrimView(lines[i].text).empty()) insert_at = i + 1;
  }
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(insert_at), entry_line);
  return out;
}

BOOL SaveProfile(const fs::path& path, const std::vector<std::string_view>& lines) {
  std::string bytes;
  for (std::string_view line : lines) {
    bytes.append(line);
    bytes.append("\r\n");
  }
  const FileStatus status = GetFileSystem().WriteFileAtomically(path, bytes, FileMode::kShared);
  return status.ok() ? TRUE : WriteFailed(status);
}

}  // namespace

std::vector<IniLine> ParseIni(std::string_view bytes) {
  std::vector<IniLine> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back(ParseLine(text));
    start = end + 1;
  }
  return lines;
}

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                              DWORD size, const char* file) {
  if (buf == nullptr || size == 0) return 0;
  if (section != nullptr && key != nullptr) {
    return CopyText(LookUp(section, key, def != nullptr ? def : "", file), buf, size);
  }
  const Profile profile(ProfilePath(file));
  const std::vector<IniLine>& lines = profile.lines();
  std::vector<std::string_view> names;
  if (section == nullptr) {
    for (const IniLine& line : lines) {
      if (line.kind == IniLine::Kind::kSection && !line.name.empty()) names.push_back(line.name);
    }
  } else if (const std::optional<SectionBody> body = FindSection(lines, section)) {
    for (std::size_t i = body->first; i < body->last; ++i) {
      if (lines[i].kind == IniLine::Kind::kEntry) names.push_back(lines[i].name);
    }
  }
  return CopyList(names, buf, size);
}

std::string GetProfileText(std::string_view section, std::string_view key, std::string_view def,
                           std::string_view file, DWORD size) {
  if (size == 0) return std::string();
  return CutToSize(LookUp(section, key, def, std::string(file).c_str()), size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
  if (section == nullptr || key == nullptr) return static_cast<UINT>(def);
  const Profile profile(ProfilePath(file));
  const std::optional<std::string_view> value = FindValue(profile.lines(), section, key);
  return static_cast<UINT>(value ? ToInt(*value) : def);
}

DWORD GetPrivateProfileSection(const char* section, char* buf, DWORD size, const char* file) {
  if (buf == nullptr || size == 0) return 0;
  const Profile profile(ProfilePath(file));
  const std::vector<IniLine>& lines = profile.lines();
  std::vector<std::string_view> entries;
  const std::optional<SectionBody> body =
      section != nullptr ? FindSection(lines, section) : std::nullopt;
  if (body) {
    for (std::size_t i = body->first; i < body->last; ++i) {
      if (lines[i].kind == IniLine::Kind::kEntry) entries.push_back(TrimView(lines[i].text));
    }
  }
  return CopyList(entries, buf, size);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
  // All three null asks to flush a cache; there is none, every write is on disk.
  if (section == nullptr) return key == nullptr && value == nullptr ? TRUE : FALSE;
  const fs::path path = ProfilePath(file);
  std::lock_guard lock(WriteMutex());
  const Profile profile(path);
  // A file that is there but cannot be read is left alone rather than
  // replaced by the one line being written.
  if (!profile.known()) return WriteFailed(profile.status());
  const std::vector<IniLine>& lines = profile.lines();
  if (key != nullptr && value != nullptr) {
    const std::string section_line = "[" + std::string(section) + "]";
    const std::string entry_line = std::string(key) + "=" + value;
    const std::vector<std::string_view> edited =
        WithEntry(lines, section, key, section_line, entry_line);
    return SaveProfile(path, edited);
  }
  // Deleting: a section or key that is not there leaves the file untouched
  // (and a missing file uncreated).
  std::vector<bool> drop(lines.size(), false);
  bool found = false;
  if (key == nullptr) {
    // Every section of that name goes, header and body.
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == IniLine::Kind::kSection) inside = EqualsNoCase(lines[i].name, section);
      drop[i] = inside;
      found = found || inside;
    }
  } else if (const std::optional<SectionBody> body = FindSection(lines, section)) {
    for (std::size_t i = body->first; i < body->last; ++i) {
      drop[i] = IsEntry(lines[i], key);
      found = found || drop[i];
    }
  }
  if (!found) return TRUE;
  return SaveProfile(path, Texts(lines, drop));
}

ProfileSnapshot::ProfileSnapshot(std::string_view file)
    : bytes_(GetFileSystem()
                 .ReadWholeFile(ProfilePath(std::string(file).c_str()), FileMode::kShared)
                 .value_or(std::string())),
      lines_(ParseIni(bytes_)) {}

ProfileSnapshot::ProfileSnapshot(Bytes contents) : bytes_(std::move(contents.bytes)), lines_(ParseIni(bytes_)) {}

std::string ProfileSnapshot::Text(std::string_view section, std::string_view key, std::string_view def,
                                  DWORD size) const {
  return CutToSize(ValueOrDefault(lines_, section, key, def), size);
}

int ProfileSnapshot::Int(std::string_view section, std::string_view key, int def) const {
  const std::optional<std::string_view> value = FindValue(lines_, section, key);
  return value ? ToInt(*value) : def;
}

}  // namespace winport
