// The board's tools driven by mouse messages through the view, the shapes
// they leave and the pixels painted; the areas the board asks to paint.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board_dialog.h"
#include "board_geometry.h"
#include "board_painter.h"
#include "board_records.h"
#include "board_tools.h"
#include "resources.h"
#include "winport/os/file.h"
#include "winport/ui/input.h"
#include "winport/ui/message_loop.h"
#include "winport/base/messages.h"
#include "winport/base/paint_messages.h"
#include "winport/base/rect.h"
#include "winport/ui/window.h"

namespace talkwave {
namespace {

using winport::POINT;
using winport::RECT;
using winport::RGB;

constexpr winport::COLORREF kWhite = RGB(255, 255, 255);
constexpr winport::COLORREF kBlack = RGB(0, 0, 0);
// The view covers the popup's client area: the board's size plus 4 each way.
constexpr int kViewWidth = 204;
constexpr int kViewHeight = 154;

// GoogleTest builds a new fixture for each test, so each starts with an empty board. Cases looped
// inside one test share the board and have to clear it themselves.
class BoardToolsTest : public ::testing::Test {
 protected:
  // The size travels packed in one value, width 200 in the low word and height 150 in the high
  // word.
  void SetUp() override { board_.Create(winport::MAKELONG(200, 150)); }

  void Send(winport::UINT message, int x, int y, winport::WPARAM keys = 0) {
    // SendMessage returns after the view has handled the message, so a test can check the board on
    // the next line without running a message loop.
    winport::SendMessage(board_.view(), message, keys, winport::MAKELPARAM_POINT(x, y));
  }
  // The extra keys are added to MK_LBUTTON, which is how a click with Shift held reaches the view.
  void Down(int x, int y, winport::WPARAM keys = 0) { Send(winport::WM_LBUTTONDOWN, x, y, winport::MK_LBUTTON | keys); }
  void Move(int x, int y) { Send(winport::WM_MOUSEMOVE, x, y, winport::MK_LBUTTON); }
  // By the time the button-up message is sent the button is no longer held, so its key flags are
  // zero.
  void Up(int x, int y) { Send(winport::WM_LBUTTONUP, x, y); }
  void Click(int x, int y, winport::WPARAM keys = 0) {
    Down(x, y, keys);
    Up(x, y);
  }
  void Drag(POINT from, POINT to) {
    Down(from.x, from.y);
    Move(to.x, to.y);
    Up(to.x, to.y);
  }
  void Feed(const broadcast_sim::BoardShape& shape) { FeedMessage(broadcast_sim::EncodeBoardShape(shape)); }
  // Goes through the same fragment joining as server data: the message is cut into 64-byte pieces
  // under a new id, and the board acts once the last piece is in. The counter is raised before
  // use, so the first id is 1.
  void FeedMessage(const std::string& message) {
    for (const std::string& fragment : broadcast_sim::SplitBoardMessage(message, ++message_id_, 64)) {
      board_.AppendFragment({reinterpret_cast<const std::uint8_t*>(fragment.data()), fragment.size()});
    }
  }
  // Drops the selection with the select tool, so no handle covers a pixel.
  void Deselect() {
    // The click lands on the last pixel of the 200 by 150 board and drops the selection only if no
    // shape lies there. The former tool is put back so that a caller can go on with it.
    const int tool = board_.tool();
    board_.SetTool(kSelectTool);
    Click(199, 149);
    board_.SetTool(tool);
  }
  // One flag for each shape in the order of the board's list, so the expected vectors also check
  // how many shapes there are.
  std::vector<bool> Selection() const {
    std::vector<bool> selected;
    for (const BoardShape& shape : board_.shapes()) selected.push_back(shape.selected);
    return selected;
  }
  // Reading the update rectangle does not validate it, so the area is still waiting to be painted
  // afterwards.
  RECT UpdateArea() const {
    RECT area;
    winport::GetUpdateRect(board_.view(), &area);
    return area;
  }

