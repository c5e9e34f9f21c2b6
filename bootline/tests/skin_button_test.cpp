// Skinned buttons: state images over the button face, the colour key, the
// nine-slice margins and the caption.
#include <gtest/gtest.h>

#include <string>

#include "app/skin/skin_button.h"
#include "app/skin/skin_dialog.h"
#include "sandbox.h"
#include "winport/gfx/sysparams.h"
#include "winport/os/file.h"
#include "winport/base/paint_messages.h"
#include "winport/testing/bmp_maker.h"

namespace bootline {
namespace {

using winport::COLORREF;
using winport::RGB;
using winport::testing::MakeBmp24;

// Stands for "see through": wherever an image has this colour, the button face is expected
// instead.
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kUp = RGB(200, 0, 0), kDown = RGB(0, 0, 200), kFocus = RGB(0, 200, 0), kGone = RGB(60, 60, 60);
const COLORREF kFace = winport::GetSysColor(winport::COLOR_BTNFACE);

// The colour of every pixel of `colour`'s bounding box, or an empty box.
winport::RECT InkOf(const winport::Bitmap& picture, COLORREF colour) {
  // The box starts inside out, so the first matching pixel sets all four edges. Right and bottom
  // are exclusive through the + 1. With no match it stays {width, height, 0, 0}, which is why a
  // right edge of 0 means that the colour is missing.
  winport::RECT box{picture.width(), picture.height(), 0, 0};
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.GetPixel(x, y) != colour) continue;
      box = {std::min<winport::LONG>(box.left, x), std::min<winport::LONG>(box.top, y),
             std::max<winport::LONG>(box.right, x + 1), std::max<winport::LONG>(box.bottom, y + 1)};
    }
  }
  return box;
}

class SkinButtonTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // The dialog needs its window before AddButton can pass it on as the parent.
    ASSERT_TRUE(dialog_.CreateModeless());
  }

  // A button of width × height at (0, 0) of the dialog.
  CSkinButton& AddButton(int width, int height, const char* caption = "") {
    // EXPECT, not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(button_.CreateChild("Button", dialog_.hwnd(), 1, {0, 0, width, height}, caption));
    return button_;
  }
  // Each state file: its colour on the left half, the key on the right.
  static void WriteStateFiles(const std::string& prefix, bool with_disabled = true) {
    const std::pair<const char*, COLORREF> states[] = {{"_u", kUp}, {"_d", kDown}, {"_f", kFocus}, {"_x", kGone}};
    for (const auto& [suffix, colour] : states) {
      if (!with_disabled && std::string(suffix) == "_x") continue;
      // The picture is 2 × 1 pixels. On a button 8 wide it is stretched, so columns 0 to 3 take
      // the state colour and 4 to 7 the key.
      ASSERT_TRUE(winport::WriteFileAtomically(prefix + suffix + ".bmp", MakeBmp24({{colour, kKey}}),
                                               winport::FileMode::kShared)
                      .ok());
    }
  }
  winport::Bitmap Draw(winport::UINT state) {
    const winport::RECT client = winport::GetClientRect(button_.hwnd());
    // The fill is a colour that no state image uses, so a pixel DrawItem fails to paint cannot
    // pass for a painted one.
    winport::Bitmap target(client.Width(), client.Height(), RGB(1, 2, 3));
    winport::DeviceContext dc(target);
    // Called directly with the wanted state, so a test can try any combination of flags without
    // moving focus or pressing the mouse.
    button_.DrawItem({state, &dc, client});
    return target;
  }

  // Declared before the button so that it is destroyed after it: members go in reverse order, and
  // the child must not outlive its parent window.
  CSkinDialog dialog_{150};
  CSkinButton button_;
};

