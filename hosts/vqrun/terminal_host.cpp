/*
 * Puts a screen from a loaded library into a frame window and keeps both until the frame closes.
 * Open builds from the outside in: frame, child window, library, then the screen itself; a failure
 * returns at once and leaves what was already made to the destructor. Messages from the screen
 * reach WindowProc, which can run while CreateScreen is still on the stack. WM_CLOSE and the
 * destructor share CloseScreen.
 */
#include "terminal_host.h"

#include <cstdio>

#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/messages.h"
#include "winport/os/clock.h"
#include "winport/os/file.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace vqrun {

using winport::LPARAM;
using winport::LRESULT;
using winport::UINT;
using winport::WPARAM;

TerminalHost::~TerminalHost() {
  // The library holds the code behind destroy_screen_, so the screen must be gone before
  // FreeLibrary; unloading first would leave that pointer without code.
  CloseScreen();
  if (hwnd()) winport::DestroyWindow(hwnd());
  if (library_) winport::FreeLibrary(library_);
}

bool TerminalHost::Open(const std::string& screen_library) {
  if (!Create("VQRunFrame", "VQRun", 0, winport::RECT{0, 0, 1024, 768})) {
    std::fprintf(stderr, "VQRun: cannot create the frame window\n");
    return false;
  }
  if (!screen_window_.Create("VQScreen", "", winport::WS_CHILD | winport::WS_VISIBLE, winport::RECT{0, 0, 1024, 740},
                             hwnd(), 1)) {
    std::fprintf(stderr, "VQRun: cannot create the screen window\n");
    return false;
  }
  library_ = winport::LoadLibrary(screen_library.c_str());
  if (!library_) {
    std::fprintf(stderr, "VQRun: cannot load %s: %s\n", screen_library.c_str(), winport::LastLoadError().c_str());
    return false;
  }
  auto create = reinterpret_cast<terminal::CreateScreenFn>(winport::GetProcAddress(library_, terminal::kCreateScreenExport));
  destroy_screen_ =
      reinterpret_cast<terminal::DestroyScreenFn>(winport::GetProcAddress(library_, terminal::kDestroyScreenExport));
  if (!create || !destroy_screen_) {
    std::fprintf(stderr, "VQRun: %s exports no CreateScreen and DestroyScreen\n", screen_library.c_str());
    return false;
  }
  winport::Window* view = nullptr;
  const winport::HRESULT result = create(&screen_host_, &view, &screen_window_, "", 0, "", 0);
  Journal(winport::Format("CreateScreen %s -> %d", screen_library.c_str(), static_cast<int>(result)));
  // Clearing the pointer keeps CloseScreen from passing DestroyScreen a screen whose creation
  // failed.
  if (result != winport::S_OK) {
    screen_host_ = nullptr;
    return false;
  }
  return true;
}

int TerminalHost::Run() { return winport::RunMessageLoop(); }

// Clearing screen_host_ makes a second call do nothing, as when the destructor follows WM_CLOSE.
void TerminalHost::CloseScreen() {
  if (screen_host_ && destroy_screen_) destroy_screen_(screen_host_);
  screen_host_ = nullptr;
}

LRESULT TerminalHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == terminal::UM_OPEN_SCREEN) {
    // The text belongs to the sender, so it is copied; a null number is recorded as an empty one.
    const char* number = reinterpret_cast<const char*>(lParam);
    opened_screens_.emplace_back(number ? number : "");
    Journal("UM_OPEN_SCREEN " + opened_screens_.back());
    return 1;
  }
  if (message == winport::WM_CLOSE) {
    // The screen goes while its parent windows still exist; the quit message then ends Run with 0.
    CloseScreen();
    terminal::CommShutdown();
    winport::DestroyWindow(hwnd());
    winport::PostQuitMessage(0);
    return 0;
  }
  return Window::WindowProc(message, wParam, lParam);
}

void TerminalHost::Journal(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  const winport::FileStatus status = winport::AppendToFile(terminal::GetRunTimePath() + "\\System\\VQRun.log",
                                                           line + "\r\n", winport::FileMode::kShared);
  if (!status.ok()) std::fprintf(stderr, "VQRun: %s\n", status.ToString().c_str());
}

std::string TerminalIniPath() { return terminal::GetRunTimePath() + "\\System\\Terminal.ini"; }

}  // namespace vqrun
