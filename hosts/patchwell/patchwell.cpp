#include "patchwell.h"

#include "bootline/install_place.h"
#include "winport/os/file.h"
#include "winport/os/process.h"

namespace patchwell {

Replacement ReplaceLauncherFiles(const std::string& folder) {
  Replacement result;
  for (const char* name : bootline::kUpdaterFiles) {
    const std::string copy = folder + "\\_" + name;
    if (!winport::IsFile(copy)) continue;
    // Written anew as a program (the copy arrived as plain data), in one
    // step; the copy goes once its file is in place.
    const winport::FileResult<std::string> bytes = winport::ReadWholeFile(copy);
    if (bytes.ok() && winport::WriteFileAtomically(folder + "\\" + name, *bytes, winport::FileMode::kProgram).ok()) {
      winport::RemoveFile(copy);
      result.replaced.emplace_back(name);
    } else {
      result.failed.emplace_back(name);
    }
  }
  return result;
}

bool RestartLauncher(const std::string& folder) {
  // The program and its one argument are handed over as they are; no shell
  // reads the line.
  winport::ProcessOptions options;
  options.command_line = "\"" + folder + "\\Bootline.exe\" /R";
  options.current_directory = folder;
  return winport::StartProcess(options).has_value();
}

}  // namespace patchwell
