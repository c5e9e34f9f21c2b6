// The GTK driver on a real (virtual) X server: pictures, the pointer, keys,
// the close request, lock keys, the clipboard and the monitors.
#include <gtest/gtest.h>

#include "screen_fixture.h"
#include "winport/base/rect.h"
#include "winport/ui/key_codes.h"

namespace winport::testing {
namespace {

// Drives the GTK driver from both ends: the test calls the driver as a window's owner would, and
// plays the person and the window manager through the X server. Results are read back as pixels
// captured from the server or as events taken from the log. The server and the driver work at
// their own pace, so screen checks poll until they hold. Taking an event removes it, which lets a
// test drain the log to find duplicates.
constexpr DisplayWindow kWindow = 0x1001;
constexpr POINT kPlace{120, 90};
const std::string kTitle = "화면 시험";

using GtkScreenTest = ScreenTest;

TEST_F(GtkScreenTest, PresentedPictureIsTheServersPixelsExactly) {
  Bitmap picture = TestPicture(320, 200);
  const RECT shown = ShowPicture(kWindow, kPlace, picture, kTitle);
  EXPECT_EQ(shown, (RECT{kPlace.x, kPlace.y, kPlace.x + 320, kPlace.y + 200}));

  // Only the damage is copied: a change outside it stays unseen.
  Bitmap changed = picture;
  // The change spans the full width, while the damage below covers only columns 100 to 139 of it.
  // Copying too much would therefore show up as well as copying too little.
  for (int y = 40; y < 60; ++y) {
    for (int x = 0; x < 320; ++x) changed.SetPixel(x, y, RGB(255, 0, 128));
  }
  const RECT damage{100, 40, 140, 60};
  Bitmap expected = picture;
  for (int y = damage.top; y < damage.bottom; ++y) {
    for (int x = damage.left; x < damage.right; ++x) expected.SetPixel(x, y, RGB(255, 0, 128));
  }
  driver_->Present(kWindow, changed, {&damage, 1});
  // Presenting does not wait for the server to draw, so the capture is repeated until it matches.
  EXPECT_TRUE(WaitUntil([&] { return server_->Capture(shown) == expected; }));
}

TEST_F(GtkScreenTest, WindowWithNothingPresentedAsksItsOwnerToPaint) {
  driver_->Create(kWindow, {{kPlace.x, kPlace.y, kPlace.x + 64, kPlace.y + 48}, kTitle});
  driver_->Show(kWindow, true);
  const auto expose = events_.Take<ExposeEvent>();
  ASSERT_TRUE(expose);
  EXPECT_EQ(expose->window, kWindow);
  // The rectangle is in client coordinates: it starts at 0, 0 and not at the window's place on the
  // screen.
  EXPECT_EQ(expose->rect, (RECT{0, 0, 64, 48}));
}

TEST_F(GtkScreenTest, PresentingALargerPictureReplacesTheWholePicture) {
  const RECT shown = ShowPicture(kWindow, kPlace, TestPicture(100, 80), kTitle);
  const Bitmap larger = TestPicture(160, 120);
  driver_->Move(kWindow, {shown.left, shown.top, shown.left + 160, shown.top + 120});
  // An empty damage would copy nothing for a picture of the same size. Here the size changes from
  // 100 by 80 to 160 by 120, so the driver has to take all of it.
  const RECT none{};
  driver_->Present(kWindow, larger, {&none, 1});
  EXPECT_TRUE(WaitUntil([&] { return server_->Capture({shown.left, shown.top, shown.left + 160, shown.top + 120}) == larger; }));
}

TEST_F(GtkScreenTest, ClickArrivesAtTheClientPointItWasMadeAt) {
  const RECT shown = ShowPicture(kWindow, kPlace, TestPicture(200, 150), kTitle);
  // Besides an inner point, the first and the last pixel of the 200 by 150 client area are
  // clicked, where an offset by one would miss the window.
  const struct {
    int button;
    POINT point;
  } cases[] = {{1, {37, 21}}, {3, {0, 0}}, {2, {199, 149}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const POINT screen{shown.left + c.point.x, shown.top + c.point.y};
    server_->Click(screen, c.button);
    const auto is = [&](PointerEvent::Kind kind) {
      // The kind is captured by value because the returned function outlives this call's
      // parameter.
      return [&, kind](const PointerEvent& p) { return p.kind == kind; };
    };
    const auto down = events_.Take<PointerEvent>(is(PointerEvent::Kind::kButtonDown));
    const auto up = events_.Take<PointerEvent>(is(PointerEvent::Kind::kButtonUp));
    ASSERT_TRUE(down && up);
    EXPECT_EQ(down->window, kWindow);
    EXPECT_EQ(down->button, c.button);
    EXPECT_EQ(down->point, c.point);
    // The same click is reported in both systems: client point 37, 21 is screen point 157, 111 for
    // a window at 120, 90.
    EXPECT_EQ(down->screen, screen);
    EXPECT_EQ(up->button, c.button);
    EXPECT_EQ(up->point, c.point);
  }
}

TEST_F(GtkScreenTest, WheelNotchesArriveAsSignedDeltas) {
  const RECT shown = ShowPicture(kWindow, kPlace, TestPicture(120, 90), kTitle);
  const POINT screen{shown.left + 10, shown.top + 10};
  // X has no wheel event of its own in the core protocol; a notch is a click of button 4 or 5.
  server_->Click(screen, 4);  // the wheel turned away from the person
  server_->Click(screen, 5);
  const auto wheel = [](const PointerEvent& p) { return p.kind == PointerEvent::Kind::kWheel; };
  // Both takes use the same filter, so they rely on the events arriving in the order of the
  // clicks.
  const auto away = events_.Take<PointerEvent>(wheel);
  const auto toward = events_.Take<PointerEvent>(wheel);
  ASSERT_TRUE(away && toward);
  EXPECT_EQ(away->wheel_delta, kDisplayWheelNotch);
  EXPECT_EQ(toward->wheel_delta, -kDisplayWheelNotch);
  EXPECT_EQ(away->point, (POINT{10, 10}));
}

TEST_F(GtkScreenTest, TypedKeysArriveWithTheirVirtualKeysAndCharacters) {
  ShowPicture(kWindow, kPlace, TestPicture(120, 90), kTitle);
  Focus(kWindow);
  // A character of 0 stands for a key that types nothing, such as F5 or Left. The function keys
  // have consecutive codes, so F5 is VK_F1 plus 4.
  const struct {
    std::uint32_t keysym;
    int vk;
    char32_t character;
    unsigned modifiers;
  } cases[] = {
      {'a', 'A', U'a', 0},
      {'Z', 'Z', U'Z', kDisplayShift},
      {'7', '7', U'7', 0},
      {'!', '1', U'!', kDisplayShift},  // the key of the 1, shifted
      {';', VK_OEM_1, U';', 0},
      {' ', VK_SPACE, U' ', 0},
      {0xFF0D, VK_RETURN, U'\r', 0},  // Return
      {0xFF08, VK_BACK, U'\b', 0},    // BackSpace
      {0xFF1B, VK_ESCAPE, 0x1B, 0},   // Escape
      {0xFFC2, VK_F1 + 4, 0, 0},      // F5
      {0xFF51, VK_LEFT, 0, 0},        // Left
      {0xFFFF, VK_DELETE, 0x7F, 0},   // Delete
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vk);
    server_->TapKey(c.keysym);
    const auto key = [&](bool down) {
      // Matching on the virtual key passes over the Shift events that come with 'Z' and '!'.
      return events_.Take<KeyEvent>([&, down](const KeyEvent& k) { return k.down == down && k.vk == c.vk; });
    };
    const auto down = key(true);
    const auto up = key(false);
    ASSERT_TRUE(down && up);
    EXPECT_EQ(down->window, kWindow);
    EXPECT_EQ(down->character, c.character);
    // Only these three bits are compared, so the state of a lock key cannot upset the result.
    EXPECT_EQ(down->modifiers & (kDisplayShift | kDisplayControl | kDisplayAlt), c.modifiers);
    EXPECT_FALSE(down->taken_by_ime);
    EXPECT_FALSE(down->repeat);
    EXPECT_GT(down->scan_code, 0);
  }
  // Each key once, whatever the input method did with it (Shift was pressed for the shifted ones).
  for (const DisplayEvent& event : events_.Drain()) {
    // Shift is let through because no case above takes its events out of the log.
    if (const auto* key = std::get_if<KeyEvent>(&event); key != nullptr && key->vk != VK_SHIFT) {
      ADD_FAILURE() << "key " << key->vk << " came again";
    }
  }
}

TEST_F(GtkScreenTest, CapsLockIsReportedAsTheServerHasIt) {
  ShowPicture(kWindow, kPlace, TestPicture(120, 90), kTitle);
  Focus(kWindow);
  const auto locks = [&](bool caps) {
    return events_.Take<KeyLocksEvent>([caps](const KeyLocksEvent& l) { return l.caps_lock == caps; });
  };
  constexpr std::uint32_t kCapsLock = 0xFFE5;
  // A tap is a press and a release, which toggles the lock once.
  server_->TapKey(kCapsLock);
  EXPECT_TRUE(locks(true));
  const auto capital = events_.Take<KeyEvent>([](const KeyEvent& k) { return k.down && k.vk == VK_CAPITAL; });
  ASSERT_TRUE(capital);

  server_->TapKey('a');
  const auto a = events_.Take<KeyEvent>([](const KeyEvent& k) { return k.down && k.vk == 'A'; });
  ASSERT_TRUE(a);
  EXPECT_NE(a->modifiers & kDisplayCapsLock, 0u);
  // The key symbol sent was the small letter; the lock alone makes it a capital.
  EXPECT_EQ(a->character, U'A');

  // The server is the program's for every test: its Caps Lock goes back off.
  server_->TapKey(kCapsLock);
  // Waiting for the report makes sure that the lock is really off before the next test types.
  EXPECT_TRUE(locks(false));
}

TEST_F(GtkScreenTest, WindowManagersCloseRequestBecomesACloseEvent) {
  ShowPicture(kWindow, kPlace, TestPicture(120, 90), kTitle);
  // The server knows the window by its own id, not by the number the program gave it, so it is
  // looked up by title.
  const auto native = server_->FindWindow(kTitle);
  ASSERT_TRUE(native);
  server_->SendDeleteWindow(*native);
  const auto close = events_.Take<CloseEvent>();
  ASSERT_TRUE(close);
  EXPECT_EQ(close->window, kWindow);
}

TEST_F(GtkScreenTest, TitleAndPlaceFollowTheOwner) {
  const RECT shown = ShowPicture(kWindow, kPlace, TestPicture(120, 90), kTitle);
  const std::string renamed = "주문 창";
  driver_->SetTitle(kWindow, renamed);
  // The window goes from 120, 90 to 160, 120 and keeps its size.
  driver_->Move(kWindow, OffsetRect(shown, 40, 30));
  std::optional<std::uint32_t> native;
  // The search stores its result as it polls. The assertion has to stop the test here, because the
  // next check reads the id from the optional.
  ASSERT_TRUE(WaitUntil([&] { return (native = server_->FindWindow(renamed)).has_value(); }));
  EXPECT_TRUE(WaitUntil([&] { return server_->WindowRect(*native) == OffsetRect(shown, 40, 30); }));
  // The owner is told of the new place too, even though it asked for the move itself.
  EXPECT_TRUE(events_.Take<ConfigureEvent>([&](const ConfigureEvent& c) { return c.rect == OffsetRect(shown, 40, 30); }));
}

TEST_F(GtkScreenTest, HiddenWindowLeavesTheScreen) {
  const RECT shown = ShowPicture(kWindow, kPlace, TestPicture(120, 90), kTitle);
  driver_->Show(kWindow, false);
  // It is enough that the picture is gone; what shows in its place is not checked.
  EXPECT_TRUE(WaitUntil([&] { return server_->Capture(shown) != TestPicture(120, 90); }));
}

TEST_F(GtkScreenTest, ShapeLeavesTheScreenShowingOutsideIt) {
  const Bitmap picture = TestPicture(100, 100);
  const RECT shown = ShowPicture(kWindow, kPlace, picture, kTitle);
  // The shape is in client coordinates and keeps the left half, columns 0 to 49.
  driver_->SetShape(kWindow, Region::FromRect({0, 0, 50, 100}));
  // The server's bare screen is black.
  EXPECT_TRUE(WaitUntil([&] {
    // Both points are read from one capture, so they show the same moment: column 10 lies inside
    // the shape and column 90 outside.
    const Bitmap now = server_->Capture(shown);
    return now.GetPixel(10, 10) == picture.GetPixel(10, 10) && now.GetPixel(90, 10) == RGB(0, 0, 0);
  }));
}

TEST_F(GtkScreenTest, ClipboardTextGoesRoundTheServer) {
  // Hangul beside ASCII shows that text of more than one byte per character comes back unchanged.
  const std::string text = "주문 12,345";
  driver_->SetClipboardText(text);
  EXPECT_EQ(driver_->ClipboardText(kScreenPatience), text);
}

TEST_F(GtkScreenTest, MonitorsAreTheServersScreen) {
  const std::vector<DisplayMonitor> monitors = driver_->Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  // This is the size the fixture's server has to run with; another screen size would fail here.
  EXPECT_EQ(monitors[0].area, (RECT{0, 0, 1280, 1024}));
  EXPECT_EQ(monitors[0].work, monitors[0].area);  // no window manager keeps a panel
  EXPECT_EQ(monitors[0].scale, 1);
}

TEST_F(GtkScreenTest, SecondDriverInTheProcessIsRefused) {
  DisplayEventLog other;
  ::testing::internal::CaptureStderr();
  // The fixture's own driver is running already, so this load has to return null. The capture
  // starts before it, so that the message can be checked.
  EXPECT_EQ(LoadDisplayDriver(other.Sink()), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("already running"), std::string::npos);
}

}  // namespace
}  // namespace winport::testing
