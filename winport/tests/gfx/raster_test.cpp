// The raster layer: .bmp reading, blits, regions, text and PNG output.
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace std::string_literals;

#include "winport/gfx/bmp_file.h"
#include "winport/gfx/device_context.h"
#include "winport/os/file.h"
#include "winport/testing/bmp_maker.h"
#include "winport/base/text.h"

namespace winport {
namespace {

using testing::MakeBmp24;

// Checks the raster layer by building small pictures in memory, running them through the code
// under test and comparing exact pixel colours. The helpers assemble .bmp bytes by hand, so the
// decoder is tried against headers, palettes and bit masks laid down field by field rather than
// against the encoder's own output. The drawing tests share a pattern: fill a target Bitmap with
// one colour, wrap it in a DeviceContext, set its state, draw, then read pixels back from the
// target. Probes sit on both sides of an edge, since rectangles include their left and top and
// exclude their right and bottom.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kMagenta = RGB(255, 0, 255);

// A .bmp whose info header and bits the caller writes after the file header.
std::string WithFileHeader(const std::string& dib, std::uint32_t bits_at) {
  // The file header takes 14 bytes: the letters "BM" (0x4D42 with its low byte first), the size of
  // the whole file, four reserved bytes and the offset of the pixel bits. `bits_at` is counted
  // from the start of the file, so callers add 14 to whatever precedes the bits in `dib`, and may
  // pass a wrong value on purpose.
  ByteWriter out;
  out.U16LE(0x4D42);
  out.U32LE(static_cast<std::uint32_t>(14 + dib.size()));
  out.U32LE(0);
  out.U32LE(bits_at);
  out.Bytes(dib);
  return std::move(out).bytes();
}

// Builds the 40-byte info header: 4 + 4 + 4 + 2 + 2 + 4 bytes up to the compression, three zero
// fields of 4, then the two colour counts. A negative height wraps to its two's complement bits in
// the cast, which is how a top-down picture is stored.
std::string InfoHeader(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression = 0,
                       std::uint32_t colors_used = 0, int planes = 1) {
  ByteWriter out;
  out.U32LE(40);
  out.U32LE(static_cast<std::uint32_t>(width));
  out.U32LE(static_cast<std::uint32_t>(height));
  out.U16LE(static_cast<std::uint16_t>(planes));
  out.U16LE(static_cast<std::uint16_t>(bits));
  out.U32LE(compression);
  for (int i = 0; i < 3; ++i) out.U32LE(0);
  out.U32LE(colors_used);
  out.U32LE(0);
  return std::move(out).bytes();
}

// A colour table entry is stored blue, green, red and then a zero byte, the reverse of the
// argument order of RGB.
std::string Quad(COLORREF c) { return {char(GetBValue(c)), char(GetGValue(c)), char(GetRValue(c)), 0}; }

// Three pixels of three bytes make 9 bytes, padded to 12 so that each row starts on a multiple of
// four. Ignoring the padding would shift one row against the other, and reading the rows in file
// order would swap them; the probes in both rows catch either. Column 3 is one past the edge and
// has to give CLR_INVALID.
TEST(BmpReadTest, TwentyFourBitRowsArePaddedAndStoredBottomUp) {
  const Bitmap picture = DecodeBmp(MakeBmp24({{kRed, kGreen, kBlue}, {kWhite, kBlack, kMagenta}}));
  ASSERT_EQ(picture.width(), 3);
  ASSERT_EQ(picture.height(), 2);
  EXPECT_EQ(picture.GetPixel(0, 0), kRed);
  EXPECT_EQ(picture.GetPixel(2, 0), kBlue);
  EXPECT_EQ(picture.GetPixel(0, 1), kWhite);
  EXPECT_EQ(picture.GetPixel(2, 1), kMagenta);
  EXPECT_EQ(picture.GetPixel(3, 0), CLR_INVALID);
}

TEST(BmpReadTest, PaletteAndBitFieldPictures) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<COLORREF> top_row;
  };
  // The bytes A0 C0 are 10100000 11000000, highest bit first, so the ten pixels have indices
  // 1,0,1,0,0,0,0,0,1,1 into black and white. The `s` suffix on the literals keeps their zero
  // bytes, which a plain C string would end at.
  const std::string palette2 = Quad(kBlack) + Quad(kWhite);
  // 1 bit, 10 pixels: 1010000011 then padding; bottom-up single row.
  const std::string one_bit = WithFileHeader(InfoHeader(10, 1, 1) + palette2 + "\xA0\xC0\0\0"s, 14 + 40 + 8);
  // 8 bits with a three-colour table and a top-down height.
  const std::string eight_bit = WithFileHeader(
      InfoHeader(3, -2, 8, 0, 3) + Quad(kRed) + Quad(kGreen) + Quad(kBlue) + "\x02\x01\x00\0\x00\x00\x00\0"s,
      14 + 40 + 12);
  // A core header, 4 bits, two pixels, three-byte colour entries.
  std::string core;
  {
    // Only entry 1 of the 16 has a colour, and its 0xFF comes first, in the blue byte. The pixel
    // byte 0x10 holds the left pixel in its high half, so the row reads entry 1 (blue), then entry
    // 0 (black).
    ByteWriter out;
    out.U32LE(12), out.U16LE(2), out.U16LE(1), out.U16LE(1), out.U16LE(4);
    for (int i = 0; i < 16; ++i) out.U8(static_cast<std::uint8_t>(i == 1 ? 0xFF : 0)), out.U8(0), out.U8(0);
    out.Bytes("\x10\0\0\0"s);
    core = WithFileHeader(std::move(out).bytes(), 14 + 12 + 48);
  }
  // 16 bits, 5-5-5: pure red then pure blue.
  const std::string sixteen = WithFileHeader(InfoHeader(2, 1, 16) + "\x00\x7C\x1F\x00"s, 14 + 40);
  // 32 bits with bit fields naming blue in the top byte.
  std::string fields_32;
  {
    // The masks are written red, green, blue, straight after the 40-byte header, so the bits start
    // 12 bytes later. The pixel bytes 10 20 00 30 form 0x30002010: the red mask picks 0x10, the
    // green 0x20 and the blue, in the top byte, 0x30.
    ByteWriter masks;
    masks.U32LE(0x000000FF), masks.U32LE(0x0000FF00), masks.U32LE(0xFF000000);
    fields_32 = WithFileHeader(InfoHeader(1, 1, 32, BI_BITFIELDS) + masks.bytes() + "\x10\x20\x00\x30"s,
                               14 + 40 + 12);
  }
  // A red field as wide as the pixel, all ones: full red.
  std::string wide_field;
  {
    // A mask of all 32 bits is the widest field there can be: scaling its value to 0..255 needs
    // more than 32 bits on the way, and shifting a 32-bit one by the field's width is undefined.
    // The empty green and blue masks must give 0, not a division by zero.
    ByteWriter masks;
    masks.U32LE(0xFFFFFFFF), masks.U32LE(0), masks.U32LE(0);
    wide_field = WithFileHeader(InfoHeader(1, 1, 32, BI_BITFIELDS) + masks.bytes() + "\xFF\xFF\xFF\xFF"s,
                                14 + 40 + 12);
  }
  // The 8-bit case also proves the row order: its first stored row is 2,1,0 and its second is all
  // zeros, so reading it bottom-up would give three red pixels.
  const Case cases[] = {
      {"1-bit", one_bit, {kWhite, kBlack, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite, kWhite}},
      {"8-bit top-down", eight_bit, {kBlue, kGreen, kRed}},
      {"core 4-bit", core, {RGB(0, 0, 0xFF), kBlack}},
      {"16-bit 5-5-5", sixteen, {kRed, kBlue}},
      {"32-bit bit fields", fields_32, {RGB(0x10, 0x20, 0x30)}},
      {"32-bit field of all 32 bits", wide_field, {kRed}},
  };
  // The number of colours listed is also the expected width; only the top row is compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap picture = DecodeBmp(c.file);
    ASSERT_EQ(picture.width(), static_cast<int>(c.top_row.size()));
    for (std::size_t x = 0; x < c.top_row.size(); ++x) EXPECT_EQ(picture.GetPixel(static_cast<int>(x), 0), c.top_row[x]) << x;
  }
}

