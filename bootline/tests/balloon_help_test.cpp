// The balloon tooltip: its size, the close triggers and lifetime on the
// manual clock, the close box, the link, its hooks, and its frame and tail in
// pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/skin/balloon_help.h"
#include "sandbox.h"
#include "winport/gfx/sysparams.h"
#include "winport/ui/message_loop.h"
#include "winport/base/paint_messages.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_clock.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

using winport::POINT;
using winport::RECT;
using winport::RGB;

// In a keyboard hook's flags, bit 31 is set when the key is going up.
constexpr winport::LPARAM kKeyUp = winport::LPARAM{1} << 31;

// Gives each test one monitor, known interface settings, a clock that moves only on demand and a
// visible owner window. Links are recorded and not opened. SetUp keeps the process-wide values it
// replaces and TearDown puts them back, so that no test sees another's settings.
class BalloonHelpTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    monitors_ = winport::SetMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}});
    // The 4 is the pointer tolerance that a balloon takes over on opening; the last value switches
    // tooltip animation on.
    settings_ = winport::SetUiSettings({4, true, true});
    cursor_ = winport::GetCursorPos();
    // The opener captures this fixture, so TearDown must put the earlier one back before the
    // fixture is destroyed.
    opener_ = CBalloonHelp::SetLinkOpener([this](const std::string& link) { opened_.push_back(link); });
    ASSERT_TRUE(owner_.CreateTopLevel());
    // Most tests open a balloon with owner 0, which succeeds only if a visible window can be found
    // to own it.
    winport::ShowWindow(owner_.hwnd(), winport::SW_SHOW);
  }
  void TearDown() override {
    // A test may end while a balloon still holds the capture.
    winport::ReleaseCapture();
    CBalloonHelp::SetLinkOpener(std::move(opener_));
    winport::SetCursorPos(cursor_.x, cursor_.y);
    winport::SetUiSettings(settings_);
    winport::SetMonitors(monitors_);
    SandboxTest::TearDown();
  }
  bool Open(CBalloonHelp& balloon, DWORD options, int lifetime = 0, std::string_view text = "text",
            std::string_view link = "") {
    // Passes no owner and a pin at 300, 300, in the upper left quarter of the work area.
    return balloon.OpenBalloon("title", text, {300, 300}, options, 0, link, lifetime) == winport::TRUE;
  }
  // Runs the keyboard hooks directly and then empties the message queue, so that whatever a hook
  // left there has been handled before the test looks at the balloon.
  static void Key(winport::LPARAM flags = 0) {
    winport::RunHooks(winport::WH_KEYBOARD, winport::HC_ACTION, 'A', flags);
    winport::PumpPending();
  }
  static void Mouse(winport::UINT message) {
    // The hook is given the cursor's current position, so a test about movement has to set the
    // cursor first.
    winport::MOUSEHOOKSTRUCT info{winport::GetCursorPos(), 0};
    winport::RunHooks(winport::WH_MOUSE, winport::HC_ACTION, message, reinterpret_cast<winport::LPARAM>(&info));
    winport::PumpPending();
  }
  void Advance(int ms) {
    // Moving the clock only makes timers due; the pump that follows lets them be handled.
    clock_->Advance(ms);
    winport::PumpPending();
  }
  // A point of the client area as a mouse message carries it.
  static winport::LPARAM At(int x, int y) { return winport::MAKELPARAM_POINT(x, y); }

  // Declared before owner_, so the manual clock is in place before the window is made and outlasts
  // it.
  winport::testing::ScopedManualClock clock_;
  winport::testing::RecordingWindow owner_;
  std::vector<std::string> opened_;

 private:
  std::vector<winport::Monitor> monitors_;
  winport::UiSettings settings_;
  POINT cursor_;
  CBalloonHelp::LinkOpener opener_;
};

