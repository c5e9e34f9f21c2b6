/*
 * Looks up a process by name, ends one by request and polling, and maps a version record to a
 * short text. A lookup that finds nothing gives 0, which EndProcessSafely turns down, so the two
 * can be chained without a check between them.
 */
#include "app/process_tools.h"

#include "winport/os/clock.h"
#include "winport/os/process_end.h"

namespace bootline {

using namespace winport;

ProcessId FindProcessByName(std::string_view name) {
  if (name.empty()) return 0;
  const std::vector<ProcessId> found = FindProcessesByName(name);
  return found.empty() ? 0 : found.front();
}

bool EndProcessSafely(ProcessId process, DWORD wait_ms) {
  if (process <= 0 || !IsProcessRunning(process)) return false;
  if (!RequestProcessExit(process)) return false;
  const std::int64_t deadline = DeadlineAfter(wait_ms);
  // Poll the end in small steps of winport's clock.
  constexpr DWORD kStepMs = 10;
  // The running state is tested before the deadline, so a process that has already gone counts as
  // ended even when wait_ms is 0.
  while (IsProcessRunning(process)) {
    if (GetClock().NowMs() >= deadline) return false;
    Sleep(kStepMs);
  }
  return true;
}

std::string OsVersionText(const OSVERSIONINFO& version) {
  switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      return "32S";
    case VER_PLATFORM_WIN32_WINDOWS:
      // Version 4.0 gives "95"; 4.10 or a higher major version gives "98".
      return version.dwMajorVersion > 4 || (version.dwMajorVersion == 4 && version.dwMinorVersion != 0) ? "98"
                                                                                                        : "95";
    case VER_PLATFORM_WIN32_NT:
      if (version.dwMajorVersion <= 4) return "NT";
      if (version.dwMajorVersion == 5) return "2000";
      return "ERROR";
    default:
      return "ERROR";
  }
}

std::string GetOsVersionText() {
  OSVERSIONINFO version;
  if (!GetVersionEx(&version)) return "ERROR";
  return OsVersionText(version);
}

}  // namespace bootline
