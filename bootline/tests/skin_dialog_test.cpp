// The skinned dialog: background modes, the fit mode's resize, dragging and
// the colour key; and the DIB helper of the staff dialog.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/skin/dib_helper.h"
#include "app/skin/skin_button.h"
#include "app/skin/skin_dialog.h"
#include "app/skin/skin_loader.h"
#include "sandbox.h"
#include "winport/gfx/sysparams.h"
#include "winport/os/file.h"
#include "winport/ui/message_loop.h"
#include "winport/base/paint_messages.h"
#include "winport/testing/bmp_maker.h"

using namespace std::string_literals;

namespace bootline {
namespace {

using winport::COLORREF;
using winport::RGB;
using winport::testing::MakeBmp24;

const COLORREF kFace = winport::GetSysColor(winport::COLOR_BTNFACE);

// A 4 × 3 background whose every pixel has its own colour.
COLORREF Pattern(int x, int y) { return RGB(static_cast<winport::BYTE>(x * 40 + 10), static_cast<winport::BYTE>(y * 60 + 10), 100); }
// The default size gives reds of 10, 50, 90 and 130 and greens of 10, 70 and 130, so no two pixels
// match. In larger pictures the BYTE cast wraps: column 20 gives 810, kept as 42, and the reds
// repeat every 32 columns.
std::string PatternBmp(int width = 4, int height = 3) {
  std::vector<std::vector<COLORREF>> rows(height, std::vector<COLORREF>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows[y][x] = Pattern(x, y);
  }
  return MakeBmp24(rows);
}

// Records the caption presses the dialog hands itself.
class DragRecorder : public CSkinDialog {
 public:
  DragRecorder() : CSkinDialog(100) {}
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    // Noted before the base class gets the message, which is still passed on so that the normal
    // handling runs.
    if (message == winport::WM_NCLBUTTONDOWN) caption_press = std::make_pair(wParam, lParam);
    return CSkinDialog::WindowProc(message, wParam, lParam);
  }
  // Empty until a caption press arrives, then its wParam and lParam. A later press overwrites it,
  // and a test that wants to see a new one has to reset it.
  std::optional<std::pair<winport::WPARAM, winport::LPARAM>> caption_press;
};

class SkinDialogTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ASSERT_TRUE(winport::WriteFileAtomically("C:\\skin\\bg.bmp", PatternBmp(), winport::FileMode::kShared).ok());
    // Each test starts with a real window but no background; bg.bmp is only on disk until a test
    // sets it.
    ASSERT_TRUE(dialog_.CreateModeless());
  }
  DragRecorder dialog_;
};

TEST_F(SkinDialogTest, BackgroundModesDrawTheBitmapAsTheirRuleSays) {
  // For a 4 × 3 bitmap in a 10 × 8 window. Centring starts at (10 - 4) / 2 = 3 and (8 - 3) / 2 =
  // 2. Stretching samples at pixel centres: x = 2 gives 5 * 4 / 20 = 1, and x = 9 gives 19 * 4 /
  // 20 = 3, the last column.
  const struct {
    const char* name;
    int mode;
    std::function<COLORREF(int, int)> expected;
  } cases[] = {
      {"origin", BG_ORIGIN, [](int x, int y) { return x < 4 && y < 3 ? Pattern(x, y) : kFace; }},
      {"tile", BG_TILE, [](int x, int y) { return Pattern(x % 4, y % 3); }},
      {"centre", BG_CENTER,
       [](int x, int y) { return x >= 3 && x < 7 && y >= 2 && y < 5 ? Pattern(x - 3, y - 2) : kFace; }},
      {"stretch", BG_STRETCH, [](int x, int y) { return Pattern((2 * x + 1) * 4 / 20, (2 * y + 1) * 3 / 16); }},
  };
  dialog_.SetBackgroundFile("C:\\skin\\bg.bmp");
  ASSERT_TRUE(dialog_.has_background());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is set again for every mode because the expected colours hold for 10 × 8 only.
    winport::MoveWindow(dialog_.hwnd(), 30, 40, 10, 8);
    dialog_.SetBackgroundMode(c.mode);
    const winport::Bitmap face = dialog_.Snapshot();
    ASSERT_EQ(face.width(), 10);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) ASSERT_EQ(face.GetPixel(x, y), c.expected(x, y)) << x << "," << y;
    }
  }
}