// Width is the frame alone, 8 + 8. Height is the frame's 16, the tail's 20 and a gap of 8, which
// is all that is left of the client area: rows 28 to 36.
TEST_F(BalloonHelpTest, EmptyTitleAndTextLeaveOnlyTheGapFrameAndTail) {
  CBalloonHelp balloon;
  ASSERT_TRUE(balloon.OpenBalloon("", "", {300, 300}, 0, 0, "", 0));
  const RECT window = winport::GetWindowRect(balloon.hwnd());
  EXPECT_EQ(window.Width(), 16);
  EXPECT_EQ(window.Height(), 8 + 36);
  EXPECT_EQ(balloon.client_rect(), (RECT{8, 28, 8, 36}));
}

TEST_F(BalloonHelpTest, LongTextWrapsAtHalfTheWorkArea) {
  // Half of 401 is 200.5, so the client area may be 201 wide at most. The lower bound of 150 shows
  // that lines are filled before they wrap.
  winport::SetMonitors({{{0, 0, 401, 600}, {0, 0, 401, 600}}});
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word ";
  CBalloonHelp balloon;
  ASSERT_TRUE(Open(balloon, 0, 0, text));
  const RECT client = balloon.client_rect();
  EXPECT_LE(client.Width(), 201);
  EXPECT_GT(client.Width(), 150);
  winport::Bitmap scratch(1, 1);
  winport::DeviceContext dc(scratch);
  const int line = dc.GetTextExtent("word").cy;
  EXPECT_GE(client.Height(), 4 * line);
}

// A closed balloon reports hwnd 0. With a lifetime of 1000 the window must survive 999 ms and go
// on the next one; with 0 it must still be up after an hour.
TEST_F(BalloonHelpTest, LifetimeClosesOnTheClockAndZeroStartsNoTimer) {
  CBalloonHelp timed;
  ASSERT_TRUE(Open(timed, 0, 1000));
  EXPECT_TRUE(winport::IsWindowVisible(timed.hwnd()));
  Advance(999);
  EXPECT_NE(timed.hwnd(), 0u);
  Advance(1);
  EXPECT_EQ(timed.hwnd(), 0u);

  CBalloonHelp lasting;
  ASSERT_TRUE(Open(lasting, 0, 0));
  Advance(3600 * 1000);
  EXPECT_NE(lasting.hwnd(), 0u);
}

// With BTO_LINGER the first trigger does not close the balloon but starts its lifetime. The 1000
// ms before the key do not count; the 500 run from the key and end at 499 + 1.
TEST_F(BalloonHelpTest, LingerStartsTheLifetimeAtTheFirstCloseRequest) {
  CBalloonHelp balloon;
  ASSERT_TRUE(Open(balloon, BTO_DISMISS_KEY | BTO_LINGER | BTO_DISMISS_LEFT_PRESS, 500));
  Advance(1000);
  ASSERT_NE(balloon.hwnd(), 0u);  // no timer while first up
  Key();
  ASSERT_NE(balloon.hwnd(), 0u);
  // The first request also clears the options under this mask, which is why the left press below
  // has no effect.
  EXPECT_EQ(balloon.options() & 0x017F, 0u);
  Mouse(winport::WM_LBUTTONDOWN);  // its trigger is gone
  ASSERT_NE(balloon.hwnd(), 0u);
  Advance(499);
  ASSERT_NE(balloon.hwnd(), 0u);
  Advance(1);
  EXPECT_EQ(balloon.hwnd(), 0u);
}

// With no lifetime there is no timer for the first key to start, so the balloon outlasts any wait.
// Unlike the case above, the key trigger stays in force and the second key closes.
TEST_F(BalloonHelpTest, LingerWithoutLifetimeClosesOnTheSecondKey) {
  CBalloonHelp balloon;
  ASSERT_TRUE(Open(balloon, BTO_DISMISS_KEY | BTO_LINGER));
  Key();
  ASSERT_NE(balloon.hwnd(), 0u);
  Advance(100000);
  ASSERT_NE(balloon.hwnd(), 0u);
  Key();
  EXPECT_EQ(balloon.hwnd(), 0u);
}