  BoardDialog board_;
  std::uint32_t message_id_ = 0;
};

TEST_F(BoardToolsTest, ShapeToolsMakeTheirShapeByDraggingItsSecondCorner) {
  struct Case {
    int tool;
    std::uint16_t tag;
    std::vector<POINT> black;
    std::vector<POINT> white;
  };
  // The right and bottom edges are exclusive: the rectangle to (70, 50) has its last black pixel
  // at (69, 49), and (70, 50) stays white. The round rectangle's corner of 16 rounds off 8 pixels,
  // so (10, 10) is white while (25, 10) lies on the straight edge. The ellipse touches its
  // rectangle at the middles of its sides, x = (10 + 70) / 2 = 40 and y = (10 + 50) / 2 = 30.
  const Case cases[] = {
      {kLineTool, kTagLine, {{11, 11}, {69, 49}}, {{10, 10}, {40, 10}}},
      {kRectangleTool, kTagRectangle, {{10, 10}, {25, 10}, {69, 49}}, {{25, 30}, {70, 50}}},
      {kRoundRectTool, kTagRoundRect, {{25, 10}, {10, 30}}, {{10, 10}, {25, 30}}},
      {kEllipseTool, kTagEllipse, {{40, 10}, {10, 30}}, {{10, 10}, {25, 30}}},
  };
  for (const Case& test : cases) {
    board_.Clear();
    // The tool has to be set after Clear, because clearing the board puts the click tool back.
    board_.SetTool(test.tool);
    Down(10, 10);
    EXPECT_EQ(winport::GetCapture(), board_.view());
    Move(40, 30);
    // The second move must replace the corner set by the first; the rectangle checked below ends
    // at (70, 50), not at (40, 30).
    Move(70, 50);
    Up(70, 50);
    EXPECT_EQ(winport::GetCapture(), 0u);
    const std::vector<BoardShape> shapes = board_.shapes();
    ASSERT_EQ(shapes.size(), 1u) << test.tool;
    const ShapeRecord& made = shapes[0].record;
    EXPECT_EQ(made.tag, test.tag);
    EXPECT_EQ(made.rect, (RECT{10, 10, 70, 50}));
    EXPECT_TRUE(made.has_pen);
    EXPECT_EQ(made.pen, (RecordPen{.style = 0, .width_x = 1, .width_y = 1, .colour = kBlack}));
    EXPECT_FALSE(made.has_brush);
    EXPECT_TRUE(shapes[0].selected);
    EXPECT_EQ(board_.tool(), test.tool) << "the tool stays";

    // The top-left handle is an inverted square: white turns black.
    EXPECT_EQ(board_.Snapshot().GetPixel(7, 7), kBlack);
    // Handles invert the pixels under them, which would upset the colour checks at the corners.
    Deselect();
    const winport::Bitmap drawn = board_.Snapshot();
    for (const POINT p : test.black) EXPECT_EQ(drawn.GetPixel(p.x, p.y), kBlack) << test.tool << " " << p.x << "," << p.y;
    for (const POINT p : test.white) EXPECT_EQ(drawn.GetPixel(p.x, p.y), kWhite) << test.tool << " " << p.x << "," << p.y;
  }
  // The shape left from the loop is the ellipse, which carries the 16 by 16 corner as well
  // although it draws none.
  EXPECT_EQ(board_.shapes()[0].record.corner, (winport::SIZE{16, 16}));

  // A click without a drag leaves nothing.
  board_.Clear();
  board_.SetTool(kRectangleTool);
  // Down and up at the same point span no area, so the shape is taken off the board again. The
  // snapshot below also shows that no handle is left behind.
  Click(30, 30);
  EXPECT_EQ(board_.shape_count(), 0u);
  EXPECT_EQ(board_.Snapshot(), winport::Bitmap(kViewWidth, kViewHeight, kWhite));

  // An id without a tool takes no mouse at all.
  board_.SetTool(1);
  Down(10, 10);
  EXPECT_EQ(winport::GetCapture(), 0u);
  Move(30, 30);
  Up(30, 30);
  EXPECT_EQ(board_.shape_count(), 0u);
}

TEST_F(BoardToolsTest, SelectToolSelectsKeepsWithShiftMovesAndResizes) {
  Feed({.tag = 1, .left = 10, .top = 10, .right = 50, .bottom = 40});
  Feed({.tag = 1, .left = 60, .top = 10, .right = 100, .bottom = 40});
  board_.SetTool(kSelectTool);
  // The rectangles have no brush, yet a press inside the outline hits them.
  Click(20, 20);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
  Click(70, 20);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true})) << "without Shift the other is dropped";
  Click(20, 20, winport::MK_SHIFT);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
  Click(30, 30);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true})) << "a click on the selection keeps it";
  Click(150, 100);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false}));

  // Dragging a shape moves it alone.
  Drag({20, 20}, {25, 27});
  EXPECT_EQ(board_.shapes()[0].record.rect, (RECT{15, 17, 55, 47}));
  EXPECT_EQ(board_.shapes()[1].record.rect, (RECT{60, 10, 100, 40}));
  // Its bottom-right handle resizes it; the top-middle one moves the top.
  Drag({56, 48}, {80, 60});
  EXPECT_EQ(board_.shapes()[0].record.rect, (RECT{15, 17, 80, 60}));
  // The top-middle handle lies at x = (15 + 80) / 2 = 47 and changes only the top, which goes to
  // the mouse's y of 5.
  Drag({47, 16}, {47, 5});
  EXPECT_EQ(board_.shapes()[0].record.rect, (RECT{15, 5, 80, 60}));
  EXPECT_EQ(board_.tool(), kSelectTool);
  EXPECT_EQ(winport::GetCapture(), 0u);

  const winport::Bitmap drawn = board_.Snapshot();
  EXPECT_EQ(drawn.GetPixel(30, 5), kBlack);  // the moved top edge
  EXPECT_EQ(drawn.GetPixel(30, 10), kWhite);
  // The bottom-right handle, inverted before the shape is drawn over it.
  EXPECT_EQ(drawn.GetPixel(82, 62), kBlack);
  // Two pixels inside the corner at (80, 60) is still handle, and four pixels inside, at (76, 56),
  // is not.
  EXPECT_EQ(drawn.GetPixel(78, 58), kBlack);
  EXPECT_EQ(drawn.GetPixel(76, 56), kWhite);
}

