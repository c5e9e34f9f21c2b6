// Where a board shape lies and how tools reshape it, in board coordinates.
//
// Handles are numbered from 1.  Most shapes have 8: top-left, top-middle,
// top-right, right-middle, bottom-right, bottom-middle, bottom-left,
// left-middle of their rectangle.  A line has 2, its ends (the rectangle's
// first and second corners); a round rectangle a 9th that sets the corner
// ellipse's size (half its width in from the right, half its height down
// from the top); a polyline one per point.  Each handle is drawn and hit as
// a 7 x 7 square centred on it.
//
// Moving or reshaping keeps a text's box and a picture's second rectangle
// with the shape, and a polyline's rectangle around its points.
// Pure functions on values; any thread.
#ifndef TALKWAVE_BOARD_GEOMETRY_H_
#define TALKWAVE_BOARD_GEOMETRY_H_

#include "board_shapes.h"
#include "winport/base/types.h"

namespace talkwave {

inline constexpr int kHandleSize = 7;
// The width an eraser draws with, whatever its pen says: the widest pen a
// shape draws with.
inline constexpr int kEraserWidth = 15;

int HandleCount(const BoardShape& shape);
winport::POINT HandlePoint(const BoardShape& shape, int handle);
winport::RECT HandleSquare(winport::POINT handle);
// The handle whose square holds `point`, the last one first; 0 for none.
int HandleAt(const BoardShape& shape, winport::POINT point);

// Whether the shape's rectangle (normalised, its edges included, so a
// straight line has width) holds `point`.
bool HitsShape(const BoardShape& shape, winport::POINT point);

void MoveShapeBy(BoardShape& shape, int dx, int dy);
void MoveHandle(BoardShape& shape, int handle, winport::POINT point);

// Every pixel the shape may draw, its handles included; `pointer` is the
// size of the pointer icon an icon shape draws.
winport::RECT ShapeArea(const BoardShape& shape, winport::SIZE pointer);

}  // namespace talkwave

#endif  // TALKWAVE_BOARD_GEOMETRY_H_
