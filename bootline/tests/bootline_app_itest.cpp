// The application object's start: the restart command line, closing older
// login windows, the window class, the socket layer and the login window.
#include "app/bootline_app.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/login_dlg.h"
#include "app/registered_messages.h"
#include "app/res_text.h"
#include "sandbox.h"
#include "winport/os/clock.h"
#include "winport/shell/message_box.h"
#include "winport/os/process.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"
#include "winport/ui/window_class.h"

namespace bootline {
namespace {

using namespace winport;

// Stands in for a login window left by an older launcher: it carries the login caption and counts
// the WM_CLOSE messages it gets. With ignore_close it swallows them and stays open; otherwise the
// message goes on to the base class, and the window is gone afterwards.
class CaptionedWindow : public Window {
 public:
  explicit CaptionedWindow(bool ignore_close) : ignore_close_(ignore_close) {
    Create("Older", kLoginCaption, 0, RECT{});
  }
  ~CaptionedWindow() override {
    // A close that was let through may have destroyed the window already, so the handle is tested
    // before destroying it here.
    if (hwnd() != 0) DestroyWindow(hwnd());
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ++closes;
      if (ignore_close_) return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }
  int closes = 0;

 private:
  bool ignore_close_;
};

class BootlineAppTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // Waits inside the launcher move this clock forward by themselves, which lets the tests below
    // expect exact times without sleeping.
    clock_->SetAutoAdvance(true);
  }
  void TearDown() override {
    UseRealClock();
    StopSharingWindows();
    SandboxTest::TearDown();
  }
  // Starts and ends a launcher; the time its start took on the clock.
  std::int64_t RunLauncher() {
    const std::int64_t start = clock_->NowMs();
    CBootlineApp app("");
    app.InitInstance();
    app.ExitInstance();
    // The second reading comes after ExitInstance, so a wait during the exit would be counted as
    // well.
    return clock_->NowMs() - start;
  }

  winport::testing::ScopedResponder responder_;
  winport::testing::ScopedManualClock clock_;
};

TEST_F(BootlineAppTest, OnlyExactlySlashRReadsTheRecordAndCountsTheRestart) {
  CShareMem previous;  // the record the launcher before the update left
  LoginShareRecord stored;
  stored.szUserId = "saved";
  stored.szPassword = "pw";
  stored.nRestartCount = 3;
  ASSERT_EQ(previous.Write(stored), 1);

  struct Case {
    const char* command_line;
    bool restart;
  };
  // The switch is compared whole: another letter case, a leading space or trailing text each make
  // it an ordinary start.
  const Case cases[] = {{"/R", true}, {"/r", false}, {" /R", false}, {"/R x", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.command_line + "]");
    CBootlineApp app(c.command_line);
    EXPECT_EQ(app.InitInstance(), FALSE);
    app.ExitInstance();
    // An ordinary start must leave the record at its defaults; only "/R" yields the stored one,
    // with its count raised from 3 to 4.
    LoginShareRecord expected;
    if (c.restart) {
      expected = stored;
      expected.nRestartCount = 4;
    }
    EXPECT_EQ(app.login_record(), expected);
    LoginShareRecord shared;
    // Reading the shared record again after each launcher also shows that the next case starts
    // from 3, whatever the one before did.
    previous.Read(shared);
    EXPECT_EQ(shared.nRestartCount, 3);  // only the working copy counts
  }
}

TEST_F(BootlineAppTest, RunsTheLoginWindowModallyWithItsClassRegistered) {
  bool class_seen = false;
  WNDCLASS window_class;
  // The script runs while InitInstance is still inside the modal dialog. The class has to be
  // looked up here, because ExitInstance removes it.
  responder_->ScriptDialog(IDD_LOGIN, [&](Dialog& dialog) {
    class_seen = GetClassInfo(kWindowClassName, &window_class) == TRUE;
    EXPECT_EQ(GetWindowText(dialog.hwnd()), kLoginCaption);
    // The main program's close message reaches the login window.
    SendMessage(dialog.hwnd(), Messages().close_vqrunfrm);
    // SendMessage returns only after the window has handled the message, so the flag can be
    // checked at once.
    EXPECT_TRUE(static_cast<CLoginDlg&>(dialog).main_program_closed());
    dialog.EndDialog(IDOK);
  });
  CBootlineApp app("");
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(responder_->dialogs(), std::vector<UINT>{IDD_LOGIN});
  // Without this stop, the checks below would compare a window_class that was never filled in.
  ASSERT_TRUE(class_seen);
  EXPECT_EQ(window_class.style, 0x000Bu);
  EXPECT_EQ(window_class.icon_resource, IDI_BOOTLINE);
  // Win32 takes a system colour as a background brush in the form of its index plus one.
  EXPECT_EQ(window_class.background, COLOR_WINDOW + 1);
  app.ExitInstance();
  EXPECT_EQ(GetClassInfo(kWindowClassName, nullptr), FALSE);
}

