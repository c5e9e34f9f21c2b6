// The screen's test fixture: a sandbox with the terminal installed (run-time
// path, TradeStation's key, the registration tool in the common folder), a
// manual clock, a scripted responder, a simulated trading server, and a
// frame with a screen window for the screen to be created in.
#ifndef TRADEPILOT_TESTS_SCREEN_FIXTURE_H_
#define TRADEPILOT_TESTS_SCREEN_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "consent_reply.h"
#include "screen_exports.h"
#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/logbook/logbook.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "tradepilot_view.h"
#include "trading_server.h"
#include "winport/os/clock.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/os/registry.h"
#include "winport/testing/pump.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/testing/temp_sandbox.h"

namespace tradepilot::testing {

inline constexpr const char* kTradeStationKey = "Software\\Omega Research\\Common";

// Waits on this thread's messages for what the server's replies bring, with
// real-time patience, so a test that fails ends instead of waiting for ever.
using winport::testing::PumpUntilPatient;

class ScreenTest : public winport::testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    terminal::SetRunTimePath("C:\\Terminal");
    ASSERT_TRUE(winport::RegWriteText(winport::HKEY_CURRENT_USER, kTradeStationKey, "Path", "C:\\TS"));
    ASSERT_TRUE(winport::RegWriteText(winport::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                                      "ProgramFilesDir", "C:\\Program Files"));
    const auto tool = std::filesystem::path(winport::GetModuleFileName()).parent_path() / "Regsvr32";
    const auto common = winport::MapPath("C:\\Program Files\\VelcorCommon");
    std::filesystem::create_directories(common);
    std::filesystem::copy_file(tool, common / "Regsvr32");
    terminal::VQLink_SetLinkTagData(terminal::kSharedMainKey, "USER_ID", "trader01");
    ASSERT_TRUE(server_.listening());
    terminal::CommSetServer("127.0.0.1", server_.port());
    frame_.handler = [](winport::UINT message, winport::WPARAM, winport::LPARAM) -> std::optional<winport::LRESULT> {
      if (message == winport::WM_CLOSE) return 0;  // recorded, the frame stays
      return std::nullopt;
    };
    ASSERT_TRUE(frame_.CreateTopLevel("VQRunFrame", "frame"));
    ASSERT_TRUE(screen_window_.Create("VQScreen", "", winport::WS_CHILD | winport::WS_VISIBLE,
                                      winport::RECT{0, 0, 800, 600}, frame_.hwnd(), 1));
  }

  void TearDown() override {
    DestroyScreen(host_);
    host_ = nullptr;
    terminal::CommShutdown();
    terminal::CUserDataMng::DestroyInstance();
    terminal::CAccountData::s_InstanceAccount.Clear();
    // The screen's log lines reach the sandbox before it goes; written later,
    // they would make its folders again.
    terminal::FFlushLog();
    TempSandboxTest::TearDown();
  }

  void AgreeBefore() { terminal::VQLink_SetLinkTagData(terminal::kSharedMainKey, "TRADESTATION", "1"); }

  // CreateScreen in the screen window; the view, or null on failure.
  TradepilotView* StartScreen() {
    winport::Window* view = nullptr;
    if (CreateScreen(&host_, &view, &screen_window_, "", 0, "", 0) != winport::S_OK) return nullptr;
    return dynamic_cast<TradepilotView*>(view);
  }

  std::size_t FrameCloses() {
    winport::PumpPending();
    return frame_.Count(winport::WM_CLOSE);
  }

  winport::testing::ScopedManualClock clock_;
  winport::testing::ScopedResponder responder_;
  sim::TradingServer server_;
  winport::testing::RecordingWindow frame_;
  winport::Window screen_window_;
  winport::Window* host_ = nullptr;
};

}  // namespace tradepilot::testing

#endif  // TRADEPILOT_TESTS_SCREEN_FIXTURE_H_