TEST_F(BoardToolsTest, ClickToolMovesOnlyWhatIsSelected) {
  Feed({.tag = 1, .left = 10, .top = 10, .right = 50, .bottom = 40});
  Feed({.tag = 2, .left = 60, .top = 10, .right = 100, .bottom = 40});
  ASSERT_EQ(board_.tool(), kClickTool);
  // Nothing is selected, and unlike the select tool the click tool does not select what it presses
  // on.
  Drag({20, 20}, {30, 30});
  EXPECT_EQ(board_.shapes()[0].record.rect, (RECT{10, 10, 50, 40})) << "the listener moves nothing";

  board_.SetTool(kSelectTool);
  // The selection made with the select tool outlasts the change of tool, so the click tool can
  // then move the shape by (2, 3).
  Click(70, 20);
  board_.SetTool(kClickTool);
  Drag({70, 20}, {72, 23});
  EXPECT_EQ(board_.shapes()[1].record.rect, (RECT{62, 13, 102, 43}));
  // The round rectangle's ninth handle sets its corners.
  const POINT corner = HandlePoint(board_.shapes()[1], 9);
  EXPECT_EQ(corner, (POINT{94, 21}));
  // The ninth handle sits half the corner size in from the right and down from the top: (102 - 8,
  // 13 + 8) = (94, 21) for a corner of 16. At (82, 33) the distances are 20 and 20, and doubling
  // them gives the corner of 40 by 40.
  Drag(corner, {82, 33});
  EXPECT_EQ(board_.shapes()[1].record.corner, (winport::SIZE{40, 40}));
  EXPECT_EQ(board_.shapes()[0].record.rect, (RECT{10, 10, 50, 40}));
  // The press is on the first rectangle, which is not selected, so the second stays where it is
  // although it is still selected.
  Drag({20, 20}, {30, 30});
  EXPECT_EQ(board_.shapes()[1].record.rect, (RECT{62, 13, 102, 43})) << "a drag off the selection moves nothing";
}