TEST_F(SkinDialogTest, FitModeTakesTheBitmapSizeWithoutMoving) {
  ASSERT_TRUE(winport::WriteFileAtomically("C:\\skin\\big.bmp", winport::testing::MakeSolidBmp(600, 400, RGB(1, 1, 1)),
                                           winport::FileMode::kShared)
                  .ok());
  winport::MoveWindow(dialog_.hwnd(), 30, 40, 100, 80);
  dialog_.SetBackgroundMode(BG_FIT);
  EXPECT_EQ(winport::GetWindowRect(dialog_.hwnd()), (winport::RECT{30, 40, 130, 120}));  // no bitmap: unchanged
  dialog_.SetBackgroundFile("C:\\skin\\big.bmp");
  // The mode is set once more after the file, since the first call had no bitmap to take a size
  // from. The corner stays at (30, 40), so the far edges become 30 + 600 and 40 + 400.
  dialog_.SetBackgroundMode(BG_FIT);
  EXPECT_EQ(winport::GetWindowRect(dialog_.hwnd()), (winport::RECT{30, 40, 630, 440}));
  // The last pixel of the new size, which shows that the picture reaches the far corner.
  EXPECT_EQ(dialog_.Snapshot().GetPixel(599, 399), RGB(1, 1, 1));
}

TEST_F(SkinDialogTest, NewBackgroundOrSizeRepaintsTheWholeWindow) {
  // Tells whether the whole client area was waiting to be painted. The update area has to be read
  // before BeginPaint, which marks it as painted; that same call also clears the state for the
  // next step.
  const auto painted_again = [this] {
    winport::RECT area;
    const bool pending = winport::GetUpdateRect(dialog_.hwnd(), &area) != winport::FALSE;
    const bool whole = pending && area == winport::GetClientRect(dialog_.hwnd());
    winport::BeginPaint(dialog_.hwnd());
    return whole;
  };
  // Clears whatever was pending since creation, so the first check sees only the effect of the
  // move.
  winport::BeginPaint(dialog_.hwnd());
  winport::MoveWindow(dialog_.hwnd(), 0, 0, 50, 40);
  EXPECT_FALSE(painted_again()) << "no background: nothing to redraw";
  dialog_.SetBackgroundFile("C:\\skin\\bg.bmp");
  EXPECT_TRUE(painted_again());
  winport::MoveWindow(dialog_.hwnd(), 0, 0, 60, 45);
  EXPECT_TRUE(painted_again());
}

TEST_F(SkinDialogTest, UnreadableBackgroundLeavesThePlainDialog) {
  ASSERT_TRUE(winport::WriteFileAtomically("C:\\skin\\bad.bmp", "BM not a picture", winport::FileMode::kShared).ok());
  // A good file goes first so that the bad one has something to replace. The bad one has the right
  // two opening letters but no picture after them, and the earlier background must be gone
  // afterwards.
  dialog_.SetBackgroundFile("C:\\skin\\bg.bmp");
  dialog_.SetBackgroundFile("C:\\skin\\bad.bmp");
  EXPECT_FALSE(dialog_.has_background());
  winport::MoveWindow(dialog_.hwnd(), 0, 0, 5, 5);
  // Without a background the fit mode has no size to take, so the window stays at 5 × 5.
  dialog_.SetBackgroundMode(BG_FIT);
  EXPECT_EQ(winport::GetClientRect(dialog_.hwnd()), (winport::RECT{0, 0, 5, 5}));
  EXPECT_EQ(dialog_.Snapshot().GetPixel(0, 0), kFace);
}

TEST_F(SkinDialogTest, PressOnTheBackgroundBecomesACaptionPressUnlessDragIsOff) {
  const winport::LPARAM at = winport::MAKELPARAM_POINT(12, 34);
  winport::SendMessage(dialog_.hwnd(), winport::WM_LBUTTONDOWN, 0, at);
  // Drains the queue, so that a caption press which was posted rather than sent has reached
  // WindowProc before the check.
  winport::PumpPending();
  ASSERT_TRUE(dialog_.caption_press);
  EXPECT_EQ(dialog_.caption_press->first, static_cast<winport::WPARAM>(winport::HTCAPTION));
  // The position is handed on unchanged, packed as it came with the button press.
  EXPECT_EQ(dialog_.caption_press->second, at);
  // Otherwise the press from the first half would still be there and the final check would fail.
  dialog_.caption_press.reset();
  dialog_.EnableDrag(false);
  winport::SendMessage(dialog_.hwnd(), winport::WM_LBUTTONDOWN, 0, at);
  winport::PumpPending();
  EXPECT_FALSE(dialog_.caption_press);
}

