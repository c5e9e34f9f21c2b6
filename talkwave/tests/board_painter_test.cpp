// The board's shapes drawn on the raster, checked at exact pixels, and the
// shape list's icons, texts and pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_painter.h"
#include "board_records.h"
#include "board_shapes.h"
#include "jpeg_picture.h"
#include "resources.h"

namespace talkwave {
namespace {

using broadcast_sim::BoardShape;
using winport::RGB;

// Checks how board shapes are drawn by rendering them to a small bitmap and reading single pixels.
// Most tests describe a shape as a sender would, encode it, parse it back and turn it into a list
// entry, so the message format is exercised along with the drawing. Line ends, text boxes and JPEG
// decoding are also checked directly, without a raster. The last test follows the shape list as
// icons are added and removed.
constexpr winport::COLORREF kWhite = RGB(255, 255, 255);
constexpr winport::COLORREF kRed = RGB(255, 0, 0);
constexpr winport::COLORREF kGreen = RGB(0, 255, 0);

// Two types share the name BoardShape: the parameter is the simulator's description, the result
// the board's own shape, hence the qualified name. A parse failure is only recorded, since an
// ASSERT cannot be used in a function that returns a value.
talkwave::BoardShape Shape(const BoardShape& sent) {
  const BoardCommand command = ParseBoardMessage(broadcast_sim::EncodeBoardShape(sent));
  EXPECT_EQ(command.kind, BoardCommand::Kind::kAddShape);
  return MakeBoardShape(command.shape);
}

// Shapes are painted in the order given, so a later one covers an earlier one. The raster is 40 x
// 30 and the offset is subtracted from board coordinates.
winport::Bitmap Render(std::initializer_list<BoardShape> sent, winport::POINT offset = {}) {
  ShapeList list;
  for (const BoardShape& shape : sent) list.Add(Shape(shape));
  return RenderBoard(list, {40, 30}, offset, LoadIcon(IDI_BOARD_POINTER));
}

TEST(BoardPainterTest, RectanglesOutlineWithThePenAndFillWithTheBrush) {
  const winport::Bitmap both = Render({{.tag = 1, .left = 2, .top = 3, .right = 12, .bottom = 9,
                                        .pen_colour = kRed, .brush = true, .brush_colour = kGreen}});
  EXPECT_EQ(both.GetPixel(2, 3), kRed);
  EXPECT_EQ(both.GetPixel(11, 8), kRed);
  EXPECT_EQ(both.GetPixel(5, 5), kGreen);
  EXPECT_EQ(both.GetPixel(12, 9), kWhite);  // right and bottom are outside

  // Pen flag 0 and brush flag 1: filled without an outline.
  const winport::Bitmap fill_only = Render({{.tag = 1, .left = 2, .top = 3, .right = 12, .bottom = 9,
                                             .pen = false, .pen_colour = kRed, .brush = true, .brush_colour = kGreen}});
  EXPECT_EQ(fill_only.GetPixel(2, 3), kGreen);
  EXPECT_EQ(fill_only.GetPixel(11, 8), kGreen);

  // Scrolled by (2, 3): the shape moves up and left.
  const winport::Bitmap scrolled =
      Render({{.tag = 1, .left = 2, .top = 3, .right = 12, .bottom = 9, .pen_colour = kRed}}, {2, 3});
  // The corner (2, 3) lands on (0, 0). Without a brush the inside stays unpainted, so (2, 3), now
  // inside the rectangle, is white.
  EXPECT_EQ(scrolled.GetPixel(0, 0), kRed);
  EXPECT_EQ(scrolled.GetPixel(2, 3), kWhite);
}

TEST(BoardPainterTest, EllipsesAndRoundRectanglesCutTheirCorners) {
  const winport::Bitmap ellipse = Render({{.tag = 3, .left = 0, .top = 0, .right = 20, .bottom = 10,
                                           .pen_colour = kRed, .brush = true, .brush_colour = kGreen}});
  EXPECT_EQ(ellipse.GetPixel(0, 0), kWhite);
  EXPECT_EQ(ellipse.GetPixel(10, 5), kGreen);
  EXPECT_EQ(ellipse.GetPixel(10, 0), kRed);
  // Only the corners are rounded, so the middles of the top and left edges, (10, 0) and (0, 10),
  // still carry the outline.
  const winport::Bitmap round = Render({{.tag = 2, .left = 0, .top = 0, .right = 20, .bottom = 20,
                                         .pen_colour = kRed, .corner_width = 8, .corner_height = 8}});
  EXPECT_EQ(round.GetPixel(0, 0), kWhite);
  EXPECT_EQ(round.GetPixel(10, 0), kRed);
  EXPECT_EQ(round.GetPixel(0, 10), kRed);
}

TEST(BoardPainterTest, LinesArePulledInByThePenWidth) {
  struct Case {
    winport::RECT rect;
    int width;
    winport::POINT from, to;
  };
  // The expected ends fit a shift of half the pen width along the line, with every coordinate then
  // rounded up. Width 3 gives 1.5 and 98.5, hence 2 and 99. The steep line of width 1 gives about
  // (10.12, 49.51) and (19.88, 10.49), hence (11, 50) and (20, 11).
  const Case cases[] = {
      {{0, 0, 100, 0}, 4, {2, 0}, {98, 0}},
      {{100, 0, 0, 0}, 4, {98, 0}, {2, 0}},
      {{0, 0, 100, 0}, 3, {2, 0}, {99, 0}},
      {{10, 50, 20, 10}, 1, {11, 50}, {20, 11}},
  };
  for (const Case& test : cases) {
    ShapeRecord line;
    line.tag = kTagLine;
    line.rect = test.rect;
    line.pen.width_x = line.pen.width_y = test.width;
    const auto [from, to] = LineEnds(line);
    EXPECT_EQ(from, test.from);
    EXPECT_EQ(to, test.to);
  }
  // The ends are pulled in to 1 and 20, and the end point itself is not drawn, so the ink covers
  // columns 1 to 19.
  const winport::Bitmap drawn = Render({{.tag = 4, .left = 0, .top = 5, .right = 20, .bottom = 5, .pen_colour = kRed}});
  EXPECT_EQ(drawn.GetPixel(0, 5), kWhite);
  EXPECT_EQ(drawn.GetPixel(1, 5), kRed);
  EXPECT_EQ(drawn.GetPixel(19, 5), kRed);
  EXPECT_EQ(drawn.GetPixel(20, 5), kWhite);
}

TEST(BoardPainterTest, PolylinesPenEraserAndMarker) {
  const winport::Bitmap pen =
      Render({{.tag = 5, .pen_colour = kRed, .points = {{2, 2}, {10, 2}, {10, 8}}}});
  EXPECT_EQ(pen.GetPixel(5, 2), kRed);
  EXPECT_EQ(pen.GetPixel(10, 5), kRed);
  // The polyline stays open and unfilled, even though its points span a corner.
  EXPECT_EQ(pen.GetPixel(5, 5), kWhite);

  // The eraser draws white and 15 wide whatever its pen says.
  const winport::Bitmap eraser =
      Render({{.tag = 1, .left = 0, .top = 0, .right = 40, .bottom = 30, .pen = false, .brush = true,
               .brush_colour = kGreen},
              {.tag = 6, .pen_width = 1, .pen_colour = kRed, .points = {{0, 15}, {39, 15}}}});
  EXPECT_EQ(eraser.GetPixel(20, 15), kWhite);
  EXPECT_EQ(eraser.GetPixel(20, 8), kWhite);   // 7 rows above the line
  EXPECT_EQ(eraser.GetPixel(20, 22), kWhite);  // 7 rows below
  EXPECT_EQ(eraser.GetPixel(20, 7), kGreen);
  EXPECT_EQ(eraser.GetPixel(20, 23), kGreen);

  // The marker mixes pure blue by XOR: white turns yellow, and each pixel
  // is mixed once even where the polyline doubles back.
  const winport::Bitmap marker =
      Render({{.tag = 7, .pen_colour = kRed, .points = {{5, 15}, {30, 15}, {10, 15}}}});
  EXPECT_EQ(marker.GetPixel(20, 15), RGB(255, 255, 0));
  EXPECT_EQ(marker.GetPixel(20, 25), kWhite);
}

TEST(BoardPainterTest, HatchesAndPenStylesDrawAsTheRecordsCarryThem) {
  // Brush style 2 with a cross hatch: lines every 8 pixels, the rest left
  // in the background colour (white); a hatch the board does not know fills.
  const winport::Bitmap hatched =
      Render({{.tag = 1, .left = 0, .top = 0, .right = 20, .bottom = 20, .pen = false, .brush = true,
               .brush_colour = kGreen, .brush_style = 2, .brush_hatch = 4}});
  // Columns 0 and 8 and row 16 lie on the hatch lines, which fall on multiples of 8. Neither
  // coordinate of (5, 5) or (3, 12) does, so those keep the background.
  EXPECT_EQ(hatched.GetPixel(0, 5), kGreen);
  EXPECT_EQ(hatched.GetPixel(8, 5), kGreen);
  EXPECT_EQ(hatched.GetPixel(5, 16), kGreen);
  EXPECT_EQ(hatched.GetPixel(5, 5), kWhite);
  EXPECT_EQ(hatched.GetPixel(3, 12), kWhite);
  const winport::Bitmap unknown_hatch =
      Render({{.tag = 1, .left = 0, .top = 0, .right = 20, .bottom = 20, .pen = false, .brush = true,
               .brush_colour = kGreen, .brush_style = 2, .brush_hatch = 9}});
  EXPECT_EQ(unknown_hatch.GetPixel(5, 5), kGreen);

  // A dotted line (pen style 2): three pixels on, three off, from its
  // pulled-in start.
  const winport::Bitmap dotted = Render(
      {{.tag = 4, .left = 0, .top = 10, .right = 40, .bottom = 10, .pen_style = 2, .pen_colour = kRed}});
  std::string drawn;
  for (int x = 0; x < 14; ++x) drawn += dotted.GetPixel(x, 10) == kRed ? 'x' : '.';
  // The start at 0 is pulled in to 1, leaving column 0 white; columns 1 to 3 and 7 to 9 are drawn,
  // and 13 begins the next dot.
  EXPECT_EQ(drawn, ".xxx...xxx...x");
  // A dashed outline: not every pixel of the top edge is the pen's.
  const winport::Bitmap dashed = Render({{.tag = 1, .left = 0, .top = 0, .right = 40, .bottom = 30, .pen_style = 1,
                                          .pen_colour = kRed}});
  int red = 0;
  for (int x = 0; x < 40; ++x) red += dashed.GetPixel(x, 0) == kRed;
  // The bounds only ask for more dash than gap, without fixing the exact pattern.
  EXPECT_GT(red, 20);
  EXPECT_LT(red, 40);
}

TEST(BoardPainterTest, TextLinesFollowEachOtherAtTheFontsHeight) {
  ShapeList list;
  // An "I" is one unbroken stroke from top to bottom, so each text line gives a single run of
  // inked rows.
  list.Add(Shape({.tag = 8, .left = 10, .top = 0, .right = 90, .bottom = 99, .pen_colour = kRed,
                  .text = "I\nI\nI"}));
  const winport::Bitmap drawn = RenderBoard(list, {100, 100}, {}, LoadIcon(IDI_BOARD_POINTER));
  // The first row of each line's ink.
  std::vector<int> tops;
  bool inked_before = false;
  for (int y = 0; y < drawn.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < drawn.width(); ++x) inked = inked || drawn.GetPixel(x, y) == kRed;
    // A line's top is an inked row with a blank one above it; this relies on a gap between the
    // lines.
    if (inked && !inked_before) tops.push_back(y);
    inked_before = inked;
  }
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_EQ(tops[1] - tops[0], 18);
  EXPECT_EQ(tops[2] - tops[1], 18);
}

TEST(BoardPainterTest, TextBoxIsMadeFromTheRecordsRectangle) {
  const talkwave::BoardShape text =
      Shape({.tag = 8, .left = 100, .top = 100, .right = 200, .bottom = 150, .text = "x"});
  // The record's rectangle is already changed from the one sent: 5 wider at left and right, 5
  // smaller at top and bottom. The text box then adds 4 on every side: 95 - 4 = 91 and 105 - 4 =
  // 101.
  EXPECT_EQ(TextBox(text), (winport::RECT{91, 101, 209, 149}));
  EXPECT_EQ(text.record.rect, (winport::RECT{95, 105, 205, 145}));

  // Windows-1252 text draws in the pen's colour, transparently.
  const winport::Bitmap drawn = Render({{.tag = 9, .left = 5, .top = 0, .right = 40, .bottom = 30,
                                         .pen_colour = kRed, .text = "\xC6\xC6\xC6"}});
  int red = 0, other = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const winport::COLORREF c = drawn.GetPixel(x, y);
      red += c == kRed;
      other += c != kRed && c != kWhite;
    }
  }
  EXPECT_GT(red, 0);
  EXPECT_EQ(other, 0);  // drawn without anti-aliasing or a background
}

