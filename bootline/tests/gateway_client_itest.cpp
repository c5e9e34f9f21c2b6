// The login window's gateway side over loopback against the simulated
// gateway: logon plain and enciphered, refused, unanswered, and file
// requests answered and timed out, on the manual clock.
#include "bootline/gateway_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "bootline/file_request.h"
#include "bytes.h"
#include "sandbox.h"
#include "sim_gateway.h"
#include "winport/clock.h"
#include "winport/ini.h"
#include "winport/message_box.h"
#include "winport/path.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/text.h"
#include "zip_maker.h"

namespace bootline {
namespace {

using gateway_sim::SimGateway;
using winport::testing::RecordingWindow;

constexpr char kApplication[] = "C:\\Quillon\\Bin";

class GatewayClientTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    window_.CreateTopLevel("LoginWnd");
    window_.handler = [this](winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
      return client_.HandleMessage(message, wParam, lParam);
    };
    client_.SetWindow(window_.hwnd());
    WriteHostFile("users.txt", "hong01|pw1234|1|\n*|*|2|" + winport::cp949(u8"비밀번호가 틀렸습니다.") + "\n");
  }
  void TearDown() override {
    client_.HostDisconnect();
    winport::UseRealClock();
    winport::UseScriptedResponder();
    SandboxTest::TearDown();
  }

  // Comms.ini pointing at the gateway; connects and waits until it can send.
  void Connect(SimGateway& gateway, bool encryption) {
    const std::string ini = std::string(kApplication) + "\\System\\Comms.ini";
    winport::WritePrivateProfileString("PORTINFO", "PORT", std::to_string(gateway.port()).c_str(), ini.c_str());
    winport::WritePrivateProfileString("DEBUG", "ENCRYPTION", encryption ? "1" : "0", ini.c_str());
    ASSERT_EQ(client_.LoadConnectSettings(), 1);
    ASSERT_EQ(client_.ConnectHost(), 1);
    ASSERT_TRUE(client_.WaitForConnection(winport::INFINITE));
  }

  winport::testing::ScopedManualClock clock_;
  winport::testing::ScopedResponder responder_;
  GatewayClient client_{InstallFolders{kApplication, "C:\\Quillon", "C:\\Program Files\\VelcorCommon"}};
  RecordingWindow window_;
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

TEST_F(GatewayClientTest, ARefusedLogonShowsTheServersText) {
  SimGateway gateway;
  gateway.EnableLogon(root() / "users.txt");
  Connect(gateway, false);
  EXPECT_EQ(client_.Logon(LogonFields{"hong01", "wrong", 0, false, "", ""}), 0);
  const std::string text = winport::cp949(u8"비밀번호가 틀렸습니다.");
  EXPECT_EQ(client_.status_text(), text);
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, text);
}

TEST_F(GatewayClientTest, AnEncipheredLogonIsAccepted) {
  SimGateway gateway;
  gateway.EnableKeyExchange();
  gateway.EnableLogon(root() / "users.txt");
  Connect(gateway, true);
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
  clock_->SetAutoAdvance(true);
  const std::int64_t start = clock_->NowMs();
  EXPECT_EQ(client_.Logon(LogonFields{"hong01", "pw1234", 0, false, "", ""}), 0);
  EXPECT_GE(clock_->NowMs() - start, 20000);
  EXPECT_LT(clock_->NowMs() - start, 21000);
}

TEST_F(GatewayClientTest, ADownloadRequestIsTheTableAndIsAnswered) {
  const auto gateway_folder = root() / "gateway";
  testing::MakeZip(gateway_folder / "mst.zip", {{"mst.lst", "list"}});
  SimGateway gateway(gateway_folder);
  Connect(gateway, false);
  const std::string name = "mst.lst";
  winport::SendMessage(window_.hwnd(), UM_FILEDOWN, reinterpret_cast<winport::WPARAM>(name.c_str()),
                       winport::MAKELONG(0, 0xFFFF));
  const auto received = gateway.Received();
  ASSERT_FALSE(received.empty());
  const auto& request = received.back();
  EXPECT_EQ(request.sub_type, 'D');
  EXPECT_EQ(request.body.substr(0, 14), std::string("D\x0E\0\0\x1F\x03" "download", 14));
  EXPECT_EQ(request.body.substr(31, 5), "00016");
  EXPECT_EQ(request.body.substr(36), "0        mst.zip");
  EXPECT_TRUE(responder_->boxes().empty());
  EXPECT_EQ(client_.RequestTable().size(), 0u);
}