TEST_F(SkinDialogTest, ColourKeyTurnsTheLayeredStyleOnAndOff) {
  EXPECT_EQ(dialog_.SetColorKey(RGB(255, 0, 255), true), 1);
  EXPECT_TRUE(dialog_.layered());
  EXPECT_EQ(dialog_.colour_key(), RGB(255, 0, 255));
  // The flag alone decides: the same colour passed with false takes the layered style away.
  dialog_.SetColorKey(RGB(255, 0, 255), false);
  EXPECT_FALSE(dialog_.layered());
}

TEST_F(SkinDialogTest, SnapshotDrawsEachVisibleButtonAtItsPlace) {
  dialog_.SetBackgroundFile("C:\\skin\\bg.bmp");
  winport::MoveWindow(dialog_.hwnd(), 0, 0, 10, 8);
  dialog_.SetBackgroundMode(BG_TILE);
  for (const char* suffix : {"_u", "_d", "_f", "_x"}) {
    ASSERT_TRUE(winport::WriteFileAtomically("C:\\skin\\b"s + suffix + ".bmp", MakeBmp24({{RGB(9, 9, 9)}}),
                                             winport::FileMode::kShared)
                    .ok());
  }
  CSkinButton button;
  // The rectangle is left, top, right, bottom, so the button covers columns 2 to 4 and rows 3 to
  // 4. (4, 4) is its last pixel, while (5, 4) shows the tile at (5 % 4, 4 % 3) = (1, 1).
  ASSERT_TRUE(button.CreateChild("Button", dialog_.hwnd(), 1, {2, 3, 5, 5}));
  ASSERT_TRUE(button.LoadStateBitmaps("C:\\skin\\b", 0, 0, 0, 0));
  const winport::Bitmap face = dialog_.Snapshot();
  EXPECT_EQ(face.GetPixel(2, 3), RGB(9, 9, 9));
  EXPECT_EQ(face.GetPixel(4, 4), RGB(9, 9, 9));
  EXPECT_EQ(face.GetPixel(5, 4), Pattern(1, 1));
  EXPECT_EQ(face.GetPixel(1, 3), Pattern(1, 0));
}

// The DIB helper reads the header as the staff dialog's background needs.
std::string Dib(std::uint32_t header_size, int width, int height, int bits, std::uint32_t colors_used,
                const std::string& table_and_bits) {
  winport::ByteWriter out;
  out.U32LE(header_size);
  // The two header kinds differ in field width. The 40-byte one has 32-bit sizes and a count of
  // used colours; the 12-byte one has 16-bit sizes and no such count, so colors_used is ignored
  // for it.
  if (header_size == 40) {
    out.U32LE(static_cast<std::uint32_t>(width)), out.U32LE(static_cast<std::uint32_t>(height));
    out.U16LE(1), out.U16LE(static_cast<std::uint16_t>(bits));
    // Compression, image size and the two resolutions, all left at 0 to reach the count of used
    // colours at its proper offset.
    for (int i = 0; i < 4; ++i) out.U32LE(0);
    out.U32LE(colors_used), out.U32LE(0);
  } else {
    out.U16LE(static_cast<std::uint16_t>(width)), out.U16LE(static_cast<std::uint16_t>(height));
    out.U16LE(1), out.U16LE(static_cast<std::uint16_t>(bits));
  }
  out.Bytes(table_and_bits);
  return std::move(out).bytes();
}

