// Finding the host files that programs and libraries of Windows names stand
// for: in a mapped folder, in the program's or the working folder, or on PATH.
// Shared by the process starter, the process list and the module loader.
#ifndef WINPORT_SRC_OS_PROGRAM_SEARCH_H_
#define WINPORT_SRC_OS_PROGRAM_SEARCH_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winport::internal {

// The last component of a Windows or host path.
std::string_view BaseName(std::string_view path);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
// A name without a folder or drive.
bool IsBareName(std::string_view name);

// Host names a program's Windows file name may have: "X.exe" may be "X" on
// the host, and a name without extension may be "X.exe".
std::vector<std::string> ProgramNames(const std::string& name);
// Host names of a library's Windows file name: "X.dll" may be "libX.so" or
// "X.so"; a name with another extension ("libz.so.1") is taken as it is.
std::vector<std::string> LibraryNames(const std::string& name);

// This process's executable and its folder.
std::filesystem::path ProgramFile();
std::filesystem::path ProgramFolder();
std::filesystem::path CurrentFolder();

// The host file a Windows name stands for: a path is mapped and looked for in
// its folder, a bare name in each of `bare_folders` in turn.
std::optional<std::filesystem::path> FindFile(std::string_view windows_name,
                                              std::vector<std::string> (*host_names)(const std::string&),
                                              const std::vector<std::filesystem::path>& bare_folders);
// The executable file `name` in the first folder of the PATH variable that
// holds one.
std::optional<std::filesystem::path> FindOnSearchPath(std::string_view name);

}  // namespace winport::internal

#endif  // WINPORT_SRC_OS_PROGRAM_SEARCH_H_
