/*
 * Draws rectangles, shapes, lines and bitmap copies into a target bitmap. Callers give logical
 * coordinates; origin_ is added once on the way to Put, which drops pixels outside the target or
 * the clip. Rectangle, RoundRect and Polygon build a Region that FillAndFrame fills with the brush
 * and then outlines with the pen. Lines go through DrawLine to PenAt, which dashed outlines share.
 * Pen, brush, colours and modes are read while drawing, so they must be set before the call.
 */
#include "winport/gfx/device_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace winport {
namespace {

RECT Moved(const RECT& r, POINT by) { return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

// The source pixels under target pixel `i` of `target_size` when
// `source_size` pixels are stretched over them: [first, last).
std::pair<int, int> SourceSpan(int i, int target_size, int source_size, bool average) {
  // 64 bits, because the product of a position and a size can overflow an int.
  const auto ts = static_cast<std::int64_t>(target_size), ss = static_cast<std::int64_t>(source_size);
  if (!average) {
    // Takes the source pixel under the target pixel's centre: with 4 pixels shrunk to 2, targets 0
    // and 1 read sources 1 and 3.
    const auto nearest = static_cast<int>(((2 * i + 1) * ss) / (2 * ts));
    return {nearest, nearest + 1};
  }
  // Rounds the start down and the end up, so partly covered source pixels count too. With 3 pixels
  // shrunk to 2 the spans are [0, 2) and [1, 3), and the middle pixel goes into both.
  const auto first = static_cast<int>(i * ss / ts);
  const auto last = static_cast<int>(((i + 1) * ss + ts - 1) / ts);
  return {first, std::max(last, first + 1)};
}

// The on and off runs of a pen's style, or nothing when it draws solid.
std::span<const int> Dashes(const Pen& pen) {
  // Run lengths in pixels, alternating on and off and starting with on; OnDash relies on that
  // order.
  static constexpr int kDash[] = {18, 6};
  static constexpr int kDot[] = {3, 3};
  static constexpr int kDashDot[] = {9, 6, 3, 6};
  static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  // Styles apply only to pens one pixel wide; a wider pen draws solid whatever its style.
  if (pen.width > 1) return {};
  switch (pen.style) {
    case PS_DASH:
      return kDash;
    case PS_DOT:
      return kDot;
    case PS_DASHDOT:
      return kDashDot;
    case PS_DASHDOTDOT:
      return kDashDotDot;
    default:
      return {};
  }
}

// Whether pixel `step` of a pattern's repeats falls on one of its runs.
bool OnDash(std::span<const int> dashes, int step) {
  // `dashes` must not be empty, or the modulo below divides by zero. For runs 9, 6, 3, 6 step 40
  // becomes 16, passes the first two runs with 1 left over, and lands in run 2, which is even and
  // so on.
  int total = 0;
  for (const int run : dashes) total += run;
  int at = step % total;
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    if (at < dashes[i]) return i % 2 == 0;
    at -= dashes[i];
  }
  return false;
}

// Whether a hatch draws its line at target pixel (x, y).
bool OnHatch(int hatch, int x, int y) {
  // Masking repeats the pattern every 8 pixels and holds for negative coordinates too: -1 gives 7,
  // where % would give -1.
  const int i = x & 7, j = y & 7;
  switch (hatch) {
    case HS_HORIZONTAL:
      return j == 0;
    case HS_VERTICAL:
      return i == 0;
    case HS_FDIAGONAL:
      return i == j;
    case HS_BDIAGONAL:
      return i + j == 7;
    case HS_CROSS:
      return i == 0 || j == 0;
    case HS_DIAGCROSS:
      return i == j || i + j == 7;
    default:
      return true;
  }
}

// The pixels of a region's inner edge (those with a side outside it) in
// order of their angle about its centre: clockwise from its left, the order
// around it for the convex shapes outlined with a styled pen.
std::vector<POINT> EdgeInOrder(const Region& region) {
  const RECT& b = region.bounds();
  std::vector<POINT> edge;
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      if (region.Contains(x, y) && (!region.Contains(x - 1, y) || !region.Contains(x + 1, y) ||
                                    !region.Contains(x, y - 1) || !region.Contains(x, y + 1))) {
        edge.push_back({x, y});
      }
    }
  }
  // right and bottom are exclusive, hence the -1: columns 0 to 4 have their centre at 2.
  const double cx = (b.left + b.right - 1) / 2.0, cy = (b.top + b.bottom - 1) / 2.0;
  // y grows downwards, so a rising angle runs clockwise on screen. A pixel exactly left of the
  // centre has angle +pi and comes last. Pixels at the same angle keep their row order.
  std::stable_sort(edge.begin(), edge.end(), [&](const POINT& p, const POINT& q) {
    return std::atan2(p.y - cy, p.x - cx) < std::atan2(q.y - cy, q.x - cx);
  });
  return edge;
}

}  // namespace

