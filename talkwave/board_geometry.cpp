/*
 * Turns a shape's record into the points and areas that tools and painter share, and turns a
 * dragged handle back into a change of the record. HandleAt tests the same squares that
 * DrawHandles draws, both from HandlePoint and HandleSquare, so a handle is hit where it is seen.
 * Its result goes to MoveHandle, except 0, which names no handle. A drag may leave a rectangle
 * with its edges swapped; hit tests and ShapeArea put them in order for themselves.
 */
#include "board_geometry.h"

#include <algorithm>

#include "winport/base/rect.h"

namespace talkwave {

namespace {

using winport::POINT;
using winport::RECT;

constexpr int kRoundCornerHandle = 9;

bool IsPolyline(const BoardShape& shape) {
  return shape.record.tag == kTagPen || shape.record.tag == kTagEraser || shape.record.tag == kTagMarker;
}

RECT PointBounds(const std::vector<POINT>& points) {
  RECT bounds;
  // Each point counts as a rectangle of one pixel, because a union ignores empty ones. Points {3,
  // 4} and {10, 8} give {3, 4, 11, 9}.
  for (const POINT& p : points) bounds = winport::UnionRect(bounds, RECT{p.x, p.y, p.x + 1, p.y + 1});
  return bounds;
}

// The rectangle with its right and bottom edges as pixels of their own.
RECT Inclusive(const RECT& rect) {
  // A vertical line {10, 10, 10, 50} becomes {10, 10, 11, 51}, wide enough to be hit.
  const RECT normal = winport::NormalizeRect(rect);
  return {normal.left, normal.top, normal.right + 1, normal.bottom + 1};
}

// A polyline's rectangle runs from its first point to the last pixel of its bounds.
void FitToPoints(BoardShape& shape) {
  // Takes off the pixel that Inclusive adds again. It needs at least one point; MoveHandle has
  // just changed one.
  const RECT bounds = PointBounds(shape.record.points);
  shape.record.rect = {bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1};
}

}  // namespace

int HandleCount(const BoardShape& shape) {
  if (IsPolyline(shape)) return static_cast<int>(shape.record.points.size());
  if (shape.record.tag == kTagLine) return 2;
  if (shape.record.tag == kTagRoundRect) return 9;
  return 8;
}

POINT HandlePoint(const BoardShape& shape, int handle) {
  const ShapeRecord& r = shape.record;
  if (IsPolyline(shape)) return r.points.at(static_cast<std::size_t>(handle - 1));
  // A line's second end is the corner other shapes number 5.
  if (r.tag == kTagLine && handle == 2) handle = 5;
  const RECT& box = r.rect;
  const int middle_x = (box.left + box.right) / 2;
  const int middle_y = (box.top + box.bottom) / 2;
  switch (handle) {
    case 1:
      return {box.left, box.top};
    case 2:
      return {middle_x, box.top};
    case 3:
      return {box.right, box.top};
    case 4:
      return {box.right, middle_y};
    case 5:
      return {box.right, box.bottom};
    case 6:
      return {middle_x, box.bottom};
    case 7:
      return {box.left, box.bottom};
    case 8:
      return {box.left, middle_y};
    default:
      // With right 100, top 20 and a corner of 30 by 16, this is {85, 28}. MoveHandle does the
      // reverse: 2 * (100 - 85) = 30 and 2 * (28 - 20) = 16.
      return {box.right - r.corner.cx / 2, box.top + r.corner.cy / 2};
  }
}

RECT HandleSquare(POINT handle) {
  constexpr int kHalf = kHandleSize / 2;
  return {handle.x - kHalf, handle.y - kHalf, handle.x + kHalf + 1, handle.y + kHalf + 1};
}

int HandleAt(const BoardShape& shape, POINT point) {
  // Counting down lets the corner handle 9 win over handle 3. With a corner of size 0 they
  // coincide, and the corner can still be pulled out.
  for (int handle = HandleCount(shape); handle >= 1; --handle) {
    if (winport::PtInRect(HandleSquare(HandlePoint(shape, handle)), point)) return handle;
  }
  return 0;
}

// The box counts, not the outline: a point in the hollow middle of a shape hits it.
bool HitsShape(const BoardShape& shape, POINT point) { return winport::PtInRect(Inclusive(shape.record.rect), point); }

void MoveShapeBy(BoardShape& shape, int dx, int dy) {
  ShapeRecord& r = shape.record;
  r.rect = winport::OffsetRect(r.rect, dx, dy);
  r.second = winport::OffsetRect(r.second, dx, dy);
  for (POINT& p : r.points) p = {p.x + dx, p.y + dy};
}

void MoveHandle(BoardShape& shape, int handle, POINT point) {
  ShapeRecord& r = shape.record;
  if (IsPolyline(shape)) {
    r.points.at(static_cast<std::size_t>(handle - 1)) = point;
    FitToPoints(shape);
    return;
  }
  if (r.tag == kTagRoundRect && handle == kRoundCornerHandle) {
    // Dragging beyond the right or top edge gives 0, not a negative size.
    r.corner = {std::max(0, 2 * (r.rect.right - point.x)), std::max(0, 2 * (point.y - r.rect.top))};
    return;
  }
  if (r.tag == kTagLine && handle == 2) handle = 5;
  const RECT before = r.rect;
  RECT& box = r.rect;
  // A corner handle sets two edges, a middle one sets one. The edges are not put in order
  // afterwards, so a handle dragged across the shape keeps its number and its edge.
  if (handle == 1 || handle == 7 || handle == 8) box.left = point.x;
  if (handle == 3 || handle == 4 || handle == 5) box.right = point.x;
  if (handle == 1 || handle == 2 || handle == 3) box.top = point.y;
  if (handle == 5 || handle == 6 || handle == 7) box.bottom = point.y;
  if (r.tag == kTagPicture || r.tag == kTagPicture2) {
    // The picture keeps its place within the rectangle.
    r.second = winport::OffsetRect(r.second, box.left - before.left, box.top - before.top);
  }
}

RECT ShapeArea(const BoardShape& shape, winport::SIZE pointer) {
  const ShapeRecord& r = shape.record;
  RECT area = Inclusive(r.rect);
  int pen = std::max({1, r.pen.width_x, r.pen.width_y});
  switch (r.tag) {
    case kTagIcon:
      area = winport::UnionRect(area, RECT{r.rect.left, r.rect.top, r.rect.left + pointer.cx, r.rect.top + pointer.cy});
      break;
    case kTagPen:
    case kTagEraser:
    case kTagMarker:
      area = winport::UnionRect(area, PointBounds(r.points));
      pen = std::max(pen, kEraserWidth);
      break;
    case kTagText:
    case kTagText2:
      area = winport::UnionRect(area, TextBox(shape));
      break;
    case kTagPicture:
    case kTagPicture2: {
      // The same corner DrawPicture uses; if the two differed, part of the picture would not be
      // repainted.
      const POINT at{std::max(r.rect.left, r.second.left), std::max(r.rect.top, r.second.top)};
      area = winport::UnionRect(area, RECT{at.x, at.y, at.x + shape.picture.width(), at.y + shape.picture.height()});
      break;
    }
    default:
      break;
  }
  // Half the pen outside the outline, and the handles' squares.
  const int margin = std::max(pen / 2 + 1, kHandleSize / 2 + 1);
  return winport::InflateRect(area, margin, margin);
}

}  // namespace talkwave