TEST(DibHelperTest, HeaderAccessorsFollowTheHeaderKind) {
  // The pixels follow the header and the table. A 4-bit info header has 16 entries of 4 bytes, so
  // they start at 40 + 64 = 104; a count of 5 cuts the table to 20 bytes and gives 60. Core
  // entries take 3 bytes, hence 12 + 768 = 780. At 24 bits there is no table.
  const struct {
    const char* name;
    std::string dib;
    std::uint32_t colours, palette_size;
    std::size_t bits;
    std::int32_t width, height;
  } cases[] = {
      {"1-bit info", Dib(40, 3, 2, 1, 0, ""), 2, 8, 48, 3, 2},
      {"4-bit info", Dib(40, 3, 2, 4, 0, ""), 16, 64, 104, 3, 2},
      {"8-bit info, 5 used", Dib(40, 3, 2, 8, 5, ""), 5, 20, 60, 3, 2},
      {"24-bit info", Dib(40, 300, 200, 24, 0, ""), 0, 0, 40, 300, 200},
      {"8-bit core", Dib(12, 7, 9, 8, 0, ""), 256, 768, 780, 7, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CDibHelper::DibColorCount(c.dib), c.colours);
    EXPECT_EQ(CDibHelper::DibPaletteSize(c.dib), c.palette_size);
    EXPECT_EQ(CDibHelper::DibBits(c.dib), c.bits);
    EXPECT_EQ(CDibHelper::DibWidth(c.dib), c.width);
    EXPECT_EQ(CDibHelper::DibHeight(c.dib), c.height);
  }
}

TEST_F(SkinDialogTest, DibReadNeedsTheSignatureAndPaintsUnscaledOrStretched) {
  ASSERT_TRUE(winport::WriteFileAtomically("C:\\skin\\staff.bmp", PatternBmp(), winport::FileMode::kShared).ok());
  // Sixty zero bytes make the file long enough for its headers, so it is the signature that gets
  // it refused. The bare "BM" below is the opposite case: the right letters with nothing behind
  // them.
  ASSERT_TRUE(winport::WriteFileAtomically("C:\\skin\\plain.txt", "XX" + std::string(60, '\0'), winport::FileMode::kShared).ok());
  EXPECT_EQ(CDibHelper::DibRead("C:\\skin\\plain.txt"), nullptr);
  EXPECT_EQ(CDibHelper::DibRead("C:\\skin\\missing.bmp"), nullptr);
  EXPECT_EQ(CDibHelper::DibReadBytes("BM"), nullptr);
  const HDIB dib = CDibHelper::DibRead("C:\\skin\\staff.bmp");
  ASSERT_NE(dib, nullptr);
  CPalette palette;
  EXPECT_FALSE(CDibHelper::DibCreatePalette(dib, palette));  // 24-bit: no colour table

  winport::Bitmap target(8, 6, RGB(0, 0, 0));
  winport::DeviceContext dc(target);
  // The target rectangle comes first, the source second, both 2 × 2 here, so nothing is scaled.
  // Source rows count from the top: (2, 1) lands on (1, 1). Right and bottom are exclusive, which
  // leaves (3, 3) black.
  EXPECT_EQ(CDibHelper::DibPaint(dc, {1, 1, 3, 3}, dib, {2, 1, 4, 3}, nullptr), 3);
  EXPECT_EQ(target.GetPixel(1, 1), Pattern(2, 1));
  EXPECT_EQ(target.GetPixel(2, 2), Pattern(3, 2));
  EXPECT_EQ(target.GetPixel(3, 3), RGB(0, 0, 0));
  // The whole 4 × 3 picture onto 8 × 6 doubles each pixel, so (7, 5) comes from (3, 2).
  CDibHelper::DibPaint(dc, {0, 0, 8, 6}, dib, {0, 0, 4, 3}, nullptr);
  EXPECT_EQ(target.GetPixel(7, 5), Pattern(3, 2));
  EXPECT_EQ(target.GetPixel(0, 0), Pattern(0, 0));
  // A block too short to hold a header paints nothing and reports 0.
  EXPECT_EQ(CDibHelper::DibPaint(dc, {0, 0, 1, 1}, std::make_shared<const std::string>("short"), {0, 0, 1, 1}, nullptr), 0);
}