TEST_F(GatewayClientTest, BoxesOfTheUnpackingShowOnTheWindowsThreadWithTheCurrentFolderKept) {
  // Records where and when each box is shown.
  class WhereResponder : public winport::ScriptedResponder {
   public:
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
  testing::MakeZip(gateway_folder / "mst.zip", {{"../../x", "evil"}, {"mst.lst", "list"}});
  std::filesystem::create_directories(root() / "C/Quillon/Bin/Temp");
  SimGateway gateway(gateway_folder);
  Connect(gateway, false);
  const std::string name = "mst.lst";
  winport::SendMessage(window_.hwnd(), UM_FILEDOWN, reinterpret_cast<winport::WPARAM>(name.c_str()),
                       winport::MAKELONG(0, 0xFFFF));
  winport::PumpPending();

  EXPECT_EQ(ReadHostFile("C/Quillon/Bin/mst.lst"), "list");
  ASSERT_EQ(responder->boxes().size(), 1u);
  EXPECT_EQ(responder->boxes()[0].text, "Zip error 2:\nrefused entry ../../x");
  EXPECT_EQ(responder->threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(responder->folders, std::vector<std::string>{"C:\\"});
}

TEST_F(GatewayClientTest, AnUnansweredDownloadAsksAboutAnotherServer) {
  SimGateway gateway;
  Connect(gateway, false);
  gateway.IgnoreRequests(true);
  clock_->SetAutoAdvance(true);
  responder_->QueueAnswer(winport::IDNO);
  const std::int64_t start = clock_->NowMs();
  EXPECT_TRUE(client_.RequestFile(*EncodeFileDownData(0, std::nullopt, "mst.lst"), -1, "mst.lst"));
  EXPECT_GE(clock_->NowMs() - start, 50000);
  ASSERT_FALSE(responder_->boxes().empty());
  EXPECT_NE(responder_->boxes()[0].text.find("mst.lst"), std::string::npos);
  EXPECT_TRUE(client_.DownloadsCancelled());
  EXPECT_EQ(client_.RequestTable().size(), 0u);
  EXPECT_FALSE(client_.RequestFile(*EncodeFileDownData(0, std::nullopt, "mst.lst"), -1, "mst.lst"));
}

TEST(FileDownDataTest, TheZipNameIsBuiltAndBounded) {
  struct Case {
    const char* name;
    int kind;
    std::optional<std::uint32_t> crc;
    std::string file;
    std::optional<std::string> data;
  };
  const Case cases[] = {
      {"list without CRC", 0, std::nullopt, "mst.lst", "0        mst.zip"},
      {"list with CRC", 1, 0x1A2B3C4D, "Screen/Main.LST", "11A2B3C4Dscreen/main.zip"},
      {"name without a dot", 2, std::nullopt, "README", "2        readme.zip"},
      {"longest that fits", 0, std::nullopt, std::string(60, 'a') + ".lst", "0        " + std::string(60, 'a') + ".zip"},
      {"one byte too long", 0, std::nullopt, std::string(61, 'a') + ".lst", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bytes> data = EncodeFileDownData(c.kind, c.crc, c.file);
    ASSERT_EQ(data.has_value(), c.data.has_value());
    if (data) {
      EXPECT_EQ(testing::ToText(*data), *c.data);
    }
  }
}

class ServerListTest : public testing::SandboxTest {
 protected:
  static constexpr char kIpDat[] = "C:\\Quillon\\Bin\\system\\ip.dat";
  void WriteIpDat(const std::string& text) { WriteHostFile("C/Quillon/Bin/system/ip.dat", text); }
};

TEST_F(ServerListTest, ThePickFollowsTheRatios) {
  WriteIpDat("[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nSRVNAME=one\nRATIO=30\n[02]\nIP=10.0.0.2\nRATIO=70\n");
  struct Case {
    const char* name;
    int r;
    std::string ip;
    std::string server_name;
    int index;
  };
  const Case cases[] = {{"r 0", 0, "10.0.0.1", "one", 1},
                        {"r 30", 30, "10.0.0.1", "one", 1},
                        {"r 31", 31, "10.0.0.2", "current", 2},
                        {"r 99", 99, "10.0.0.2", "current", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerList list(kIpDat, [&] { return c.r; });
    const std::optional<ServerEntry> pick = list.ChooseServer(ServerEntry{"1.1.1.1", "current"});
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->ip, c.ip);
    EXPECT_EQ(pick->name, c.server_name);
    EXPECT_EQ(list.index(), c.index);
  }
  ServerList list(kIpDat, [] { return 99; });
  list.ChooseServer(ServerEntry{});
  EXPECT_EQ(list.NextServer(ServerEntry{}).ip, "10.0.0.1");  // from the last back to "01"
  EXPECT_EQ(list.NextServer(ServerEntry{}).ip, "10.0.0.2");
}

TEST_F(ServerListTest, NoSectionsPickNothing) {
  WriteIpDat("[TOTAL]\nCOUNT=0\n");
  ServerList list(kIpDat, [] { return 50; });
  EXPECT_FALSE(list.ChooseServer(ServerEntry{"1.1.1.1", "current"}));
  WriteIpDat("[TOTAL]\nCOUNT=1\n[01]\nIP=10.0.0.1\nRATIO=10\n");
  EXPECT_FALSE(list.ChooseServer(ServerEntry{"1.1.1.1", "current"}));  // r above every sum
  EXPECT_EQ(list.index(), 1);
}

TEST_F(ServerListTest, TheFileIsReadOnceForAPick) {
  WriteIpDat("[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nRATIO=50\n[02]\nIP=10.0.0.2\nRATIO=50\n");
  // The file changes while the pick draws: the pick keeps to what it read.
  ServerList list(kIpDat, [this] {
    WriteIpDat("[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.8\nRATIO=0\n[02]\nIP=10.0.0.9\nRATIO=100\n");
    return 10;
  });
  const std::optional<ServerEntry> pick = list.ChooseServer(ServerEntry{"1.1.1.1", "current"});
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->ip, "10.0.0.1");
}

TEST_F(ServerListTest, CountsAndRatiosOutOfRangeAreTakenAsTheDefaults) {
  struct Case {
    const char* name;
    std::string ip_dat;
    std::optional<std::string> ip;  // nothing: no pick
  };
  const std::string two = "[01]\nIP=10.0.0.1\nRATIO=0\n[02]\nIP=10.0.0.2\nRATIO=0\n";
  const Case cases[] = {
      {"count 99", "[TOTAL]\nCOUNT=99\n" + two, "1.1.1.1"},  // "03", missing: ratio 100, current IP
      {"count 100", "[TOTAL]\nCOUNT=100\n" + two, std::nullopt},
      {"count past the integers", "[TOTAL]\nCOUNT=99999999999\n" + two, std::nullopt},
      {"negative count", "[TOTAL]\nCOUNT=-3\n" + two, std::nullopt},
      {"negative ratio", "[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nRATIO=-1000\n[02]\nIP=10.0.0.2\nRATIO=0\n",
       "10.0.0.1"},
      {"ratio over 100", "[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nRATIO=2147483647\n[02]\nIP=10.0.0.2\n",
       "10.0.0.1"},
      {"ratio 100 at the edge", "[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nRATIO=100\n[02]\nIP=10.0.0.2\n", "10.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIpDat(c.ip_dat);
    ServerList list(kIpDat, [] { return 50; });
    const std::optional<ServerEntry> pick = list.ChooseServer(ServerEntry{"1.1.1.1", "current"});
    EXPECT_EQ(pick ? std::optional<std::string>(pick->ip) : std::nullopt, c.ip);
  }
}

}  // namespace
}  // namespace bootline
