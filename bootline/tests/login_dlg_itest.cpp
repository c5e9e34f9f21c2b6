// The login window's start: Comms.ini, folders, the restart with the
// credentials of the login record, the version-failure notice, links and the
// settings button.  The window opens a probe socket, hence an integration
// test.
#include "app/login_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/comms_settings.h"
#include "app/scramble.h"
#include "app/settings_dialogs.h"
#include "app/skin/balloon_geometry.h"
#include "app/skin/balloon_help.h"
#include "app/staff_config_dlg.h"
#include "sandbox.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/ui/message_loop.h"
#include "winport/ui/keyboard.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_key_state.h"
#include "winport/testing/scoped_responder.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace bootline {
namespace {

using namespace winport;

// The sandbox keeps drive C below root()/C, so this folder's parent is root()/C/Velcor on the
// host, where the self-check test puts its program.
constexpr const char* kApp = "C:\\Velcor\\App";

// Opens the real login window in a sandbox. The responder plays the user for dialogs and message
// boxes and records them, so a test must script a dialog before the call that opens it.
class LoginDlgTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // No test here moves the clock itself, so it has to advance on its own for a wait to reach its
    // time-out.
    clock_->SetAutoAdvance(true);
    // The list of opened browser windows lives outside the fixture. It is emptied before and after
    // each test so that no pages leak into another test.
    ForgetBrowserWindows();
    // Writing this key also creates Comms.ini. Without the file the window closes at once, as the
    // first test shows by removing it again.
    ASSERT_TRUE(WritePrivateProfileString("COMM", "RETRYCOUNT", "3", CommsIniPath(kApp).c_str()));
  }
  void TearDown() override {
    ForgetBrowserWindows();
    SandboxTest::TearDown();
  }
  // The default text tells a key that is missing from one that is present but empty.
  static std::string Get(const char* section, const char* key) {
    return GetProfileText(section, key, "<absent>", CommsIniPath(kApp));
  }
  // Runs the window with `script` once it is up; its result.
  std::intptr_t Run(CLoginDlg& login, std::function<void(CLoginDlg&)> script = {}) {
    // DoModal returns only when the window has ended, so the script is registered before it. The
    // window is ended with IDABORT only if it still exists, so IDABORT from Run means the script
    // left it open and another value means it closed itself.
    responder_->ScriptDialog(IDD_LOGIN, [script](Dialog& dialog) {
      auto& window = static_cast<CLoginDlg&>(dialog);
      if (script) script(window);
      if (IsWindow(window.hwnd())) window.EndDialog(IDABORT);
    });
    return login.DoModal();
  }

  winport::testing::ScopedResponder responder_;
  winport::testing::ScopedManualClock clock_;
};

TEST_F(LoginDlgTest, MissingSettingsFileClosesTheWindow) {
  RemoveFile(CommsIniPath(kApp));
  CLoginDlg login(kApp);
  // Does nothing, unlike the script in Run, so the IDCANCEL below can come only from the window
  // itself.
  responder_->ScriptDialog(IDD_LOGIN, [](Dialog&) {});
  EXPECT_EQ(login.DoModal(), IDCANCEL);
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, "GetPathIniFile() Comms.ini file not found");
  EXPECT_EQ(login.form(), nullptr);
}

TEST_F(LoginDlgTest, NormalStartWaitsForInput) {
  // The settings file holds the user ID scrambled, and ScrambleText changes its argument in place.
  // The lambda makes that a single expression.
  ASSERT_TRUE(WritePrivateProfileString("STARTER", "USER_ID", [] {
    std::string id = "kim";
    ScrambleText(id);
    return id;
  }().c_str(), CommsIniPath(kApp).c_str()));
  CLoginDlg login(kApp);
  EXPECT_EQ(Run(login, [](CLoginDlg& window) {
              // The first wait ends with round 5. The second has a condition that is never met and
              // runs for 50 ms, giving a surplus sixth round the chance to show up in the count
              // below.
              PumpUntil([&] { return window.init_focus_rounds() >= 5; }, 1000);
              PumpUntil([] { return false; }, 50);
            }),
            IDABORT);
  EXPECT_EQ(login.init_focus_rounds(), 5) << "one post handled in rounds 0 to 4";
  ASSERT_NE(login.form(), nullptr);
  // The stored ID is shown as one star per character of "kim". As it is filled in already, the
  // focus starts in the password.
  EXPECT_EQ(login.form()->edit(IDC_USER_ID).text, "***");
  EXPECT_EQ(login.form()->focus(), IDC_PASSWORD);
  EXPECT_EQ(login.status_text(), cp949(u8"ID 와 비밀번호를 입력해 주십시오."));
  EXPECT_TRUE(login.keyboard_protected());
  EXPECT_TRUE(IsFolder(std::string(kApp) + "\\IMAGE\\main\\15"));
  EXPECT_EQ(login.folders().parent, "C:\\Velcor");
  EXPECT_EQ(login.folders().common, "C:\\Program Files/VelcorCommon");
  EXPECT_EQ(login.program_root(), "C:\\Program");
  EXPECT_TRUE(responder_->boxes().empty());
}

