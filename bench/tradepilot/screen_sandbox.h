// The screen started for a benchmark: a temporary sandbox with the terminal
// installed (run-time path, TradeStation's key, the registration tool in the
// common folder), the consent already given, the communication library
// pointed at `server`, and the screen created in a frame's screen window.
// Everything goes with the object.  UI thread.
#ifndef BENCH_TRADEPILOT_SCREEN_SANDBOX_H_
#define BENCH_TRADEPILOT_SCREEN_SANDBOX_H_

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "screen_exports.h"
#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/user_data_mng.h"
#include "tradepilot_view.h"
#include "trading_server.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/os/registry.h"

namespace tradepilot_bench {

class ScreenSandbox {
 public:
  explicit ScreenSandbox(const sim::TradingServer& server) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "tradepilot_bench.XXXXXX").string();
    if (::mkdtemp(folder.data())) root_ = folder;
    winport::SetSandboxRoot(root_);
    fs::create_directories(root_ / "C");
    winport::SetCurrentDirectory("C:\\");
    terminal::SetRunTimePath("C:\\Terminal");
    winport::RegWriteText(winport::HKEY_CURRENT_USER, "Software\\Omega Research\\Common", "Path", "C:\\TS");
    winport::RegWriteText(winport::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                          "ProgramFilesDir", "C:\\Program Files");
    const fs::path common = winport::MapPath("C:\\Program Files\\VelcorCommon");
    fs::create_directories(common);
    fs::copy_file(fs::path(winport::GetModuleFileName()).parent_path() / "Regsvr32", common / "Regsvr32");
    terminal::VQLink_SetLinkTagData(terminal::kSharedMainKey, "USER_ID", "trader01");
    terminal::VQLink_SetLinkTagData(terminal::kSharedMainKey, "TRADESTATION", "1");
    terminal::CommSetServer("127.0.0.1", server.port());
    frame_.Create("VQRunFrame", "frame", 0, winport::RECT{0, 0, 100, 100});
    screen_.Create("VQScreen", "", winport::WS_CHILD, winport::RECT{0, 0, 800, 600}, frame_.hwnd(), 1);
    winport::Window* view = nullptr;
    CreateScreen(&host_, &view, &screen_, "", 0, "", 0);
    view_ = dynamic_cast<tradepilot::TradepilotView*>(view);
  }

  ~ScreenSandbox() {
    DestroyScreen(host_);
    terminal::CommShutdown();
    terminal::CUserDataMng::DestroyInstance();
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  ScreenSandbox(const ScreenSandbox&) = delete;
  ScreenSandbox& operator=(const ScreenSandbox&) = delete;

  // The started screen, or null when it did not start.
  tradepilot::TradepilotView* view() const { return view_; }

 private:
  std::filesystem::path root_;
  winport::Window frame_;
  winport::Window screen_;
  winport::Window* host_ = nullptr;
  tradepilot::TradepilotView* view_ = nullptr;
};

}  // namespace tradepilot_bench

#endif  // BENCH_TRADEPILOT_SCREEN_SANDBOX_H_
