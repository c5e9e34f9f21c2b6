/*
 * Holds sets of pixels as a bounding rectangle and one byte per pixel, row by row from the top
 * left. Rectangles are filled in directly, while rounded rectangles and polygons are traced as
 * cairo paths and read back from a mask. Union, Subtract and the comparison go through Contains,
 * which answers false outside the bounds, so regions of different extents combine without special
 * cases.
 */
#include "winport/gfx/region.h"

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <numbers>

namespace winport {
namespace {

// The union of two rectangles; an empty one adds nothing.
RECT Bounding(const RECT& a, const RECT& b) {
  // Skipping empty rectangles matters: one at (0, 0) would otherwise stretch the result to the
  // origin.
  if (a.Width() <= 0 || a.Height() <= 0) return b;
  if (b.Width() <= 0 || b.Height() <= 0) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Pixels of `bounds` whose centres the path that `trace` draws covers.
std::vector<std::uint8_t> Rasterise(const RECT& bounds, cairo_fill_rule_t rule,
                                    const std::function<void(cairo_t*)>& trace) {
  const int width = bounds.Width(), height = bounds.Height();
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cr = cairo_create(mask);
  // Without anti-aliasing a pixel is either fully in or out, which a region needs.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, rule);
  // Moves the top left of the bounds to the mask's pixel (0, 0), so `trace` can use the region's
  // own coordinates.
  cairo_translate(cr, -bounds.left, -bounds.top);
  trace(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  std::vector<std::uint8_t> inside(static_cast<std::size_t>(width) * height);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  // cairo may pad its rows, so they are stepped by stride; `inside` is packed at exactly `width`
  // bytes a row.
  const int stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) inside[static_cast<std::size_t>(y) * width + x] = data[y * stride + x] >= 128;
  }
  cairo_surface_destroy(mask);
  return inside;
}

}  // namespace

Region::Region(const RECT& bounds) : bounds_(bounds) {
  if (!empty()) inside_.assign(static_cast<std::size_t>(bounds.Width()) * bounds.Height(), 0);
}

Region Region::FromRect(const RECT& rect) {
  Region region(rect);
  std::fill(region.inside_.begin(), region.inside_.end(), 1);
  return region;
}

Region Region::RoundRect(const RECT& rect, int ellipse_width, int ellipse_height) {
  Region region(rect);
  if (region.empty()) return region;
  // Limits the ellipse to the rectangle so that opposite corners cannot overlap: an ellipse width
  // of 30 in a width of 10 gives a radius of 5.
  const double rx = std::min(ellipse_width, rect.Width()) / 2.0;
  const double ry = std::min(ellipse_height, rect.Height()) / 2.0;
  region.inside_ = Rasterise(rect, CAIRO_FILL_RULE_WINDING, [&](cairo_t* cr) {
    // Four quarter ellipses joined by the straight edges.
    const double corners[4][3] = {{rect.right - rx, rect.top + ry, -std::numbers::pi / 2},
                                  {rect.right - rx, rect.bottom - ry, 0},
                                  {rect.left + rx, rect.bottom - ry, std::numbers::pi / 2},
                                  {rect.left + rx, rect.top + ry, std::numbers::pi}};
    for (const auto& c : corners) {
      cairo_save(cr);
      cairo_translate(cr, c[0], c[1]);
      // A scale of zero would put the cairo context into an error state, so square corners get a
      // tiny radius instead. The restore below undoes the scale but keeps the path.
      cairo_scale(cr, std::max(rx, 0.001), std::max(ry, 0.001));
      cairo_arc(cr, 0, 0, 1, c[2], c[2] + std::numbers::pi / 2);
      cairo_restore(cr);
    }
    cairo_close_path(cr);
  });
  return region;
}

Region Region::Polygon(std::span<const POINT> points, int fill_mode) {
  if (points.size() < 3) return {};
  // The largest coordinates become the exclusive right and bottom: corners from 0 to 4 give pixels
  // 0 to 3. Points all on one horizontal or vertical line therefore give an empty region.
  RECT bounds{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINT& p : points) {
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
              std::max(bounds.bottom, p.y)};
  }
  Region region(bounds);
  if (region.empty()) return region;
  const cairo_fill_rule_t rule = fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  region.inside_ = Rasterise(bounds, rule, [&](cairo_t* cr) {
    cairo_move_to(cr, points[0].x, points[0].y);
    for (const POINT& p : points.subspan(1)) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
  });
  return region;
}

bool Region::Contains(int x, int y) const {
  if (x < bounds_.left || y < bounds_.top || x >= bounds_.right || y >= bounds_.bottom) return false;
  // With bounds starting at (2, 1) and a width of 4, pixel (3, 2) is at index 1 * 4 + 1 = 5.
  return inside_[static_cast<std::size_t>(y - bounds_.top) * bounds_.Width() + (x - bounds_.left)] != 0;
}

Region Region::Union(const Region& other) const {
  Region result(Bounding(bounds_, other.bounds_));
  for (int y = result.bounds_.top; y < result.bounds_.bottom; ++y) {
    for (int x = result.bounds_.left; x < result.bounds_.right; ++x) {
      // Pixels in the joint bounds that belong to neither region stay outside, so two separate
      // shapes keep the gap between them.
      result.at(x, y) = Contains(x, y) || other.Contains(x, y);
    }
  }
  return result;
}

Region Region::Subtract(const Region& other) const {
  // The bounds stay as they were even if whole rows, or everything, are removed.
  Region result = *this;
  for (int y = bounds_.top; y < bounds_.bottom; ++y) {
    for (int x = bounds_.left; x < bounds_.right; ++x) {
      if (other.Contains(x, y)) result.at(x, y) = 0;
    }
  }
  return result;
}

void Region::Offset(int dx, int dy) {
  // The bytes are indexed relative to the bounds, so moving the bounds moves the whole shape.
  bounds_ = {bounds_.left + dx, bounds_.top + dy, bounds_.right + dx, bounds_.bottom + dy};
}

bool operator==(const Region& a, const Region& b) {
  // Compares the pixels covered, not the bounds, so a region emptied by Subtract equals one that
  // was created empty.
  const RECT all = Bounding(a.bounds_, b.bounds_);
  for (int y = all.top; y < all.bottom; ++y) {
    for (int x = all.left; x < all.right; ++x) {
      if (a.Contains(x, y) != b.Contains(x, y)) return false;
    }
  }
  return true;
}

}  // namespace winport
