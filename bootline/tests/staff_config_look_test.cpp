// The staff settings dialog's look: its background as a DIB (red without
// one), its size and place, the skinned buttons, the status line and the
// transparent labels, and the press that moves it.
#include <gtest/gtest.h>

#include "app/comms_settings.h"
#include "app/skin/skin_loader.h"
#include "app/staff_config_dlg.h"
#include "sandbox.h"
#include "winport/gfx/bmp_file.h"
#include "winport/gfx/sysparams.h"
#include "winport/os/file.h"
#include "winport/ui/message_loop.h"
#include "winport/base/paint_messages.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_responder.h"

namespace bootline {
namespace {

using namespace winport;

// This folder only names the place of the skins; WriteSkin and the dialog both get it, so they
// agree on where the pictures lie.
constexpr const char* kApp = "C:\\Velcor\\App";
// The three colours differ from each other, so one sampled pixel tells which picture was painted
// there.
constexpr COLORREF kBackground = RGB(40, 80, 120);
constexpr COLORREF kOkFace = RGB(20, 160, 60);
constexpr COLORREF kBanner = RGB(200, 90, 30);

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper: SetUp
// goes on to its next line with the test marked as failed.
void WriteSkin(const std::string& name, const Bitmap& picture) {
  ASSERT_TRUE(WriteFileAtomically(SkinFolder(kApp) + name, EncodeBmp(picture), FileMode::kShared).ok());
}

class StaffConfigLookTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteSkin("staff_config_bg.bmp", Bitmap(640, 520, kBackground));
    // Each state of the OK button gets the same colour, so the pixel checks hold whichever state
    // is drawn. No picture is written for Cancel, and the paint test relies on that.
    for (const char* state : {"_u", "_d", "_f", "_x"}) {
      WriteSkin(std::string("btn_ok") + state + ".bmp", Bitmap(6, 5, kOkFace));
    }
    WriteSkin("btn_banner1.bmp", Bitmap(8, 4, kBanner));
    // The top left corner (150, 70) is where the dialog is expected to open. The rectangle is 640
    // by 520, as large as the background picture.
    ASSERT_TRUE(owner_.Create("Owner", "login", WS_POPUP | WS_VISIBLE, {150, 70, 790, 590}));
  }

  // Expects instead of asserting, because ASSERT macros cannot be used in a function that returns
  // a value. The dialog is handed back even when creation failed.
  std::unique_ptr<CStaffConfigDlg> Open() {
    auto dialog = std::make_unique<CStaffConfigDlg>(kApp, owner_.hwnd());
    EXPECT_TRUE(dialog->CreateModeless());
    return dialog;
  }

  winport::testing::RecordingWindow owner_;
  winport::testing::ScopedResponder responder_;
};

TEST_F(StaffConfigLookTest, TakesTheBackgroundsSizeAtItsOpenersCorner) {
  const auto dialog = Open();
  EXPECT_TRUE(dialog->has_background());
  // WS_CAPTION is made of two style bits, WS_BORDER and WS_DLGFRAME. A result of zero means that
  // neither is set, which a plain test for nonzero would not show.
  EXPECT_EQ(GetWindowStyle(dialog->hwnd()) & WS_CAPTION, 0u);
  // The owner's corner plus the picture's size: 150 + 640 = 790 and 70 + 520 = 590.
  EXPECT_EQ(GetWindowRect(dialog->hwnd()), (RECT{150, 70, 790, 590}));
  // Rectangles are left, top, right, bottom in the dialog's own coordinates. The sample points and
  // the shifted origin in the tests below depend on them, so a moved control means changing those
  // numbers too.
  const std::pair<int, RECT> places[] = {{IDOK, {473, 330, 533, 355}}, {IDCANCEL, {536, 330, 596, 355}},
                                         {191, {397, 360, 596, 380}},  {230, {10, 467, 188, 510}},
                                         {233, {560, 473, 623, 505}}};
  for (const auto& [id, rect] : places) {
    SCOPED_TRACE(id);
    EXPECT_EQ(GetWindowRectInParent(GetDlgItem(dialog->hwnd(), id)), rect);
  }
}

