/*
 * Asks a process to end with SIGTERM and tells from signal 0 and its /proc entry whether it still
 * runs.
 */
#include "winport/process_end.h"

#include <signal.h>

#include <fstream>
#include <string>

namespace winport {

// To kill, a pid of 0 or below means a process group, so these are refused.
bool RequestProcessExit(ProcessId pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

bool IsProcessRunning(ProcessId pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  // /proc/<pid>/stat: "pid (name) state ...": a zombie has ended.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name may hold ')' itself, so the last one ends it.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace winport
