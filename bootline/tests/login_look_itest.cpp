// The login window's look: no title bar, its icon, centred at 640 x 520,
// controls at their places, the colours of the status line, the edits and
// the labels, the toggles' pictures and the click area's cursor.  The window
// opens a probe socket, hence an integration test.
#include <gtest/gtest.h>

#include "app/comms_settings.h"
#include "app/launcher_resources.h"
#include "app/login_dlg.h"
#include "app/skin/skin_loader.h"
#include "sandbox.h"
#include "winport/gfx/bmp_file.h"
#include "winport/gfx/sysparams.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/ui/input.h"
#include "winport/base/paint_messages.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"

namespace bootline {
namespace {

using namespace winport;

constexpr const char* kApp = "C:\\Velcor\\App";
// The three colours differ from one another, so a single pixel tells which picture was painted
// there.
constexpr COLORREF kBackground = RGB(30, 60, 90);
constexpr COLORREF kCheckOn = RGB(0, 160, 0);
constexpr COLORREF kCheckOff = RGB(160, 160, 160);

// A failed ASSERT leaves only this helper, which must return void for that reason; the caller's
// set-up carries on with the failure recorded.
void WriteSkin(const std::string& name, const Bitmap& picture) {
  ASSERT_TRUE(WriteFileAtomically(SkinFolder(kApp) + name, EncodeBmp(picture), FileMode::kShared).ok());
}

// Prepares an application folder with skin pictures and ini files, then runs the real modal window
// with a script in place of a user. SetUp must finish before a test constructs CLoginDlg, so that
// the window finds these files.
class LoginLookTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    clock_->SetAutoAdvance(true);
    const std::string ini = CommsIniPath(kApp);
    ASSERT_TRUE(WritePrivateProfileString("COMM", "RETRYCOUNT", "3", ini.c_str()));
    // This makes the save-id toggle start on, which the paint test expects; the other two toggles
    // are expected to be off.
    ASSERT_TRUE(WritePrivateProfileString("STARTER", "IDSAVE", "1", ini.c_str()));
    // A skin larger than the window: the window keeps 640 x 520.
    WriteSkin("login_bg.bmp", Bitmap(700, 560, kBackground));
    WriteSkin(kCheckOnFile, Bitmap(13, 13, kCheckOn));
    WriteSkin(kCheckOffFile, Bitmap(13, 13, kCheckOff));
    const std::string html = HtmlIniPath(kApp);
    for (const auto& [key, value] : {std::pair{"CENTER_IMG_LEFT", "10"}, std::pair{"CENTER_IMG_TOP", "120"},
                                     std::pair{"CENTER_IMG_RIGHT", "360"}, std::pair{"CENTER_IMG_BOTTOM", "440"}}) {
      ASSERT_TRUE(WritePrivateProfileString("CLICK_POS", key, value, html.c_str()));
    }
    // The cursor's shape and position are not owned by the window and would outlast it, so
    // TearDown puts them back for the tests that follow.
    saved_cursor_ = GetCursor();
    saved_position_ = GetCursorPos();
  }
  void TearDown() override {
    SetCursor(saved_cursor_);
    SetCursorPos(saved_position_.x, saved_position_.y);
    ForgetBrowserWindows();
    SandboxTest::TearDown();
  }
  // Runs the window with `script` once it is up.
  void Run(CLoginDlg& login, std::function<void(CLoginDlg&)> script) {
    // The script has to be registered before DoModal, which does not return until the dialog has
    // ended. The downcast holds because the dialog run under IDD_LOGIN here is a CLoginDlg.
    responder_->ScriptDialog(IDD_LOGIN, [script](Dialog& dialog) {
      auto& window = static_cast<CLoginDlg&>(dialog);
      script(window);
      // A script may already have closed the window, so EndDialog is called only while it exists.
      // Any result other than IDABORT fails the check after DoModal.
      if (IsWindow(window.hwnd())) window.EndDialog(IDABORT);
    });
    EXPECT_EQ(login.DoModal(), IDABORT);
  }

