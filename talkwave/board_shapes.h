// The board's shapes and their list.
//
// A shape is its record (board_record.h) with what reading it makes: the
// box a text is drawn in and the decoded picture.  The list keeps the shapes
// in the order they came; at most one pointer icon is active, the last one
// added, and removing it makes the icon before it active again.
//
// Values without locks: the board (board_view.h) guards its list.
#ifndef TALKWAVE_BOARD_SHAPES_H_
#define TALKWAVE_BOARD_SHAPES_H_

#include <vector>

#include "board_record.h"
#include "winport/bitmap.h"
#include "winport/types.h"

namespace talkwave {

struct BoardShape {
  ShapeRecord record;
  winport::RECT text_box;   // texts
  winport::Bitmap picture;  // pictures; empty when the JPEG did not decode
  bool active = false;      // icons
};

// The shape a record makes: a text's rectangle is widened by 5 pixels on the
// left and right and narrowed by 5 at the top and bottom, and its box is that
// rectangle enlarged by 4 on every side; a picture's JPEG is decoded.
BoardShape MakeBoardShape(ShapeRecord record);

class ShapeList {
 public:
  // An icon deactivates every other icon and becomes the active one.
  void Add(BoardShape shape);
  // Removes the last shape, if any; returns the area to repaint (its
  // normalised rectangle enlarged by 20 pixels), empty when there was none.
  winport::RECT RemoveLast();
  void Clear() { shapes_.clear(); }

  const std::vector<BoardShape>& shapes() const { return shapes_; }

 private:
  std::vector<BoardShape> shapes_;
};

}  // namespace talkwave

#endif  // TALKWAVE_BOARD_SHAPES_H_
