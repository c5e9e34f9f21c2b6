// The main program's side of the login record, as a second process: opens
// "VQShareMemMap", decodes the record and writes its fields, one per line, to
// the file named by its first argument (a Windows path in the sandbox).  With
// a second argument "--stay" it then runs until it is asked to end.
//
// Started as the launcher starts its main program ("VQRun.exe /R") it writes
// the fields to "C:\main_program.txt" and then tells the login window the
// record names that it is up, unless "C:\main_program.silent" exists.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>

#include "bootline/login_record.h"
#include "winport/os/file.h"
#include "winport/os/shared_memory.h"
#include "winport/ui/window.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool main_program = std::strcmp(argv[1], "/R") == 0;
  if (main_program && !winport::ShareWindowsInSandbox()) return 3;
  const char* out_path = main_program ? "C:\\main_program.txt" : argv[1];
  std::uint32_t login_window = 0;
  std::ostringstream out;
  auto view = winport::SharedMemory::Open(bootline::kShareMemName);
  if (!view) {
    out << "no mapping\n";
  } else {
    const auto record = bootline::DecodeLoginRecord(
        std::span(static_cast<const std::uint8_t*>(view->data()), view->size()));
    if (!record) {
      out << "short mapping\n";
    } else {
      out << record->cUseOrderCert << '\n'
          << static_cast<int>(record->cUserType) << '\n'
          << static_cast<int>(record->cSyncServerTime) << '\n'
          << record->szUserId << '\n'
          << record->szPassword << '\n'
          << record->szCertPassword << '\n'
          << record->hLoginWnd << '\n'
          << record->nRestartCount << '\n'
          << record->nScrambled << '\n';
      login_window = record->hLoginWnd;
    }
  }
  if (!winport::WriteFileAtomically(out_path, out.str(), winport::FileMode::kShared).ok()) return 1;
  if (main_program && !winport::IsFile("C:\\main_program.silent")) {
    winport::PostMessage(login_window, winport::RegisterWindowMessage("BOOTLINE_CLOSE_VQRUNFRM"));
  }
  if (argc > 2 && std::strcmp(argv[2], "--stay") == 0) {
    for (;;) ::pause();
  }
  return 0;
}
