// The login flow end to end over loopback: the launcher's application object
// runs its login window against the simulated gateway, which serves the
// lists and files of an update; the main program is a helper program in the
// common folder that reads the login record and answers the window.  The
// clock is manual: waits end by what arrives, or by the test moving it.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <functional>
#include <thread>

#include "app/bootline_app.h"
#include "app/comms_settings.h"
#include "app/login_dlg.h"
#include "app/registered_messages.h"
#include "install/list_steps.h"
#include "install/resource_list.h"
#include "sandbox.h"
#include "sim_gateway.h"
#include "testing/zip_maker.h"
#include "winport/base/text.h"
#include "winport/ipc/window_sharing.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/testing/page_server.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace bootline {
namespace {

namespace fs = std::filesystem;
using gateway_sim::SimGateway;
using testing::MakeZip;
using namespace winport;

constexpr const char* kCommon = "C:\\Program Files/VelcorCommon";
constexpr const char* kUser = "hong01";
constexpr const char* kPassword = "pw1234";

// Must give the exact columns the launcher reads. "tool.exe" with "tool v2" becomes 8 characters
// and 56 blanks, the CRC text, then 11 blanks and "7". CRC and size come from the content passed
// in, so a test makes a file fail its check by serving something else.
std::string Line(std::string_view path, std::string_view content) {
  return Format("%-64.*s%s%12zu\r\n", static_cast<int>(path.size()), path.data(),
                CrcText(PaddedCrc32(content)).c_str(), content.size());
}

// A missing file reads as "<missing>", so a comparison fails with a readable text and the test
// goes on.
std::string Read(const std::string& windows_path) { return ReadWholeFile(windows_path).value_or("<missing>"); }

std::string App(std::string_view relative) { return std::string(kApplicationFolder) + "\\" + std::string(relative); }

// Sets up a complete world for the launcher: a gateway with users and files, settings that point
// to it, and a helper in place of the main program. Each test changes one part, mostly by serving
// an archive again under the same name, and then calls RunLauncher.
class LoginFlowTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // The helper is a separate process and has to find the login window to answer it, so the
    // windows must be shared before the launcher runs.
    ASSERT_TRUE(ShareWindowsInSandbox());
    ASSERT_TRUE(gateway_.ok()) << gateway_.error();
    gateway_.EnableKeyExchange();
    // The first line accepts one user with one password. The line with stars answers any other
    // pair with a refusal and its text, which the tests expect in the message box and the status
    // line.
    WriteHostFile("users.txt", std::string(kUser) + '|' + kPassword + "|1|\n*|*|2|" +
                                   cp949(u8"비밀번호가 틀렸습니다.") + "\n");
    gateway_.EnableLogon(root() / "users.txt");
    const std::string ini = CommsIniPath(kApplicationFolder);
    // The port is known only once the gateway listens, so the settings are written after it has
    // started.
    for (auto [section, key, value] : {std::tuple{"PORTINFO", "PORT", std::to_string(gateway_.port())},
                                       {"DEBUG", "ENCRYPTION", "1"},
                                       {"STARTER", "VERLOG", "1"},
                                       {"STARTER", "USERTYPE", "1"},
                                       {"COMM", "RETRYCOUNT", "3"}}) {
      ASSERT_TRUE(WritePrivateProfileString(section, key, value.c_str(), ini.c_str()));
    }
    // The main program: the record reader, started by its Windows name.
    ASSERT_TRUE(CreateFolders(kCommon).ok());
    // The helper lies beside the test program and is linked under the main program's name. The
    // link has no ".exe", and the common folder must exist before it can be made.
    fs::create_symlink(fs::path(GetModuleFileName()).parent_path() / "bootline_record_reader",
                       MapPath(std::string(kCommon) + "\\VQRun"));
    ServeUpdate();
  }
  // Undoes SetUp from the end: the clock first, then the window sharing, and last the sandbox that
  // both the files and the shared windows lie in.
  void TearDown() override {
    UseRealClock();
    StopSharingWindows();
    SandboxTest::TearDown();
  }

  // A zip served as `name` (the request's name up to its first "." +
  // ".zip").
  void Serve(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    MakeZip(root() / "server" / name, entries);
  }
  // The master list, the launcher's list with one own file, the user's
  // menu and lists, and a file of each kind of place.
  void ServeUpdate() {
    Serve("mst.zip", {{"_mst.lst", Line("data/master.dat", "master v2")}});
    Serve("data/master.zip", {{"master.dat", "master v2"}});
    Serve("initrsc.zip", {{"$initrsc.lst", Line("tool.exe", "tool v2")}});
    Serve("tool.zip", {{"_tool.exe", "tool v2"}});
    Serve("menu/hong01.zip", {{"hong01.mnu", "menu"}});
    Serve("only4u/hong01/only4u_hong01.zip", {{"_only4u_hong01.lst", Line("only4u/hong01/mine.dat", "mine")}});
    Serve("only4u/hong01/mine.zip", {{"mine.dat", "mine"}});
    Serve("allrsc.zip", {{"$allrsc.lst", Line("screen/0101.vqs", "screen v2")}});
    Serve("screen/0101.zip", {{"0101.vqs", "screen v2"}});
    Serve("imgrsc.zip", {{"$imgrsc.lst", Line("image/logo.bmp", "logo")}});
    Serve("image/logo.zip", {{"logo.bmp", "logo"}});
    Serve("commrsc.zip", {{"$commrsc.lst", Line("vqcommon/shared.dat", "shared")}});
    Serve("vqcommon/shared.zip", {{"shared.dat", "shared"}});
    ASSERT_TRUE(CreateFolders(App("only4u\\hong01")).ok());
  }

  // Runs the launcher: the user types the credentials and presses the login
  // button; `script` gets the login window after that button's flow.  The
  // launcher's exit code.
  int RunLauncher(const std::string& password, std::function<void(CLoginDlg&)> script = {}) {
    // The button's handler runs the whole flow and returns when it is over, which is why `script`
    // can look at results directly. The captures are references, valid because InitInstance
    // returns before this function does.
    responder_->ScriptDialog(IDD_LOGIN, [&](Dialog& dialog) {
      auto& login = static_cast<CLoginDlg&>(dialog);
      login.form()->SetFocus(IDC_USER_ID);
      login.form()->Type(IDC_USER_ID, kUser);
      login.form()->SetFocus(IDC_PASSWORD);
      login.form()->Type(IDC_PASSWORD, password);
      login.ClickButton(IDOK);
      if (script) script(login);
      // A hidden window means the launcher is already ending by itself, and a second result must
      // not replace that one. A visible one would wait for input, so it is closed here.
      if (IsWindowVisible(login.hwnd())) login.EndDialog(IDABORT);
    });
    CBootlineApp app("");
    app.InitInstance();
    return app.ExitInstance();
  }

  // Moves the clock by `ms` once the flow has left the gateway and waits on
  // the clock (its wait for the main program); the clock's move, or 0.
  std::thread MoveClockAfterTheGateway(std::int64_t ms, std::int64_t& moved) {
    return std::thread([this, ms, &moved] {
      if (!gateway_.WaitForClient() || !gateway_.WaitForClientGone() || !clock_->AwaitIdleWaits(1)) return;
      const std::int64_t before = clock_->NowMs();
      clock_->Advance(ms - 1);
      if (clock_->AwaitIdleWaits(1)) clock_->Advance(1);
      moved = clock_->NowMs() - before;
    });
  }
  // File requests are the packets of sub type 'D', whatever list or file they name.
  bool AnyFileRequested() const {
    for (const auto& packet : gateway_.Received()) {
      if (packet.sub_type == 'D') return true;
    }
    return false;
  }

  // Built before SetUp runs, so root() has to be valid as soon as the base class is constructed.
  SimGateway gateway_{root() / "server"};
  winport::testing::ScopedResponder responder_;
  winport::testing::ScopedManualClock clock_;
};

