// Patchwell, the launcher's updater: once the launcher has received new
// copies of its own program and libraries (each under its name with "_" in
// front), it hands over to Patchwell and stays idle; Patchwell puts each copy
// in place of its file and starts the launcher again with "/R".  The new
// launcher closes the old one's window and logs in with the credentials the
// old one left in the login record.
#ifndef HOSTS_PATCHWELL_PATCHWELL_H_
#define HOSTS_PATCHWELL_PATCHWELL_H_

#include <string>
#include <vector>

namespace patchwell {

struct Replacement {
  std::vector<std::string> replaced;  // installed names, in bootline::kUpdaterFiles order
  std::vector<std::string> failed;    // copies that could not be put in place
};

// Puts every "_" copy found in `folder` (a Windows path) in place of its
// file as a program, each in one step, so a file is always either the old or
// the new one; the copy is removed after.
Replacement ReplaceLauncherFiles(const std::string& folder);

// Starts "<folder>\Bootline.exe /R" in `folder`; false when it did not start.
bool RestartLauncher(const std::string& folder);

}  // namespace patchwell

#endif  // HOSTS_PATCHWELL_PATCHWELL_H_
