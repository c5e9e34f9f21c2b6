// The user's flow in the demo: the terminal installed in the sandbox with an
// older launcher; the simulated gateway serves a new file and a new launcher
// version, the simulated trading server takes orders.  The launcher program
// runs as the user starts it, its login window answered by the responder
// (which types the user's id and password); it downloads, hands over to the
// updater, restarts with "/R", logs on again and starts the main program,
// whose scripted trading session sends a fill's orders.
#ifndef HOSTS_DEMO_LAUNCHER_FLOW_H_
#define HOSTS_DEMO_LAUNCHER_FLOW_H_

#include <filesystem>

namespace demo {

// Runs the flow in the current sandbox with the programs built in
// `build_folder`, printing one line per step; true when the launcher
// updated itself, started the main program and the orders were numbered.
bool RunUserFlow(const std::filesystem::path& build_folder);

}  // namespace demo

#endif  // HOSTS_DEMO_LAUNCHER_FLOW_H_
