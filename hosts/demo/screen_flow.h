// The screen's part of the demo: the terminal's main program takes over the
// launcher's login record and hosts the automatic-order screen against a
// simulated trading server; the user agrees to the risk notice, sets up a
// group of three accounts and an automatic strategy and switches sending on;
// TradeStation reports one fill, three orders leave in one order TR, and the
// reply's order numbers reach the order log.
#ifndef HOSTS_DEMO_SCREEN_FLOW_H_
#define HOSTS_DEMO_SCREEN_FLOW_H_

#include <filesystem>

namespace demo {

// Runs the screen in this process on the real clock; `screen_library` is the
// built screen.  Prints one line per step and the screen's log; true when the
// three orders were numbered.
bool RunScreenFlow(const std::filesystem::path& screen_library);

}  // namespace demo

#endif  // HOSTS_DEMO_SCREEN_FLOW_H_
