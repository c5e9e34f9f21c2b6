// The host creates Signgate's login form by class name, and its timer logs in
// from the command line against the simulated login server over loopback.
#include <gtest/gtest.h>

#include "addon_host.h"
#include "addon_login_server.h"
#include "winport/os/ini.h"
#include "winport/ui/message_loop.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"
#include "winport/base/vcl_exception.h"

namespace addon_host {
namespace {

// Gives each test its own host, login server and profile file, with a clock that moves only when
// the test advances it.
class AddonHostLoginTest : public winport::testing::TempSandboxTest {
 protected:
  void SetUp() override {
    // The sandbox has to exist before the settings are written, and the server has to listen
    // before its port can be stored in them.
    TempSandboxTest::SetUp();
    std::string error;
    ASSERT_TRUE(host_.LoadPackages(&error)) << error;
    ASSERT_TRUE(server_.Listen());
    Set("SIGNGATE", "Port1", std::to_string(server_.port()));
    // The key is converted to code page 949, the encoding in which the form looks it up.
    Set("LOGIN", winport::cp949(u8"서버IP"), "127.0.0.1");
  }
  static void Set(const std::string& section, const std::string& key, const std::string& value) {
    ASSERT_TRUE(winport::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kIni));
  }

  static constexpr char kIni[] = "C:\\AddonHost.INI";
  winport::testing::ScopedResponder responder_;
  winport::testing::ScopedManualClock clock_;
  addon_login_sim::AddonLoginServer server_{addon_login_sim::ServerOptions{}};
  AddonHost host_{"C:\\addon\\data\\"};
};

TEST_F(AddonHostLoginTest, TheCommandLineLogsInThroughThePackagesForm) {
  host_.SetLoginSettings(kIni, {"plover"});
  ASSERT_NE(host_.ShowLogin(), nullptr);
  // The form's timer runs on the fixture's clock, so the login can't begin until the test moves
  // it.
  clock_->Advance(100);
  ASSERT_TRUE(winport::PumpUntil([&] { return !host_.LoginOutcomes().empty(); }, 0));
  EXPECT_EQ(host_.LoginOutcomes(), std::vector<std::int32_t>{1});
  // Reading the host's own blocks shows that the form wrote through the pointers held in
  // login_data_.
  EXPECT_EQ(winport::little_endian::Load32(host_.login().bytes, 0), 20040219u);
  EXPECT_EQ(winport::little_endian::Load32(host_.login().bytes, 372), 20261218u);
  EXPECT_EQ(winport::FieldText(host_.connect_info().bytes, {20, 16}), "127.0.0.1");
  EXPECT_EQ(winport::little_endian::Load32(host_.login_flags().bytes, 0), 1u);
}

TEST_F(AddonHostLoginTest, WithoutAUserTheFormWaitsForTheUser) {
  host_.SetLoginSettings(kIni, {});
  ASSERT_NE(host_.ShowLogin(), nullptr);
  // This is ten times the wait that is enough for a login in the test above, so silence here comes
  // from the empty command line and not from a timer still pending.
  clock_->Advance(1000);
  winport::PumpPending();
  EXPECT_TRUE(host_.LoginOutcomes().empty());
  EXPECT_TRUE(server_.requests().empty());
  // An unknown class name throws instead of returning null.
  EXPECT_THROW(host_.forms().FormLoad("signgate.dll", "TLoginUnknown"), winport::VclException);
}

}  // namespace
}  // namespace addon_host