  winport::testing::ScopedResponder responder_;
  winport::testing::ScopedManualClock clock_;
  UINT saved_cursor_ = IDC_ARROW;
  POINT saved_position_{};
};

// The expected rectangle follows from the sizes: left is (1280 - 640) / 2 = 320 and top is (984 -
// 520) / 2 = 232, which puts the right and bottom edges at 960 and 752.
TEST_F(LoginLookTest, ChromeSizeAndPlace) {
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) {
    // WS_CAPTION combines the WS_BORDER and WS_DLGFRAME bits, so a zero result rules out a border
    // as well as a title bar.
    EXPECT_EQ(GetWindowStyle(window.hwnd()) & WS_CAPTION, 0u);
    EXPECT_EQ(GetWindowText(window.hwnd()), kLoginCaption);
    // Centred on the work area of the 1280 x 1024 model screen (984 high).
    EXPECT_EQ(GetWindowRect(window.hwnd()), (RECT{320, 232, 960, 752}));
    const LRESULT big = SendMessage(window.hwnd(), WM_GETICON, ICON_BIG);
    ASSERT_NE(big, 0);
    EXPECT_EQ(SendMessage(window.hwnd(), WM_GETICON, ICON_SMALL), big);
    EXPECT_EQ(SendMessage(window.hwnd(), WM_QUERYDRAGICON), big);
    // The icon handle is the address of an Icon. ASSERT_NE above leaves the script on zero, so the
    // cast is not reached with a null handle.
    const Icon& icon = *reinterpret_cast<const Icon*>(big);
    EXPECT_EQ(icon.colour.width(), 32);
    EXPECT_EQ(icon.colour.GetPixel(16, 2), RGB(18, 42, 92));
  });
}

TEST_F(LoginLookTest, ControlsStandAtTheirPlaces) {
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) {
    struct Case {
      int id;
      RECT rect;  // left, top, right, bottom
    };
    // Right and bottom lie just outside the control: the save-id toggle spans 580 to 593, which is
    // 13 pixels and matches the 13 x 13 toggle pictures.
    const Case cases[] = {
        {IDC_USER_ID, {475, 123, 596, 141}},      {IDC_PASSWORD, {475, 150, 596, 168}},
        {IDC_CERT_PASSWORD, {475, 177, 596, 195}}, {IDC_SAVE_ID, {580, 248, 593, 261}},
        {IDC_INQUIRY_ONLY, {460, 270, 473, 283}},  {IDC_ORDER_CERT, {580, 270, 593, 283}},
        {IDOK, {397, 207, 472, 232}},              {IDC_SETTINGS, {474, 207, 534, 232}},
        {IDCANCEL, {536, 207, 596, 232}},          {IDC_STATUS, {395, 325, 595, 345}},
        {163, {397, 295, 462, 320}},               {161, {464, 295, 529, 320}},
        {162, {531, 295, 596, 320}},               {230, {10, 467, 188, 510}},
        {231, {193, 467, 371, 510}},               {232, {376, 467, 554, 510}},
        {233, {560, 473, 623, 505}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      EXPECT_EQ(GetWindowRectInParent(GetDlgItem(window.hwnd(), c.id)), c.rect);
    }
    for (int hidden : {164, 165}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(window.hwnd(), hidden)));
  });
}

TEST_F(LoginLookTest, PaintsStatusEditsAndToggles) {
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) {
    const Bitmap face = window.Snapshot();
    // The size is asserted first because the pixels below are read at fixed coordinates, which
    // mean nothing in a picture of another size.
    ASSERT_EQ(face.width(), CLoginDlg::kWidth);
    ASSERT_EQ(face.height(), CLoginDlg::kHeight);
    struct Case {
      const char* name;
      int x, y;
      COLORREF colour;
    };
    // The points keep clear of text: x = 594 is near the right end of the edits, which span 475 to
    // 596, and (586, 254) is the middle of the save-id toggle.
    const Case cases[] = {
        {"background", 200, 40, kBackground},
        {"status line, past its text", 593, 343, CLoginDlg::kStatusColour},
        {"id edit", 594, 130, GetSysColor(COLOR_WINDOW)},
        // A staff user (USERTYPE 1 by default) enters no certificate password.
        {"disabled certificate edit", 594, 185, GetSysColor(COLOR_BTNFACE)},
        {"save id on", 586, 254, kCheckOn},
        {"inquiry only off", 466, 276, kCheckOff},
        {"order certificate off for staff", 586, 276, kCheckOff},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(face.GetPixel(c.x, c.y), c.colour);
    }
    // A click turns the toggle's picture over.
    window.ClickButton(IDC_SAVE_ID);
    // The picture in face was taken before the click, so a new snapshot is needed to see the
    // change.
    EXPECT_EQ(window.Snapshot().GetPixel(586, 254), kCheckOff);
  });
}

