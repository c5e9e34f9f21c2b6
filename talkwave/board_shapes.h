// The board's shapes and their list.
//
// A shape is its record (board_record.h) with what the board adds: the
// decoded picture, whether it is the active pointer icon and whether it is
// selected (drawn with its handles).  The list keeps the shapes in the order
// they came, each with a serial number that names it while tools work on it
// (the server may add and remove shapes meanwhile); at most one pointer icon
// is active, the last one added, and removing it makes the icon before it
// active again.
//
// Values without locks: the board (board_dialog.h) guards its list.
#ifndef TALKWAVE_BOARD_SHAPES_H_
#define TALKWAVE_BOARD_SHAPES_H_

#include <cstdint>
#include <vector>

#include "board_record.h"
#include "winport/gfx/bitmap.h"
#include "winport/base/types.h"

namespace talkwave {

struct BoardShape {
  ShapeRecord record;
  winport::Bitmap picture;  // pictures; empty when the JPEG did not decode
  bool active = false;      // icons
  bool selected = false;
  std::uint64_t serial = 0;  // given by the list
};

// The shape a record makes: a text's rectangle is widened by 5 pixels on the
// left and right and narrowed by 5 at the top and bottom; a picture's JPEG is
// decoded.
BoardShape MakeBoardShape(ShapeRecord record);

// The box a text is drawn in: its rectangle enlarged by 4 on every side.
winport::RECT TextBox(const BoardShape& text);

class ShapeList {
 public:
  // An icon deactivates every other icon and becomes the active one.
  // Returns the shape's serial number.
  std::uint64_t Add(BoardShape shape);
  // Removes the last shape, if any; returns the area to repaint (its
  // normalised rectangle enlarged by 20 pixels), empty when there was none.
  winport::RECT RemoveLast();
  // As RemoveLast, for the shape of `serial`.
  winport::RECT Remove(std::uint64_t serial);
  void Clear() { shapes_.clear(); }

  // The shape of `serial`, or null when it is gone.
  BoardShape* Find(std::uint64_t serial);
  // The first shape in list order whose rectangle holds `point`, or null.
  BoardShape* HitTest(winport::POINT point);

  std::vector<BoardShape>& shapes() { return shapes_; }
  const std::vector<BoardShape>& shapes() const { return shapes_; }

 private:
  winport::RECT RemoveAt(std::vector<BoardShape>::iterator at);

  std::vector<BoardShape> shapes_;
  std::uint64_t next_serial_ = 1;
};

}  // namespace talkwave

#endif  // TALKWAVE_BOARD_SHAPES_H_