TEST_F(LoginFlowTest, TheWholeFlowUpdatesLogsOnAndStartsTheMainProgram) {
  // Taken inside the script, while the window exists, because the record read by the main program
  // must name this very window.
  std::uint32_t login_window = 0;
  bool closed_by_main_program = false;
  const std::int64_t start = clock_->NowMs();
  const int exit_code = RunLauncher(kPassword, [&](CLoginDlg& login) {
    login_window = login.hwnd();
    closed_by_main_program = login.main_program_closed();
  });

  EXPECT_EQ(exit_code, 0) << "the main program was started";
  EXPECT_TRUE(closed_by_main_program);
  EXPECT_LT(clock_->NowMs() - start, 20000) << "the launcher ended on the close message, not the time-out";
  // The text after << is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(responder_->boxes().empty()) << responder_->boxes().front().text;

  // Files in place: master, own file (from its "_" copy), user, screen,
  // image and common files, and the lists that name them.
  EXPECT_EQ(Read(App("data\\master.dat")), "master v2");
  EXPECT_EQ(Read(App("tool.exe")), "tool v2");
  EXPECT_FALSE(IsFile(App("_tool.exe")));
  EXPECT_EQ(Read(App("only4u\\hong01\\mine.dat")), "mine");
  EXPECT_EQ(Read(App("screen\\0101.vqs")), "screen v2");
  EXPECT_EQ(Read(App("image\\logo.bmp")), "logo");
  EXPECT_EQ(Read(std::string(kCommon) + "\\shared.dat"), "shared");
  EXPECT_EQ(Read(App("menu\\hong01.mnu")), "menu");
  for (const char* list : {"mst.lst", "initrsc.lst", "allrsc.lst", "imgrsc.lst", "only4u\\hong01\\only4u_hong01.lst"}) {
    SCOPED_TRACE(list);
    EXPECT_TRUE(IsFile(App(list)));
  }
  EXPECT_TRUE(IsFile(std::string(kCommon) + "\\commrsc.lst"));
  // An arrival left behind could be taken for a freshly received list at the next start, so each
  // must be gone once its final name exists.
  for (const char* arrival : {"_mst.lst", "$initrsc.lst", "$allrsc.lst", "$imgrsc.lst", "$commrsc.lst"}) {
    SCOPED_TRACE(arrival);
    EXPECT_FALSE(IsFile(App(arrival)));
  }

  // The version log, in the order of the flow.
  const std::string log = Read(App("log\\VerLog.20260105"));
  // Each search starts at the previous hit, which turns a set of lines into a check of their
  // order. "]:" is the end of the time stamp and "\r\n" the end of the line, so longer lines with
  // the same words do not match.
  std::size_t at = 0;
  for (const std::string& line :
       {std::string("********************** Start **********************"),
        cp949(u8"Master파일 및 initrsc.lst파일 zip 풀기"), std::string("RegistFile"),
        std::string("HostDisconnect(); AFTER"), std::string("VQRun Before"), std::string("VQRun After"),
        std::string("********************** END **********************")}) {
    SCOPED_TRACE(utf8(line));
    at = log.find("]:" + line + "\r\n", at);
    EXPECT_NE(at, std::string::npos);
  }

  // Every file request is logged with the name asked for.
  for (const char* name : {"mst.lst", "initrsc.lst", "data/master.dat", "screen/0101.vqs"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(log.find(Format(u8"]:서버에 FileDown요구 [%s]\r\n", name)), std::string::npos);
  }

  // What the main program read: the record the launcher wrote for it.
  EXPECT_EQ(Read("C:\\main_program.txt"),
            Format("1\n1\n0\n%s\n%s\n\n%u\n0\n0\n", kUser, kPassword, login_window));
}

TEST_F(LoginFlowTest, AMainProgramThatNeverAnswersEndsTheLauncherAfterTwentySeconds) {
  // The presence of this file keeps the helper from answering the window, so the launcher's own
  // time limit has to end the wait.
  ASSERT_TRUE(WriteFileAtomically("C:\\main_program.silent", "", FileMode::kShared).ok());
  // The flow leaves the gateway just before it starts the main program; its
  // wait for the program is then the one wait on the clock.
  std::int64_t waited = 0;
  std::thread clock_mover = MoveClockAfterTheGateway(20000, waited);
  // Starts with the value the test does not expect, so a script that never ran would fail the
  // check below.
  bool closed = true;
  const int exit_code = RunLauncher(kPassword, [&](CLoginDlg& login) { closed = login.main_program_closed(); });
  clock_mover.join();

  EXPECT_EQ(exit_code, 0) << "the main program was started";
  EXPECT_FALSE(closed);
  EXPECT_EQ(waited, 20000);
  EXPECT_NE(Read(App("log\\VerLog.20260105")).find("]:********************** END **********************\r\n"),
            std::string::npos);
}

TEST_F(LoginFlowTest, TenSecondsWithoutTheSessionConfirmedShowTheWebTopicAndEndTheLogin) {
  SimGateway silent(root() / "server");  // never answers the key exchange
  ASSERT_TRUE(silent.ok()) << silent.error();
  // Replaces the port SetUp wrote, so the launcher talks to the gateway that accepts the
  // connection but leaves the key exchange unanswered.
  ASSERT_TRUE(WritePrivateProfileString("PORTINFO", "PORT", std::to_string(silent.port()).c_str(),
                                        CommsIniPath(kApplicationFolder).c_str()));
  const winport::testing::PageServer page("200 OK", "<html>topic</html>");
  ASSERT_TRUE(WritePrivateProfileString("STARTER", "WEBTOPIC", page.Url("/topic.html").c_str(),
                                        HtmlIniPath(kApplicationFolder).c_str()));
  const std::int64_t start = clock_->NowMs();
  // Moves the clock only after the connection is made and the launcher is waiting. Moved earlier,
  // the 10 seconds would pass before the wait began and the wait would never end.
  std::thread clock_mover([&] {
    if (silent.WaitForClient() && clock_->AwaitIdleWaits(1)) clock_->Advance(10000);
  });
  bool busy = true;
  const int exit_code = RunLauncher(kPassword, [&](CLoginDlg& login) { busy = login.busy(); });
  clock_mover.join();

  EXPECT_EQ(exit_code, 1);
  EXPECT_FALSE(busy);
  // The bounds tell two time-outs apart: the login gives up after 10 seconds, well before 60, and
  // shows the web topic without a message box.
  EXPECT_GE(clock_->NowMs() - start, 10000);
  EXPECT_LT(clock_->NowMs() - start, 60000);
  ASSERT_EQ(browser_->opened().size(), 1u);
  EXPECT_EQ(browser_->opened()[0].url, page.Url("/topic.html"));
  EXPECT_TRUE(responder_->boxes().empty()) << "the login ended before the exchange's time-out";
  EXPECT_FALSE(IsFile("C:\\main_program.txt"));
}

// The pair is not in the users file, so the star line refuses it. The user must be able to try
// again at once: window, password edit and button are usable, and the old password is cleared.
TEST_F(LoginFlowTest, ARefusedLogonLeavesTheWindowOpenAndStartsNothing) {
  bool busy = true;
  std::string status;
  const int exit_code = RunLauncher("wrong-pw", [&](CLoginDlg& login) {
    busy = login.busy();
    status = login.status_text();
    EXPECT_TRUE(IsWindowVisible(login.hwnd()));
    EXPECT_TRUE(login.form()->edit(IDC_PASSWORD).enabled);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(login.hwnd(), IDOK)));
    EXPECT_EQ(login.form()->password(), "") << "typed again";
  });
  EXPECT_EQ(exit_code, 1);
  EXPECT_FALSE(busy);
  EXPECT_EQ(status, cp949(u8"비밀번호가 틀렸습니다.")) << "the gateway's refusal reaches the status line";
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, cp949(u8"비밀번호가 틀렸습니다."));
  EXPECT_FALSE(IsFile("C:\\main_program.txt"));
  EXPECT_NE(Read(App("log\\VerLog.20260105")).find(cp949(u8"]:연결에 실패했습니다. 잠시 후 다시 연결해 주십시오.")),
            std::string::npos);
  // The launcher updates its own files before it logs on, so they are new even after a refusal.
  // The user's files and the main program come after the logon.
  EXPECT_EQ(Read(App("tool.exe")), "tool v2") << "the launcher's files were updated before the logon";
}