TEST(BmpReadTest, RefusesWhatItCannotRead) {
  const std::string good = MakeBmp24({{kRed, kGreen}, {kBlue, kWhite}});
  // Overwrites `size` bytes at `at`, low byte first, in a copy of the good file, so each patched
  // case differs from a readable picture in one field. The offsets count from the start of the
  // file: 10 is the bits offset, 14 the header size, 18 the width, 22 the height, 26 the planes,
  // 28 the bit count and 30 the compression.
  auto patched = [&](std::size_t at, std::uint32_t value, std::size_t size) {
    std::string bytes = good;
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  // Several cases sit right at a limit. 0x80000000 is the one height whose negation does not fit
  // in 32 bits. A row of two pixels is 6 bytes plus 2 of padding, so cutting one byte removes
  // padding alone and must still be refused. The three-entry palette is really present, with the
  // bits at 14 + 40 + 12 = 66, so the fault is just that one bit per pixel can name no more than
  // two colours.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"no BM", patched(0, 0x4D41, 2)},
      {"too short for a file header", good.substr(0, 13)},
      {"unknown header size", patched(14, 41, 4)},
      {"zero width", patched(18, 0, 4)},
      {"negative width", patched(18, 0xFFFFFFFE, 4)},
      {"height past the limit", patched(22, kMaxBitmapSide + 1, 4)},
      {"height INT_MIN", patched(22, 0x80000000, 4)},
      {"two planes", patched(26, 2, 2)},
      {"bit count 7", patched(28, 7, 2)},
      {"run-length compression", patched(30, 1, 4)},
      {"bits offset past the end", patched(10, static_cast<std::uint32_t>(good.size()), 4)},
      {"bits offset inside the header", patched(10, 20, 4)},
      {"bits offset below the file header", patched(10, 4, 4)},
      {"last row cut short", good.substr(0, good.size() - 1)},
      {"header cut short", good.substr(0, 30)},
      {"palette larger than the bit count", WithFileHeader(InfoHeader(1, 1, 1, 0, 3) + std::string(16, '\0'), 66)},
      {"palette past the end", WithFileHeader(InfoHeader(1, 1, 8, 0, 200) + std::string(4, '\0'), 54)},
  };
  // An empty Bitmap is how DecodeBmp reports failure, so no case expects an exception or a partial
  // picture.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(DecodeBmp(c.file).empty());
  }
}

