// Regsvr32, the registration tool of the terminal's common folder: records
// each control it is asked to register in the registry hive, as the value
// named after the control's file under HKEY_LOCAL_MACHINE
// "Software\VelcorTerminal\RegisteredControls" (the control's Windows path as
// data).  /u removes the records; /s (silent) is accepted, as no box is
// shown anyway.
//
//   Regsvr32 [/s] [/u] <control> ...
//
// Exit code 0 when every control was recorded, 3 when a control file is not
// in the current folder (the others are still recorded), 5 when the registry
// cannot be written, 1 without a control.
#include <cstdio>
#include <string>
#include <vector>

#include "winport/os/file.h"
#include "winport/os/path.h"
#include "winport/os/registry.h"
#include "winport/base/text.h"

namespace {

constexpr const char* kControlsKey = "Software\\VelcorTerminal\\RegisteredControls";

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::vector<std::string> controls;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (winport::EqualsNoCase(arg, "/u")) unregister = true;
    else if (winport::EqualsNoCase(arg, "/s")) continue;
    else controls.push_back(arg);
  }
  if (controls.empty()) {
    std::fprintf(stderr, "Regsvr32: no control named\n");
    return 1;
  }
  int exit_code = 0;
  // The starter sets the folder the controls lie in as the current folder.
  const std::string folder = winport::GetCurrentDirectory();
  for (const std::string& control : controls) {
    const std::string path = folder + (folder.ends_with("\\") ? "" : "\\") + control;
    if (!winport::IsFile(path)) exit_code = 3;
    winport::HKEY key = nullptr;
    if (winport::RegCreateKeyEx(winport::HKEY_LOCAL_MACHINE, kControlsKey, 0, nullptr, 0, winport::KEY_ALL_ACCESS,
                                nullptr, &key, nullptr) != winport::ERROR_SUCCESS) {
      return 5;
    }
    const winport::LONG result =
        unregister ? winport::RegDeleteValue(key, control.c_str())
                   : winport::RegSetValueEx(key, control.c_str(), 0, winport::REG_SZ,
                                            reinterpret_cast<const winport::BYTE*>(path.c_str()),
                                            static_cast<winport::DWORD>(path.size() + 1));
    winport::RegCloseKey(key);
    if (result != winport::ERROR_SUCCESS && !(unregister && result == winport::ERROR_FILE_NOT_FOUND)) return 5;
  }
  return exit_code;
}