TEST_F(LoginFlowTest, ACancelledDownloadEndsTheFlowWithTheWindowOpen) {
  // The first file announces more than it brings, so its download waits.
  gateway_.SetFileSending({.cut = 0, .announced_size = 1u << 20});
  // The progress display's cancel, once that file was asked for.
  std::thread canceller([this] {
    const bool asked = gateway_.WaitForReceived([](const std::vector<gateway_sim::WirePacket>& packets) {
      for (const auto& packet : packets) {
        if (packet.sub_type == 'D') return true;
      }
      return false;
    });
    if (asked) PostMessage(FindWindow(nullptr, kLoginCaption), Messages().filedown_cancel);
  });
  std::string status;
  const int exit_code = RunLauncher(kPassword, [&](CLoginDlg& login) { status = login.status_text(); });
  canceller.join();

  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(status, cp949(u8"연결이 취소되었습니다."));
  EXPECT_FALSE(IsFile("C:\\main_program.txt"));
  EXPECT_FALSE(IsFile(App("tool.exe")));
  EXPECT_TRUE(responder_->boxes().empty());
}

TEST_F(LoginFlowTest, ANewLauncherHandsOverToTheUpdaterWithTheRecordWrittenFirst) {
  // One ordinary own file and the launcher itself. The first can be put in place by this run, but
  // a running launcher cannot replace itself, so its copy stays as _Bootline.exe for the updater.
  Serve("initrsc.zip", {{"$initrsc.lst", Line("tool.exe", "tool v2") + Line("bootline.exe", "launcher v2")}});
  Serve("bootline.zip", {{"_Bootline.exe", "launcher v2"}});
  // The updater: the record reader, which notes the record it found.
  fs::create_symlink(fs::path(GetModuleFileName()).parent_path() / "bootline_record_reader",
                     MapPath(App("Patchwell")));
  bool hidden = false, busy = true;
  const int exit_code = RunLauncher(kPassword, [&](CLoginDlg& login) {
    hidden = !IsWindowVisible(login.hwnd());
    busy = login.busy();
    // The updater reads the record while this launcher still holds it; the
    // launcher it starts then closes this one's window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!IsFile("C:\\main_program.txt") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The window is hidden by now, so RunLauncher will not end it. This message stands in for the
    // restarted launcher, and without it the dialog would stay open.
    PostMessage(login.hwnd(), WM_CLOSE);
  });

  EXPECT_EQ(exit_code, 1) << "this launcher started no main program";
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(busy);
  EXPECT_EQ(Read(App("_Bootline.exe")), "launcher v2") << "left for the updater";
  EXPECT_EQ(Read(App("tool.exe")), "tool v2") << "the launcher's other files are in place";
  // Credentials for the restart; no login window for a main program yet.
  EXPECT_EQ(Read("C:\\main_program.txt"), Format("%c\n0\n0\n%s\n%s\n\n0\n0\n0\n", '\0', kUser, kPassword));
  EXPECT_TRUE(responder_->boxes().empty());
}

