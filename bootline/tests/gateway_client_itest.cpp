// The login window's gateway side over loopback against the simulated
// gateway: logon plain and enciphered, refused, unanswered, and file
// requests answered and timed out, on the manual clock.
#include "gateway/gateway_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "install/file_request.h"
#include "sandbox.h"
#include "sim_gateway.h"
#include "testing/zip_maker.h"
#include "winport/base/text.h"
#include "winport/os/clock.h"
#include "winport/os/ini.h"
#include "winport/os/path.h"
#include "winport/shell/message_box.h"
#include "winport/shell/responder.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/ui/window.h"

namespace bootline {
namespace {

using gateway_sim::SimGateway;
using winport::testing::RecordingWindow;

constexpr char kApplication[] = "C:\\Quillon\\Bin";

// Runs a GatewayClient with a real window and real loopback connections but a manual clock, so
// that its timeouts can be tested without waiting for them. Each test starts its own gateway and
// passes it to Connect.
class GatewayClientTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    window_.CreateTopLevel("LoginWnd");
    // The client does its work through window messages, so the window passes each one on to it.
    // The status text is copied on the way, because wParam is only a pointer to the sender's text.
    window_.handler = [this](winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
      if (message == UM_STATUSTEXT) status_line_ = reinterpret_cast<const char*>(wParam);
      return client_.HandleMessage(message, wParam, lParam);
    };
    client_.SetWindow(window_.hwnd());
    // The first line accepts hong01 with its password; the second matches everyone else and
    // refuses them with the given text, in code page 949.
    WriteHostFile("users.txt", "hong01|pw1234|1|\n*|*|2|" + winport::cp949(u8"비밀번호가 틀렸습니다.") + "\n");
  }
  void TearDown() override {
    // Disconnects first, while the window, the manual clock and the sandbox are all still there.
    client_.HostDisconnect();
    winport::UseRealClock();
    // One test installs a responder of its own; this puts the scripted one back.
    winport::UseScriptedResponder();
    SandboxTest::TearDown();
  }

  // Comms.ini pointing at the gateway; connects and waits until it can send.
  void Connect(SimGateway& gateway, bool encryption) {
    // The settings must be in the file before LoadConnectSettings reads them. An ASSERT that fails
    // in here leaves only Connect, not the test that called it.
    const std::string ini = std::string(kApplication) + "\\System\\Comms.ini";
    winport::WritePrivateProfileString("PORTINFO", "PORT", std::to_string(gateway.port()).c_str(), ini.c_str());
    winport::WritePrivateProfileString("DEBUG", "ENCRYPTION", encryption ? "1" : "0", ini.c_str());
    ASSERT_EQ(client_.LoadConnectSettings(), 1);
    ASSERT_EQ(client_.ConnectHost(), 1);
    ASSERT_TRUE(client_.WaitForConnection(winport::INFINITE));
  }

  // The clock and the responder come before client_, so they are in place when it is built and
  // outlast it.
  winport::testing::ScopedManualClock clock_;
  winport::testing::ScopedResponder responder_;
  GatewayClient client_{InstallFolders{kApplication, "C:\\Quillon", "C:\\Program Files\\VelcorCommon"}};
  RecordingWindow window_;
  std::string status_line_;  // what the window's status line was told last
};

TEST_F(GatewayClientTest, APlainLogonIsAccepted) {
  SimGateway gateway;
  gateway.EnableLogon(root() / "users.txt");
  Connect(gateway, false);
  EXPECT_EQ(client_.Logon(LogonFields{"hong01", "pw1234", 0, false, "127.0.0.1", "000000000000"}), 1);
  EXPECT_EQ(client_.menu_file(), "menu/hong01.mnu");
  EXPECT_TRUE(client_.per_user_lists());
  EXPECT_TRUE(responder_->boxes().empty());
}