TEST_F(BalloonHelpTest, KeyGoingDownClosesAndKeyGoingUpDoesNot) {
  CBalloonHelp balloon;
  ASSERT_TRUE(Open(balloon, BTO_DISMISS_KEY));
  Key(kKeyUp);
  ASSERT_NE(balloon.hwnd(), 0u);
  winport::RunHooks(winport::WH_KEYBOARD, -1, 'A', 0);  // a code below 0 is only passed on
  winport::PumpPending();
  ASSERT_NE(balloon.hwnd(), 0u);
  // Bit 30 says the key was already down; bit 31 is clear, so this is not a release.
  Key(0x40000000);  // a repeat still goes down
  EXPECT_EQ(balloon.hwnd(), 0u);
}

// Tries all 64 pairs of trigger and message. Two options appear twice, with the client and the
// non-client form of a button message, and each must answer to both.
TEST_F(BalloonHelpTest, EachMouseTriggerClosesOnlyOnItsOwnMessage) {
  const struct {
    DWORD option;
    winport::UINT message;
  } triggers[] = {
      {BTO_DISMISS_LEFT_RELEASE, winport::WM_LBUTTONUP},    {BTO_DISMISS_MIDDLE_RELEASE, winport::WM_MBUTTONUP},
      {BTO_DISMISS_RIGHT_RELEASE, winport::WM_RBUTTONUP},   {BTO_DISMISS_LEFT_PRESS, winport::WM_LBUTTONDOWN},
      {BTO_DISMISS_MIDDLE_PRESS, winport::WM_MBUTTONDOWN},  {BTO_DISMISS_RIGHT_PRESS, winport::WM_RBUTTONDOWN},
      {BTO_DISMISS_LEFT_PRESS, winport::WM_NCLBUTTONDOWN},  {BTO_DISMISS_RIGHT_RELEASE, winport::WM_NCRBUTTONUP},
  };
  for (const auto& trigger : triggers) {
    for (const auto& other : triggers) {
      SCOPED_TRACE(::testing::Message() << std::hex << trigger.option << " on " << other.message);
      CBalloonHelp balloon;
      ASSERT_TRUE(Open(balloon, trigger.option));
      Mouse(other.message);
      // Compares options and not messages: BTO_DISMISS_LEFT_PRESS must close on WM_LBUTTONDOWN and
      // also on WM_NCLBUTTONDOWN.
      EXPECT_EQ(balloon.hwnd() == 0, (other.option == trigger.option));
      // Balloons with a release trigger take the capture, and the next pass must start without
      // one.
      winport::ReleaseCapture();
    }
  }
}

// The cursor is placed before opening because movement is measured from there. An offset of
// exactly 4 on both axes is still within the tolerance; 5 on one axis is outside. The second move
// comes as a non-client message, which must count as well.
TEST_F(BalloonHelpTest, PointerMoveClosesOutsideTheTolerance) {
  winport::SetCursorPos(100, 100);
  CBalloonHelp balloon;
  ASSERT_TRUE(Open(balloon, BTO_DISMISS_POINTER_MOVE));
  EXPECT_EQ(balloon.move_tolerance(), 4);
  winport::SetCursorPos(104, 96);
  Mouse(winport::WM_MOUSEMOVE);
  ASSERT_NE(balloon.hwnd(), 0u);
  winport::SetCursorPos(100, 105);
  Mouse(winport::WM_NCMOUSEMOVE);
  EXPECT_EQ(balloon.hwnd(), 0u);
}

