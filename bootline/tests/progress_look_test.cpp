// The download progress window's look: skin, places, colours, bars,
// centring, the click area's cursor and press, and the banners.
#include <gtest/gtest.h>

#include <atomic>

#include "app/comms_settings.h"
#include "app/launcher_resources.h"
#include "app/progress_dlg.h"
#include "app/skin/skin_loader.h"
#include "sandbox.h"
#include "winport/gfx/bmp_file.h"
#include "winport/gfx/sysparams.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/ui/input.h"
#include "winport/ui/message_loop.h"
#include "winport/base/paint_messages.h"
#include "winport/testing/recording_window.h"

namespace bootline {
namespace {

using namespace winport;

constexpr const char* kApp = "C:\\App";
// Every skin picture is one flat colour, so a single pixel tells which picture was painted there.
constexpr COLORREF kBackground = RGB(10, 20, 30);
constexpr COLORREF kCancelFace = RGB(200, 40, 40);
constexpr COLORREF kBanner = RGB(0, 120, 160);

// ASSERT macros need a function returning void, and a failure leaves only this helper; the calling
// SetUp carries on.
void WriteSkin(const std::string& name, const Bitmap& picture) {
  ASSERT_TRUE(WriteFileAtomically(SkinFolder(kApp) + name, EncodeBmp(picture), FileMode::kShared).ok());
}

void SetHtml(const char* section, const char* key, const char* value) {
  ASSERT_TRUE(WritePrivateProfileString(section, key, value, HtmlIniPath(kApp).c_str()));
}

// Builds a complete skin and its ini settings in the sandbox before a dialog is opened, since the
// tests open theirs afterwards and read the results from pixels, rectangles and recorded browser
// requests. The dialog is a local of each test, so it is gone before TearDown clears the leftover
// messages and restores the cursor.
class ProgressLookTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ForgetBrowserWindows();
    // The window takes the size of this picture, so 640 by 520 underlies every rectangle and pixel
    // tested below.
    WriteSkin("version_bg.bmp", Bitmap(640, 520, kBackground));
    // Four button pictures, alike in colour, so the pixel checks do not depend on the button's
    // state.
    for (const char* state : {"_u", "_d", "_f", "_x"}) {
      WriteSkin(std::string("btn_verclose") + state + ".bmp", Bitmap(60, 25, kCancelFace));
    }
    for (const char* banner : {"btn_banner1.bmp", "btn_banner2.bmp", "btn_banner3.bmp", "btn_banner4.bmp"}) {
      WriteSkin(banner, Bitmap(20, 10, kBanner));
    }
    SetHtml("CLICK_POS", "CENTER_IMG_LEFT", "20");
    SetHtml("CLICK_POS", "CENTER_IMG_TOP", "100");
    SetHtml("CLICK_POS", "CENTER_IMG_RIGHT", "380");
    SetHtml("CLICK_POS", "CENTER_IMG_BOTTOM", "400");
    SetHtml("STARTER", "DEFAULTURL", "https://home.example/");
    SetHtml("STARTER", "CENTERCLICKIMG", "https://centre.example/");
    SetHtml("STARTER", "BANNER1URL", "https://banner1.example/");
    SetHtml("STARTER", "CENTERBANNER1URL", "https://centre1.example/");
    // The centre click test expects these to show the address and status bars and hide the menu
    // bar.
    SetHtml("STARTER_WEB", "KBPROTECTURL", "1,0,1,0");
    // Cursor shape and position live outside the fixture and are changed by the click area test,
    // so they are put back in TearDown.
    saved_cursor_ = GetCursor();
    saved_position_ = GetCursorPos();
  }
  void TearDown() override {
    // A closed progress window ends its thread's loop: take that quit
    // message off the test's thread.
    MSG leftover;
    while (PeekMessage(&leftover)) {
    }
    SetCursor(saved_cursor_);
    SetCursorPos(saved_position_.x, saved_position_.y);
    ForgetBrowserWindows();
    SandboxTest::TearDown();
  }

  // The window as the progress display creates it, over `owner`.
  std::unique_ptr<CProgressDlg> Open(HWND owner = 0) {
    // The atomic cancel flag cannot be copied, so the dialog works on the fixture's own and must
    // not outlive it.
    auto dialog = std::make_unique<CProgressDlg>(kApp, owner, 0, share_, cancel_);
    EXPECT_TRUE(dialog->CreateModeless());
    return dialog;
  }

  ProgressShare share_;
  std::atomic<bool> cancel_{false};
  UINT saved_cursor_ = IDC_ARROW;
  POINT saved_position_{};
};

