// The status button: its icon and tooltip, hovering, clicks, and what it
// draws over the control.
#include <gtest/gtest.h>

#include "resources.h"
#include "status_button.h"
#include "winport/gfx/sysparams.h"
#include "winport/ui/input.h"
#include "winport/base/messages.h"
#include "winport/base/paint_messages.h"
#include "winport/testing/recording_window.h"

namespace talkwave {
namespace {

using winport::RGB;
using winport::SendMessage;

// An arbitrary colour laid under the button. A pixel that still has it after drawing was left
// untouched by the button.
constexpr winport::COLORREF kUnder = RGB(10, 20, 30);

class StatusButtonTest : public ::testing::Test {
 protected:
  // The button is created as a child of the parent's window, so the parent must exist first.
  void SetUp() override {
    parent_.CreateTopLevel();
    button_.Create(parent_.hwnd(), kStatusButtonId);
  }
  // Hovering captures the mouse, and the capture is not tied to the fixture. Without the release
  // it could outlast a test that ends while hovering and upset the GetCapture checks of another.
  void TearDown() override { winport::ReleaseCapture(); }

  // Coordinates are relative to the 16x16 button. The message goes straight to it, so points
  // outside, such as x=30, reach it as they would under mouse capture.
  void Move(int x, int y, winport::WPARAM keys = 0) {
    SendMessage(button_.hwnd(), winport::WM_MOUSEMOVE, keys, winport::MAKELPARAM_POINT(x, y));
  }
  // Draws the button over a plain kUnder bitmap, so that both what it paints and what it leaves
  // transparent can be checked.
  winport::Bitmap Drawn() const { return button_.Snapshot(winport::Bitmap(16, 16, kUnder)); }