TEST_F(BootlineAppTest, AClassThatCannotBeRegisteredEndsTheStartSilently) {
  WNDCLASS taken;
  taken.class_name = kWindowClassName;
  // Registering the name first makes the launcher's own registration fail as a duplicate.
  ASSERT_NE(RegisterClass(taken), 0);
  CBootlineApp app("");
  EXPECT_EQ(app.InitInstance(), FALSE);
  app.ExitInstance();
  EXPECT_TRUE(responder_->dialogs().empty());
  EXPECT_TRUE(responder_->boxes().empty());
  EXPECT_EQ(GetClassInfo(kWindowClassName, nullptr), TRUE);  // not the launcher's to remove
  // The launcher left this class alone, so the test removes it; a later test that registers the
  // same name would fail otherwise.
  UnregisterClass(kWindowClassName);
}

TEST_F(BootlineAppTest, OlderLoginWindowsAreAskedToClose) {
  CaptionedWindow first(false);
  CaptionedWindow second(false);
  // Two windows closed at the first request cost 500 ms each, 1000 in all. The stubborn window in
  // the next test fits the same step: three attempts, 1500.
  EXPECT_EQ(RunLauncher(), 1000);
  EXPECT_EQ(first.closes, 1);
  EXPECT_EQ(second.closes, 1);
  EXPECT_FALSE(IsWindow(first.hwnd()));
  EXPECT_FALSE(IsWindow(second.hwnd()));
}

TEST_F(BootlineAppTest, AWindowThatIgnoresCloseCostsThreeAttempts) {
  CaptionedWindow stubborn(true);
  EXPECT_EQ(RunLauncher(), 1500);
  EXPECT_EQ(stubborn.closes, 3);
  EXPECT_TRUE(IsWindow(stubborn.hwnd()));
  EXPECT_EQ(responder_->dialogs(), std::vector<UINT>{IDD_LOGIN});  // the launcher starts anyway
}

// An older launcher is another program of the sandbox.
TEST_F(BootlineAppTest, AnOlderLaunchersLoginWindowInAnotherProgramIsClosed) {
  ASSERT_TRUE(ShareWindowsInSandbox());
  int fds[2];
  // Both ends start as close-on-exec and only the write end has that flag cleared, so the child
  // inherits nothing but the end it reports on.
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::fcntl(fds[1], F_SETFD, 0);  // the program inherits the write end
  ProcessOptions options;
  options.command_line = "bootline_login_window /dev/fd/" + std::to_string(fds[1]);
  const std::optional<ProcessId> older = StartProcess(options);
  ::close(fds[1]);
  std::string ready(6, '\0');
  // The parent's copy of the write end is closed by now. If the child dies before writing, the
  // read therefore ends with 0 bytes instead of blocking forever.
  const bool started = ::read(fds[0], ready.data(), ready.size()) == 6 && ready == "ready\n";
  ::close(fds[0]);
  ASSERT_TRUE(older && started);

  RunLauncher();
  // The wait below is for a real process, so its ten seconds must pass on the real clock.
  UseRealClock();
  const std::optional<int> exit_code = WaitForProcess(*older, 10000);
  // An empty result means the wait ran out. The child is ended so that it does not outlive the
  // test, and the expectation below still fails, since an empty optional is not equal to 0.
  if (!exit_code) TerminateProcess(*older, 9);
  EXPECT_EQ(exit_code, 0) << "the older login window was closed";
}

// The main program's start is the launcher's success (login_flow_itest
// covers the exit code 0).
TEST_F(BootlineAppTest, ALauncherThatStartedNoMainProgramExitsWithOne) {
  CBootlineApp app("");
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(app.ExitInstance(), 1);
}

TEST_F(BootlineAppTest, ASocketLayerThatCannotStartIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks need descriptors too; they cannot run here.
  GTEST_SKIP() << "needs every descriptor used up";
#endif
  // Use up every descriptor, so no socket can be opened.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  // Only the soft limit is lowered, which allows it to be raised again afterwards; 64 keeps the
  // filling loop short.
  tight.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> filler;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);

  CBootlineApp app("");
  const BOOL result = app.InitInstance();

  // Descriptors and limit are restored before anything is checked, so that the exit and the test's
  // own reporting can open files again.
  for (int fd : filler) ::close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  app.ExitInstance();
  EXPECT_EQ(result, FALSE);
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, cp949(u8"Windows 소켓 초기화에 실패하였습니다."));
  EXPECT_TRUE(responder_->dialogs().empty());
}

TEST(ResTextTest, KnownIdsGiveTheirTextsAndOthersNothing) {
  EXPECT_STREQ(LoadResText(IDS_CONNECTING), cp949(u8"서버에 연결 중입니다.").c_str());
  const std::string copy = LoadResText(IDS_STARTING_MAIN);
  EXPECT_EQ(copy, cp949(u8"메인 프로그램을 기동합니다."));
  // An unknown id gives an empty string, not a null pointer, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(LoadResText(999), "");
}

}  // namespace
}  // namespace bootline