TEST(BoardPainterTest, PicturesDecodeAndDrawAtTheIntersectionOfTheirRectangles) {
  const std::string jpeg = broadcast_sim::SolidJpeg(8, 6, kGreen);
  const winport::Bitmap decoded = DecodeJpeg(jpeg);
  ASSERT_EQ(decoded.width(), 8);
  ASSERT_EQ(decoded.height(), 6);

  // The two rectangles meet from (15, 12) to (300, 300), far larger than the 8 x 6 picture, which
  // is drawn at its own size and not stretched.
  const BoardShape sent{.tag = 10, .left = 10, .top = 10, .right = 300, .bottom = 300, .second_left = 15,
                        .second_top = 12, .second_right = 400, .second_bottom = 400, .jpeg = jpeg};
  const winport::Bitmap drawn = Render({sent}, {3, 2});
  // At (15, 12) minus the scroll offset (3, 2): (12, 10) to (19, 15).
  EXPECT_EQ(drawn.GetPixel(11, 10), kWhite);
  EXPECT_EQ(drawn.GetPixel(12, 9), kWhite);
  EXPECT_EQ(drawn.GetPixel(20, 16), kWhite);
  for (const winport::POINT p : {winport::POINT{12, 10}, winport::POINT{19, 15}}) {
    const winport::COLORREF c = drawn.GetPixel(p.x, p.y);
    // JPEG is lossy, so the green may be off by up to 8 in these channels.
    EXPECT_LE(winport::GetRValue(c), 8);
    EXPECT_GE(winport::GetGValue(c), 247);
  }

  // A picture that does not decode stays and draws nothing.
  const winport::Bitmap broken = Render({{.tag = 11, .left = 0, .top = 0, .right = 40, .bottom = 30,
                                          .jpeg = jpeg.substr(0, 20)}});
  EXPECT_EQ(broken, winport::Bitmap(40, 30, kWhite));
}

