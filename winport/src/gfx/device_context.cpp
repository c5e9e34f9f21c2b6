#include "winport/gfx/device_context.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace winport {
namespace {

RECT Moved(const RECT& r, POINT by) { return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

// The source pixels under target pixel `i` of `target_size` when
// `source_size` pixels are stretched over them: [first, last).
std::pair<int, int> SourceSpan(int i, int target_size, int source_size, bool average) {
  const auto ts = static_cast<std::int64_t>(target_size), ss = static_cast<std::int64_t>(source_size);
  if (!average) {
    const auto nearest = static_cast<int>(((2 * i + 1) * ss) / (2 * ts));
    return {nearest, nearest + 1};
  }
  const auto first = static_cast<int>(i * ss / ts);
  const auto last = static_cast<int>(((i + 1) * ss + ts - 1) / ts);
  return {first, std::max(last, first + 1)};
}

}  // namespace

void DeviceContext::ExcludeClipRect(const RECT& rect) {
  const Region all = clip_ ? *clip_ : Region::FromRect({0, 0, target_.width(), target_.height()});
  clip_ = all.Subtract(Region::FromRect(Moved(rect, origin_)));
}

COLORREF DeviceContext::SetTextColor(COLORREF colour) { return std::exchange(text_colour_, colour); }
COLORREF DeviceContext::SetBkColor(COLORREF colour) { return std::exchange(bk_colour_, colour); }
int DeviceContext::SetBkMode(int mode) { return std::exchange(bk_mode_, mode); }
int DeviceContext::SetStretchBltMode(int mode) { return std::exchange(stretch_mode_, mode); }

bool DeviceContext::Visible(int tx, int ty) const {
  return tx >= 0 && ty >= 0 && tx < target_.width() && ty < target_.height() && (!clip_ || clip_->Contains(tx, ty));
}

void DeviceContext::Put(int tx, int ty, std::uint32_t word) {
  if (Visible(tx, ty)) target_.row(ty)[tx] = word;
}

COLORREF DeviceContext::GetPixel(int x, int y) const { return target_.GetPixel(x + origin_.x, y + origin_.y); }

void DeviceContext::SetPixel(int x, int y, COLORREF colour) { Put(x + origin_.x, y + origin_.y, PixelWord(colour)); }

void DeviceContext::FillRect(const RECT& rect, COLORREF colour) {
  const RECT t = Moved(rect, origin_);
  const std::uint32_t word = PixelWord(colour);
  for (int y = std::max(t.top, 0); y < std::min(t.bottom, target_.height()); ++y) {
    for (int x = std::max(t.left, 0); x < std::min(t.right, target_.width()); ++x) Put(x, y, word);
  }
}

void DeviceContext::FrameRect(const RECT& rect, COLORREF colour) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  FillRect({rect.left, rect.top, rect.right, rect.top + 1}, colour);
  FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  FillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void DeviceContext::BitBlt(int x, int y, int width, int height, const Bitmap& source, int sx, int sy) {
  for (int row = 0; row < height; ++row) {
    const int src_y = sy + row;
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
      if (count == 0) continue;
      const std::uint32_t word = ((r / count) << 16) | ((g / count) << 8) | (b / count);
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
      for (int d = 1; d <= width && !edge; ++d) edge = !region.Contains(x - d, y) || !region.Contains(x + d, y);
      for (int d = 1; d <= height && !edge; ++d) edge = !region.Contains(x, y - d) || !region.Contains(x, y + d);
      if (edge) Put(x + origin_.x, y + origin_.y, word);
    }
  }
}

void DeviceContext::Rectangle(const RECT& rect) {
  const Region shape = Region::FromRect(rect);
  if (!brush_.hollow) FillRgn(shape, brush_.colour);
  if (pen_.width > 0) FrameRgn(shape, pen_.colour, pen_.width, pen_.width);
}

void DeviceContext::RoundRect(const RECT& rect, int ellipse_width, int ellipse_height) {
  const Region shape = Region::RoundRect(rect, ellipse_width, ellipse_height);
  if (!brush_.hollow) FillRgn(shape, brush_.colour);
  if (pen_.width > 0) FrameRgn(shape, pen_.colour, pen_.width, pen_.width);
}

void DeviceContext::Polygon(std::span<const POINT> points, int fill_mode) {
  const Region shape = Region::Polygon(points, fill_mode);
  if (!brush_.hollow) FillRgn(shape, brush_.colour);
  if (pen_.width > 0) FrameRgn(shape, pen_.colour, pen_.width, pen_.width);
}

void DeviceContext::Line(POINT from, POINT to) {
  if (pen_.width <= 0) return;
  // Bresenham's walk; each step paints a square of the pen's width.
  const int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
  const int step_x = from.x < to.x ? 1 : -1, step_y = from.y < to.y ? 1 : -1;
  const int half = (pen_.width - 1) / 2;
  int error = dx + dy;
  POINT p = from;
  while (p.x != to.x || p.y != to.y) {
    FillRect({p.x - half, p.y - half, p.x - half + pen_.width, p.y - half + pen_.width}, pen_.colour);
    const int twice = 2 * error;
    if (twice >= dy) error += dy, p.x += step_x;
    if (twice <= dx) error += dx, p.y += step_y;
  }
}

}  // namespace winport
