// The main program's side of the login record, as a second process: opens
// "VQShareMemMap", decodes the record and writes its fields, one per line, to
// the file named by its first argument (a Windows path in the sandbox).  With
// a second argument "--stay" it then runs until it is asked to end.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>

#include "bootline/login_record.h"
#include "winport/file.h"
#include "winport/shared_memory.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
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
    }
  }
  if (!winport::WriteFileAtomically(argv[1], out.str(), winport::FileMode::kShared).ok()) return 1;
  if (argc > 2 && std::strcmp(argv[2], "--stay") == 0) {
    for (;;) ::pause();
  }
  return 0;
}
