// An older launcher's login window, as a second process: shares its windows
// in the sandbox, makes a window with the login caption, writes "ready" to
// the file named by its first argument and runs until the window is closed.
#include <sys/prctl.h>

#include <csignal>
#include <fstream>

#include "app/bootline_app.h"
#include "app/login_dlg.h"
#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace {

class LoginWindow : public winport::Window {
 public:
  ~LoginWindow() override { winport::DestroyWindow(hwnd()); }
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (message == winport::WM_DESTROY) winport::PostQuitMessage(0);
    return Window::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // A test that dies early must not leave this process behind.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (!winport::ShareWindowsInSandbox()) return 3;
  LoginWindow window;
  if (!window.Create(bootline::kWindowClassName, bootline::kLoginCaption, 0, winport::RECT{})) return 4;
  std::ofstream(argv[1]) << "ready\n";
  return winport::RunMessageLoop();
}
