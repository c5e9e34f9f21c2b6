#include "winport/os/process_end.h"

#include <signal.h>

#include <string>

#include "winport/os/file_system.h"

namespace winport {

bool RequestProcessExit(ProcessId pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

bool IsProcessRunning(ProcessId pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  // /proc/<pid>/stat: "pid (name) state ...": a zombie has ended.
  const FileResult<std::string> stat =
      GetFileSystem().ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", FileMode::kShared);
  // Unreadable: the program was reaped in between (gone) or hides its
  // state from us (still there); ask once more which.
  if (!stat.ok() || stat->empty()) return ::kill(pid, 0) == 0;
  const std::string& line = *stat;
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace winport
