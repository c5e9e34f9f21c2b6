#include "os/program_search.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "winport/base/text.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"

namespace winport::internal {

namespace fs = std::filesystem;

namespace {

// The entry of `folder` named `name` whatever its case that is a file; an
// exact match wins, then the smallest name, so the choice is stable.
std::optional<fs::path> FindFileInFolder(const fs::path& folder, const std::string& name) {
  const std::optional<std::string> entry = FindEntryIgnoringCase(folder, name);
  std::error_code error;
  if (!entry || !fs::is_regular_file(folder / *entry, error)) return std::nullopt;
  return folder / *entry;
}

}  // namespace

// CP949 trail bytes are never a separator, so a byte-wise search is safe.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsBareName(std::string_view name) {
  return name.find_first_of("\\/:") == std::string_view::npos;
}

// Host names a program's Windows file name may have: "X.exe" may be "X" on
// the host, and a name without extension may be "X.exe".
std::vector<std::string> ProgramNames(const std::string& name) {
  if (EndsWithNoCase(name, ".exe")) return {name, name.substr(0, name.size() - 4)};
  if (name.find('.') == std::string::npos) return {name, name + ".exe"};
  return {name};
}

// Host names of a library's Windows file name: "X.dll" may be "libX.so" or
// "X.so"; a name with another extension ("libz.so.1") is taken as it is.
std::vector<std::string> LibraryNames(const std::string& name) {
  std::string stem = name;
  std::vector<std::string> names = {name};
  if (EndsWithNoCase(name, ".dll")) {
    stem.resize(name.size() - 4);
  } else if (name.find('.') == std::string::npos) {
    names.push_back(name + ".dll");
  } else {
    return names;
  }
  names.push_back("lib" + stem + ".so");
  names.push_back(stem + ".so");
  return names;
}

fs::path ProgramFile() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error);
}

fs::path ProgramFolder() { return ProgramFile().parent_path(); }

fs::path CurrentFolder() { return MapPath(GetCurrentDirectory()); }

// The host file a Windows name stands for: a path is mapped and looked for in
// its folder, a bare name in each of `bare_folders` in turn.
std::optional<fs::path> FindFile(std::string_view windows_name,
                                 std::vector<std::string> (*host_names)(const std::string&),
                                 const std::vector<fs::path>& bare_folders) {
  std::vector<fs::path> folders = bare_folders;
  std::string name = utf8(windows_name);
  if (!IsBareName(windows_name)) {
    const fs::path mapped = MapPath(windows_name);
    folders = {mapped.parent_path()};
    name = mapped.filename().string();
  }
  if (name.empty()) return std::nullopt;
  for (const fs::path& folder : folders) {
    for (const std::string& host_name : host_names(name)) {
      if (auto found = FindFileInFolder(folder, host_name)) return fs::absolute(*found);
    }
  }
  return std::nullopt;
}

// The executable file `name` in the first folder of the PATH variable that
// holds one.
std::optional<fs::path> FindOnSearchPath(std::string_view name) {
  const char* search_path = std::getenv("PATH");
  if (name.empty() || name.find('/') != std::string_view::npos || search_path == nullptr) return std::nullopt;
  const std::string_view folders = search_path;
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string_view folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;  // an empty entry would mean the working folder
    const fs::path candidate = fs::path(folder) / name;
    std::error_code error;
    if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace winport::internal