TEST_F(ProgressLookTest, TakesItsSkinsSizeAndIsCentredOverItsOwner) {
  {
    const auto alone = Open();
    // Over the work area of the 1280 x 1024 model screen (984 high without the task bar).
    EXPECT_EQ(GetWindowRect(alone->hwnd()), (RECT{320, 232, 960, 752}));
    EXPECT_EQ(GetWindowText(alone->hwnd()), "");
  }
  winport::testing::RecordingWindow owner;
  ASSERT_TRUE(owner.Create("Owner", "login", WS_POPUP | WS_VISIBLE, {100, 50, 800, 650}));
  const auto dialog = Open(owner.hwnd());
  // The owner's centre is (450, 350); half the dialog's size, 320 and 260, taken from it gives 130
  // and 90.
  EXPECT_EQ(GetWindowRect(dialog->hwnd()), (RECT{130, 90, 770, 610}));
}

// Rectangles are relative to the dialog, so they hold wherever it is centred. 230 to 233 are the
// four visible banner buttons.
TEST_F(ProgressLookTest, ControlsStandAtTheirPlaces) {
  const auto dialog = Open();
  struct Case {
    int id;
    RECT rect;  // left, top, right, bottom
  };
  const Case cases[] = {
      {CProgressDlg::kFilesDone, {475, 119, 596, 137}},   {CProgressDlg::kFilesTotal, {475, 146, 596, 164}},
      {CProgressDlg::kFileSize, {475, 173, 596, 191}},    {CProgressDlg::kOverallBar, {475, 197, 596, 215}},
      {CProgressDlg::kFileBar, {475, 224, 596, 242}},     {CProgressDlg::kStatus, {397, 328, 596, 347}},
      {CProgressDlg::kCancelButton, {536, 297, 596, 322}}, {230, {10, 467, 188, 510}},
      {231, {193, 467, 371, 510}},                         {232, {376, 467, 554, 510}},
      {233, {560, 473, 623, 505}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(GetWindowRectInParent(GetDlgItem(dialog->hwnd(), c.id)), c.rect);
  }
  // A resize puts them back.
  MoveWindow(GetDlgItem(dialog->hwnd(), CProgressDlg::kStatus), 0, 0, 5, 5);
  // The size is the one the window already has, so moving it is enough to make it lay out its
  // controls again.
  MoveWindow(dialog->hwnd(), 0, 0, 640, 520);
  EXPECT_EQ(GetWindowRectInParent(GetDlgItem(dialog->hwnd(), CProgressDlg::kStatus)), (RECT{397, 328, 596, 347}));
  for (int hidden : {234, 235}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog->hwnd(), hidden)));
}

TEST_F(ProgressLookTest, PaintsCountersStatusBarsAndButtons) {
  // The values are set before the window exists, so it has to pick them up from the shared state
  // when it opens.
  share_.SetOverall(50);
  share_.SetFile(100);
  const auto dialog = Open();
  const Bitmap face = dialog->Snapshot();
  ASSERT_EQ(face.width(), 640);
  ASSERT_EQ(face.height(), 520);
  struct Case {
    const char* name;
    int x, y;
    COLORREF colour;
  };
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF empty_bar = GetSysColor(COLOR_BTNFACE);
  const COLORREF navy = RGB(0, 0, 128);
  // Inside its one-pixel frame a bar is 119 pixels wide, from 476 to 594. Half of that is 59.5, so
  // the samples at offsets 58 and 60 lie on either side of the edge and do not depend on rounding.
  // Pixel 594 is the last one inside the file bar.
  const Case cases[] = {
      {"background", 300, 50, kBackground},
      {"counter on the white brush", 590, 130, RGB(255, 255, 255)},
      {"status line", 590, 340, CProgressDlg::kStatusColour},
      {"overall bar frame", 475, 197, shadow},
      {"overall bar filled half", 476 + 58, 205, navy},
      {"overall bar empty half", 476 + 60, 205, empty_bar},
      {"file bar filled", 594, 230, navy},
      {"cancel button", 566, 309, kCancelFace},
      {"banner 1", 100, 488, kBanner},
      {"banner 4", 600, 490, kBanner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(face.GetPixel(c.x, c.y), c.colour);
  }
}

TEST_F(ProgressLookTest, CounterTextSitsOnTheCreamField) {
  share_.SetText(0, "12");
  const auto dialog = Open();
  // This small bitmap is never looked at; it only backs a device context on which the dialog's
  // answer can set its text and background colours.
  Bitmap face(4, 4);
  DeviceContext dc(face);
  // The message passes the device context in WPARAM and the control in LPARAM, and its result
  // stands for the brush that fills the control.
  const Brush* brush = AnsweredBrush(SendMessage(dialog->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc),
                                                 GetDlgItem(dialog->hwnd(), CProgressDlg::kFilesDone)));
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->colour, RGB(255, 255, 255));
  EXPECT_EQ(dc.bk_colour(), CProgressDlg::kCounterColour);
  EXPECT_EQ(dc.text_colour(), RGB(0, 0, 0));
  // The text's cell is cream; past the text the field is white.
  const Bitmap shown = dialog->Snapshot();
  // "12" is short, so the field's left end lies in the text cell and its right end, at 594, is
  // bare brush.
  EXPECT_EQ(shown.GetPixel(475, 119), CProgressDlg::kCounterColour);
  EXPECT_EQ(shown.GetPixel(594, 119), RGB(255, 255, 255));
  // A control the window does not colour keeps the system's colours.
  const Brush* other = AnsweredBrush(SendMessage(dialog->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc),
                                                 GetDlgItem(dialog->hwnd(), CProgressDlg::kCancelButton)));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->colour, GetSysColor(COLOR_BTNFACE));
}

