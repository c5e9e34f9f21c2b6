// The screen's part of the demo: the terminal's main program takes over the
// launcher's login record, hosts the automatic-order screen against a
// simulated trading server, the user agrees to the risk notice, and automatic
// ordering starts; the screen's daily log shows the road.
#ifndef HOSTS_DEMO_SCREEN_ROAD_H_
#define HOSTS_DEMO_SCREEN_ROAD_H_

#include <filesystem>

namespace demo {

// Runs the screen in this process on the real clock; `screen_library` is the
// built screen.  Prints one line per step and the screen's log; true when
// automatic ordering started.
bool RunScreenStart(const std::filesystem::path& screen_library);

}  // namespace demo

#endif  // HOSTS_DEMO_SCREEN_ROAD_H_
