// The shared library as a host uses it: loaded by name, SearchControl looked
// up, the flow through the simulated gateway and server driven by the export.
#include "pickscan/search_control.h"

#include <gtest/gtest.h>

#include "search_fixture.h"
#include "search_gateway_sim.h"
#include "search_server_sim.h"
#include "winport/os/process.h"

namespace pickscan {
namespace {

using testing::SearchWindow;
using winport::PumpUntil;

// Plays the host program: the settings are written, the library is loaded and the client is
// reached only through the exported function.
class SearchControlTest : public testing::SearchSandboxTest {
 protected:
  void SetUp() override {
    SearchSandboxTest::SetUp();
    const std::uint16_t gateway_port = gateway_.Start();
    ASSERT_NE(gateway_port, 0);
    // The gateway sends the client on to the server's port, so the server has to be listening
    // before the redirect is set.
    gateway_.set_redirect("127.0.0.1", server_.Start());
    // The library reads its settings when it is loaded.
    SetSetting("Port", std::to_string(gateway_port));
    library_ = winport::LoadLibrary("pickscan.dll");
    ASSERT_NE(library_, nullptr) << winport::LastLoadError();
    control_ = reinterpret_cast<SearchControlFunction>(winport::GetProcAddress(library_, "SearchControl"));
    ASSERT_NE(control_, nullptr);
  }

  void TearDown() override {
    // TearDown also runs after a failed SetUp, when library_ may still be null. Unloading here
    // comes before window_ and the simulators are destroyed.
    if (library_) winport::FreeLibrary(library_);
    SearchSandboxTest::TearDown();
  }

  searchsim::SearchGatewaySim gateway_;
  searchsim::SearchServerSim server_;
  winport::HMODULE library_ = nullptr;
  SearchControlFunction control_ = nullptr;
  SearchWindow window_;
};

TEST_F(SearchControlTest, HostDrivesTheWholeFlowThroughTheExport) {
  const std::string user = "host";
  ASSERT_EQ(control_(SC_REG_HANDLE, 0, window_.hwnd()), kResultOk);
  ASSERT_EQ(control_(SC_USERNAME, 4, reinterpret_cast<std::intptr_t>(user.data())), kResultOk);
  ASSERT_EQ(control_(SC_CONNECT, 0, 0), kResultOk);
  // SC_CONNECT returns before the connection stands. The login, the redirect and the connected
  // message arrive only while PumpUntil runs the message loop.
  ASSERT_TRUE(PumpUntil([&] { return window_.Count(UM_SEARCH_CONNECTED) == 1; }));
  EXPECT_EQ(gateway_.logins().at(0).user, "0003host");

  const auto record = testing::RegistrationRecord(window_.hwnd(), 77, '2');
  ASSERT_EQ(control_(SC_REGIST, 9, reinterpret_cast<std::intptr_t>(record.data())), kResultOk);
  // The server must know condition 77 before a result is pushed for it, so the test waits for the
  // registration to arrive.
  ASSERT_TRUE(PumpUntil([&] { return server_.registered().contains(77); }));
  server_.PushResult(77, {{"035720", '2', 52300}, {"005930", '1', 71000}});
  ASSERT_TRUE(PumpUntil([&] { return window_.Results().size() == 1; }));
  // The window registered for market '2', so one of the two records is dropped: 8 bytes of code
  // and count plus one 14-byte record make 22, where both records would make 36.
  EXPECT_EQ(window_.Last(UM_SEARCH_RESULT)->wParam, 8u + 14u);
  EXPECT_EQ(control_(SC_CONNECTED, 0, 0), 1);
}

}  // namespace
}  // namespace pickscan
