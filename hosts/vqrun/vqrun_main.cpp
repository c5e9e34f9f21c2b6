// VQRun, the terminal's main program: hosts one screen library in its frame.
//
//   VQRun [/R] [--screen <library>]
//
// Without --screen the library named by key "SCREEN" of section "VQRUN" in
// the run-time path's "\System\Terminal.ini" is loaded.  The trading server is
// the one Commgate's setting names.  Once the screen is open the launcher that
// started it is told so by window message.  The program ends when its frame
// closes.  With Terminal.ini [VQRUN] SCRIPTED_FILL=1 it runs the scripted
// trading session of unattended runs instead of waiting for the user
// (scripted_fill.h); its exit code then says whether the orders were numbered.
#include <cstdio>
#include <cstring>

#include "terminal/linkboard/linkboard.h"
#include "scripted_fill.h"
#include "terminal_host.h"
#include "winport/os/ini.h"
#include "winport/ui/window.h"

int main(int argc, char** argv) {
  std::string screen;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) screen = argv[++i];
  }
  // The launcher is another program of the sandbox.
  winport::ShareWindowsInSandbox();
  vqrun::PrepareSandbox();
  const bool scripted = vqrun::ScriptedFillWanted();
  if (scripted) std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (vqrun::TakeOverLoginRecord() && scripted) {
    std::printf("terminal: login record taken over for user %s\n",
                terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "USER_ID").c_str());
  }
  if (screen.empty()) {
    screen = winport::GetProfileText("VQRUN", "SCREEN", "", vqrun::TerminalIniPath());
  }
  if (screen.empty()) {
    std::fprintf(stderr, "VQRun: no screen library (--screen, or SCREEN in \\System\\Terminal.ini)\n");
    return 2;
  }
  vqrun::TerminalHost host;
  if (!host.Open(screen)) return 1;
  vqrun::TellLauncherItIsUp();
  if (scripted) return vqrun::RunScriptedFill(host) ? 0 : 3;
  return host.Run();
}