// The server's text must show twice, in the status line and in one box, and is compared as code
// page 949 bytes.
TEST_F(GatewayClientTest, ARefusedLogonShowsTheServersText) {
  SimGateway gateway;
  gateway.EnableLogon(root() / "users.txt");
  Connect(gateway, false);
  EXPECT_EQ(client_.Logon(LogonFields{"hong01", "wrong", 0, false, "", ""}), 0);
  const std::string text = winport::cp949(u8"비밀번호가 틀렸습니다.");
  EXPECT_EQ(status_line_, text);
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, text);
}

TEST_F(GatewayClientTest, AnEncipheredLogonIsAccepted) {
  SimGateway gateway;
  gateway.EnableKeyExchange();
  gateway.EnableLogon(root() / "users.txt");
  Connect(gateway, true);
  // The key exchange has to be over before the logon, or there would be no key to encipher it
  // with.
  ASSERT_TRUE(client_.WaitForKeyExchange());
  EXPECT_TRUE(gateway.key_exchange_ok());
  EXPECT_EQ(client_.Logon(LogonFields{"hong01", "pw1234", 0, false, "", ""}), 1);
  for (const auto& packet : gateway.Received()) {
    EXPECT_EQ(packet.body.find("pw1234"), std::string::npos);  // never in clear on the wire
  }
}

TEST_F(GatewayClientTest, ALogonWithoutReplyGivesUpAfterTwentySeconds) {
  SimGateway gateway;  // answers no logon
  Connect(gateway, false);
  // The manual clock stands still by itself; advancing on its own, it lets the wait run out
  // without twenty real seconds passing. It is switched on after the connection is up.
  clock_->SetAutoAdvance(true);
  const std::int64_t start = clock_->NowMs();
  EXPECT_EQ(client_.Logon(LogonFields{"hong01", "pw1234", 0, false, "", ""}), 0);
  EXPECT_GE(clock_->NowMs() - start, 20000);
  // The upper bound makes sure that the client gives up after one wait and does not start a
  // second.
  EXPECT_LT(clock_->NowMs() - start, 21000);
}

TEST_F(GatewayClientTest, ADownloadRequestIsTheTableAndIsAnswered) {
  const auto gateway_folder = root() / "gateway";
  testing::MakeZip(gateway_folder / "mst.zip", {{"mst.lst", "list"}});
  SimGateway gateway(gateway_folder);
  Connect(gateway, false);
  const std::string name = "mst.lst";
  // SendMessage returns only when the window has handled the message, so the pointer to the local
  // name stays valid and the answer can be checked at once. The low word of lParam is the
  // request's kind, which comes back as the first character of the data.
  winport::SendMessage(window_.hwnd(), UM_FILEDOWN, reinterpret_cast<winport::WPARAM>(name.c_str()),
                       winport::MAKELONG(0, 0xFFFF));
  const auto received = gateway.Received();
  ASSERT_FALSE(received.empty());
  const auto& request = received.back();
  EXPECT_EQ(request.sub_type, 'D');
  // Six header bytes and the eight letters of the code make 14. The length is given because of the
  // zero bytes inside, and the literal is split because \x03 would otherwise take the "d" as
  // another hex digit.
  EXPECT_EQ(request.body.substr(0, 14), std::string("D\x0E\0\0\x1F\x03" "download", 14));
  // The data length stands in five digits at offset 31: one for the kind, eight blanks where a CRC
  // would go and seven for "mst.zip" make 16.
  EXPECT_EQ(request.body.substr(31, 5), "00016");
  EXPECT_EQ(request.body.substr(36), "0        mst.zip");
  EXPECT_TRUE(responder_->boxes().empty());
  // The request leaves the table once it is answered.
  EXPECT_EQ(client_.RequestTable().size(), 0u);
}