TEST(BmpReadTest, PackedDibFindsItsBitsAfterTheColourTable) {
  // A packed DIB has no file header to say where its bits are, so the offset follows from the
  // header and the table: 40 + 2 * 4 = 48, counted from the start of the DIB. A colour count of 0
  // means the full table for the depth, here two entries. The byte 0x40 is 01000000, which makes
  // the pixels black, then white.
  const std::string dib = InfoHeader(2, 1, 1) + Quad(kBlack) + Quad(kWhite) + "\x40\0\0\0"s;
  const auto layout = ReadPackedDibLayout(dib);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->bits_offset, 48u);
  EXPECT_EQ(layout->palette_entries, 2u);
  const Bitmap picture = DecodeDib(dib, *layout);
  EXPECT_EQ(picture.GetPixel(0, 0), kBlack);
  EXPECT_EQ(picture.GetPixel(1, 0), kWhite);
  // The byte dropped is row padding; the layout is refused because the stored row is no longer
  // whole.
  EXPECT_FALSE(ReadPackedDibLayout(dib.substr(0, dib.size() - 1)));
}

TEST(BmpReadTest, EncodedPictureReadsBackTheSameAndMatchesTheHandMadeFile) {
  const std::vector<std::vector<COLORREF>> rows = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kMagenta}};
  const std::string hand_made = MakeBmp24(rows);
  const Bitmap picture = DecodeBmp(hand_made);
  // Comparing bytes with the hand-made file matters because a round trip alone would pass if
  // encoder and decoder shared the same mistake.
  EXPECT_EQ(EncodeBmp(picture), hand_made);
  EXPECT_EQ(DecodeBmp(EncodeBmp(picture)), picture);
  EXPECT_EQ(EncodeBmp(Bitmap()), "");
}

TEST(BmpReadTest, LoadsThroughTheFileLayer) {
  ASSERT_TRUE(WriteFileAtomically("C:\\skin\\a.bmp", MakeBmp24({{kRed}}), FileMode::kShared).ok());
  EXPECT_EQ(LoadBitmapFile("C:\\skin\\a.bmp").GetPixel(0, 0), kRed);
  EXPECT_TRUE(LoadBitmapFile("C:\\skin\\missing.bmp").empty());
}

