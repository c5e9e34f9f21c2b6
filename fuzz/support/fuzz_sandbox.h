// A private sandbox for a fuzz target that writes files.
//
// UseFuzzSandbox makes, on its first call, a fresh winport root in a new
// folder under the system's temporary folder (TMPDIR), with drive C: present
// and current, installs a SilentResponder, and removes the folder when the
// process ends normally.  A target calls it before it touches winport, so
// nothing it writes lands outside that folder.  One thread.
#ifndef FUZZ_SUPPORT_FUZZ_SANDBOX_H_
#define FUZZ_SUPPORT_FUZZ_SANDBOX_H_

#include <filesystem>
#include <initializer_list>
#include <vector>

#include "winport/shell/dialog.h"
#include "winport/shell/message_box.h"

namespace fuzzing {

// The sandbox root (host path); aborts when no folder can be made.
const std::filesystem::path& UseFuzzSandbox();

// The files below `root` that lie in none of the `allowed` folders (host
// paths).  A target that unpacks server-given names checks that nothing
// landed outside the folders it unpacks into.
std::vector<std::filesystem::path> FilesOutside(const std::filesystem::path& root,
                                                std::initializer_list<std::filesystem::path> allowed);

// Answers every box with OK and ends every modal dialog with OK, keeping
// nothing, so millions of inputs neither print nor grow.
class SilentResponder : public winport::Responder {
 public:
  int OnMessageBox(const winport::MessageBoxRecord&) override { return winport::IDOK; }
  void OnModalDialog(winport::Dialog& dialog) override { dialog.EndDialog(winport::IDOK); }
};

}  // namespace fuzzing

#endif  // FUZZ_SUPPORT_FUZZ_SANDBOX_H_