TEST(BoardPainterTest, JpegDecodingRefusesWhatItCannotRead) {
  std::string huge = broadcast_sim::SolidJpeg(8, 8, kRed);
  // The frame header's height and width (after FF C0, length, precision).
  const std::size_t sof = huge.find("\xFF\xC0");
  // Without the marker the writes below would land outside the string.
  ASSERT_NE(sof, std::string::npos);
  // Both sizes are stored high byte first, so each becomes 0x7FFF, 32767. That claims about a
  // billion pixels, and the decoder must answer with an empty bitmap.
  huge[sof + 5] = huge[sof + 7] = '\x7F';
  huge[sof + 6] = huge[sof + 8] = '\xFF';
  EXPECT_TRUE(DecodeJpeg(huge).empty());
  EXPECT_TRUE(DecodeJpeg("").empty());
  EXPECT_TRUE(DecodeJpeg("not a picture at all").empty());
}

TEST(ShapeListTest, OnlyTheLastIconIsActiveAndRemovingItRevivesThePrevious) {
  ShapeList list;
  list.Add(Shape({.tag = 0, .left = 1, .top = 1}));
  list.Add(Shape({.tag = 0, .left = 8, .top = 4}));
  const winport::Icon pointer = LoadIcon(IDI_BOARD_POINTER);
  // The expected colour is read from the icon itself, so the test does not depend on a fixed
  // value.
  const winport::COLORREF arrow = pointer.colour.GetPixel(2, 5);
  // The list is captured by reference, so each call paints it as it stands at that moment.
  const auto draw = [&] { return RenderBoard(list, {40, 30}, {}, pointer); };
  // The second icon starts at column 8 and cannot cover (3, 6), so white here shows that the first
  // icon is not painted.
  EXPECT_EQ(draw().GetPixel(1 + 2, 1 + 5), kWhite);
  EXPECT_EQ(draw().GetPixel(8 + 2, 4 + 5), arrow);
  // Normalised, the rectangle is (0, 0, 8, 4); it comes back 20 pixels larger on every side.
  EXPECT_EQ(list.RemoveLast(), (winport::RECT{-20, -20, 28, 24}));  // (8, 4, 0, 0) normalised
  EXPECT_EQ(draw().GetPixel(1 + 2, 1 + 5), arrow);
  list.RemoveLast();
  // Removing from an empty list is allowed and gives an empty rectangle.
  EXPECT_EQ(list.RemoveLast(), winport::RECT{});
  EXPECT_EQ(draw(), winport::Bitmap(40, 30, kWhite));
}

}  // namespace
}  // namespace talkwave