TEST(DeviceContextTest, StretchTakesTheNearestPixelAndTheKeyLeavesTheTarget) {
  const Bitmap source = DecodeBmp(MakeBmp24({{kRed, kMagenta}}));
  Bitmap target(4, 2, kGreen);
  DeviceContext dc(target);
  // Two source pixels stretch over four columns, so columns 0 and 1 take red and columns 2 and 3
  // take magenta. Magenta is the key here, so those two columns keep the target's green until the
  // plain stretch below copies it like any other colour.
  dc.KeyedStretchBlt({0, 0, 4, 2}, source, {0, 0, 2, 1}, kMagenta);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(target.GetPixel(0, y), kRed);
    EXPECT_EQ(target.GetPixel(1, y), kRed);
    EXPECT_EQ(target.GetPixel(2, y), kGreen);
    EXPECT_EQ(target.GetPixel(3, y), kGreen);
  }
  dc.StretchBlt({0, 0, 4, 2}, source, {0, 0, 2, 1});
  EXPECT_EQ(target.GetPixel(3, 1), kMagenta);
}

TEST(DeviceContextTest, HalftoneAveragesAndBlitClipsToBothBitmaps) {
  const Bitmap source = DecodeBmp(MakeBmp24({{kBlack, kWhite}}));
  Bitmap target(3, 1, kBlue);
  DeviceContext dc(target);
  dc.SetStretchBltMode(HALFTONE);
  // Black and white squeezed into one pixel average to (0 + 255) / 2, rounded down to 127 in each
  // channel.
  dc.StretchBlt({0, 0, 1, 1}, source, {0, 0, 2, 1});
  EXPECT_EQ(target.GetPixel(0, 0), RGB(127, 127, 127));
  // The blit asks for 5 by 5 pixels from source column 1, but the source has a single column and
  // row left there. Target pixel 1 gets white, and pixel 2 has no source pixel and must keep its
  // colour.
  dc.BitBlt(1, 0, 5, 5, source, 1, 0);
  EXPECT_EQ(target.GetPixel(1, 0), kWhite);
  EXPECT_EQ(target.GetPixel(2, 0), kBlue);  // past the source's right edge
}

TEST(DeviceContextTest, OriginAndClipMoveAndLimitDrawing) {
  Bitmap target(10, 10, kWhite);
  DeviceContext dc(target);
  // With the origin at (2, 3) the fill covers target pixels (2, 3) up to but not including (6, 7),
  // and the excluded square covers (3, 4) up to (5, 6). The probes at (5, 6) and (6, 7) are
  // therefore the first pixels past the hole and past the fill.
  dc.SetOrigin({2, 3});
  dc.ExcludeClipRect({1, 1, 3, 3});
  dc.FillRect({0, 0, 4, 4}, kRed);
  EXPECT_EQ(target.GetPixel(2, 3), kRed);
  EXPECT_EQ(target.GetPixel(3, 4), kWhite);  // logical (1, 1), excluded
  EXPECT_EQ(target.GetPixel(5, 6), kRed);
  EXPECT_EQ(target.GetPixel(6, 7), kWhite);
  // Removing the clip leaves the origin in place, so logical (1, 1) is still target (3, 4), now
  // paintable.
  dc.SetClip(std::nullopt);
  dc.FillRect({1, 1, 2, 2}, kBlue);
  EXPECT_EQ(target.GetPixel(3, 4), kBlue);
}

TEST(RegionTest, ShapesHoldThePixelsWhoseCentresTheyCover) {
  const Region rect = Region::FromRect({2, 2, 5, 4});
  EXPECT_TRUE(rect.Contains(2, 2));
  EXPECT_TRUE(rect.Contains(4, 3));
  EXPECT_FALSE(rect.Contains(5, 3));
  EXPECT_FALSE(rect.Contains(4, 4));

  // The corner ellipse is 24 across, a radius of 12. The centre of pixel (0, 0) is about 16.3 from
  // the arc's centre at (12, 12) and falls outside, while (12, 0) and (0, 12) are where the
  // straight edges begin.
  const Region round = Region::RoundRect({0, 0, 40, 30}, 24, 24);
  EXPECT_FALSE(round.Contains(0, 0));
  EXPECT_FALSE(round.Contains(39, 29));
  EXPECT_TRUE(round.Contains(12, 0));
  EXPECT_TRUE(round.Contains(0, 12));
  EXPECT_TRUE(round.Contains(20, 15));

  // The slanted side is the line x + y = 10. The centre of (9, 8) sums to 18 and is inside; that
  // of (2, 2) sums to 5 and is outside, so the union below can have it only from the rectangle.
  const POINT triangle[] = {{0, 10}, {10, 0}, {10, 10}};
  const Region tail = Region::Polygon(triangle);
  EXPECT_TRUE(tail.Contains(9, 8));
  EXPECT_FALSE(tail.Contains(2, 2));

  const Region both = tail.Union(rect);
  EXPECT_TRUE(both.Contains(2, 2));
  EXPECT_TRUE(both.Contains(9, 8));
  Region moved = rect;
  moved.Offset(1, 1);
  EXPECT_TRUE(moved.Contains(5, 4));
  EXPECT_FALSE(moved == rect);
  moved.Offset(-1, -1);
  EXPECT_TRUE(moved == rect);
  // Any region without pixels equals the default one, even when it was made from a rectangle with
  // a height but no width.
  EXPECT_TRUE(Region() == Region::FromRect({3, 3, 3, 8}));
}