TEST_F(LoginDlgTest, StatusTextMessage) {
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) {
    const char text[] = "connecting";
    // SendMessage returns after the window has handled the text, so a pointer to a local array is
    // enough. The status is read after that array is gone, so the window must have kept a copy.
    SendMessage(window.hwnd(), UM_STATUSTEXT, reinterpret_cast<WPARAM>(text));
  });
  EXPECT_EQ(login.status_text(), "connecting");
}

// The sandbox has no staff list, which makes this a customer's computer. keep.exe shows that the
// two debug programs are removed by name and the folder is not emptied.
TEST_F(LoginDlgTest, StaffListAbsentRemovesTheDebugPrograms) {
  const std::string common = "C:\\Program Files/VelcorCommon";
  ASSERT_TRUE(CreateFolders(common).ok());
  for (const char* program : {"\\stoplosslogviewer.exe", "\\vqcommsdbg.exe", "\\keep.exe"}) {
    ASSERT_TRUE(WriteFileAtomically(common + program, "x", FileMode::kProgram).ok());
  }
  CLoginDlg login(kApp);
  Run(login);
  EXPECT_FALSE(IsFile(common + "\\stoplosslogviewer.exe"));
  EXPECT_FALSE(IsFile(common + "\\vqcommsdbg.exe"));
  EXPECT_TRUE(IsFile(common + "\\keep.exe"));
}

TEST_F(LoginDlgTest, RestartLogsInWithTheRecordsCredentials) {
  struct Case {
    const char* name;
    bool scrambled;
  };
  for (const Case c : {Case{"plain record", false}, Case{"scrambled record", true}}) {
    SCOPED_TRACE(c.name);
    LoginShareRecord record;
    record.szUserId = "lee01";
    record.szPassword = "pw345678";
    record.szCertPassword = "cert-pw";
    record.nRestartCount = 1;
    // Scrambled fields come with nScrambled set, and the window must undo the scrambling only
    // then. Both cases therefore have to end with the same readable credentials.
    if (c.scrambled) {
      record.nScrambled = 1;
      ScrambleText(record.szUserId);
      ScrambleText(record.szPassword);
      ScrambleText(record.szCertPassword);
    }
    // The responder outlives each round, so without this the second round would find two message
    // boxes instead of one.
    responder_->Clear();
    CLoginDlg login(kApp, record);
    // A customer's certificate password of fewer than 8 characters stops the
    // login flow before it connects, with the credentials still in place.
    ASSERT_TRUE(WritePrivateProfileString("STARTER", "USERTYPE", "0", CommsIniPath(kApp).c_str()));
    EXPECT_EQ(Run(login), IDABORT);
    ASSERT_NE(login.form(), nullptr);
    EXPECT_EQ(login.form()->user_id(), "lee01");
    EXPECT_EQ(login.form()->password(), "pw345678");
    EXPECT_EQ(login.form()->cert_password(), "cert-pw");
    EXPECT_EQ(Get("STARTER", "IDSAVE"), "0") << "the login saved its settings";
    ASSERT_EQ(responder_->boxes().size(), 1u);
    EXPECT_EQ(responder_->boxes()[0].text, cp949(u8"인증비밀번호는 최소 8자리 이상을 입력해 주십시오."));
  }
}