// Two ways for a "_" copy to be wrong: its content differs from the list, or no list names it.
// Either one is deleted and logged, and as no valid launcher copy is left, no updater is started
// and the flow goes on.
TEST_F(LoginFlowTest, ACopyThatDoesNotMatchItsListOrIsNotListedIsNeverHandedOver) {
  Serve("initrsc.zip", {{"$initrsc.lst", Line("tool.exe", "tool v2") + Line("bootline.exe", "launcher v2")}});
  Serve("bootline.zip", {{"_Bootline.exe", "launcher v2, altered"}});
  ASSERT_TRUE(WriteFileAtomically(App("_kdfapi2.dll"), "left from before", FileMode::kShared).ok());

  EXPECT_EQ(RunLauncher(kPassword), 0) << "the flow went on to the main program";
  EXPECT_FALSE(IsFile(App("_Bootline.exe")));
  EXPECT_FALSE(IsFile(App("_kdfapi2.dll")));
  const std::string log = Read(App("log\\VerLog.20260105"));
  EXPECT_NE(log.find("File check failed [bootline.exe]"), std::string::npos);
  EXPECT_NE(log.find("File check failed [_kdfapi2.dll] not listed"), std::string::npos);
}

TEST_F(LoginFlowTest, AMasterFileThatDoesNotMatchItsListKeepsTheOldFileAndTheLists) {
  // What an earlier run left.
  for (auto [name, content] : {std::pair{"data\\master.dat", "master v1"}, {"mst.lst", "old master list"},
                               {"initrsc.lst", "old launcher list"}}) {
    ASSERT_TRUE(WriteFileAtomically(App(name), content, FileMode::kShared).ok());
  }
  // Replaces the archive from ServeUpdate while the list still names the CRC of "master v2". The
  // difference between list and file is what must be found.
  Serve("data/master.zip", {{"master.dat", "master v2, damaged"}});

  EXPECT_EQ(RunLauncher(kPassword), 0) << "the flow goes on to the main program";
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, cp949(u8"종목 파일 버젼 처리에 실패 하였습니다.\n\n") + CloseAndReconnectNotice());
  EXPECT_EQ(Read(App("data\\master.dat")), "master v1");
  EXPECT_EQ(Read(App("mst.lst")), "old master list") << "asked for again at the next start";
  // initrsc.lst is kept as well, although its own files arrived whole: the lists are replaced
  // together or not at all.
  EXPECT_EQ(Read(App("initrsc.lst")), "old launcher list");
  EXPECT_NE(Read(App("log\\VerLog.20260105")).find("File check failed [data/master.dat]"), std::string::npos);
}

