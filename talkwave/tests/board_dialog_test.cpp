// The board popup: where it opens, closing and showing it again, scrolling
// the view, and the shapes that fragments bring, as the view paints them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board_dialog.h"
#include "board_records.h"
#include "winport/gfx/sysparams.h"
#include "winport/ui/input.h"
#include "winport/base/messages.h"
#include "winport/base/paint_messages.h"
#include "winport/ui/window.h"

namespace talkwave {
namespace {

using winport::RGB;

// Drives the board popup through its window messages and its fragment input, then checks window
// rectangles, scroll bars, shape counts and painted pixels. Board messages are built by the
// broadcast simulator, cut into fragments of at most 20 bytes by default and handed to the board
// one by one, so a shape appears only when its message has been put together again. Within a test
// each message gets an id of its own. Input goes to the view, while closing goes to the popup
// around it.
void Feed(BoardDialog& board, const std::string& message, std::uint32_t id, std::size_t chunk = 20) {
  for (const std::string& fragment : broadcast_sim::SplitBoardMessage(message, id, chunk)) {
    board.AppendFragment({reinterpret_cast<const std::uint8_t*>(fragment.data()), fragment.size()});
  }
}

TEST(BoardDialogTest, OpensHiddenAtTheBottomLeftAndCloseOnlyHides) {
  BoardDialog board;
  board.Create(winport::MAKELONG(680, 470));
  ASSERT_NE(board.hwnd(), 0u);
  EXPECT_FALSE(winport::IsWindowVisible(board.hwnd()));
  // Topmost, at the bottom left of the 1280 x 1024 screen, 40 pixels above its bottom.
  EXPECT_EQ(winport::GetWindowExStyle(board.hwnd()), winport::WS_EX_TOPMOST);
  // The size asked for is packed with the width in the low word and the height in the high word.
  // The window comes out 4 pixels larger each way, while the 40 pixels are taken off with the
  // asked height: 1024 - 470 - 40 = 514, so it runs from row 514 to row 988.
  EXPECT_EQ(winport::GetWindowRect(board.hwnd()), (winport::RECT{1, 1024 - 470 - 40, 1 + 684, 1024 - 470 - 40 + 474}));
  EXPECT_EQ(winport::GetDlgCtrlID(board.view()), static_cast<int>(kBoardViewId));
  EXPECT_EQ(winport::GetWindowRect(board.view()), winport::GetWindowRect(board.hwnd()));
  constexpr winport::DWORD kScrolled = winport::WS_HSCROLL | winport::WS_VSCROLL;
  EXPECT_EQ(winport::GetWindowStyle(board.view()) & kScrolled, kScrolled);
  winport::SCROLLINFO bar;
  ASSERT_TRUE(winport::GetScrollInfo(board.view(), winport::SB_HORZ, &bar));
  // Ranges count columns and rows, not pixels. The furthest position is nMax - nPage + 1: 90
  // columns here and 147 rows below.
  EXPECT_EQ(bar, (winport::SCROLLINFO{.nMin = 0, .nMax = 200, .nPage = 111, .nPos = 0}));
  ASSERT_TRUE(winport::GetScrollInfo(board.view(), winport::SB_VERT, &bar));
  EXPECT_EQ(bar, (winport::SCROLLINFO{.nMin = 0, .nMax = 266, .nPage = 120, .nPos = 0}));

  board.Show();
  EXPECT_TRUE(winport::IsWindowVisible(board.hwnd()));
  Feed(board, broadcast_sim::EncodeBoardShape({.tag = 1, .left = 1, .top = 1, .right = 5, .bottom = 5}), 1);
  winport::SendMessage(board.hwnd(), winport::WM_CLOSE);
  EXPECT_TRUE(winport::IsWindow(board.hwnd()));
  EXPECT_FALSE(winport::IsWindowVisible(board.hwnd()));
  board.Show();
  EXPECT_TRUE(winport::IsWindowVisible(board.hwnd()));
  // The shape was fed before WM_CLOSE and is still there, so hiding the popup must not empty its
  // list.
  EXPECT_EQ(board.shape_count(), 1u);

  board.Destroy();
  EXPECT_EQ(board.hwnd(), 0u);
}

TEST(BoardDialogTest, ScrollsByLinePageThumbTopAndBottom) {
  BoardDialog board;
  board.Create(winport::MAKELONG(200, 100));
  struct Case {
    winport::UINT message;
    int request;
    int thumb;
    winport::POINT offset;
  };
  // The steps build on each other, each starting where the one before it stopped. Paging right
  // goes from column 1 to 112 and is held at 90; paging up goes from row 147 by 120 to row 27;
  // paging left from column 10 is held at 0.
  const Case cases[] = {
      {winport::WM_HSCROLL, winport::SB_LINERIGHT, 0, {6, 0}},
      {winport::WM_HSCROLL, winport::SB_PAGERIGHT, 0, {6 * 90, 0}},  // stops at 200 - 111 + 1
      {winport::WM_HSCROLL, winport::SB_LINELEFT, 0, {6 * 89, 0}},
      {winport::WM_HSCROLL, winport::SB_THUMBTRACK, 10, {6 * 89, 0}},  // not followed
      {winport::WM_HSCROLL, winport::SB_THUMBPOSITION, 10, {60, 0}},
      {winport::WM_HSCROLL, winport::SB_PAGELEFT, 0, {0, 0}},
      {winport::WM_VSCROLL, winport::SB_BOTTOM, 0, {0, 5 * 147}},
      {winport::WM_VSCROLL, winport::SB_PAGEUP, 0, {0, 5 * 27}},
      {winport::WM_VSCROLL, winport::SB_TOP, 0, {0, 0}},
      {winport::WM_VSCROLL, winport::SB_LINEDOWN, 0, {0, 5}},
  };
  for (const Case& test : cases) {
    // The request travels in the low word and the thumb position in the high word, as the scroll
    // messages carry them.
    winport::SendMessage(board.view(), test.message, winport::MAKELONG(test.request, test.thumb));
    EXPECT_EQ(board.scroll_offset(), test.offset) << test.message << " " << test.request;
    const int bar = test.message == winport::WM_HSCROLL ? winport::SB_HORZ : winport::SB_VERT;
    const int unit = test.message == winport::WM_HSCROLL ? kBoardPixelsPerColumn : kBoardPixelsPerRow;
    const int offset = test.message == winport::WM_HSCROLL ? test.offset.x : test.offset.y;
    // The bar holds columns or rows and the offset holds pixels, so both must move together or the
    // thumb would disagree with the picture.
    EXPECT_EQ(winport::GetScrollPos(board.view(), bar) * unit, offset);
  }
}

TEST(BoardDialogTest, TheListenersMouseOnlyCapturesAndReleases) {
  BoardDialog board;
  board.Create(winport::MAKELONG(100, 80));
  // A release without a press before it must pass without harm.
  winport::SendMessage(board.view(), winport::WM_LBUTTONUP, 0, winport::MAKELPARAM_POINT(5, 5));
  winport::SendMessage(board.view(), winport::WM_LBUTTONDOWN, winport::MK_LBUTTON, winport::MAKELPARAM_POINT(5, 5));
  EXPECT_EQ(winport::GetCapture(), board.view());
  winport::SendMessage(board.view(), winport::WM_MOUSEMOVE, winport::MK_LBUTTON, winport::MAKELPARAM_POINT(50, 50));
  winport::SendMessage(board.view(), winport::WM_LBUTTONUP, 0, winport::MAKELPARAM_POINT(50, 50));
  EXPECT_EQ(winport::GetCapture(), 0u);
  // Dragging from (5, 5) to (50, 50) draws nothing: shapes come only from fragments.
  EXPECT_EQ(board.shape_count(), 0u);
}

TEST(BoardDialogTest, FragmentsBecomeShapesTheViewPaints) {
  BoardDialog board;
  board.Create(winport::MAKELONG(100, 80));
  const std::string square = broadcast_sim::EncodeBoardShape(
      {.tag = 1, .left = 10, .top = 10, .right = 20, .bottom = 20, .pen = false, .brush = true, .brush_colour = RGB(255, 0, 0)});
  Feed(board, square, 1);
  EXPECT_EQ(board.Snapshot().GetPixel(15, 15), RGB(255, 0, 0));

  // Scrolled one column right and one row down.
  winport::SendMessage(board.view(), winport::WM_HSCROLL, winport::SB_LINERIGHT);
  winport::SendMessage(board.view(), winport::WM_VSCROLL, winport::SB_LINEDOWN);
  // One column is 6 pixels and one row is 5, so the square's corner moves from (10, 10) to (4, 5),
  // and (3, 5) lies just outside it.
  EXPECT_EQ(board.Snapshot().GetPixel(4, 5), RGB(255, 0, 0));
  EXPECT_EQ(board.Snapshot().GetPixel(3, 5), RGB(255, 255, 255));

  // The same square under a new id counts as a second shape; equal content is not merged.
  Feed(board, square, 2);
  Feed(board, broadcast_sim::EncodeBoardTag(14), 3);  // ignored
  EXPECT_EQ(board.shape_count(), 2u);
  Feed(board, broadcast_sim::EncodeBoardTag(12), 4);
  EXPECT_EQ(board.shape_count(), 1u);
  // The record claims 1000 points but is given none. It must add no shape, and the message after
  // it must still be understood.
  Feed(board, broadcast_sim::EncodeBoardShape({.tag = 5, .count_field = 1000}), 5);  // malformed: survived
  EXPECT_EQ(board.shape_count(), 1u);
  Feed(board, broadcast_sim::EncodeBoardTag(13), 6);
  EXPECT_EQ(board.shape_count(), 0u);
  Feed(board, square, 7);
  board.Clear();
  EXPECT_EQ(board.shape_count(), 0u);
  // The view is still scrolled here, and every pixel of it must be white again.
  EXPECT_EQ(board.Snapshot(), winport::Bitmap(board.Snapshot().width(), board.Snapshot().height(), RGB(255, 255, 255)));
}

}  // namespace
}  // namespace talkwave
