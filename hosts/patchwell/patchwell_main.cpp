// Patchwell, the launcher's updater (the launcher starts it as
// "Patchwell.exe /R"): replaces the launcher's files by their new copies and
// starts the launcher again.  Exit code 0 when the launcher was started, 1
// when a copy could not be put in place (the launcher still starts, with the
// files it has), 2 when the launcher could not be started.
#include <cstdio>

#include "bootline/install_place.h"
#include "patchwell.h"

int main() {
  const patchwell::Replacement replacement = patchwell::ReplaceLauncherFiles(bootline::kApplicationFolder);
  for (const std::string& name : replacement.replaced) std::printf("Patchwell: %s replaced\n", name.c_str());
  for (const std::string& name : replacement.failed) std::fprintf(stderr, "Patchwell: %s not replaced\n", name.c_str());
  if (!patchwell::RestartLauncher(bootline::kApplicationFolder)) {
    std::fprintf(stderr, "Patchwell: the launcher could not be started\n");
    return 2;
  }
  return replacement.failed.empty() ? 0 : 1;
}