TEST(RegionTest, FrameRgnPaintsTheInnerEdge) {
  Bitmap target(8, 8, kWhite);
  DeviceContext dc(target);
  dc.FrameRgn(Region::FromRect({1, 1, 7, 7}), kRed, 2, 1);
  EXPECT_EQ(target.GetPixel(0, 3), kWhite);
  EXPECT_EQ(target.GetPixel(1, 3), kRed);
  EXPECT_EQ(target.GetPixel(2, 3), kRed);  // two wide at the sides
  EXPECT_EQ(target.GetPixel(3, 3), kWhite);
  EXPECT_EQ(target.GetPixel(3, 1), kRed);
  EXPECT_EQ(target.GetPixel(3, 2), kWhite);  // one high at the top
}

TEST(RegionTest, ShapesFillWithTheBrushAndOutlineWithThePen) {
  Bitmap target(10, 10, kWhite);
  DeviceContext dc(target);
  dc.SelectPen({kBlack, 1});
  dc.SelectBrush({kGreen, false});
  dc.Rectangle({1, 1, 6, 6});
  EXPECT_EQ(target.GetPixel(1, 1), kBlack);
  EXPECT_EQ(target.GetPixel(3, 3), kGreen);
  dc.SelectBrush({kGreen, true});
  dc.SelectPen({kBlue, 1});
  // A line leaves out its end point, so it paints x = 0 to 8 and (9, 9) stays white.
  dc.Line({0, 9}, {9, 9});
  EXPECT_EQ(target.GetPixel(0, 9), kBlue);
  EXPECT_EQ(target.GetPixel(8, 9), kBlue);
  EXPECT_EQ(target.GetPixel(9, 9), kWhite);
}

TEST(RegionTest, HatchedBrushesDrawTheirLinesOnTheTargetsGrid) {
  struct Case {
    int hatch;
    std::function<bool(int, int)> line;  // at target pixel (x, y), x and y below 8
  };
  const Case cases[] = {
      {HS_HORIZONTAL, [](int, int y) { return y == 0; }},
      {HS_VERTICAL, [](int x, int) { return x == 0; }},
      {HS_FDIAGONAL, [](int x, int y) { return x == y; }},
      {HS_BDIAGONAL, [](int x, int y) { return x + y == 7; }},
      {HS_CROSS, [](int x, int y) { return x == 0 || y == 0; }},
      {HS_DIAGCROSS, [](int x, int y) { return x == y || x + y == 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hatch);
    for (const int mode : {OPAQUE, TRANSPARENT}) {
      Bitmap target(24, 24, kWhite);
      DeviceContext dc(target);
      // Neither 3 nor 5 is a multiple of 8, so a hatch grid that moved with the origin would miss
      // the expected lines: the horizontal ones would fall on row 5 instead of row 0.
      dc.SetOrigin({3, 5});  // the grid stays the target's
      dc.SetBkColor(kGreen);
      dc.SetBkMode(mode);
      // The expected picture has no black in it: a pen of width 0 must draw no outline, leaving
      // all 16 by 16 pixels to the brush.
      dc.SelectPen({kBlack, 0});
      dc.SelectBrush({.colour = kRed, .hatch = c.hatch});
      dc.Rectangle({-3, -5, 13, 11});  // target pixels (0, 0) to (16, 16)
      for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
          const COLORREF gap = mode == OPAQUE ? kGreen : kWhite;
          const COLORREF expected = x >= 16 || y >= 16 ? kWhite : c.line(x % 8, y % 8) ? kRed : gap;
          // ASSERT ends the test at the first wrong pixel, where EXPECT could report hundreds for
          // one misplaced line.
          ASSERT_EQ(target.GetPixel(x, y), expected) << x << "," << y << " mode " << mode;
        }
      }
    }
  }
}