TEST_F(LoginFlowTest, AnUpdateThatARunningProgramRefusesEndsTheLauncher) {
  // The strategy builder runs and holds the launcher's modules.
  fs::create_symlink(fs::path(GetModuleFileName()).parent_path() / "bootline_record_reader",
                     MapPath(std::string(kCommon) + "\\VQBuilder"));
  ProcessOptions options;
  // "--stay" keeps the helper running so that it counts as an active builder. It writes to its own
  // file, so a main_program.txt at the end could come only from a main program that was started.
  options.command_line = "\"" + std::string(kCommon) + "\\VQBuilder.exe\" C:\\builder.txt --stay";
  const std::optional<ProcessId> builder = StartProcess(options);
  ASSERT_TRUE(builder);
  bool window_open = true;
  const int exit_code = RunLauncher(kPassword, [&](CLoginDlg& login) { window_open = IsWindowVisible(login.hwnd()); });
  // Stopped before any check, because a failing ASSERT would leave the test early and the process
  // would live on.
  TerminateProcess(*builder, 0);

  EXPECT_EQ(exit_code, 1);
  EXPECT_FALSE(window_open) << "the launcher ends";
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_NE(responder_->boxes()[0].text.find(cp949(u8"Quillon Builder가 실행중인 상태에서")), std::string::npos);
  EXPECT_FALSE(IsFile(App("$initrsc.lst"))) << "asked for again at the next start";
  EXPECT_FALSE(IsFile(App("tool.exe")));
  EXPECT_FALSE(IsFile("C:\\main_program.txt"));
}