TEST_F(ProgressLookTest, CancelledWindowShowsNoBarsOrButton) {
  // A full bar would be navy at (500, 205), so finding the background there proves that the bar is
  // gone and not merely empty.
  share_.SetOverall(100);
  const auto dialog = Open();
  dialog->ClickButton(CProgressDlg::kCancelButton);
  const Bitmap face = dialog->Snapshot();
  EXPECT_EQ(face.GetPixel(500, 205), kBackground);
  EXPECT_EQ(face.GetPixel(566, 309), kBackground);
}

// The click area follows the usual rectangle rule: left and top belong to it, right and bottom do
// not. Thus x = 379 is inside and x = 380 is outside.
TEST_F(ProgressLookTest, HandCursorAndCentreBannerInsideTheClickArea) {
  const auto dialog = Open();
  const RECT at = GetWindowRect(dialog->hwnd());
  EXPECT_EQ(dialog->click_area(), (RECT{20, 100, 380, 400}));
  struct Case {
    const char* name;
    POINT client;
    bool inside;
  };
  const Case cases[] = {
      {"top-left corner", {20, 100}, true},
      {"last pixel", {379, 399}, true},
      {"right edge", {380, 200}, false},
      {"above", {200, 99}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCursor(IDC_ARROW);
    // WM_SETCURSOR carries no coordinates, so the real cursor has to be placed in screen terms:
    // client (20, 100) becomes (340, 332) for a window at (320, 232). The button press below
    // carries client coordinates itself.
    SetCursorPos(at.left + c.client.x, at.top + c.client.y);
    // The dialog answers TRUE for points outside the area as well, having set the arrow.
    EXPECT_EQ(SendMessage(dialog->hwnd(), WM_SETCURSOR, dialog->hwnd(), MAKELONG(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(GetCursor(), c.inside ? IDC_LAUNCHER_HAND : IDC_ARROW);

    // Requests pile up in a shared record, so it is emptied to count only this row's press.
    ForgetBrowserWindows();
    SendMessage(dialog->hwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM_POINT(c.client.x, c.client.y));
    const std::vector<BrowserRequest> opened = OpenedBrowserWindows();
    if (c.inside) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].url, "https://centre.example/");
      // The keyboard-protection page's bars.
      EXPECT_EQ(opened[0].address_bar, 1);
      EXPECT_EQ(opened[0].status_bar, 1);
      EXPECT_EQ(opened[0].menu_bar, 0);
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

// 230 opens the address under BANNER1URL and 234 the one under CENTERBANNER1URL. 234 is a hidden
// control, yet its click is still handled.
TEST_F(ProgressLookTest, BannersOpenTheirPages) {
  const auto dialog = Open();
  dialog->ClickButton(230);
  dialog->ClickButton(234);
  const std::vector<BrowserRequest> opened = OpenedBrowserWindows();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].url, "https://banner1.example/");
  EXPECT_EQ(opened[0].width, 833);
  EXPECT_EQ(opened[0].height, 570);
  EXPECT_EQ(opened[1].url, "https://centre1.example/");
}

// Only the background is removed; the button pictures stay. Opening must still succeed, with the
// system's face colour in place of the picture.
TEST_F(ProgressLookTest, WithoutSkinTheWindowKeepsItsPlainFace) {
  ASSERT_TRUE(RemoveFile(SkinFolder(kApp) + "version_bg.bmp").ok());
  const auto dialog = Open();
  const Bitmap face = dialog->Snapshot();
  EXPECT_EQ(face.GetPixel(5, 5), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
}  // namespace bootline
