// The launcher's part of the demo: log on to a simulated gateway, once in
// plain text and once with the session cipher agreed first, and leave the
// login record in shared memory.
#ifndef HOSTS_DEMO_LAUNCHER_FLOW_H_
#define HOSTS_DEMO_LAUNCHER_FLOW_H_

#include <filesystem>

#include "bootline/share_mem.h"

namespace demo {

// Runs both logons in the current sandbox, printing one line per step, and
// leaves the login record in `login_record` for the terminal, as the launcher
// does before it starts the main program.  Returns true when both logons
// were accepted.
bool RunLauncherLogons(const std::filesystem::path& work_folder, bootline::CShareMem& login_record);

}  // namespace demo

#endif  // HOSTS_DEMO_LAUNCHER_FLOW_H_