TEST(RegionTest, PenStylesDrawTheirDashesWhenOnePixelWide) {
  // Which of the first 48 pixels of a line are the pen's.
  const auto pattern = [](std::initializer_list<int> runs) {
    // Repeats the runs, pen first and then gap, until 48 pixels are covered. Each pass starts with
    // the pen again, so a list needs an even number of runs to alternate properly; {9, 6, 3, 6} is
    // 24 pixels and fits twice.
    std::string on;
    while (on.size() < 48) {
      bool pen = true;
      for (const int run : runs) {
        on.append(static_cast<std::size_t>(run), pen ? 'x' : '.');
        pen = !pen;
      }
    }
    return on.substr(0, 48);
  };
  struct Case {
    int style;
    int width;
    std::string on;
  };
  // The width 3 case expects a solid line: the dash style counts only for a pen one pixel wide.
  const Case cases[] = {
      {PS_SOLID, 1, std::string(48, 'x')},          {PS_DASH, 1, pattern({18, 6})},
      {PS_DOT, 1, pattern({3, 3})},                 {PS_DASHDOT, 1, pattern({9, 6, 3, 6})},
      {PS_DASHDOTDOT, 1, pattern({9, 3, 3, 3, 3, 3})}, {PS_INSIDEFRAME, 1, std::string(48, 'x')},
      {PS_DASH, 3, std::string(48, 'x')},           {PS_NULL, 1, std::string(48, '.')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << " width " << c.width);
    for (const int mode : {OPAQUE, TRANSPARENT}) {
      Bitmap target(50, 5, kWhite);
      DeviceContext dc(target);
      dc.SetBkColor(kGreen);
      dc.SetBkMode(mode);
      dc.SelectPen({.colour = kRed, .width = c.width, .style = c.style});
      // Two lines of one polyline: the dashes run on across the corner.
      const POINT points[] = {{0, 2}, {10, 2}, {48, 2}};
      // The corner at x = 10 falls inside a run. Dots are on at 0-2 and 6-8 and off at 9-11, so a
      // pattern restarted at the corner would wrongly paint pixel 10.
      dc.Polyline(points);
      std::string drawn;
      for (int x = 0; x < 48; ++x) drawn += target.GetPixel(x, 2) == kRed ? 'x' : '.';
      EXPECT_EQ(drawn, c.on) << "mode " << mode;
      const std::size_t gap = c.on.find('.');
      // The string above marks every colour but red as a gap, so the gap's own colour is checked
      // here: the background colour in OPAQUE mode, the untouched target otherwise. PS_NULL is
      // left out because it paints no gaps in either mode.
      if (c.style != PS_NULL && gap != std::string::npos) {
        EXPECT_EQ(target.GetPixel(static_cast<int>(gap), 2), mode == OPAQUE ? kGreen : kWhite) << "a gap";
      }
      if (c.width == 1) {
        EXPECT_EQ(target.GetPixel(48, 2), kWhite) << "the last point is left out";
      }
    }
  }
}