  winport::testing::RecordingWindow parent_;
  StatusButton button_;
};

TEST_F(StatusButtonTest, SitsAtTheTopLeftWithItsId) {
  EXPECT_EQ(winport::GetWindowRectInParent(button_.hwnd()), (winport::RECT{0, 0, 16, 16}));
  EXPECT_EQ(winport::GetDlgCtrlID(button_.hwnd()), static_cast<int>(kStatusButtonId));
}

TEST_F(StatusButtonTest, IconsRedrawAtOnceAndTheBackgroundStaysVisible) {
  const int before = button_.redraws();
  button_.SetIcons(IDI_ON_AIR);
  EXPECT_EQ(button_.icon(), IDI_ON_AIR);
  // Compared with the count taken beforehand, since creating the button may already have redrawn
  // it.
  EXPECT_EQ(button_.redraws(), before + 1);
  const winport::Bitmap drawn = Drawn();
  EXPECT_EQ(drawn.GetPixel(0, 0), kUnder);  // no background of its own
  EXPECT_EQ(drawn.GetPixel(8, 8), LoadIcon(IDI_ON_AIR).colour.GetPixel(8, 8));

  button_.SetIcons(9999);  // an icon the module lacks leaves the old one
  EXPECT_EQ(button_.icon(), IDI_ON_AIR);
}

TEST_F(StatusButtonTest, TooltipTextComesFromTheStringTable) {
  button_.SetTooltipText(IDS_PAUSED, true);
  EXPECT_EQ(button_.tip_text(), "paused");
  EXPECT_TRUE(button_.tip_active());
  // The whole call is ignored, the flag included: despite the false, the tip stays active and
  // keeps its old id.
  button_.SetTooltipText(9999, false);  // no text: the tip stays
  EXPECT_EQ(button_.tooltip(), IDS_PAUSED);
  EXPECT_EQ(button_.tip_text(), "paused");
  EXPECT_TRUE(button_.tip_active());
}

TEST_F(StatusButtonTest, HoveringDrawsARaisedFrameAndEndsWhenTheMouseLeaves) {
  button_.SetIcons(IDI_OFF_AIR);
  Move(5, 5);
  EXPECT_TRUE(button_.hovering());
  // The capture is what lets the button see the mouse leave: moves outside its rectangle would
  // otherwise go to another window.
  EXPECT_EQ(winport::GetCapture(), button_.hwnd());
  // Light at the top left and shadow at the bottom right make the frame look raised; the pressed
  // frame has the shadow at the top left.
  EXPECT_EQ(Drawn().GetPixel(0, 0), winport::GetSysColor(winport::COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Drawn().GetPixel(15, 15), winport::GetSysColor(winport::COLOR_BTNSHADOW));
  Move(30, 5);
  EXPECT_FALSE(button_.hovering());
  EXPECT_EQ(winport::GetCapture(), 0u);
  EXPECT_EQ(Drawn().GetPixel(0, 0), kUnder);

  struct Case {
    const char* name;
    winport::UINT message;
    winport::WPARAM wParam;
  };
  // Ways for a hover to end while the mouse is still over the button. For WM_ENABLE and
  // WM_ACTIVATE a wParam of 0 means disabled and deactivated; the other two cases do not depend on
  // it.
  const Case endings[] = {
      {"focus lost", winport::WM_KILLFOCUS, 0},
      {"mode cancelled", winport::WM_CANCELMODE, 0},
      {"disabled", winport::WM_ENABLE, 0},
      {"deactivated", winport::WM_ACTIVATE, 0},
  };
  for (const Case& ending : endings) {
    // An inactive button refuses to hover, so each round activates it first and does not depend on
    // the order of the cases.
    SendMessage(button_.hwnd(), winport::WM_ACTIVATE, 1);
    Move(5, 5);
    ASSERT_TRUE(button_.hovering()) << ending.name;
    SendMessage(button_.hwnd(), ending.message, ending.wParam);
    EXPECT_FALSE(button_.hovering()) << ending.name;
  }
}

TEST_F(StatusButtonTest, AnInactiveHostShowsNoHoverFrame) {
  // The button remembers the deactivation, so the later move starts no hover. No activation is
  // needed in the other tests because a new button already counts as active.
  SendMessage(button_.hwnd(), winport::WM_ACTIVATE, 0);
  Move(5, 5);
  EXPECT_FALSE(button_.hovering());
  EXPECT_EQ(Drawn().GetPixel(0, 0), kUnder);
}

TEST_F(StatusButtonTest, AClickSendsItsCommandToTheControlAndNothingElse) {
  button_.SetIcons(IDI_PAUSED);
  winport::WPARAM command = 0;
  parent_.handler = [&](winport::UINT message, winport::WPARAM wParam, winport::LPARAM) -> std::optional<winport::LRESULT> {
    if (message == winport::WM_COMMAND) command = wParam;
    return std::nullopt;
  };
  SendMessage(button_.hwnd(), winport::WM_LBUTTONDOWN, winport::MK_LBUTTON, winport::MAKELPARAM_POINT(4, 4));
  EXPECT_TRUE(button_.pressed());
  // Pressed: a sunken frame and the icon one pixel down and right.
  const winport::Bitmap pressed = Drawn();
  EXPECT_EQ(pressed.GetPixel(0, 0), winport::GetSysColor(winport::COLOR_BTNSHADOW));
  // The icon's pixel (8, 8) now appears at (9, 9), which is the shift by one.
  EXPECT_EQ(pressed.GetPixel(9, 9), LoadIcon(IDI_PAUSED).colour.GetPixel(8, 8));
  SendMessage(button_.hwnd(), winport::WM_LBUTTONUP, 0, winport::MAKELPARAM_POINT(4, 4));
  EXPECT_FALSE(button_.pressed());
  ASSERT_EQ(parent_.Count(winport::WM_COMMAND), 1u);
  // The low word carries the button's id and the high word the notification code, the usual
  // WM_COMMAND layout for a control.
  EXPECT_EQ(command, winport::MAKELONG(kStatusButtonId, winport::BN_CLICKED));

  // Released outside the button: no command.
  SendMessage(button_.hwnd(), winport::WM_LBUTTONDOWN, winport::MK_LBUTTON, winport::MAKELPARAM_POINT(4, 4));
  // x=40 lies beyond the 16-pixel width, so the press is abandoned and the count stays at the 1
  // left by the first click.
  SendMessage(button_.hwnd(), winport::WM_LBUTTONUP, 0, winport::MAKELPARAM_POINT(40, 4));
  EXPECT_EQ(parent_.Count(winport::WM_COMMAND), 1u);
}

TEST_F(StatusButtonTest, TheHoverCursorIsSetOnlyWhenThereIsOne) {
  // By Windows convention a nonzero result means that the cursor has been set and processing
  // should stop. Returning 0 without a hover cursor leaves the choice to others.
  EXPECT_EQ(SendMessage(button_.hwnd(), winport::WM_SETCURSOR), 0);
  button_.SetCursor(IDC_HOVER);
  EXPECT_EQ(SendMessage(button_.hwnd(), winport::WM_SETCURSOR), 1);
}

}  // namespace
}  // namespace talkwave
