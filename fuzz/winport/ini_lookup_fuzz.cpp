// The profile look-ups and writes every component reads its settings
// through, over an arbitrary profile file.  The input is a buffer size byte,
// then a section, a key and a value, each ending in a zero byte; the rest is
// the file.  Every look-up must stay inside its buffer and end it with a
// zero.  A write of a readable section, key and value must read back as
// written, leave every other setting as it was, and a deleted key or section
// must read as the default.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_sandbox.h"
#include "winport/os/ini.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

namespace {

constexpr char kFile[] = "C:\\Fuzz\\Settings.ini";
constexpr char kDefault[] = "(default)";

// Takes the text up to the next zero byte off the front of `rest`.
bool TakeField(std::string_view& rest, std::string& field) {
  const std::size_t end = rest.find('\0');
  if (end == std::string_view::npos) return false;
  field = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Names and values a profile line can hold so that they read back whole.
bool IsReadableSection(std::string_view name) {
  return !name.empty() && !HasLineBreak(name) && name.find(']') == std::string_view::npos &&
         winport::TrimView(name) == name;
}
bool IsReadableKey(std::string_view key) {
  return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos && key[0] != '[' &&
         key[0] != ';' && winport::TrimView(key) == key;
}
bool IsReadableValue(std::string_view value) {
  const bool quoted = value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'');
  return !HasLineBreak(value) && !quoted && winport::TrimView(value) == value;
}

std::string Read(const std::string& section, const std::string& key) {
  return winport::GetProfileText(section, key, kDefault, kFile);
}

// Every look-up into a buffer of `size` bytes stays inside it and ends it.
void CheckBuffers(const std::string& section, const std::string& key, winport::DWORD size) {
  std::vector<char> buffer(size);
  const winport::DWORD got = winport::GetPrivateProfileString(section.c_str(), key.c_str(), kDefault, buffer.data(), size, kFile);
  if (got >= size || buffer[got] != '\0') std::abort();
  if (std::string(buffer.data(), got) != winport::GetProfileText(section, key, kDefault, kFile, size)) std::abort();
  for (const char* list_section : {static_cast<const char*>(nullptr), section.c_str()}) {
    const winport::DWORD listed = winport::GetPrivateProfileString(list_section, nullptr, nullptr, buffer.data(), size, kFile);
    if (listed >= size || buffer[listed] != '\0') std::abort();
  }
  const winport::DWORD lines = winport::GetPrivateProfileSection(section.c_str(), buffer.data(), size, kFile);
  if (lines >= size || buffer[lines] != '\0') std::abort();
}

// The settings of the file as (section, key, value), the first of each pair.
std::vector<std::pair<std::string, std::string>> Settings(std::string_view bytes) {
  std::vector<std::pair<std::string, std::string>> settings;
  std::string_view section;
  bool in_section = false;
  for (const winport::IniLine& line : winport::ParseIni(bytes)) {
    if (line.kind == winport::IniLine::Kind::kSection) {
      section = line.name;
      in_section = true;
    } else if (line.kind == winport::IniLine::Kind::kEntry && in_section && settings.size() < 32) {
      settings.emplace_back(section, line.name);
    }
  }
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzzing::UseFuzzSandbox();
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string section, key, value;
  if (!TakeField(rest, section) || !TakeField(rest, key) || !TakeField(rest, value)) return 0;
  {
    const auto file = winport::MapPath(kFile);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
  }
  CheckBuffers(section, key, data[0] + 1u);
  if (!IsReadableSection(section) || !IsReadableKey(key) || !IsReadableValue(value)) return 0;

  std::vector<std::pair<std::string, std::string>> others;
  std::vector<std::string> before;
  for (auto& setting : Settings(rest)) {
    if (winport::EqualsNoCase(setting.first, section) && winport::EqualsNoCase(setting.second, key)) continue;
    before.push_back(Read(setting.first, setting.second));
    others.push_back(std::move(setting));
  }
  if (!winport::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kFile)) std::abort();
  if (Read(section, key) != value) std::abort();
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (Read(others[i].first, others[i].second) != before[i]) std::abort();
  }
  if (!winport::WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, kFile) ||
      Read(section, key) != kDefault) {
    std::abort();
  }
  if (!winport::WritePrivateProfileString(section.c_str(), nullptr, nullptr, kFile)) std::abort();
  for (const auto& [other_section, other_key] : others) {
    if (winport::EqualsNoCase(other_section, section) && Read(other_section, other_key) != kDefault) std::abort();
  }
  return 0;
}