TEST(RegionTest, AStyledPenDashesTheOutlinesOfShapes) {
  const RECT box{2, 2, 38, 38};
  const auto outline = [&](bool ellipse, int style) {
    Bitmap target(40, 40, kWhite);
    DeviceContext dc(target);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectPen({.colour = kRed, .width = 1, .style = style});
    dc.SelectBrush({kGreen, true});
    if (ellipse) {
      // A corner ellipse as wide and high as the box leaves no straight edges, which turns the
      // rounded rectangle into an ellipse.
      dc.RoundRect(box, box.Width(), box.Height());
    } else {
      dc.Rectangle(box);
    }
    return target;
  };
  const auto count = [](const Bitmap& picture) {
    int red = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) red += picture.GetPixel(x, y) == kRed;
    }
    return red;
  };
  for (const bool ellipse : {false, true}) {
    SCOPED_TRACE(ellipse ? "ellipse" : "rectangle");
    // Dots of three on and three off: about half the solid outline.
    const int solid = count(outline(ellipse, PS_SOLID));
    const int dotted = count(outline(ellipse, PS_DOT));
    // A one-pixel outline of this 36 by 36 box has 4 * 35 = 140 pixels, so the rectangle's dotted
    // count may lie from 63 to 77. The slack allows for a run cut short where the outline closes.
    EXPECT_NEAR(dotted, solid / 2, solid / 20);
  }
  // Along a rectangle's top edge the dots alternate three pixels at a time.
  const Bitmap rectangle = outline(false, PS_DOT);
  // The twelve pixels, two periods of the pattern, lie well away from the corners. With dots
  // counted from the corner at x = 2, runs start at 14 and 20 and the text is "xxx...xxx...".
  // Searching for a part of it tolerates a small shift, while the two checks for runs of four do
  // not allow an uneven dash.
  std::string top;
  for (int x = 14; x < 26; ++x) top += rectangle.GetPixel(x, 2) == kRed ? 'x' : '.';
  EXPECT_NE(top.find("xxx...xxx"), std::string::npos) << top;
  EXPECT_EQ(top.find("xxxx"), std::string::npos) << top;
  EXPECT_EQ(top.find("...."), std::string::npos) << top;
}

// The rectangle that holds every pixel of `colour`, or an empty one.
RECT PixelsOf(const Bitmap& picture, COLORREF colour) {
  // Starts inside out, with left and top at the far edge and right and bottom at 0, so the first
  // match sets all four sides. With no match it stays that way and its width and height are
  // negative, so callers should compare left with right before trusting the sides.
  RECT box{picture.width(), picture.height(), 0, 0};
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.GetPixel(x, y) != colour) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max<LONG>(box.right, x + 1),
             std::max<LONG>(box.bottom, y + 1)};
    }
  }
  return box;
}

TEST(DrawTextTest, KoreanFontIsFound) { EXPECT_NE(FontFileOf(DefaultGuiFont()), ""); }

TEST(DrawTextTest, CentredLineLiesInTheMiddleInTheTextColour) {
  Bitmap target(200, 40, kWhite);
  DeviceContext dc(target);
  dc.SetTextColor(kBlue);
  dc.SetBkMode(TRANSPARENT);
  const std::string text = cp949(u8"로그인 Login");
  // DT_CALCRECT only writes the size into `measured`. The width check keeps the later bounds
  // meaningful, because a text measured as nearly empty would leave little to compare.
  RECT measured{0, 0, 0, 0};
  dc.DrawText(text, measured, DT_CALCRECT | DT_SINGLELINE);
  ASSERT_GT(measured.Width(), 20);
  RECT rect{0, 0, 200, 40};
  dc.DrawText(text, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const RECT ink = PixelsOf(target, kBlue);
  ASSERT_LT(ink.left, ink.right);
  // The ink may be narrower than the measured text, since glyphs have blank space at their sides,
  // so the bounds limit it from outside and the middle gets a tolerance of 4. The extra 1 covers
  // rounding when the spare width is halved.
  EXPECT_GE(ink.left, (200 - measured.Width()) / 2 - 1);
  EXPECT_LE(ink.right, (200 + measured.Width()) / 2 + 1);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 4);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20, 4);
  // Nothing but white and the text colour: glyphs carry no blended edges.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_TRUE(target.GetPixel(x, y) == kWhite || target.GetPixel(x, y) == kBlue);
  }
}

