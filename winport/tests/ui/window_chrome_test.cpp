// What a window shows around its contents: its style bits, icons, the cursor
// over it, its controls' colours, and centring it on its owner or screen.
#include <gtest/gtest.h>

#include "winport/shell/dialog.h"
#include "winport/gfx/sysparams.h"
#include "winport/gfx/icon.h"
#include "winport/ui/input.h"
#include "winport/base/paint_messages.h"
#include "winport/base/rect.h"
#include "winport/testing/recording_window.h"
#include "winport/ui/window.h"

namespace winport {
namespace {

using testing::RecordingWindow;

TEST(WindowChromeTest, SetWindowStyleKeepsVisibilityAndEnabledState) {
  RecordingWindow window;
  ASSERT_TRUE(window.Create("TestWnd", "t", WS_POPUP | WS_CAPTION | WS_VISIBLE, {0, 0, 10, 10}));
  EnableWindow(window.hwnd(), FALSE);
  // The new style drops both the caption and the visible bit, but only the caption goes:
  // visibility and the disabled state belong to the window and survive a style change. The answer
  // is the whole old style, including the WS_DISABLED that EnableWindow added.
  const DWORD before = SetWindowStyle(window.hwnd(), GetWindowStyle(window.hwnd()) & ~WS_CAPTION & ~WS_VISIBLE);
  EXPECT_EQ(before, WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_DISABLED);
  EXPECT_EQ(GetWindowStyle(window.hwnd()), WS_POPUP | WS_VISIBLE | WS_DISABLED);
  EXPECT_EQ(SetWindowStyle(0, WS_POPUP), 0u);
}

TEST(WindowChromeTest, DialogIsCreatedWithItsTemplateStyle) {
  Dialog dialog(100);
  // The style must be set before creation, which reads it. Only the caption is asked for; the
  // popup and visible bits are added to it.
  dialog.set_template_style(WS_CAPTION);
  ASSERT_TRUE(dialog.CreateModeless());
  EXPECT_EQ(GetWindowStyle(dialog.hwnd()), WS_POPUP | WS_VISIBLE | WS_CAPTION);
}

TEST(WindowChromeTest, DefaultProcedureKeepsBothIcons) {
  RecordingWindow window("TestWnd");
  const Icon big = LoadSystemIcon(IDI_APPLICATION, 32, 32);
  const Icon small = LoadSystemIcon(IDI_APPLICATION, 16, 16);
  // An icon travels as its address, so the checks compare identity, not pictures. The parameter is
  // a reference because a copy would give the address of a temporary; the icons must stay alive
  // while the window holds them.
  const auto as_lparam = [](const Icon& icon) { return reinterpret_cast<LPARAM>(&icon); };
  EXPECT_EQ(SendMessage(window.hwnd(), WM_SETICON, ICON_BIG, as_lparam(big)), 0);
  EXPECT_EQ(SendMessage(window.hwnd(), WM_SETICON, ICON_SMALL, as_lparam(small)), 0);
  EXPECT_EQ(SendMessage(window.hwnd(), WM_GETICON, ICON_BIG), as_lparam(big));
  EXPECT_EQ(SendMessage(window.hwnd(), WM_GETICON, ICON_SMALL), as_lparam(small));
  // Replacing answers the icon replaced; an unknown kind is ignored.
  EXPECT_EQ(SendMessage(window.hwnd(), WM_SETICON, ICON_BIG, 0), as_lparam(big));
  EXPECT_EQ(SendMessage(window.hwnd(), WM_SETICON, 7, as_lparam(big)), 0);
  EXPECT_EQ(SendMessage(window.hwnd(), WM_GETICON, ICON_BIG), 0);
}

TEST(WindowChromeTest, DefaultCursorIsTheArrowOverTheClientArea) {
  RecordingWindow window("TestWnd");
  // Starting from the hand makes a change to the arrow visible. SetCursor answers the cursor it
  // replaces, which is put back at the end so that the setting does not carry over into other
  // tests.
  const UINT before = SetCursor(IDC_HAND);
  // The low word of the last argument says which part of the window the mouse is over. Over the
  // caption the message answers 0 and leaves the hand alone; over the client area it sets the
  // arrow and answers TRUE.
  EXPECT_EQ(SendMessage(window.hwnd(), WM_SETCURSOR, window.hwnd(), MAKELONG(HTCAPTION, WM_MOUSEMOVE)), 0);
  EXPECT_EQ(GetCursor(), IDC_HAND);
  EXPECT_EQ(SendMessage(window.hwnd(), WM_SETCURSOR, window.hwnd(), MAKELONG(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(GetCursor(), IDC_ARROW);
  SetCursor(before);
}

TEST(WindowChromeTest, DefaultControlColoursAreTheSystemColours) {
  RecordingWindow parent("TestWnd");
  struct Case {
    const char* name;
    UINT message;
    int background;
  };
  const Case cases[] = {{"static", WM_CTLCOLORSTATIC, COLOR_BTNFACE}, {"edit", WM_CTLCOLOREDIT, COLOR_WINDOW}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap face(4, 4);
    DeviceContext dc(face);
    // These colours differ from the expected ones, so the later checks show that the message
    // itself set the text and background colours in the context.
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetBkColor(RGB(4, 5, 6));
    const Brush* brush = AnsweredBrush(SendMessage(parent.hwnd(), c.message, reinterpret_cast<WPARAM>(&dc), 0));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->colour, GetSysColor(c.background));
    EXPECT_FALSE(brush->hollow);
    EXPECT_EQ(dc.text_colour(), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(dc.bk_colour(), GetSysColor(c.background));
  }
}

TEST(WindowChromeTest, CenterWindowOverOwnerOrWorkArea) {
  RecordingWindow owner;
  ASSERT_TRUE(owner.Create("TestWnd", "owner", WS_POPUP | WS_VISIBLE, {100, 100, 500, 400}));
  // This owner has the same rectangle as the visible one and lacks only WS_VISIBLE, so visibility
  // alone decides the different result.
  RecordingWindow hidden_owner;
  ASSERT_TRUE(hidden_owner.Create("TestWnd", "hidden", WS_POPUP, {100, 100, 500, 400}));
  // Without a visible owner, a 640 x 520 window goes to (1280 - 640) / 2 = 320 and (984 - 520) / 2
  // = 232. The owner's centre is (300, 250), so a 200 x 100 window starts at (200, 200). A 700 x
  // 600 one would start at (-50, -50) and is moved to (0, 0). The size is kept, even when it
  // exceeds the work area.
  struct Case {
    const char* name;
    RECT window;
    HWND owner;
    RECT expected;
  };
  // The model's screen is 1280 x 1024 with a work area of 1280 x 984.
  const Case cases[] = {
      {"over the work area", {0, 0, 640, 520}, 0, {320, 232, 960, 752}},
      {"over a visible owner", {0, 0, 200, 100}, owner.hwnd(), {200, 200, 400, 300}},
      {"a hidden owner counts as none", {0, 0, 640, 520}, hidden_owner.hwnd(), {320, 232, 960, 752}},
      {"kept inside the work area", {0, 0, 700, 600}, owner.hwnd(), {0, 0, 700, 600}},
      {"larger than the work area: top-left in view", {50, 50, 1450, 1150}, 0, {0, 0, 1400, 1100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWindow window;
    ASSERT_TRUE(window.Create("TestWnd", "w", WS_POPUP, c.window));
    ASSERT_TRUE(CenterWindow(window.hwnd(), c.owner));
    EXPECT_EQ(GetWindowRect(window.hwnd()), c.expected);
  }
  EXPECT_FALSE(CenterWindow(0));
}

}  // namespace
}  // namespace winport
