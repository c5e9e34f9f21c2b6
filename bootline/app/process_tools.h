// Small system services of the login flow: finding and ending another
// program by its executable name, and the Windows family text.
//
// Processes are found by the base name of their executable (no folder, no
// extension, case ignored) among this user's processes; the original had two
// routes (PSAPI on NT, Toolhelp elsewhere) that this platform does not need.
// Any thread may call these.
#ifndef BOOTLINE_APP_PROCESS_TOOLS_H_
#define BOOTLINE_APP_PROCESS_TOOLS_H_

#include <string>
#include <string_view>

#include "winport/os/os_version.h"
#include "winport/os/process.h"

namespace bootline {

// The first running process whose executable is `name` ("VQRun" finds
// VQRun.exe in any folder); 0 when there is none.
winport::ProcessId FindProcessByName(std::string_view name);

// Asks the process to end and waits up to `wait_ms` (winport's clock) for it.
// True when it ended in time; false for 0, a process that had already ended,
// or one still running after the wait.
bool EndProcessSafely(winport::ProcessId process, winport::DWORD wait_ms);

// "32S", "95", "98", "NT", "2000" or "ERROR" for a version record.
std::string OsVersionText(const winport::OSVERSIONINFO& version);
// The text for the running system ("ERROR" when it cannot be read).
std::string GetOsVersionText();

}  // namespace bootline

#endif  // BOOTLINE_APP_PROCESS_TOOLS_H_