// A restart record without a user ID cannot log in by itself. The window falls back to a normal
// start and resets the restart count from 1 to 0.
TEST_F(LoginDlgTest, RestartWithoutUserIdWaitsForInput) {
  LoginShareRecord record;
  record.nRestartCount = 1;
  CLoginDlg login(kApp, record);
  EXPECT_EQ(Run(login, [](CLoginDlg& window) { PumpUntil([&] { return window.init_focus_rounds() >= 5; }, 1000); }),
            IDABORT);
  EXPECT_EQ(login.login_record().nRestartCount, 0);
}

TEST_F(LoginDlgTest, SecondRestartShowsTheVersionFailureNotice) {
  ASSERT_TRUE(WritePrivateProfileString("STARTER", "TROUBLESHOOTINGURL", "https://help.example/",
                                        HtmlIniPath(kApp).c_str()));
  struct Case {
    const char* name;
    int button;
    std::intptr_t result;
    std::size_t pages;
  };
  // IDABORT in the first case means the window stayed open: "pw" is too short, the login stops,
  // and Run ends the window. In the other two the notice closes the login with IDCANCEL.
  const Case cases[] = {
      {"continue starts the login, which refuses the short password", IDOK, IDABORT, 0},
      {"exit closes", IDCANCEL, IDCANCEL, 0},
      {"troubleshooting opens the page and closes", IDC_TROUBLESHOOTING, IDCANCEL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetBrowserWindows();
    responder_->Clear();
    responder_->ScriptDialog(IDD_VERSION_FAIL, [&](Dialog& notice) { notice.ClickButton(c.button); });
    LoginShareRecord record;
    record.szUserId = "kim";
    record.szPassword = "pw";
    record.nRestartCount = 2;
    CLoginDlg login(kApp, record);
    EXPECT_EQ(Run(login), c.result);
    // The notice is the first dialog recorded, ahead of the login window, so the user decides
    // before any login starts.
    EXPECT_EQ(responder_->dialogs().front(), IDD_VERSION_FAIL);
    EXPECT_EQ(OpenedBrowserWindows().size(), c.pages);
  }
}

TEST_F(LoginDlgTest, LinksAndCentreBanner) {
  const std::string html = HtmlIniPath(kApp);
  // The last address is no web address but a program on the disk. It must not be opened, which is
  // why it is absent from the expected list.
  for (auto [key, value] : {std::pair{"BANNER1URL", "https://b1.example/"}, {"CERTURL", "https://cert.example/"},
                            {"SEARCHIDPWURL", "https://idpw.example/"}, {"CENTERCLICKIMG", "https://c.example/"},
                            {"BANNER3URL", "file:///C:/x.exe"}}) {
    ASSERT_TRUE(WritePrivateProfileString("STARTER", key, value, html.c_str()));
  }
  ASSERT_TRUE(WritePrivateProfileString("STARTER_WEB", "KBPROTECTURL", "1,0,0,1", html.c_str()));
  // The click area of the centre banner reaches 100 pixels to the right and 50 down; the two mouse
  // clicks below test its lower edge.
  ASSERT_TRUE(WritePrivateProfileString("CLICK_POS", "CENTER_IMG_RIGHT", "100", html.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("CLICK_POS", "CENTER_IMG_BOTTOM", "50", html.c_str()));
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) {
    for (int id : {161, 163, 162, 232}) window.ClickButton(id);
    // The message carries y in the high word and x in the low word, so this is the point (10, 20),
    // inside the area. The next one is (10, 60), below its bottom at 50.
    SendMessage(window.hwnd(), WM_LBUTTONDOWN, 0, (20 << 16) | 10);
    SendMessage(window.hwnd(), WM_LBUTTONDOWN, 0, (60 << 16) | 10);  // outside the area
  });
  // The comparison covers order and window options: the first banner has a fixed size, and the
  // centre banner opens with address and tool bar.
  const std::vector<BrowserRequest> expected = {
      {.url = "https://b1.example/", .width = 833, .height = 570},
      {.url = "https://cert.example/"},
      {.url = "https://idpw.example/"},
      {.url = "https://c.example/", .address_bar = 1, .tool_bar = 1},
  };
  EXPECT_EQ(OpenedBrowserWindows(), expected);
}