void DeviceContext::ExcludeClipRect(const RECT& rect) {
  // No clip means the whole target, so the first exclusion needs that full region to cut from.
  const Region all = clip_ ? *clip_ : Region::FromRect({0, 0, target_.width(), target_.height()});
  // The clip is kept in target pixels, as Visible tests it, so the logical rectangle is moved by
  // the origin first.
  clip_ = all.Subtract(Region::FromRect(Moved(rect, origin_)));
}

// Each of these setters returns the previous value, which a caller can pass back later to restore
// it.
COLORREF DeviceContext::SetTextColor(COLORREF colour) { return std::exchange(text_colour_, colour); }
COLORREF DeviceContext::SetBkColor(COLORREF colour) { return std::exchange(bk_colour_, colour); }
int DeviceContext::SetBkMode(int mode) { return std::exchange(bk_mode_, mode); }
int DeviceContext::SetStretchBltMode(int mode) { return std::exchange(stretch_mode_, mode); }

bool DeviceContext::Visible(int tx, int ty) const {
  return tx >= 0 && ty >= 0 && tx < target_.width() && ty < target_.height() && (!clip_ || clip_->Contains(tx, ty));
}

// Takes target coordinates, with the origin already added. Row access here relies on Visible for
// its bounds check, so new drawing code should write through Put too.
void DeviceContext::Put(int tx, int ty, std::uint32_t word) {
  if (Visible(tx, ty)) target_.row(ty)[tx] = word;
}

// Reads take the origin into account but not the clip.
COLORREF DeviceContext::GetPixel(int x, int y) const { return target_.GetPixel(x + origin_.x, y + origin_.y); }

void DeviceContext::SetPixel(int x, int y, COLORREF colour) { Put(x + origin_.x, y + origin_.y, PixelWord(colour)); }

void DeviceContext::FillRect(const RECT& rect, COLORREF colour) {
  const RECT t = Moved(rect, origin_);
  const std::uint32_t word = PixelWord(colour);
  // Limiting the loops to the target keeps a huge rectangle from costing more than the bitmap's
  // own pixels; the clip is still applied in Put.
  for (int y = std::max(t.top, 0); y < std::min(t.bottom, target_.height()); ++y) {
    for (int x = std::max(t.left, 0); x < std::min(t.right, target_.width()); ++x) Put(x, y, word);
  }
}

