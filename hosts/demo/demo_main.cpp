// The main job's demo, in a sandbox of its own: the user starts the launcher,
// which logs on to a simulated gateway (enciphered), downloads a new file and
// its own new version, hands over to its updater, restarts with "/R", logs on
// again and starts the terminal's main program; the main program takes over
// the login record and hosts the automatic-order screen against a simulated
// trading server, where one TradeStation fill becomes three orders in one
// order TR whose numbers reach the order log.  Each program's message boxes
// and dialogs are answered by its responder, which prints them.
#include <cstdio>
#include <filesystem>
#include <string>

#include "launcher_flow.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"
#include "winport/os/process.h"

namespace {

namespace fs = std::filesystem;

struct Component {
  const char* name;
  const char* file;  // as built beside this program
};

constexpr Component kComponents[] = {
    {"Tradepilot (automatic-order screen)", "libtradepilot.so"},
    {"Bootline (login and update launcher)", "bootline"},
    {"Pickscan (condition-search client)", "libpickscan.so"},
    {"Basekit (chart add-on helpers)", "libbasekit.so"},
    {"Signgate (chart add-on login)", "libsigngate.so"},
    {"Quotehub (chart add-on market data)", "libquotehub.so"},
    {"Pulo (real-time feed client)", "libpulo.so"},
    {"Talkwave (voice-broadcast control)", "libtalkwave.so"},
};

bool IsBuilt(const fs::path& file) { return winport::GetFileSystem().KindOf(file) != winport::FileKind::kMissing; }

}  // namespace

int main() {
  // One line at a time, so the lines keep their order with the message boxes
  // the responder prints on standard error.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const fs::path root = winport::SandboxRoot();
  const winport::FileStatus made = winport::GetFileSystem().CreateFolders(root / "C");
  if (!made.ok()) {
    std::fprintf(stderr, "cannot open the sandbox %s: %s\n", root.c_str(), made.ToString().c_str());
    return 1;
  }
  std::printf("sandbox: %s\n", root.c_str());
  const fs::path here = fs::path(winport::GetModuleFileName()).parent_path();

  const bool flow_done = demo::RunUserFlow(here);

  int found = 0;
  for (const Component& c : kComponents) found += IsBuilt(here / c.file);
  std::printf("%d of %zu components built:", found, std::size(kComponents));
  for (const Component& c : kComponents) {
    if (IsBuilt(here / c.file)) std::printf(" %s", std::string(c.name).substr(0, std::string(c.name).find(' ')).c_str());
  }
  std::printf("\n");
  return flow_done ? 0 : 1;
}