TEST_F(LoginDlgTest, SettingsButtonTakesTheDialogsValuesBack) {
  // The values are set on the dialog object before OK, as if the user had chosen them. They have
  // to reach the form as well as the settings file, where the chosen port entry is stored as "80".
  responder_->ScriptDialog(IDD_LOGIN_CONFIG, [](Dialog& dialog) {
    auto& config = static_cast<CLoginConfigDlg&>(dialog);
    config.download_all = 1;
    config.ip_share = 1;
    config.select_port = 1;
    config.port_index = 1;
    dialog.ClickButton(IDOK);
  });
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) { window.ClickButton(IDC_SETTINGS); });
  ASSERT_NE(login.form(), nullptr);
  EXPECT_EQ(login.download_all(), 1);
  EXPECT_EQ(login.form()->settings().ip_share, 1);
  EXPECT_EQ(login.form()->settings().port_index, 1);
  EXPECT_EQ(Get("PORTINFO", "PORT"), "80");
  EXPECT_EQ(login.form()->focus(), IDC_USER_ID);
}

// The same button opens the staff dialog instead of the login settings once ip_Staff.dat exists.
TEST_F(LoginDlgTest, StaffListOpensTheStaffDialog) {
  const std::string staff_list = SystemFilePath(kApp, "ip_Staff.dat");
  ASSERT_TRUE(CreateFolders(staff_list.substr(0, staff_list.rfind('\\'))).ok());
  ASSERT_TRUE(WriteFileAtomically(staff_list, "[TOTAL]\r\nCOUNT=1\r\n[01]\r\nIP=10.1.0.1\r\nSRVNAME=HQ\r\n",
                                  FileMode::kShared)
                  .ok());
  // The settings store what to download and the dialog stores what to leave out, so the values are
  // inverted: SCREEN_DOWNLOAD=0 appears as no_screens 1, and no_modules 1 comes back as
  // module_download 0.
  ASSERT_TRUE(WritePrivateProfileString("VERSION", "SCREEN_DOWNLOAD", "0", CommsIniPath(kApp).c_str()));
  bool screens_skipped = false;
  // Captures screens_skipped by reference because the dialog is gone by the time it can be
  // checked. It is read before ChooseCustomer changes anything.
  responder_->ScriptDialog(IDD_STAFF_CONFIG, [&](Dialog& dialog) {
    auto& staff = static_cast<CStaffConfigDlg&>(dialog);
    screens_skipped = staff.no_screens == 1;
    staff.ChooseCustomer();
    staff.no_modules = 1;
    dialog.ClickButton(IDOK);
  });
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) { window.ClickButton(IDC_SETTINGS); });
  EXPECT_TRUE(screens_skipped);
  ASSERT_NE(login.form(), nullptr);
  EXPECT_EQ(login.form()->settings().user_type, 0);
  EXPECT_EQ(login.form()->settings().module_download, 0);
  EXPECT_EQ(login.form()->settings().server_type, kServerIndividual) << "customers keep the individual list";
  EXPECT_TRUE(login.form()->edit(IDC_CERT_PASSWORD).enabled) << "a customer enters the certificate password";
  EXPECT_EQ(Get("STARTER", "USERTYPE"), "0");
}

TEST_F(LoginDlgTest, SelfCheckStartsTheProgramBesideTheInstallation) {
  // Any program will do: the launcher only starts it.
  std::filesystem::create_directories(root() / "C" / "Velcor" / "VelcorCheck");
  // A real process is started, so a real program has to be at the mapped path; /bin/true ends at
  // once and leaves nothing running. The check lies beside the App folder, not inside it.
  std::filesystem::copy_file("/bin/true", root() / "C" / "Velcor" / "VelcorCheck" / "vqselfcheck.exe");
  EXPECT_TRUE(StartSelfCheck(kApp));
  EXPECT_TRUE(responder_->boxes().empty());
}

TEST_F(LoginDlgTest, OrderCertificateToggleOpensItsDialog) {
  ASSERT_TRUE(WritePrivateProfileString("STARTER", "USERTYPE", "0", CommsIniPath(kApp).c_str()));
  responder_->ScriptDialog(IDD_ORDER_CERT, [](Dialog& dialog) {
    static_cast<COrderCertDlg&>(dialog).save_cert_password = 0;
    dialog.ClickButton(IDOK);
  });
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) { window.ClickButton(IDC_ORDER_CERT); });
  EXPECT_EQ(login.form()->settings().use_order_cert, 0) << "stays off whatever the dialog saves";
  EXPECT_EQ(Get("STARTER", "USE_ORDERCERT"), "1");
  // The dialogs are listed in the order they opened, so this also shows that the toggle opened
  // exactly one.
  EXPECT_EQ(responder_->dialogs(), (std::vector<UINT>{IDD_LOGIN, IDD_ORDER_CERT}));
}