TEST(DibHelperTest, PaletteTakesTheColourTable) {
  // Entries are stored blue, green, red and a spare byte, so the order is turned round for RGB.
  // The s suffix is needed because a plain literal would end at the first zero byte.
  const std::string table = "\x30\x20\x10\0\xff\xff\xff\0"s;
  const HDIB info = std::make_shared<const std::string>(Dib(40, 1, 1, 1, 0, table + "\0\0\0\0"s));
  CPalette palette;
  ASSERT_TRUE(CDibHelper::DibCreatePalette(info, palette));
  EXPECT_EQ(palette, (CPalette{RGB(0x10, 0x20, 0x30), RGB(255, 255, 255)}));
  // The core table has no spare byte: the same two colours take 6 bytes instead of 8.
  const HDIB core = std::make_shared<const std::string>(Dib(12, 1, 1, 1, 0, "\x30\x20\x10\xff\xff\xff"s));
  ASSERT_TRUE(CDibHelper::DibCreatePalette(core, palette));
  EXPECT_EQ(palette, (CPalette{RGB(0x10, 0x20, 0x30), RGB(255, 255, 255)}));
  // An 8-bit picture without a count needs 256 entries, or 1024 bytes, but only 8 follow the
  // header. The palette is refused rather than filled in part.
  const HDIB cut = std::make_shared<const std::string>(Dib(40, 1, 1, 8, 0, table));
  EXPECT_FALSE(CDibHelper::DibCreatePalette(cut, palette));
}

}  // namespace
}  // namespace bootline

namespace bootline {
namespace {

TEST_F(SkinDialogTest, LoginSkinComesFromTheSkinFolderOfTheApplicationFolder) {
  // The file names are appended directly, so the returned folder has to end with a separator.
  const std::string folder = SkinFolder("C:\\Quillon");
  ASSERT_TRUE(winport::WriteFileAtomically(folder + "login_bg.bmp", PatternBmp(40, 30), winport::FileMode::kShared).ok());
  for (const char* suffix : {"_u", "_d", "_f", "_x"}) {
    ASSERT_TRUE(winport::WriteFileAtomically(folder + "btn_login" + suffix + ".bmp", MakeBmp24({{RGB(9, 9, 9)}}),
                                             winport::FileMode::kShared)
                    .ok());
  }
  // A single file without a state suffix. The check on the disabled image below shows that it
  // serves that state too.
  ASSERT_TRUE(winport::WriteFileAtomically(folder + "btn_banner2.bmp", MakeBmp24({{RGB(8, 8, 8)}}),
                                           winport::FileMode::kShared)
                  .ok());
  CSkinButton login, close, banner;
  ASSERT_TRUE(login.CreateChild("Button", dialog_.hwnd(), 1, {0, 0, 4, 4}));
  ASSERT_TRUE(close.CreateChild("Button", dialog_.hwnd(), 2, {4, 0, 8, 4}));
  ASSERT_TRUE(banner.CreateChild("Button", dialog_.hwnd(), 231, {8, 0, 12, 4}));
  // Dragging and the colour key are set to the opposite of what the skin should leave, so the
  // checks after the load prove that it resets both.
  dialog_.EnableDrag(false);
  dialog_.SetColorKey(RGB(255, 0, 255), true);
  // The loader knows controls by id only and asks here for the button. Ids that this dialog does
  // not have get nullptr.
  LoadWindowSkin(dialog_, "C:\\Quillon", kLoginSkin, [&](int id) -> CSkinButton* {
    return id == 1 ? &login : id == 2 ? &close : id == 231 ? &banner : nullptr;
  });
  EXPECT_EQ(winport::GetClientRect(dialog_.hwnd()), (winport::RECT{0, 0, 40, 30}));
  EXPECT_EQ(dialog_.background_mode(), BG_FIT);
  EXPECT_FALSE(dialog_.layered());
  EXPECT_TRUE(login.loaded());
  EXPECT_FALSE(close.loaded());  // its files are missing
  EXPECT_EQ(banner.image(CSkinButton::kDisabled).GetPixel(0, 0), RGB(8, 8, 8));
  const winport::Bitmap face = dialog_.Snapshot();
  EXPECT_EQ(face.GetPixel(1, 1), RGB(9, 9, 9));
  // Inside the close button, whose images did not load: it paints the plain face over the
  // background instead of letting it show through.
  EXPECT_EQ(face.GetPixel(5, 1), winport::GetSysColor(winport::COLOR_BTNFACE));
  EXPECT_EQ(face.GetPixel(20, 20), Pattern(20, 20));
  // Dragging is on again.
  winport::SendMessage(dialog_.hwnd(), winport::WM_LBUTTONDOWN, 0, 0);
  // The press above becomes a caption press only once the queue is drained.
  winport::PumpPending();
  EXPECT_TRUE(dialog_.caption_press);
}

}  // namespace
}  // namespace bootline