TEST_F(BoardToolsTest, IconToolPlacesTheActivePointer) {
  Feed({.tag = 0, .left = 100, .top = 100, .right = 132, .bottom = 132});
  board_.SetTool(kIconTool);
  Down(40, 30);
  EXPECT_EQ(board_.shape_count(), 1u) << "placed on button up";
  Up(40, 30);
  const std::vector<BoardShape> shapes = board_.shapes();
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[1].record.tag, kTagIcon);
  // The click gives the top-left corner, and the icon's 32 by 32 size gives the rest.
  EXPECT_EQ(shapes[1].record.rect, (RECT{40, 30, 72, 62}));
  // One icon at a time is the active pointer: placing a new one takes the flag from the one the
  // server sent, which stays in the list but is no longer drawn.
  EXPECT_FALSE(shapes[0].active);
  EXPECT_TRUE(shapes[1].active);

  Deselect();
  const winport::Icon pointer = LoadIcon(IDI_BOARD_POINTER);
  const winport::Bitmap drawn = board_.Snapshot();
  // The pixel at (2, 5) of the icon must appear at the same offset from the shape's corner, so the
  // icon is drawn without scaling.
  EXPECT_EQ(drawn.GetPixel(40 + 2, 30 + 5), pointer.colour.GetPixel(2, 5));
  EXPECT_EQ(drawn.GetPixel(100 + 2, 100 + 5), kWhite) << "the server's pointer is no longer drawn";
}

TEST_F(BoardToolsTest, PolylineToolsAddPointsUntilTheFirstIsClickedAgain) {
  const struct {
    int tool;
    std::uint16_t tag;
  } cases[] = {{kPenTool, kTagPen}, {kEraserTool, kTagEraser}, {kMarkerTool, kTagMarker}};
  for (const auto& test : cases) {
    // The previous round ends with a polyline still open at (100, 100); clearing removes it, so
    // this round's first click starts a new one.
    board_.Clear();
    board_.SetTool(test.tool);
    Click(10, 10);
    Move(40, 12);
    Click(40, 10);
    Move(40, 40);
    Click(40, 40);
    // The dragging tools let go of the mouse on button up, but here the capture must last between
    // clicks until the polyline is closed.
    EXPECT_EQ(winport::GetCapture(), board_.view()) << "held while the polyline is open";
    Move(12, 11);
    Click(12, 11);  // within the first point's handle
    EXPECT_EQ(winport::GetCapture(), 0u);
    std::vector<BoardShape> shapes = board_.shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].record.tag, test.tag);
    // The closing click was at (12, 11), yet the last point is a copy of the first, so the outline
    // meets exactly.
    EXPECT_EQ(shapes[0].record.points, (std::vector<POINT>{{10, 10}, {40, 10}, {40, 40}, {10, 10}}));
    // The record's rectangle is the bounding box of the points.
    EXPECT_EQ(shapes[0].record.rect, (RECT{10, 10, 40, 40}));
    // The next click starts another polyline.
    Click(100, 100);
    EXPECT_EQ(board_.shape_count(), 2u);
  }

  // The pen's polyline, drawn.
  board_.Clear();
  board_.SetTool(kPenTool);
  for (const POINT p : {POINT{10, 10}, POINT{60, 10}, POINT{60, 60}, POINT{10, 10}}) {
    Move(p.x, p.y);
    Click(p.x, p.y);
  }
  Deselect();
  const winport::Bitmap drawn = board_.Snapshot();
  EXPECT_EQ(drawn.GetPixel(30, 10), kBlack);
  EXPECT_EQ(drawn.GetPixel(60, 30), kBlack);
  EXPECT_EQ(drawn.GetPixel(35, 35), kBlack);
  // The point lies inside the triangle, whose slanted side runs from (60, 60) to (10, 10); it
  // stays white because the polyline is not filled.
  EXPECT_EQ(drawn.GetPixel(40, 20), kWhite);
}