// The Caps Lock balloon, or 0 when none is up.
HWND CapsLockBalloon() { return FindWindow("BalloonHelpClassDS", cp949(u8"<Caps Lock>이 켜져 있습니다.").c_str()); }

// Follows one balloon through its life: shown on focus, closed by a key, shown again by Caps Lock,
// closed in another edit. Each step starts from the key state the previous one left, so the order
// cannot be changed.
TEST_F(LoginDlgTest, CapsLockWarningOnThePasswordFollowsTheKeyState) {
  winport::testing::ScopedKeyState keys;
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) {
    PumpUntil([&] { return window.init_focus_rounds() >= 5; }, 1000);  // the start's focus rounds are over
    LoginForm& form = *window.form();
    ASSERT_EQ(form.focus(), IDC_USER_ID);
    // Sets Caps Lock to on but not held down, without a key press, so that the focus change alone
    // brings up the balloon.
    SetKeyState(VK_CAPITAL, false, true);

    // Caps Lock on as the password takes the focus.
    form.SetFocus(IDC_PASSWORD);
    const HWND first = CapsLockBalloon();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(IsWindowVisible(first));
    const auto* balloon = dynamic_cast<CBalloonHelp*>(FromHandle(first));
    ASSERT_NE(balloon, nullptr);
    // Closed by a key only, and freed with its window (the fade bits follow the system).
    EXPECT_EQ(balloon->options() & ~(BTO_NO_FADE_SHOW | BTO_NO_FADE_HIDE), BTO_DISMISS_KEY | BTO_FREE_ON_DESTROY);
    const RECT at_start = GetWindowRect(first);
    // Its tip touches the password edit's bottom left corner.
    const RECT edit = GetWindowRect(GetDlgItem(window.hwnd(), IDC_PASSWORD));
    // TailAndBody works in coordinates of the balloon's own window, so the window's corner is
    // added to get the tip on the screen.
    const POINT tip = TailAndBody(balloon->quarter(), at_start.Width(), at_start.Height()).p2;
    EXPECT_EQ((POINT{at_start.left + tip.x, at_start.top + tip.y}), (POINT{edit.left, edit.bottom}));

    // Any key going down closes it; a new one comes only with Caps Lock.
    PressKey('A');
    PumpPending();
    EXPECT_EQ(CapsLockBalloon(), 0u);

    // Caps Lock pressed in the password edit: off gives nothing, on the warning,
    // placed 7 pixels further right per typed character.
    form.Type(IDC_PASSWORD, "abc");
    // Caps Lock was on, so the first press turns it off and the second turns it on again. Bit 0 of
    // GetKeyState is the on/off state, while the high bit would say whether the key is held.
    PressKey(VK_CAPITAL);
    PumpPending();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    EXPECT_EQ(CapsLockBalloon(), 0u);
    PressKey(VK_CAPITAL);
    PumpPending();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    const HWND second = CapsLockBalloon();
    ASSERT_NE(second, 0u);
    // Three typed characters move the balloon 3 * 7 = 21 pixels to the right, and its height stays
    // the same.
    EXPECT_EQ(GetWindowRect(second).left, at_start.left + 3 * 7);
    EXPECT_EQ(GetWindowRect(second).top, at_start.top);

    // In another edit Caps Lock only closes the balloon.
    form.SetFocus(IDC_USER_ID);
    // Two presses leave Caps Lock on, so the missing balloon is due to the focus being elsewhere
    // and not to the key state.
    PressKey(VK_CAPITAL);
    PressKey(VK_CAPITAL);
    PumpPending();
    EXPECT_EQ(CapsLockBalloon(), 0u);

    // Caps Lock off as the password takes the focus: no warning.
    SetKeyState(VK_CAPITAL, false, false);
    form.SetFocus(IDC_PASSWORD);
    EXPECT_EQ(CapsLockBalloon(), 0u);
  });
  EXPECT_EQ(login.form()->edit(IDC_PASSWORD).text, "abc") << "Caps Lock typed nothing";
}

}  // namespace
}  // namespace bootline
