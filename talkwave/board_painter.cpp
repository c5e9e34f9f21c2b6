/*
 * Draws the shapes in list order, later ones over earlier ones, and the active icon last.
 * DrawBoard moves the context's origin so that the helpers work in board coordinates, skips shapes
 * outside the area and puts the origin back; DrawShape selects pen and brush from the record and
 * draws by its tag. Markers and handles are mixed by XOR with what lies below, so an area has to
 * be drawn from a fresh background: drawing it twice would undo them. View's paint draws one area
 * this way, RenderBoard a whole view.
 */
#include "board_painter.h"

#include <algorithm>
#include <span>
#include <string>

#include "board_geometry.h"
#include "winport/base/rect.h"
#include "winport/base/text.h"

namespace talkwave {

namespace {

using winport::DeviceContext;
using winport::POINT;
using winport::RECT;

// The platform's brush styles the records carry.
constexpr std::int32_t kNullBrushStyle = 1;
constexpr std::int32_t kHatchedBrushStyle = 2;

constexpr winport::COLORREF kWhite = winport::RGB(255, 255, 255);
// XOR with blue turns white into yellow and black into blue, so what lies under a marker stays
// readable.
constexpr winport::COLORREF kMarkerBlue = winport::RGB(0, 0, 255);
constexpr int kMarkerWidth = 10;

winport::Pen OutlinePen(const ShapeRecord& record) {
  // Width 0 stands for a missing or null pen; a real pen is raised to at least 1 to stay apart
  // from it.
  if (!record.has_pen || record.pen.style == winport::PS_NULL) return {.colour = 0, .width = 0};
  return {.colour = record.pen.colour, .width = std::max(1, record.pen.width_x), .style = record.pen.style};
}

// Brushes of a style the board cannot make (patterns of bitmaps) fill solid.
winport::Brush FillBrush(const ShapeRecord& record) {
  if (!record.has_brush || record.brush.style == kNullBrushStyle) return {.colour = 0, .hollow = true};
  winport::Brush brush{.colour = record.brush.colour};
  // A hatch outside the known range is left unset, and the brush stays solid.
  if (record.brush.style == kHatchedBrushStyle && record.brush.hatch >= winport::HS_HORIZONTAL &&
      record.brush.hatch <= winport::HS_DIAGCROSS) {
    brush.hatch = record.brush.hatch;
  }
  return brush;
}

// XOR has no raster operation of its own: the polyline is drawn on a
// scratch bitmap and its pixels mixed into the target, each once.
void XorPolyline(DeviceContext& dc, std::span<const POINT> points, int width, winport::COLORREF colour) {
  winport::Bitmap& target = dc.target();
  // Same size and origin as the target, so pixels match one to one. Black is 0 and leaves the
  // target as it is. Where the line crosses itself the scratch pixel is just coloured, while XOR
  // on the target segment by segment would cancel out there.
  winport::Bitmap scratch(target.width(), target.height(), winport::RGB(0, 0, 0));
  DeviceContext scratch_dc(scratch);
  scratch_dc.SetOrigin(dc.origin());
  scratch_dc.SelectPen({.colour = colour, .width = width});
  scratch_dc.Polyline(points);
  for (int y = 0; y < target.height(); ++y) {
    const std::uint32_t* mix = scratch.row(y);
    std::uint32_t* out = target.row(y);
    for (int x = 0; x < target.width(); ++x) out[x] ^= mix[x];
  }
}

void DrawText(DeviceContext& dc, const BoardShape& shape) {
  // Only the letters are drawn; the board shows between them.
  dc.SetBkMode(winport::TRANSPARENT);
  dc.SetTextColor(shape.record.pen.colour);
  dc.SelectFont({.face = "Arial cyr", .height = 18, .weight = 40});
  RECT box = TextBox(shape);
  dc.DrawText(winport::cp949_from_cp1252(shape.record.text), box, winport::DT_EXPANDTABS | winport::DT_WORDBREAK);
}

void DrawPicture(DeviceContext& dc, const BoardShape& shape) {
  // A picture without pixels draws nothing.
  if (shape.picture.empty()) return;
  const RECT& a = shape.record.rect;
  const RECT& b = shape.record.second;
  // Placed at the further right and the lower of the two corners: lefts of 10 and 14 give 14. The
  // bitmap keeps its own size and is not scaled to the rectangle.
  dc.BitBlt(std::max(a.left, b.left), std::max(a.top, b.top), shape.picture.width(), shape.picture.height(),
            shape.picture, 0, 0);
}

void DrawShape(DeviceContext& dc, const BoardShape& shape) {
  const ShapeRecord& record = shape.record;
  // Selected anew for each shape, so nothing carries over from the one before, such as the
  // eraser's white pen.
  dc.SelectPen(OutlinePen(record));
  dc.SelectBrush(FillBrush(record));
  switch (record.tag) {
    case kTagRectangle:
      dc.Rectangle(record.rect);
      return;
    case kTagRoundRect:
      dc.RoundRect(record.rect, record.corner.cx, record.corner.cy);
      return;
    case kTagEllipse:
      // A corner ellipse as large as the rectangle leaves no straight edges, which makes the whole
      // an ellipse.
      dc.RoundRect(record.rect, record.rect.Width(), record.rect.Height());
      return;
    case kTagLine: {
      const auto [from, to] = LineEnds(record);
      dc.Line(from, to);
      return;
    }
    case kTagPen:
      dc.Polyline(record.points);
      return;
    case kTagEraser:
      dc.SelectPen({.colour = kWhite, .width = kEraserWidth});
      dc.Polyline(record.points);
      return;
    case kTagMarker:
      XorPolyline(dc, record.points, kMarkerWidth, kMarkerBlue);
      return;
    case kTagText:
    case kTagText2:
      DrawText(dc, shape);
      return;
    case kTagPicture:
    case kTagPicture2:
      DrawPicture(dc, shape);
      return;
    default:
      // Icons end here too: DrawBoard draws the active one itself.
      return;
  }
}

// Inverted squares, so the handles show on every colour.
void DrawHandles(DeviceContext& dc, const BoardShape& shape) {
  for (int handle = 1; handle <= HandleCount(shape); ++handle) {
    const RECT square = HandleSquare(HandlePoint(shape, handle));
    for (int y = square.top; y < square.bottom; ++y) {
      for (int x = square.left; x < square.right; ++x) dc.SetPixel(x, y, dc.GetPixel(x, y) ^ kWhite);
    }
  }
}

// One coordinate's ends: `w` is the pen's width along it.  A coordinate
// that does not change along the line stays where it is.
std::pair<int, int> PulledIn(int first, int second, int w) {
  // The ends move inwards so that a thick pen stays within the rectangle. From 10 to 50 with width
  // 5 gives 13 and 48; from 50 to 10 gives 48 and 13, the same pixels in either direction.
  if (second > first) return {first + (w + 1) / 2, second - w / 2};
  if (second < first) return {first - w / 2, second + (w + 1) / 2};
  return {first, second};
}

}  // namespace

std::pair<POINT, POINT> LineEnds(const ShapeRecord& line) {
  // The rectangle is used as it stands, not normalised, since its corner order is the line's
  // direction.
  const auto [x0, x1] = PulledIn(line.rect.left, line.rect.right, line.pen.width_x);
  const auto [y0, y1] = PulledIn(line.rect.top, line.rect.bottom, line.pen.width_y);
  return {{x0, y0}, {x1, y1}};
}

void DrawBoard(DeviceContext& dc, const ShapeList& shapes, POINT scroll_offset, const winport::Icon& pointer,
               const RECT& area) {
  const POINT origin = dc.origin();
  // With an origin of -60 from the caller and a scroll of 60, board x 130 lands at 130 - 120 = 10
  // in the bitmap. The area goes the other way, from client to board, to be compared with the
  // shapes.
  dc.SetOrigin({origin.x - scroll_offset.x, origin.y - scroll_offset.y});
  const RECT board_area = winport::OffsetRect(area, scroll_offset.x, scroll_offset.y);
  const winport::SIZE pointer_size{pointer.colour.width(), pointer.colour.height()};
  const auto in_area = [&](const BoardShape& shape) {
    return !winport::IsRectEmpty(winport::IntersectRect(ShapeArea(shape, pointer_size), board_area));
  };
  const BoardShape* active_icon = nullptr;
  for (const BoardShape& shape : shapes.shapes()) {
    if (shape.record.tag == kTagIcon) {
      // Inactive icons are not drawn; if several were active, the last would win.
      if (shape.active) active_icon = &shape;
    } else if (in_area(shape)) {
      // The handles go down first and the shape is drawn over them.
      if (shape.selected) DrawHandles(dc, shape);
      DrawShape(dc, shape);
    }
  }
  if (active_icon != nullptr && in_area(*active_icon)) {
    if (active_icon->selected) DrawHandles(dc, *active_icon);
    winport::DrawIcon(dc, active_icon->record.rect.left, active_icon->record.rect.top, pointer);
  }
  // The caller's own mapping is restored, so it can go on drawing with it.
  dc.SetOrigin(origin);
}

winport::Bitmap RenderBoard(const ShapeList& shapes, winport::SIZE view, POINT scroll_offset,
                            const winport::Icon& pointer) {
  winport::Bitmap pixels(view.cx, view.cy, kWhite);
  DeviceContext dc(pixels);
  DrawBoard(dc, shapes, scroll_offset, pointer, {0, 0, view.cx, view.cy});
  return pixels;
}

}  // namespace talkwave