TEST_F(StaffConfigLookTest, PaintsBackgroundButtonsAndStatusLine) {
  const auto dialog = Open();
  const Bitmap face = dialog->Snapshot();
  ASSERT_EQ(face.width(), 640);
  struct Case {
    const char* name;
    int x, y;
    COLORREF colour;
  };
  // Each point is picked from the places checked above: (500, 340) lies in OK's 473..533 by
  // 330..355, and (50, 480) in control 230. For the status line, (397, 360) is its first pixel and
  // (594, 378) is just inside its far corner at (596, 380).
  const Case cases[] = {
      {"background", 300, 100, kBackground},
      {"OK button", 500, 340, kOkFace},
      {"banner 1", 50, 480, kBanner},
      // Cancel's pictures are missing: the plain face.
      {"cancel button", 560, 340, GetSysColor(COLOR_BTNFACE)},
      // The status text sits on grey; past it the hollow brush shows the background.
      {"status text cell", 397, 360, CStaffConfigDlg::kStatusColour},
      {"status line past its text", 594, 378, kBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(face.GetPixel(c.x, c.y), c.colour);
  }
}

TEST_F(StaffConfigLookTest, WithoutBackgroundTheFaceIsRedAndButtonsPlain) {
  // Only the background goes, and before the dialog opens. The OK pictures stay on disk, so the
  // plain face checked below follows from the missing background and not from missing button
  // files.
  ASSERT_TRUE(RemoveFile(SkinFolder(kApp) + "staff_config_bg.bmp").ok());
  const auto dialog = Open();
  EXPECT_FALSE(dialog->has_background());
  const Bitmap face = dialog->Snapshot();
  EXPECT_EQ(face.GetPixel(5, 5), CStaffConfigDlg::kNoBackgroundColour);
  // The window keeps its template size; its OK button draws no picture.
  EXPECT_EQ(GetWindowRect(dialog->hwnd()).Width(), 400);
  Bitmap button(60, 25);
  DeviceContext dc(button);
  // The bitmap is just the button's size, 60 by 25. Shifting the origin by the button's place in
  // the dialog, (473, 330), brings its corner to (0, 0), so the pixel (30, 12) is its middle.
  dc.SetOrigin({-473, -330});
  ASSERT_TRUE(DrawSkinButtonAt(dc, GetDlgItem(dialog->hwnd(), IDOK)));
  EXPECT_EQ(button.GetPixel(30, 12), GetSysColor(COLOR_BTNFACE));
}

TEST_F(StaffConfigLookTest, LabelsAreTransparentAndTheStatusLineGrey) {
  const auto dialog = Open();
  Control check;
  ASSERT_TRUE(check.CreateChild("Button", dialog->hwnd(), 176));
  struct Case {
    const char* name;
    HWND control;
    bool hollow;
    COLORREF text;
  };
  const Case cases[] = {
      {"check box", check.hwnd(), true, RGB(0, 0, 0)},
      {"status line", GetDlgItem(dialog->hwnd(), 191), true, CStaffConfigDlg::kStatusTextColour},
      {"other control", GetDlgItem(dialog->hwnd(), IDOK), false, GetSysColor(COLOR_WINDOWTEXT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap pixels(2, 2);
    DeviceContext dc(pixels);
    // The message is sent by hand with the address of the device context as wParam. The answer
    // carries the brush, while the text colour is left behind in dc, so both have to be checked.
    const Brush* brush = AnsweredBrush(SendMessage(dialog->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc),
                                                   static_cast<LPARAM>(c.control)));
    // This must stop the test, since the next line dereferences the brush.
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->hollow, c.hollow);
    EXPECT_EQ(dc.text_colour(), c.text);
  }
  DestroyWindow(check.hwnd());
}

TEST_F(StaffConfigLookTest, PressAnywhereMovesTheWindow) {
  const auto dialog = Open();
  // Empties the queue of whatever opening the dialog left there, so that the message peeked below
  // is the one the press posted.
  PumpPending();
  SendMessage(dialog->hwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM_POINT(12, 34));
  MSG posted;
  ASSERT_TRUE(PeekMessage(&posted));
  EXPECT_EQ(posted.hwnd, dialog->hwnd());
  EXPECT_EQ(posted.message, WM_NCLBUTTONDOWN);
  // With HTCAPTION the press counts as one on a title bar, which is how Windows starts moving a
  // window. The dialog has no caption of its own to drag.
  EXPECT_EQ(posted.wParam, static_cast<WPARAM>(HTCAPTION));
  // The point is handed on as it came: y is still 34, without the dialog's top of 70 added.
  EXPECT_EQ(PointOfLParam(posted.lParam).y, 34);
}

}  // namespace
}  // namespace bootline