// A release can happen over another window, so such a balloon needs the capture to see it. The
// second one must not take it from the first, and does not inherit it when the first is dismissed.
// A press trigger takes none.
TEST_F(BalloonHelpTest, ReleaseTriggersTakeTheCaptureOnlyWhenNoneIsHeld) {
  CBalloonHelp first;
  ASSERT_TRUE(Open(first, BTO_DISMISS_LEFT_RELEASE));
  EXPECT_EQ(winport::GetCapture(), first.hwnd());
  CBalloonHelp second;
  ASSERT_TRUE(Open(second, BTO_DISMISS_RIGHT_RELEASE));
  EXPECT_EQ(winport::GetCapture(), first.hwnd());
  first.Dismiss();
  EXPECT_EQ(winport::GetCapture(), 0u);
  CBalloonHelp pressed;
  ASSERT_TRUE(Open(pressed, BTO_DISMISS_LEFT_PRESS));
  EXPECT_EQ(winport::GetCapture(), 0u);
}

TEST_F(BalloonHelpTest, HooksGoWithTheWindowAndWithTheObject) {
  {
    CBalloonHelp balloon;
    // Each part of this call needs its own hook: the key option the keyboard hook, the pointer
    // option the mouse hook, and the owner the hook that watches for its moves.
    ASSERT_TRUE(balloon.OpenBalloon("t", "x", {5, 5}, BTO_DISMISS_KEY | BTO_DISMISS_POINTER_MOVE, owner_.hwnd(), "", 0));
    EXPECT_EQ(winport::HookCount(winport::WH_KEYBOARD), 1u);
    EXPECT_EQ(winport::HookCount(winport::WH_MOUSE), 1u);
    EXPECT_EQ(winport::HookCount(winport::WH_CALLWNDPROCRET), 1u);
    balloon.Dismiss();
    EXPECT_EQ(winport::HookCount(winport::WH_KEYBOARD) + winport::HookCount(winport::WH_MOUSE) +
                  winport::HookCount(winport::WH_CALLWNDPROCRET),
              0u);
  }
  {
    CBalloonHelp open;
    ASSERT_TRUE(Open(open, BTO_DISMISS_KEY));
    // Never opened, only pinned: pinning to a window sets the hook by itself, and pinning to 0
    // takes it away.
    CBalloonHelp pinned;
    pinned.PinTo(1, 1, owner_.hwnd());
    EXPECT_EQ(winport::HookCount(winport::WH_CALLWNDPROCRET), 1u);
    pinned.PinTo(1, 1, 0);
    EXPECT_EQ(winport::HookCount(winport::WH_CALLWNDPROCRET), 0u);
    // Pinned again so that the destructor has a hook to remove; the counts after the block check
    // that it did.
    pinned.PinTo(1, 1, owner_.hwnd());
  }
  EXPECT_EQ(winport::HookCount(winport::WH_KEYBOARD), 0u);
  EXPECT_EQ(winport::HookCount(winport::WH_CALLWNDPROCRET), 0u);
}

// Both balloons are up when the click arrives: it must close only the one with the press trigger,
// and the other must still hear its key afterwards.
TEST_F(BalloonHelpTest, TwoBalloonsCloseEachOnItsOwnTriggers) {
  CBalloonHelp keyed;
  CBalloonHelp clicked;
  ASSERT_TRUE(Open(keyed, BTO_DISMISS_KEY));
  ASSERT_TRUE(Open(clicked, BTO_DISMISS_LEFT_PRESS));
  Mouse(winport::WM_LBUTTONDOWN);
  EXPECT_EQ(clicked.hwnd(), 0u);
  ASSERT_NE(keyed.hwnd(), 0u);
  Key();
  EXPECT_EQ(keyed.hwnd(), 0u);
}