TEST_F(LoginFlowTest, AUserFileThatDoesNotUnpackIsReportedAndTheListsAreKept) {
  // Overwrites a screen's archive with text. The list still names the screen, so the download
  // succeeds and the unpacking fails, at a point where the user has already logged on.
  WriteHostFile("server/screen/0101.zip", "not a zip");
  EXPECT_EQ(RunLauncher(kPassword), 0) << "the flow still starts the main program";
  ASSERT_FALSE(responder_->boxes().empty());
  EXPECT_EQ(responder_->boxes().back().text,
            cp949(u8"버젼 처리에 실패 하였습니다.\n\nQuillon이 실행중인 상태에서 \n\n버전처리를 받을 수 없습니다.\n\n"
                  u8"버전처리를 받으시려면 현재 실행 중인\nQuillon을 모두 종료하신 후 \n재접속하여 주시기 바랍니다."));
  EXPECT_FALSE(IsFile(App("allrsc.lst"))) << "asked for again at the next start";
}

TEST_F(LoginFlowTest, AMainProgramThatCannotStartIsReportedAndTheLauncherEndsAfterItsWait) {
  // Removes just the link, so everything up to the start of the main program works as in a normal
  // run.
  RemoveFile(std::string(kCommon) + "\\VQRun");
  std::int64_t waited = 0;
  std::thread clock_mover = MoveClockAfterTheGateway(20000, waited);
  const int exit_code = RunLauncher(kPassword);
  clock_mover.join();

  EXPECT_EQ(exit_code, 1);
  // Even a failed start is followed by the full wait of 20 seconds, and the log still gets its
  // "After" line. What differs from a silent main program is the message box and the exit code of
  // 1.
  EXPECT_EQ(waited, 20000);
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, cp949(u8"메인 프로그램 실행이 실패했습니다.\n잠시후 다시 실행해 주십시오."));
  const std::string log = Read(App("log\\VerLog.20260105"));
  EXPECT_NE(log.find(responder_->boxes()[0].text), std::string::npos);
  EXPECT_NE(log.find("]:VQRun After\r\n"), std::string::npos);
}