TEST(DrawTextTest, WordBreakWrapsAtTheWidthAndCalcRectMeasures) {
  Bitmap target(1, 1);
  DeviceContext dc(target);
  const std::string word = "abcdef";
  const SIZE one = dc.GetTextExtent(word);
  // Two words' width has no room for the space between them, so each word gets its own line and
  // the height is three lines. A 1 by 1 target is enough because these calls only measure.
  RECT rect{0, 0, one.cx * 2, 1000};
  const int height = dc.DrawText(word + " " + word + " " + word, rect, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(height, 3 * one.cy);
  EXPECT_EQ(rect.bottom, 3 * one.cy);
  EXPECT_LE(rect.right, one.cx * 2);
  RECT lines{0, 0, 1000, 1000};
  // The empty line between the two breaks counts as a full line, which gives 4; DT_SINGLELINE
  // ignores the break and gives 1.
  EXPECT_EQ(dc.DrawText("a\nb\n\nc", lines, DT_CALCRECT), 4 * one.cy);
  RECT single{0, 0, 1000, 1000};
  EXPECT_EQ(dc.DrawText("a\nb", single, DT_CALCRECT | DT_SINGLELINE), one.cy);
}

TEST(DrawTextTest, OpaqueModeFillsTheLineBehindTheText) {
  Bitmap target(100, 30, kWhite);
  DeviceContext dc(target);
  // No background mode is set, so this also relies on a new DeviceContext starting out opaque.
  dc.SetBkColor(kGreen);
  RECT rect{10, 5, 100, 30};
  dc.DrawText("xy", rect, DT_LEFT);
  EXPECT_EQ(target.GetPixel(10, 5), kGreen);
  EXPECT_EQ(target.GetPixel(9, 5), kWhite);
}

TEST(DrawTextTest, TextStaysInItsRectangleUnlessNoClipAndFollowsTheOrigin) {
  const auto ink_of = [](POINT origin, UINT format) {
    Bitmap target(200, 40, kWhite);
    DeviceContext dc(target);
    dc.SetOrigin(origin);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kRed);
    // Eight wide letters cannot fit in 20 pixels, so the ink must stop at the right side unless
    // DT_NOCLIP is given. The target is far wider than the text, so its own edge does not cut the
    // ink and the shifted copy can be compared side by side.
    RECT rect{0, 0, 20, 30};
    dc.DrawText("WWWWWWWW", rect, format);
    return PixelsOf(target, kRed);
  };
  const RECT clipped = ink_of({0, 0}, DT_SINGLELINE);
  EXPECT_LE(clipped.right, 20);
  const RECT free = ink_of({0, 0}, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(free.right, 40);
  const RECT moved = ink_of({5, 7}, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(moved.left, free.left + 5);
  EXPECT_EQ(moved.top, free.top + 7);
  EXPECT_EQ(moved.right, free.right + 5);
}

TEST(DrawTextTest, APositiveHeightIsTheCellAndANegativeOneTheCharacters) {
  Bitmap target(400, 200, kWhite);
  DeviceContext dc(target);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kBlue);
  for (const char* face : {"NanumGothic", "DejaVu Sans"}) {
    SCOPED_TRACE(face);
    // Lines follow each other at a positive height.
    dc.SelectFont({.face = face, .height = 18});
    EXPECT_EQ(dc.GetTextExtent("Hg").cy, 18);
    RECT three{0, 0, 400, 200};
    EXPECT_EQ(dc.DrawText("a\nb\nc", three, DT_CALCRECT), 54);
    const auto ink_height = [&](const Font& font) {
      // Assigning a fresh bitmap to the same object wipes the previous letter while `dc` goes on
      // drawing into `target`, with the colour and mode set once at the top. Without it the ink of
      // both sizes would be measured together.
      target = Bitmap(400, 200, kWhite);
      dc.SelectFont(font);
      RECT rect{0, 0, 400, 200};
      dc.DrawText("H", rect, DT_LEFT);
      return PixelsOf(target, kBlue).Height();
    };
    // A capital stands about 0.7 of the characters' height: at a character
    // height of 18 some 13 pixels, in a cell of 18 (a character height near
    // 15.5) some 11.
    const int cell = ink_height({.face = face, .height = 18});
    const int character = ink_height({.face = face, .height = -18});
    EXPECT_LT(cell, character);
    EXPECT_NEAR(character, 13, 1);
    EXPECT_NEAR(cell, 11, 1);
    dc.SelectFont({.face = face, .height = -18});
    EXPECT_GT(dc.GetTextExtent("Hg").cy, 18) << "the cell of a character height holds more";
  }
  EXPECT_EQ(DefaultGuiFont().height, -12);
}

TEST(PngTest, SavedPictureIsAPngFile) {
  const Bitmap picture(3, 2, kRed);
  ASSERT_TRUE(picture.SavePng("C:\\snap\\red.png").ok());
  const auto bytes = ReadWholeFile("C:\\snap\\red.png");
  ASSERT_TRUE(bytes.ok());
  // These eight bytes are the fixed PNG signature. They test the container only; the pixels are
  // not decoded again.
  EXPECT_EQ(bytes->substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(Bitmap().EncodePng(), "");
}

}  // namespace
}  // namespace winport