TEST_F(BalloonHelpTest, OwnerMoveRepositionsAPinnedBalloon) {
  winport::MoveWindow(owner_.hwnd(), 100, 100, 300, 300);
  CBalloonHelp balloon;
  ASSERT_TRUE(balloon.OpenBalloon("t", "x", {50, 50}, 0, owner_.hwnd(), "", 0));
  const RECT before = winport::GetWindowRect(balloon.hwnd());
  winport::MoveWindow(owner_.hwnd(), 130, 110, 300, 300);
  // Stands for the owner's WM_MOVE as the hook sees it once the window has handled it; the balloon
  // follows on this call.
  winport::CWPRETSTRUCT call{0, 0, 0, winport::WM_MOVE, owner_.hwnd()};
  winport::RunHooks(winport::WH_CALLWNDPROCRET, winport::HC_ACTION, 0, reinterpret_cast<winport::LPARAM>(&call));
  const RECT after = winport::GetWindowRect(balloon.hwnd());
  // Only differences are compared, so the test does not depend on where the tail puts the window.
  // Both pins stay in the same quarter, hence the shift equals the owner's 30 and 10.
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 10);
}

// The balloon also has a link, so that a release in the wrong place could open it. The point at
// right - 5, 5 lies in the close box and 2, 30 outside it, both in client coordinates.
TEST_F(BalloonHelpTest, CloseBoxClosesOnlyOnAPressAndReleaseInsideIt) {
  CBalloonHelp balloon;
  ASSERT_TRUE(Open(balloon, BTO_CLOSE_BOX, 0, "text", "https://example.invalid/"));
  const int right = balloon.client_rect().Width();
  // Kept because balloon.hwnd() turns 0 on closing, while messages and comparisons still need the
  // value.
  const winport::HWND hwnd = balloon.hwnd();
  winport::SendMessage(hwnd, winport::WM_MOUSEMOVE, 0, At(right - 5, 5));
  EXPECT_EQ(balloon.close_box_state(), DFCS_HOT);
  winport::SendMessage(hwnd, winport::WM_LBUTTONDOWN, 0, At(right - 5, 5));
  EXPECT_EQ(balloon.close_box_state(), DFCS_HOT | DFCS_PUSHED);
  // The capture brings the moves and the release to the balloon even when the pointer has left it.
  EXPECT_EQ(winport::GetCapture(), hwnd);
  winport::SendMessage(hwnd, winport::WM_MOUSEMOVE, 0, At(2, 30));
  // Leaving the box with the button held drops the hot look but keeps the pushed state, so the
  // balloon still knows that the press began in the box.
  EXPECT_EQ(balloon.close_box_state(), DFCS_FLAT | DFCS_PUSHED);
  winport::SendMessage(hwnd, winport::WM_LBUTTONUP, 0, At(2, 30));
  EXPECT_EQ(balloon.hwnd(), hwnd);  // released outside: nothing closes, no link opens
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(winport::GetCapture(), 0u);
  winport::SendMessage(hwnd, winport::WM_LBUTTONDOWN, 0, At(right - 5, 5));
  winport::SendMessage(hwnd, winport::WM_LBUTTONUP, 0, At(right - 5, 5));
  EXPECT_EQ(balloon.hwnd(), 0u);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(BalloonHelpTest, ClickOnTheClientAreaOpensTheLink) {
  CBalloonHelp linked;
  ASSERT_TRUE(Open(linked, BTO_CLOSE_BOX, 0, "text", "https://example.invalid/a"));
  // A release alone is enough when no press began in the close box. It opens the link and closes
  // the balloon; without a link the same click does neither.
  winport::SendMessage(linked.hwnd(), winport::WM_LBUTTONUP, 0, At(1, 20));
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.invalid/a"}));
  EXPECT_EQ(linked.hwnd(), 0u);

  CBalloonHelp plain;
  ASSERT_TRUE(Open(plain, 0));
  winport::SendMessage(plain.hwnd(), winport::WM_LBUTTONUP, 0, At(1, 20));
  EXPECT_NE(plain.hwnd(), 0u);
  EXPECT_EQ(opened_.size(), 1u);
}

// The first balloon also asks for no system shadow and so gets the window class without the DS
// ending; the one opened without that option gets the other class.
TEST_F(BalloonHelpTest, FadesOnlyWhenTheSystemAnimatesTooltips) {
  CBalloonHelp fading;
  ASSERT_TRUE(Open(fading, BTO_NO_SYSTEM_SHADOW | BTO_ALWAYS_ON_TOP));
  EXPECT_EQ(fading.last_animation(), AW_BLEND);
  EXPECT_EQ(fading.window_class(), "BalloonHelpClass");
  EXPECT_TRUE(fading.topmost());
  winport::ShowWindow(fading.hwnd(), winport::SW_HIDE);
  EXPECT_EQ(fading.last_animation(), AW_BLEND | AW_HIDE);

  winport::SetUiSettings({4, true, false});
  CBalloonHelp still;
  ASSERT_TRUE(Open(still, 0));
  // The caller passed no options: the balloon itself sets both no-fade bits when it finds tooltip
  // animation switched off.
  EXPECT_EQ(still.options() & (BTO_NO_FADE_SHOW | BTO_NO_FADE_HIDE), BTO_NO_FADE_SHOW | BTO_NO_FADE_HIDE);
  EXPECT_EQ(still.last_animation(), 0u);
  EXPECT_EQ(still.window_class(), "BalloonHelpClassDS");
}

// PopUpTip hands back no object, so the balloon has to delete itself when it closes. The test can
// reach it only by its window class, and uses the title to make sure it found the right one.
TEST_F(BalloonHelpTest, CapsLockWarningFreesItselfOnAKey) {
  const std::string title = winport::cp949(u8"<Caps Lock>이 켜져 있습니다.");
  CBalloonHelp::PopUpTip(title, winport::cp949(u8"암호를 입력하기 전에 <Caps Lock>을 꺼야 합니다.\n"), {400, 300},
                         winport::IDI_EXCLAMATION, BTO_DISMISS_KEY, 0, "", 0);
  const winport::HWND balloon = winport::FindWindow("BalloonHelpClassDS", nullptr);
  ASSERT_NE(balloon, 0u);
  EXPECT_EQ(winport::GetWindowText(balloon), title);
  // The lifetime is 0, so a minute must not close it; only the key does.
  Advance(60000);
  ASSERT_TRUE(winport::IsWindow(balloon));
  Key();
  EXPECT_FALSE(winport::IsWindow(balloon));
  EXPECT_EQ(winport::HookCount(winport::WH_KEYBOARD), 0u);
}

TEST_F(BalloonHelpTest, NoOwnerToBeFoundOpensNothing) {
  // The fixture's owner is the only window a balloon could pick, so hiding it makes opening with
  // owner 0 fail.
  winport::ShowWindow(owner_.hwnd(), winport::SW_HIDE);
  CBalloonHelp balloon;
  EXPECT_FALSE(Open(balloon, BTO_DISMISS_KEY));
  EXPECT_EQ(balloon.hwnd(), 0u);
  // PopUpTip deletes the balloon it could not open (the sanitizers see a leak).
  CBalloonHelp::PopUpTip("t", "x", {1, 1}, 0, BTO_DISMISS_KEY, 0, "", 0);
  EXPECT_EQ(winport::FindWindow("BalloonHelpClassDS", nullptr), 0u);
}

TEST_F(BalloonHelpTest, FrameAndTailInPixels) {
  constexpr winport::COLORREF kBackdrop = RGB(255, 0, 255), kBack = RGB(255, 255, 225), kInk = RGB(0, 0, 0);
  CBalloonHelp balloon;
  // Set before opening, and chosen with the backdrop so that outside, border and fill cannot be
  // mistaken for each other in the picture.
  balloon.set_colours(kBack, kInk);
  // Quarter 0: the tail on top, towards the right.
  ASSERT_TRUE(balloon.OpenBalloon("", "a text wide enough for a tail", {1000, 100}, 0, 0, "", 0));
  const RECT window = winport::GetWindowRect(balloon.hwnd());
  ASSERT_GT(window.Width(), 100);
  const RECT client = balloon.client_rect();
  const winport::Bitmap picture = balloon.Snapshot(kBackdrop);
  // Worked out without any shift, which fits because the pin at 1000 is far enough from the work
  // area's right edge.
  const BalloonShape shape = TailAndBody(0, window.Width(), window.Height());
  const winport::Region& region = balloon.region();
  // Outside the client area: the backdrop, the border and the background.
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // The client area holds the text, whose pixels depend on the font.
      if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) continue;
      const bool inside = region.Contains(x, y);
      // A pixel is border when it is inside the region and one of its four neighbours is not.
      const bool edge = inside && (!region.Contains(x - 1, y) || !region.Contains(x + 1, y) ||
                                   !region.Contains(x, y - 1) || !region.Contains(x, y + 1));
      const winport::COLORREF expected = !inside ? kBackdrop : edge ? kInk : kBack;
      ASSERT_EQ(picture.GetPixel(x, y), expected) << x << "," << y;
    }
  }
  // The tip: the tail's straight side runs down from the tip's column.
  EXPECT_EQ(picture.GetPixel(shape.p2.x - 1, shape.p2.y + 2), kInk);
  EXPECT_EQ(picture.GetPixel(shape.p2.x, shape.p2.y + 2), kBackdrop);
  // The tip starts in row 1, so row 0 stays empty.
  EXPECT_EQ(picture.GetPixel(shape.p2.x - 1, 0), kBackdrop);
  EXPECT_EQ(picture.GetPixel(0, 20), kBackdrop);  // rounded corner
  EXPECT_EQ(picture.GetPixel(window.Width() / 2, window.Height() - 1), kInk);
}