void DeviceContext::FrameRect(const RECT& rect, COLORREF colour) {
  // Without this an empty rectangle would still get lines, since each strip below is one pixel
  // thick whatever the size.
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  FillRect({rect.left, rect.top, rect.right, rect.top + 1}, colour);
  FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  FillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void DeviceContext::BitBlt(int x, int y, int width, int height, const Bitmap& source, int sx, int sy) {
  for (int row = 0; row < height; ++row) {
    const int src_y = sy + row;
    // Parts of the block that lie outside the source are skipped and leave the target as it was.
    if (src_y < 0 || src_y >= source.height()) continue;
    for (int col = 0; col < width; ++col) {
      const int src_x = sx + col;
      if (src_x < 0 || src_x >= source.width()) continue;
      Put(x + col + origin_.x, y + row + origin_.y, source.row(src_y)[src_x]);
    }
  }
}

void DeviceContext::StretchBlt(const RECT& target, const Bitmap& source, const RECT& source_rect) {
  KeyedStretchBlt(target, source, source_rect, CLR_INVALID);
}

void DeviceContext::KeyedStretchBlt(const RECT& target, const Bitmap& source, const RECT& source_rect,
                                    COLORREF key) {
  // Negative sizes draw nothing rather than mirroring, and SourceSpan may then divide by the
  // target size.
  if (target.Width() <= 0 || target.Height() <= 0 || source_rect.Width() <= 0 || source_rect.Height() <= 0) return;
  const bool average = stretch_mode_ == HALFTONE;
  // CLR_INVALID is no pixel's colour, so it keys nothing.
  const bool keyed = key != CLR_INVALID;
  const std::uint32_t key_word = PixelWord(key);
  for (int row = 0; row < target.Height(); ++row) {
    const auto [y0, y1] = SourceSpan(row, target.Height(), source_rect.Height(), average);
    for (int col = 0; col < target.Width(); ++col) {
      const auto [x0, x1] = SourceSpan(col, target.Width(), source_rect.Width(), average);
      unsigned r = 0, g = 0, b = 0, count = 0;
      for (int y = source_rect.top + y0; y < source_rect.top + y1; ++y) {
        for (int x = source_rect.left + x0; x < source_rect.left + x1; ++x) {
          if (x < 0 || y < 0 || x >= source.width() || y >= source.height()) continue;
          const std::uint32_t word = source.row(y)[x];
          r += (word >> 16) & 0xFF, g += (word >> 8) & 0xFF, b += word & 0xFF, ++count;
        }
      }
      // The span lay wholly outside the source: there is nothing to average, and dividing by count
      // would fail.
      if (count == 0) continue;
      // Each channel is averaged by itself and rounded down: 255 and 0 give 127. Without averaging
      // count is 1 and the colour stays as it was.
      const std::uint32_t word = ((r / count) << 16) | ((g / count) << 8) | (b / count);
      // The key is compared after averaging, so a blend of key and other pixels is drawn unless it
      // comes out as exactly the key.
      if (keyed && word == key_word) continue;
      Put(target.left + col + origin_.x, target.top + row + origin_.y, word);
    }
  }
}

void DeviceContext::FillRegionWord(const Region& region, std::uint32_t word) {
  const RECT& b = region.bounds();
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      if (region.Contains(x, y)) Put(x + origin_.x, y + origin_.y, word);
    }
  }
}

void DeviceContext::FillRgn(const Region& region, COLORREF colour) { FillRegionWord(region, PixelWord(colour)); }

void DeviceContext::FrameRgn(const Region& region, COLORREF colour, int width, int height) {
  const RECT& b = region.bounds();
  const std::uint32_t word = PixelWord(colour);
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      if (!region.Contains(x, y)) continue;
      bool edge = false;
      // A pixel is on the frame if a side of the region is at most `width` steps away, so the
      // frame grows inwards. For columns 0 to 9 and width 2 that gives 0, 1, 8 and 9.
      for (int d = 1; d <= width && !edge; ++d) edge = !region.Contains(x - d, y) || !region.Contains(x + d, y);
      for (int d = 1; d <= height && !edge; ++d) edge = !region.Contains(x, y - d) || !region.Contains(x, y + d);
      if (edge) Put(x + origin_.x, y + origin_.y, word);
    }
  }
}