TEST_F(BoardToolsTest, TextAndPictureToolsPlaceOneThenHandOverToSelect) {
  board_.SetToolText("Hi");
  board_.SetTool(kTextTool);
  // Dragged from the bottom right to the top left, so the stored rectangle shows that the corners
  // are put in order.
  Drag({110, 40}, {10, 10});
  std::vector<BoardShape> shapes = board_.shapes();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].record.tag, kTagText);
  EXPECT_EQ(shapes[0].record.rect, (RECT{10, 10, 110, 40}));
  EXPECT_EQ(shapes[0].record.text, "Hi");
  EXPECT_TRUE(shapes[0].selected);
  EXPECT_EQ(board_.tool(), kSelectTool);

  board_.SetTool(kText2Tool);
  // A click without a drag still places a text, with a default size of 100 by 20: (20 + 100, 60 +
  // 20) = (120, 80). The rectangle tool leaves nothing in the same case.
  Click(20, 60);
  EXPECT_EQ(board_.shapes()[1].record.rect, (RECT{20, 60, 120, 80}));
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true}));

  constexpr winport::COLORREF kGreen = RGB(0, 255, 0);
  // The file has to exist before the path is set, since setting it fails for a picture that is
  // missing, as the last check shows.
  ASSERT_TRUE(winport::WriteFileAtomically("C:\\board\\green.jpg", broadcast_sim::SolidJpeg(8, 6, kGreen),
                                           winport::FileMode::kShared).ok());
  ASSERT_TRUE(board_.SetPicturePath("C:\\board\\green.jpg"));
  board_.SetTool(kPictureTool);
  Click(120, 90);
  shapes = board_.shapes();
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[2].record.tag, kTagPicture);
  // A click gives the picture its own size of 8 by 6 pixels: 120 + 8 = 128 and 90 + 6 = 96.
  EXPECT_EQ(shapes[2].record.rect, (RECT{120, 90, 128, 96}));
  EXPECT_EQ(shapes[2].record.second, shapes[2].record.rect);
  EXPECT_EQ(board_.tool(), kSelectTool);
  Deselect();
  const winport::COLORREF placed = board_.Snapshot().GetPixel(124, 93);
  // JPEG is lossy, so the pure green may come back a few steps off; 8 of 255 are allowed.
  EXPECT_LE(winport::GetRValue(placed), 8);
  EXPECT_GE(winport::GetGValue(placed), 247);

  // Without a picture nothing is placed; clearing forgets the picture.
  board_.Clear();
  EXPECT_EQ(board_.tool(), kClickTool);
  board_.SetTool(kPicture2Tool);
  Click(10, 10);
  EXPECT_EQ(board_.shape_count(), 0u);
  // The tool hands over to select even when it had nothing to place.
  EXPECT_EQ(board_.tool(), kSelectTool);
  EXPECT_FALSE(board_.SetPicturePath("C:\\board\\missing.jpg"));
}

TEST_F(BoardToolsTest, TheServerDeletingTheShapeUnderTheMouseEndsTheTool) {
  board_.SetTool(kRectangleTool);
  Down(10, 10);
  Move(30, 30);
  // The rectangle joins the board's list while it is still being dragged, so the server's
  // delete-last command removes the very shape the mouse is holding.
  FeedMessage(broadcast_sim::EncodeBoardTag(kTagDeleteLast));
  EXPECT_EQ(board_.shape_count(), 0u);
  EXPECT_EQ(board_.tool(), kClickTool);
  EXPECT_EQ(winport::GetCapture(), 0u);
  // The rest of the drag must neither reach for the removed shape nor bring it back.
  Move(50, 50);
  Up(50, 50);
  EXPECT_EQ(board_.shape_count(), 0u);

  // A polyline the server deletes is not continued.
  board_.SetTool(kPenTool);
  Click(10, 10);
  FeedMessage(broadcast_sim::EncodeBoardTag(kTagDeleteLast));
  // Set again because the deletion leaves the click tool active, as the first half shows.
  board_.SetTool(kPenTool);
  Click(40, 40);
  ASSERT_EQ(board_.shape_count(), 1u);
  // The new polyline starts at its own click; a leftover from the deleted one would put (10, 10)
  // first.
  EXPECT_EQ(board_.shapes()[0].record.points.front(), (POINT{40, 40}));
}