TEST_F(BalloonHelpTest, BevelAndTextInPixels) {
  constexpr winport::COLORREF kBackdrop = RGB(255, 0, 255), kBack = RGB(255, 255, 225), kInk = RGB(0, 0, 0);
  CBalloonHelp balloon;
  balloon.set_colours(kBack, kInk);
  // With the pin at the lower left the tail hangs below the body, so the top rows of the window
  // belong to the body's border and bevel.
  ASSERT_TRUE(balloon.OpenBalloon("Title", "some text", {100, 900}, BTO_BEVEL, 0, "", 0));  // quarter 3
  EXPECT_EQ(balloon.quarter(), 3);
  const winport::Bitmap picture = balloon.Snapshot(kBackdrop);
  const RECT window = winport::GetWindowRect(balloon.hwnd());
  const int mid = window.Width() / 2;
  EXPECT_EQ(picture.GetPixel(mid, 0), kInk);                    // border
  // For the background 255, 255, 225 this gives 85 + 170 = 255 twice and 75 + 170 = 245. The
  // highlight is two rows deep.
  EXPECT_EQ(picture.GetPixel(mid, 1), RGB(255, 255, 245));      // highlight: channel / 3 + 170
  EXPECT_EQ(picture.GetPixel(mid, 2), RGB(255, 255, 245));
  // The tail takes the last 20 rows, so this is the body's lowest row.
  const int bottom = window.Height() - 20 - 1;
  EXPECT_EQ(picture.GetPixel(mid, bottom), kInk);
  // The text colour is 0 and adds nothing, which leaves 2 × 85 = 170 twice and 2 × 75 = 150.
  EXPECT_EQ(picture.GetPixel(mid, bottom - 1), RGB(170, 170, 150));  // shadow: text / 3 + 2 × (back / 3)
  // The text lies inside the client rectangle, in the text colour.
  const RECT client = balloon.client_rect();
  int ink_inside = 0;
  for (int y = client.top; y < client.bottom; ++y) {
    // Each match adds 1. The limit of 20 below only proves that text was drawn, whatever the
    // font's shapes are.
    for (int x = client.left; x < client.right; ++x) ink_inside += picture.GetPixel(x, y) == kInk;
  }
  EXPECT_GT(ink_inside, 20);
}

}  // namespace
}  // namespace bootline