void DeviceContext::FillAndFrame(const Region& shape) {
  // The inside goes first so that the pen, painted later, covers the shape's edge pixels. A hollow
  // brush skips both kinds of fill.
  if (!brush_.hollow && brush_.hatch) {
    const RECT& b = shape.bounds();
    const std::uint32_t line = PixelWord(brush_.colour), gap = PixelWord(bk_colour_);
    for (int y = b.top; y < b.bottom; ++y) {
      for (int x = b.left; x < b.right; ++x) {
        if (!shape.Contains(x, y)) continue;
        // The grid is the target's, wherever the origin lies.
        const int tx = x + origin_.x, ty = y + origin_.y;
        if (OnHatch(*brush_.hatch, tx, ty)) {
          Put(tx, ty, line);
        } else if (bk_mode_ == OPAQUE) {
          Put(tx, ty, gap);
        }
      }
    }
  } else if (!brush_.hollow) {
    FillRgn(shape, brush_.colour);
  }
  if (pen_.width <= 0 || pen_.style == PS_NULL) return;
  if (Dashes(pen_).empty()) {
    FrameRgn(shape, pen_.colour, pen_.width, pen_.width);
    return;
  }
  // One count runs around the whole outline, so the dashes continue from pixel to pixel instead of
  // restarting.
  int step = 0;
  for (const POINT& p : EdgeInOrder(shape)) PenAt(p, step++);
}

void DeviceContext::Rectangle(const RECT& rect) { FillAndFrame(Region::FromRect(rect)); }

void DeviceContext::RoundRect(const RECT& rect, int ellipse_width, int ellipse_height) {
  FillAndFrame(Region::RoundRect(rect, ellipse_width, ellipse_height));
}

void DeviceContext::Polygon(std::span<const POINT> points, int fill_mode) {
  FillAndFrame(Region::Polygon(points, fill_mode));
}

void DeviceContext::PenAt(POINT p, int step) {
  const std::span<const int> dashes = Dashes(pen_);
  if (dashes.empty()) {
    // An even width cannot be centred and reaches one pixel further right and down: width 3 covers
    // p.x - 1 to p.x + 1, width 4 covers p.x - 1 to p.x + 2.
    const int half = (pen_.width - 1) / 2;
    FillRect({p.x - half, p.y - half, p.x - half + pen_.width, p.y - half + pen_.width}, pen_.colour);
  } else if (OnDash(dashes, step)) {
    SetPixel(p.x, p.y, pen_.colour);
  } else if (bk_mode_ == OPAQUE) {
    SetPixel(p.x, p.y, bk_colour_);
  }
}

// `step` counts the pixels painted so far and is handed back to the caller, so a dash pattern can
// carry on into the next segment.
void DeviceContext::DrawLine(POINT from, POINT to, int& step) {
  if (pen_.width <= 0 || pen_.style == PS_NULL) return;
  // Bresenham's walk; each step paints the pen's square.
  const int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
  const int step_x = from.x < to.x ? 1 : -1, step_y = from.y < to.y ? 1 : -1;
  // dy is held negative, so one error term serves both axes. From (0, 0) to (3, 1) it starts at 2,
  // and the walk paints (0, 0), (1, 0) and (2, 1).
  int error = dx + dy;
  POINT p = from;
  // The end point itself is not painted, so a line of no length draws nothing and a joint in a
  // polyline is counted once, as the start of the next segment.
  while (p.x != to.x || p.y != to.y) {
    PenAt(p, step++);
    const int twice = 2 * error;
    if (twice >= dy) error += dy, p.x += step_x;
    if (twice <= dx) error += dx, p.y += step_y;
  }
}

void DeviceContext::Line(POINT from, POINT to) {
  int step = 0;
  DrawLine(from, to, step);
}

void DeviceContext::Polyline(std::span<const POINT> points) {
  // Shared by all segments, so dashes run on around corners. Fewer than two points draw nothing.
  int step = 0;
  for (std::size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1], points[i], step);
}

}  // namespace winport
