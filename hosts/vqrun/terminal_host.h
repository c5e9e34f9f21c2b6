// The terminal's main program: its frame window and the screen it hosts.
//
// Open prepares the sandbox as an installed terminal has it (the registry's
// program-files folder, the registration tool in the common folder), takes
// over the login record that the launcher left in shared memory, creates the
// frame and a screen window inside it, loads a screen library and calls its
// CreateScreen.  Run handles messages until the frame closes: UM_OPEN_SCREEN
// is recorded in the journal "\System\VQRun.log" of the run-time path (and on
// standard output); WM_CLOSE destroys the screen, the frame and ends the run.
// One TerminalHost per process, on its UI thread.
#ifndef HOSTS_VQRUN_TERMINAL_HOST_H_
#define HOSTS_VQRUN_TERMINAL_HOST_H_

#include <string>
#include <vector>

#include "terminal/hostshare/screen_exports.h"
#include "winport/os/process.h"
#include "winport/ui/window.h"

namespace vqrun {

class TerminalHost : public winport::Window {
 public:
  TerminalHost() = default;
  ~TerminalHost() override;

  // False (with the reason on standard error) when the frame or the screen
  // cannot be made.  `screen_library`: a host path or Windows path.
  bool Open(const std::string& screen_library);
  // Runs the message loop until the frame closes; the exit code.
  int Run();

  // Screen numbers asked for with UM_OPEN_SCREEN, in order.
  const std::vector<std::string>& opened_screens() const { return opened_screens_; }

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  // A line in the journal "\System\VQRun.log" (and on standard output).
  void Journal(const std::string& line);

 private:
  void CloseScreen();

  winport::Window screen_window_;
  winport::HMODULE library_ = nullptr;
  terminal::DestroyScreenFn destroy_screen_ = nullptr;
  winport::Window* screen_host_ = nullptr;
  std::vector<std::string> opened_screens_;
};

// The main program's settings, "\System\Terminal.ini" of the run-time path.
std::string TerminalIniPath();
// The registry values and the registration tool an installed terminal has;
// what exists already is left as it is.
void PrepareSandbox();
// Link tags from the launcher's 65-byte login record in "VQShareMemMap"
// (user id and type); false when there is no record, or its user id is empty
// or holds a control byte.
bool TakeOverLoginRecord();
// Posts "BOOTLINE_CLOSE_VQRUNFRM" to the login window the record names, which
// ends the launcher's wait for this program; false when there is none.
bool TellLauncherItIsUp();

}  // namespace vqrun

#endif  // HOSTS_VQRUN_TERMINAL_HOST_H_