TEST_F(LoginLookTest, ColoursOfTheStatusLineAndTheLabels) {
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) {
    Control label;
    // An id of -1 is what Windows dialogs customarily give a static label that is never looked up.
    // The window answers for such a label with its label colour and black text.
    ASSERT_TRUE(label.CreateChild("Static", window.hwnd(), static_cast<UINT>(-1)));
    struct Case {
      const char* name;
      HWND control;
      COLORREF brush, background, text;
    };
    const Case cases[] = {
        {"status line", GetDlgItem(window.hwnd(), IDC_STATUS), CLoginDlg::kStatusColour, CLoginDlg::kStatusColour,
         CLoginDlg::kStatusTextColour},
        {"label without an id", label.hwnd(), CLoginDlg::kLabelColour, CLoginDlg::kLabelColour, RGB(0, 0, 0)},
        {"other control", GetDlgItem(window.hwnd(), IDOK), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE),
         GetSysColor(COLOR_WINDOWTEXT)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Bitmap pixels(2, 2);
      // Nothing is drawn on this small bitmap; the context is there to receive the colours that
      // the window sets while it handles the message.
      DeviceContext dc(pixels);
      // WM_CTLCOLORSTATIC carries the device context in wParam and the control in lParam, and its
      // answer is the brush that fills the control. The background colour goes behind the
      // characters, so it has to equal the brush colour or the text would stand in boxes of
      // another shade.
      const Brush* brush = AnsweredBrush(
          SendMessage(window.hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc), static_cast<LPARAM>(c.control)));
      ASSERT_NE(brush, nullptr);
      EXPECT_EQ(brush->colour, c.brush);
      EXPECT_EQ(dc.bk_colour(), c.background);
      EXPECT_EQ(dc.text_colour(), c.text);
    }
    // The label object lives on this script's stack, so its window is destroyed before the script
    // returns.
    DestroyWindow(label.hwnd());
  });
}

TEST_F(LoginLookTest, HandCursorOverTheClickArea) {
  CLoginDlg login(kApp);
  Run(login, [](CLoginDlg& window) {
    const RECT at = GetWindowRect(window.hwnd());
    // Both points lie on edges of the CLICK_POS area set up above: (10, 120) is its top left
    // corner and counts as inside, while x = 360 is its right edge and already counts as outside.
    const std::pair<POINT, UINT> cases[] = {{{10, 120}, IDC_LAUNCHER_HAND}, {{360, 200}, IDC_ARROW}};
    for (const auto& [client, cursor] : cases) {
      SCOPED_TRACE(client.x);
      // SetCursorPos takes screen coordinates. Without a caption or border the client area starts
      // at the window's corner, so for a window at (320, 232) the first point becomes (330, 352).
      SetCursorPos(at.left + client.x, at.top + client.y);
      // WM_SETCURSOR carries no position, so the cursor must be moved first. TRUE says that the
      // window has set the cursor itself, and it is expected for the arrow too.
      EXPECT_EQ(SendMessage(window.hwnd(), WM_SETCURSOR, window.hwnd(), MAKELONG(HTCLIENT, WM_MOUSEMOVE)), TRUE);
      EXPECT_EQ(GetCursor(), cursor);
    }
  });
}

}  // namespace
}  // namespace bootline
