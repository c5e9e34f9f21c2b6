// comms-viewer: shows what a launcher sends to the comms debug viewer.
//
//   comms-viewer [<file>]
//
// Makes a window of class "_CommsDbgClass" that the launcher finds by class,
// answers its "HANDLE_CONTROL_MSG" (wParam 3 | 2 << 16, lParam the login
// window) with its own handle, and writes one line per WM_COPYDATA to <file>
// (standard output without one): "text: <line>" for kind 1, else the kind,
// the size and the first bytes in hex.  The first line names its window.  It
// ends when its window is closed (WM_CLOSE), after telling the linked login
// window to forget it (wParam 3 | 0 << 16).
#include <cstdio>
#include <string>
#include <string_view>

#include "winport/ui/message_loop.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace {

using namespace winport;

constexpr std::size_t kHexShown = 32;

class Viewer : public Window {
 public:
  explicit Viewer(std::FILE* out) : out_(out), handle_control_(RegisterWindowMessage("HANDLE_CONTROL_MSG")) {}
  ~Viewer() override { DestroyWindow(hwnd()); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == handle_control_ && LOWORD(wParam) == 3 && HIWORD(wParam) == 2) {
      login_window_ = static_cast<HWND>(lParam);
      Line(Format("linked to the login window 0x%08X", login_window_));
      return static_cast<LRESULT>(hwnd());
    }
    if (message == WM_COPYDATA) {
      const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const std::string_view bytes(static_cast<const char*>(block->lpData), block->lpData ? block->cbData : 0);
      Line(block->dwData == 1 ? "text: " + std::string(bytes) : Describe(block->dwData, bytes));
      return 1;
    }
    if (message == WM_DESTROY) {
      if (login_window_ != 0) SendMessage(login_window_, handle_control_, MAKELONG(3, 0), 0);
      PostQuitMessage(0);
    }
    return Window::WindowProc(message, wParam, lParam);
  }

  void Line(const std::string& text) {
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
  }

 private:
  static std::string Describe(std::uintptr_t kind, std::string_view bytes) {
    std::string line = Format("kind %u, %u bytes:", static_cast<unsigned>(kind), static_cast<unsigned>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size() && i < kHexShown; ++i) {
      line += Format(" %02X", static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    }
    if (bytes.size() > kHexShown) line += " ...";
    return line;
  }

  std::FILE* const out_;
  const UINT handle_control_;
  HWND login_window_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
  if (out == nullptr) {
    std::fprintf(stderr, "comms-viewer: cannot write %s\n", argv[1]);
    return 2;
  }
  if (!ShareWindowsInSandbox()) {
    std::fprintf(stderr, "comms-viewer: the sandbox's windows cannot be shared\n");
    return 1;
  }
  Viewer viewer(out);
  if (!viewer.Create("_CommsDbgClass", "Comms Debug Viewer", WS_VISIBLE, RECT{0, 0, 640, 480})) return 1;
  viewer.Line(Format("comms-viewer: window 0x%08X", viewer.hwnd()));
  return RunMessageLoop();
}
