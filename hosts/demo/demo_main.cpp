// The main job's demo: starts as the terminal's host would, opens the
// sandbox, logs the launcher on to a simulated gateway (plain and
// enciphered) and reports which of the system's components are built beside
// it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "launcher_road.h"
#include "winport/message_loop.h"
#include "winport/path.h"
#include "winport/process.h"
#include "winport/window.h"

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

// The host's frame: it ends the loop when its start-up timer fires.
class DemoFrame : public winport::Window {
 public:
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (message == winport::WM_TIMER) {
      winport::KillTimer(hwnd(), wParam);
      winport::PostQuitMessage(0);
      return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

int main() {
  const fs::path root = winport::SandboxRoot();
  std::error_code error;
  fs::create_directories(root, error);
  if (error) {
    std::fprintf(stderr, "cannot open the sandbox %s: %s\n", root.c_str(), error.message().c_str());
    return 1;
  }
  std::printf("sandbox: %s (C:\\ is %s)\n", root.c_str(), winport::MapPath("C:\\").c_str());

  DemoFrame frame;
  if (!frame.Create("QuillonDemoFrame", "Quillon", 0, winport::RECT{0, 0, 1024, 768})) return 1;
  winport::SetTimer(frame.hwnd(), 1, 100);
  winport::RunMessageLoop();
  std::printf("host frame %#x ran its message loop and closed\n", frame.hwnd());
  winport::DestroyWindow(frame.hwnd());

  const bool logged_on = demo::RunLauncherLogons(root);

  const fs::path here = fs::path(winport::GetModuleFileName()).parent_path();
  int found = 0;
  for (const Component& c : kComponents) {
    const bool present = fs::exists(here / c.file);
    found += present;
    std::printf("  %-40s %s\n", c.name, present ? "built" : "not built yet");
  }
  std::printf("%d of %zu components found\n", found, std::size(kComponents));
  return logged_on ? 0 : 1;
}