TEST_F(SkinButtonTest, EachStateShowsItsImageAndTheKeyShowsTheFace) {
  WriteStateFiles("C:\\skin\\btn");
  AddButton(8, 4);
  ASSERT_TRUE(button_.LoadStateBitmaps("C:\\skin\\btn", 0, 0, 0, 0));
  // Focus decides first. With it, the pressed flag picks between the down and focus images, even
  // on a disabled button. Without it, pressed alone still shows the up image, and disabled shows
  // its own.
  const struct {
    const char* name;
    winport::UINT state;
    COLORREF left;
  } cases[] = {
      {"up", 0, kUp},
      {"focus", winport::ODS_FOCUS, kFocus},
      {"focused and pressed", winport::ODS_FOCUS | winport::ODS_SELECTED, kDown},
      {"pressed without focus", winport::ODS_SELECTED, kUp},
      {"disabled", winport::ODS_DISABLED, kGone},
      {"focus wins over disabled", winport::ODS_FOCUS | winport::ODS_DISABLED, kFocus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const winport::Bitmap face = Draw(c.state);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) ASSERT_EQ(face.GetPixel(x, y), c.left) << x << "," << y;
      for (int x = 4; x < 8; ++x) ASSERT_EQ(face.GetPixel(x, y), kFace) << x << "," << y;
    }
  }
}

TEST_F(SkinButtonTest, MissingDisabledFileFailsTheLoadAndLeavesThatStatePlain) {
  WriteStateFiles("C:\\skin\\half", false);
  AddButton(8, 4);
  // A false result does not mean that nothing was loaded. The three files that exist are still
  // used, and only the disabled state falls back to the plain face.
  EXPECT_FALSE(button_.LoadStateBitmaps("C:\\skin\\half", 0, 0, 0, 0));
  EXPECT_EQ(Draw(0).GetPixel(0, 0), kUp);
  EXPECT_EQ(Draw(winport::ODS_FOCUS | winport::ODS_SELECTED).GetPixel(0, 0), kDown);
  EXPECT_EQ(Draw(winport::ODS_DISABLED).GetPixel(0, 0), kFace);
}

TEST_F(SkinButtonTest, NothingLoadedPaintsTheFaceOnly) {
  AddButton(6, 3);
  EXPECT_FALSE(button_.LoadStateBitmaps("C:\\skin\\none", 0, 0, 0, 0));
  EXPECT_FALSE(button_.loaded());
  EXPECT_EQ(InkOf(Draw(0), kFace), (winport::RECT{0, 0, 6, 3}));
}