TEST_F(LoginFlowTest, InputChecksComeBeforeAnyConnection) {
  struct Case {
    const char* name;
    const char* user_id;
    const char* password;
    std::string box;
  };
  // Three characters are one below the minimum of 4. An empty password has a message of its own,
  // so the length check must not be the first to see it.
  const Case cases[] = {
      {"a password of 3 characters", kUser, "abc", cp949(u8"고객비밀번호는 최소 4자 이상을 입력해 주십시오.")},
      {"no password", kUser, "", cp949(u8"고객비밀번호를 입력해 주십시오.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder_->Clear();
    EXPECT_EQ(RunLauncher(c.password), 1);
    ASSERT_EQ(responder_->boxes().size(), 1u);
    EXPECT_EQ(responder_->boxes()[0].text, c.box);
    // With a wait of 0 this asks whether a client has come so far. The flow is over by then, so no
    // connection can follow.
    EXPECT_FALSE(gateway_.WaitForClient(std::chrono::milliseconds(0))) << "no connection was made";
  }
}

TEST_F(LoginFlowTest, TheVisitorSkipsThePasswordChecksAndLogsOn) {
  // The visitor's logon, refused here, shows the flow got that far.
  responder_->ScriptDialog(IDD_LOGIN, [](Dialog& dialog) {
    auto& login = static_cast<CLoginDlg&>(dialog);
    login.form()->SetFocus(IDC_USER_ID);
    // No password is typed after this, and an ordinary user would get a message box for that
    // before any connection. The gateway's refusal as the sole box shows that the visitor passed
    // the local checks.
    login.form()->Type(IDC_USER_ID, "VIMBO");
    login.form()->SetFocus(IDC_PASSWORD);
    login.ClickButton(IDOK);
    // The refusal leaves the window open, and this script does not go through RunLauncher, so it
    // has to end the dialog itself.
    login.EndDialog(IDABORT);
  });
  CBootlineApp app("");
  app.InitInstance();
  EXPECT_EQ(app.ExitInstance(), 1);
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, cp949(u8"비밀번호가 틀렸습니다."));
}

TEST_F(LoginFlowTest, WithEveryDownloadSwitchOffNothingIsFetched) {
  // All four switches have to be off, since each covers a different part of the update.
  for (const char* key : {"DOWNLOAD", "SCREEN_DOWNLOAD", "MODULE_DOWNLOAD", "DAT_DOWNLOAD"}) {
    ASSERT_TRUE(WritePrivateProfileString("VERSION", key, "0", CommsIniPath(kApplicationFolder).c_str()));
  }
  EXPECT_EQ(RunLauncher(kPassword), 0);
  EXPECT_FALSE(AnyFileRequested());
  EXPECT_FALSE(IsFile(App("tool.exe")));
  // The first 13 characters are three lines of 2 and the user ID with its line end, 7. They are
  // enough to show that the logon took place and the main program got its record without any
  // download.
  EXPECT_EQ(Read("C:\\main_program.txt").substr(0, 13), "1\n1\n0\nhong01\n");
}

}  // namespace
}  // namespace bootline