// A list asked for by its CRC carries the file CRC of the local copy, the
// one the lists themselves use, so an unchanged list is not sent again.
TEST_F(GatewayClientTest, AListRequestCarriesTheFileCrcOfTheLocalCopy) {
  WriteHostFile("C/Quillon/Bin/allrsc.lst", "abc");
  const auto gateway_folder = root() / "gateway";
  testing::MakeZip(gateway_folder / "allrsc.zip", {{"$allrsc.lst", "list"}});
  SimGateway gateway(gateway_folder);
  Connect(gateway, false);
  const std::string name = "allrsc.lst";
  winport::SendMessage(window_.hwnd(), UM_FILEDOWN, reinterpret_cast<winport::WPARAM>(name.c_str()),
                       winport::MAKELONG(1, 0xFFFF));
  const auto received = gateway.Received();
  ASSERT_FALSE(received.empty());
  // Kind 1, then D08E917F in eight hex digits, then the zip name without a separator. The plain
  // CRC-32 of "abc" would be 352441C2, so this also pins which CRC is sent.
  EXPECT_EQ(received.back().body.substr(36), "1D08E917Fallrsc.zip");
}

TEST_F(GatewayClientTest, BoxesOfTheUnpackingShowOnTheWindowsThreadWithTheCurrentFolderKept) {
  // Records where and when each box is shown.
  class WhereResponder : public winport::ScriptedResponder {
   public:
    // Notes the thread and the current folder before passing the box on, so the base class still
    // records and answers it.
    int OnMessageBox(const winport::MessageBoxRecord& box) override {
      threads.push_back(std::this_thread::get_id());
      folders.push_back(winport::GetCurrentDirectory());
      return ScriptedResponder::OnMessageBox(box);
    }
    std::vector<std::thread::id> threads;
    std::vector<std::string> folders;
  };
  auto responder = std::make_shared<WhereResponder>();
  winport::SetResponder(responder);
  const auto gateway_folder = root() / "gateway";
  // The refused entry comes first, so finding mst.lst afterwards shows that unpacking went on past
  // it.
  testing::MakeZip(gateway_folder / "mst.zip", {{"../../x", "evil"}, {"mst.lst", "list"}});
  std::filesystem::create_directories(root() / "C/Quillon/Bin/Temp");
  SimGateway gateway(gateway_folder);
  Connect(gateway, false);
  const std::string name = "mst.lst";
  winport::SendMessage(window_.hwnd(), UM_FILEDOWN, reinterpret_cast<winport::WPARAM>(name.c_str()),
                       winport::MAKELONG(0, 0xFFFF));
  // Lets a box that is still waiting in this thread's queue show before the boxes are counted.
  winport::PumpPending();

  EXPECT_EQ(ReadHostFile("C/Quillon/Bin/mst.lst"), "list");
  ASSERT_EQ(responder->boxes().size(), 1u);
  EXPECT_EQ(responder->boxes()[0].text, "Zip error 2:\nrefused entry ../../x");
  EXPECT_EQ(responder->threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  // The box must see the current folder as it was, not the folder that the zip is unpacked into.
  EXPECT_EQ(responder->folders, std::vector<std::string>{"C:\\"});
}

TEST_F(GatewayClientTest, AnUnansweredDownloadAsksAboutAnotherServer) {
  SimGateway gateway;
  Connect(gateway, false);
  gateway.IgnoreRequests(true);
  clock_->SetAutoAdvance(true);
  // The answer is queued beforehand because the box comes up inside RequestFile, which does not
  // return until it is answered.
  responder_->QueueAnswer(winport::IDNO);
  const std::int64_t start = clock_->NowMs();
  // The result is true although no file came: the request did go out, and the outcome shows in
  // DownloadsCancelled.
  EXPECT_TRUE(client_.RequestFile(*EncodeFileDownData(0, std::nullopt, "mst.lst"), -1, "mst.lst"));
  EXPECT_GE(clock_->NowMs() - start, 50000);
  ASSERT_FALSE(responder_->boxes().empty());
  EXPECT_NE(responder_->boxes()[0].text.find("mst.lst"), std::string::npos);
  EXPECT_TRUE(client_.DownloadsCancelled());
  EXPECT_EQ(client_.RequestTable().size(), 0u);
  // After the answer No, a further request is turned down at once.
  EXPECT_FALSE(client_.RequestFile(*EncodeFileDownData(0, std::nullopt, "mst.lst"), -1, "mst.lst"));
}

}  // namespace
}  // namespace bootline
