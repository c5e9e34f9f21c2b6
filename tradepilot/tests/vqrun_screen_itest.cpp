// The terminal's main program with the real screen library: in this process
// through its host, and as the program VQRun.
#include <cstdlib>
#include <fstream>

#include "screen_fixture.h"
#include "terminal_host.h"
#include "winport/base/text.h"

namespace tradepilot::testing {
namespace {

std::filesystem::path BinFolder() { return std::filesystem::path(winport::GetModuleFileName()).parent_path(); }

std::string ScreenLibrary() { return (BinFolder() / "libtradepilot.so").string(); }

TEST_F(ScreenTest, TheMainProgramHostsTheScreenThroughConsentToItsClose) {
  vqrun::TerminalHost host;
  ASSERT_TRUE(host.Open(ScreenLibrary()));
  EXPECT_EQ(responder_->dialogs(), std::vector<winport::UINT>{14026});  // the notice, accepted
  ASSERT_TRUE(PumpUntilPatient(
      [] { return terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "TRADESTATION") == "1"; }));
  EXPECT_EQ(server_.Requests().size(), 1u);
  winport::PostMessage(host.hwnd(), winport::WM_CLOSE);
  EXPECT_EQ(host.Run(), 0);
  EXPECT_FALSE(terminal::CUserDataMng::Instance().IsOpen());  // the screen's shutdown ran
}

TEST_F(ScreenTest, TheProgramClosesItselfWhereTradeStationIsMissing) {
  ASSERT_EQ(winport::RegDeleteKey(winport::HKEY_CURRENT_USER, kTradeStationKey), winport::ERROR_SUCCESS);
  const std::string errors = (root() / "vqrun.err").string();
  const std::string command = "WINPORT_ROOT='" + root().string() + "' '" + (BinFolder() / "VQRun").string() +
                              "' --screen '" + ScreenLibrary() + "' 2>'" + errors + "' >/dev/null";
  // The program runs on the real clock and the default responder, which
  // answers the gate's box; the gate then closes the frame and the program.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(errors);
  const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(shown.find(winport::utf8(winport::cp949(u8"TradeStation이 설치된 PC에서만"))), std::string::npos) << shown;
}

}  // namespace
}  // namespace tradepilot::testing
