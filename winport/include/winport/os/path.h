// Windows paths inside one sandbox folder.
//
// Every path the system names ("C:\Program Files\...", "\user\log\", a name
// relative to the current folder) maps into the sandbox root: backslashes and
// slashes are one separator, the drive letter becomes a folder, and each
// component is matched case-insensitively against what already exists; a new
// component is created in the case given.  Texts are CP949 bytes; names on
// disk are UTF-8.  ".." never climbs above the drive's folder.
//
// The root is the setting given to SetSandboxRoot, else the environment
// variable WINPORT_ROOT, else "$XDG_DATA_HOME/quillon" (or
// "~/.local/share/quillon").  Safe to call from any thread.
#ifndef WINPORT_PATH_H_
#define WINPORT_PATH_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace winport {

std::filesystem::path SandboxRoot();
void SetSandboxRoot(const std::filesystem::path& root);
// The root used when neither the setting nor WINPORT_ROOT names one.
std::filesystem::path DefaultSandboxRoot();

// Host path for a Windows path (CP949).  Existing components are found
// whatever their case; missing ones keep the case given.
std::filesystem::path MapPath(std::string_view windows_path);

// The entry of the host folder `folder` that the UTF-8 `name` names, whatever
// its ASCII case.  An exact match wins; among case variants the smallest name
// is taken, so the choice does not depend on the order the folder lists them.
std::optional<std::string> FindEntryIgnoringCase(const std::filesystem::path& folder, const std::string& name);

// The process's current folder, a Windows path such as "C:\Program Files".
// Starts as "C:\".
std::string GetCurrentDirectory();
bool SetCurrentDirectory(std::string_view windows_path);

// Well-known folders of the original platform, as Windows paths.
std::string GetWindowsDirectory();  // "C:\WINDOWS"
std::string GetProgramFilesDirectory();  // "C:\Program Files"

}  // namespace winport

#endif  // WINPORT_PATH_H_