TEST_F(SkinButtonTest, MarginsKeepTheCornersAndStretchTheRest) {
  // 6 × 6: a 2-pixel frame of four corner colours and edge colours round a
  // centre colour.
  const COLORREF tl = RGB(1, 0, 0), tr = RGB(2, 0, 0), bl = RGB(3, 0, 0), br = RGB(4, 0, 0), top = RGB(5, 0, 0),
                 bottom = RGB(6, 0, 0), left = RGB(7, 0, 0), right = RGB(8, 0, 0), centre = RGB(9, 0, 0);
  std::vector<std::vector<COLORREF>> rows(6, std::vector<COLORREF>(6));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool l = x < 2, r = x >= 4, t = y < 2, b = y >= 4;
      // Rows are tested before columns, so a corner needs both: (5, 0) is top and right and
      // becomes tr, (3, 0) is only top, and (3, 3) is neither and becomes centre.
      rows[y][x] = t ? (l ? tl : r ? tr : top) : b ? (l ? bl : r ? br : bottom) : (l ? left : r ? right : centre);
    }
  }
  ASSERT_TRUE(winport::WriteFileAtomically("C:\\skin\\nine.bmp", MakeBmp24(rows), winport::FileMode::kShared).ok());
  AddButton(12, 10);
  // With margins of 2, the 2 × 2 middle of the source has to fill the 8 × 6 middle of a 12 × 10
  // button, while the corners stay 2 × 2.
  ASSERT_TRUE(button_.LoadSingleBitmap("C:\\skin\\nine.bmp", 2, 2, 2, 2));
  // Read straight after loading, with nothing drawn: the stored image already has the size of the
  // button, so the button must exist before the load.
  const winport::Bitmap& image = button_.image(CSkinButton::kUp);
  // The points sit on either side of the margins. (1, 1) is the last pixel of the top left corner
  // and (2, 2) the first of the centre; (9, 1) is the last of the top edge and (10, 1) the first
  // of the next corner.
  const struct {
    int x, y;
    COLORREF colour;
  } points[] = {{0, 0, tl},   {1, 1, tl},     {11, 0, tr},   {10, 1, tr},   {0, 9, bl},   {11, 9, br},
                {2, 0, top},  {9, 1, top},    {5, 9, bottom}, {0, 5, left}, {11, 5, right}, {2, 2, centre},
                {9, 7, centre}};
  for (const auto& p : points) EXPECT_EQ(image.GetPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(SkinButtonTest, PlainBitmapReplacesEveryState) {
  WriteStateFiles("C:\\skin\\btn");
  ASSERT_TRUE(winport::WriteFileAtomically("C:\\skin\\check.bmp", MakeBmp24({{kDown}}), winport::FileMode::kShared).ok());
  AddButton(4, 4);
  ASSERT_TRUE(button_.LoadStateBitmaps("C:\\skin\\btn", 0, 0, 0, 0));
  ASSERT_TRUE(button_.LoadPlainBitmap("C:\\skin\\check.bmp"));
  // The file is a single pixel, so finding its colour at (3, 3) in each of the four states shows
  // that it was both stretched and shared.
  for (int state = 0; state < 4; ++state) EXPECT_EQ(button_.image(state).GetPixel(3, 3), kDown) << state;
  EXPECT_FALSE(button_.LoadPlainBitmap("C:\\skin\\missing.bmp"));
  // A failed plain load also drops the images that were there before.
  EXPECT_TRUE(button_.image(CSkinButton::kUp).empty());
}

TEST_F(SkinButtonTest, CaptionIsCentredGreyWhenDisabledAndMovesRightWhenPressed) {
  WriteStateFiles("C:\\skin\\btn");
  AddButton(80, 24, "OK");
  ASSERT_TRUE(button_.LoadStateBitmaps("C:\\skin\\btn", 0, 0, 0, 0));
  // Differs from the state colours, the key and the face, so InkOf finds caption pixels only.
  const COLORREF ink = RGB(10, 20, 250);
  button_.set_text_colour(ink);
  const winport::RECT up = InkOf(Draw(0), ink);
  // Without any caption pixel the left edge would be 80 and the right 0, and this would fail.
  ASSERT_LT(up.left, up.right);
  // The middle of an 80 × 24 button is (40, 12). The tolerances allow for the shape of the
  // letters, whose ink need not fill the text box evenly.
  EXPECT_NEAR((up.left + up.right) / 2.0, 40, 3);
  EXPECT_NEAR((up.top + up.bottom) / 2.0, 12, 4);
  // Focus is added because the pressed state does not show without it.
  const winport::RECT pressed = InkOf(Draw(winport::ODS_FOCUS | winport::ODS_SELECTED), ink);
  EXPECT_GE(pressed.left - up.left, 2);
  EXPECT_LE(pressed.left - up.left, 3);
  const winport::Bitmap disabled = Draw(winport::ODS_DISABLED);
  EXPECT_EQ(InkOf(disabled, ink).right, 0);
  // The same left edge as in the up state: disabling changes the colour of the caption, not its
  // place.
  EXPECT_EQ(InkOf(disabled, winport::GetSysColor(winport::COLOR_GRAYTEXT)).left, up.left);
}

TEST_F(SkinButtonTest, BackgroundIsNeverErased) {
  AddButton(4, 4);
  // A result of 0 tells Windows that the background was not erased. DrawItem covers the whole face
  // itself, so erasing first would only add flicker.
  EXPECT_EQ(winport::SendMessage(button_.hwnd(), winport::WM_ERASEBKGND), 0);
}

}  // namespace
}  // namespace bootline
