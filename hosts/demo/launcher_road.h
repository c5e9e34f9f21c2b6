// The launcher's part of the demo: log on to a simulated gateway, once in
// plain text and once with the session cipher agreed first.
#ifndef HOSTS_DEMO_LAUNCHER_ROAD_H_
#define HOSTS_DEMO_LAUNCHER_ROAD_H_

#include <filesystem>

namespace demo {

// Runs both logons in the current sandbox, printing one line per step.
// Returns true when both were accepted.
bool RunLauncherLogons(const std::filesystem::path& work_folder);

}  // namespace demo

#endif  // HOSTS_DEMO_LAUNCHER_ROAD_H_
