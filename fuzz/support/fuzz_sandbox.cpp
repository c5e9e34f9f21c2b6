/*
 * Builds one sandbox per process through function-local statics: the first call makes the folder
 * and points winport at it, later calls return the same path. The file check keeps no state. It
 * walks the given root and compares paths by component.
 */
#include "fuzz_sandbox.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

#include "winport/os/path.h"

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

// Removes the sandbox when the process ends normally.
struct SandboxFolder {
  SandboxFolder() {
    std::string folder = (fs::temp_directory_path() / "quillon-fuzz.XXXXXX").string();
    // mkdtemp fills in the X's in place, so root is taken from the buffer afterwards.
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    root = folder;
  }
  ~SandboxFolder() {
    std::error_code error;
    // With an error_code, a failed removal does not throw out of the destructor.
    fs::remove_all(root, error);
  }
  fs::path root;
};

// Matches whole components: /t/C holds /t/C/a but not /t/CD/a, where C meets CD.
bool IsBelow(const fs::path& file, const fs::path& folder) {
  const auto [end, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return end == folder.end();
}

}  // namespace

const fs::path& UseFuzzSandbox() {
  static const SandboxFolder sandbox;
  static const bool ready = [] {
    winport::SetSandboxRoot(sandbox.root);
    fs::create_directories(sandbox.root / "C");
    winport::SetResponder(std::make_shared<SilentResponder>());
    return winport::SetCurrentDirectory("C:\\");
  }();
  if (!ready) std::abort();
  return sandbox.root;
}

std::vector<fs::path> FilesOutside(const fs::path& root, std::initializer_list<fs::path> allowed) {
  std::vector<fs::path> outside;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // Folders are walked but not listed, so an empty one goes unreported.
    if (it->is_directory(error)) continue;
    const bool inside = std::any_of(allowed.begin(), allowed.end(),
                                    [&](const fs::path& folder) { return IsBelow(it->path(), folder); });
    if (!inside) outside.push_back(it->path());
  }
  return outside;
}

}  // namespace fuzzing