TEST_F(BoardToolsTest, ChangesAskForTheirAreaAndPaintLater) {
  // Painting all that is waiting leaves the update area empty, so the next area read comes from
  // the fed shape alone.
  board_.Snapshot();
  EXPECT_EQ(UpdateArea(), RECT{});
  Feed({.tag = 1, .left = 10, .top = 10, .right = 20, .bottom = 20, .pen_colour = RGB(255, 0, 0)});
  // The rectangle's pixels with half the pen and the handles' squares.
  EXPECT_EQ(UpdateArea(), (RECT{6, 6, 25, 25}));
  // Delivers the waiting paint message, which paints the area and empties it.
  winport::PumpPending();
  EXPECT_EQ(UpdateArea(), RECT{});
  EXPECT_EQ(board_.Snapshot().GetPixel(10, 10), RGB(255, 0, 0));

  // Scrolled one column: the painted pixels move, the uncovered strip is asked for.
  winport::SendMessage(board_.view(), winport::WM_HSCROLL, winport::SB_LINERIGHT);
  EXPECT_EQ(UpdateArea(), (RECT{kViewWidth - 6, 0, kViewWidth, kViewHeight}));
  winport::SendMessage(board_.view(), winport::WM_VSCROLL, winport::SB_LINEDOWN);
  // The waiting strip moves up and joins the bottom one in one bounding rectangle.
  EXPECT_EQ(UpdateArea(), (RECT{0, 0, kViewWidth, kViewHeight}));
  // One column is 6 pixels and one line is 5, so the red corner at (10, 10) now shows at (4, 5).
  EXPECT_EQ(board_.Snapshot().GetPixel(4, 5), RGB(255, 0, 0));
  EXPECT_EQ(board_.Snapshot().GetPixel(3, 5), kWhite);

  // Removal asks for the rectangle enlarged by 20, in window coordinates.
  FeedMessage(broadcast_sim::EncodeBoardTag(kTagDeleteLast));
  // The rectangle 10 to 20 enlarged by 20 is -10 to 40 each way. Less the scroll of (6, 5) it
  // becomes (-16, -15, 34, 35), and the view's edge cuts the negative part to 0.
  EXPECT_EQ(UpdateArea(), (RECT{0, 0, 34, 35}));
  EXPECT_EQ(board_.Snapshot(), winport::Bitmap(kViewWidth, kViewHeight, kWhite));
}

TEST_F(BoardToolsTest, PaintingAPartDrawsWhatTheWholeBoardShowsThere) {
  // Each change painted on its own, so each area asked for must hold all it changed.
  board_.Snapshot();
  for (const broadcast_sim::BoardShape& shape : broadcast_sim::SampleBoard()) {
    Feed(shape);
    // Painting after each shape keeps the areas from merging; one that is too small would leave
    // old pixels behind for the final comparison.
    board_.Snapshot();
  }
  // An eraser whose points lie far outside its record's rectangle.
  Feed({.tag = 6, .left = 0, .top = 0, .right = 1, .bottom = 1, .points = {{150, 120}, {190, 140}}});
  board_.Snapshot();
  board_.SetTool(kSelectTool);
  Click(50, 40);
  board_.Snapshot();
  Click(150, 100, winport::MK_SHIFT);  // the line
  const ShapeList whole = [&] {
    ShapeList list;
    for (BoardShape shape : board_.shapes()) list.Add(std::move(shape));
    return list;
  }();
  // The reference is drawn in one pass from a copy of the shapes, so it does not depend on the
  // areas the view asked for.
  const winport::Bitmap expected = RenderBoard(whole, {kViewWidth, kViewHeight}, {}, LoadIcon(IDI_BOARD_POINTER));
  EXPECT_EQ(board_.Snapshot(), expected);
  // Tiles painted one by one, each skipping the shapes outside it.
  for (int y = 0; y < 150; y += 37) {
    for (int x = 0; x < 200; x += 45) {
      const RECT tile{x, y, x + 45, y + 37};
      winport::InvalidateRect(board_.view(), &tile, winport::TRUE);
      // Paints the tile at once; otherwise the waiting tiles would join into one large area and
      // test nothing new.
      winport::UpdateWindow(board_.view());
    }
  }
  EXPECT_EQ(board_.Snapshot(), expected);
}

}  // namespace
}  // namespace talkwave
