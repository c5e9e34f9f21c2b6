// Regions: sets of pixels, as window shapes, clip areas and the areas that
// FillRgn and FrameRgn paint.
//
// A Region holds the pixels inside its bounding rectangle.  Shapes are
// rasterised without anti-aliasing: a pixel belongs to a shape when its
// centre lies inside the shape's outline, so a rectangle (l, t, r, b) holds
// columns l..r-1 and rows t..b-1, as on the platform.  Two regions are equal
// when they hold the same pixels, whatever their bounds.  A plain value; any
// thread may use its own.
#ifndef WINPORT_REGION_H_
#define WINPORT_REGION_H_

#include <cstdint>
#include <span>
#include <vector>

#include "winport/base/types.h"

namespace winport {

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

class Region {
 public:
  Region() = default;  // empty
  static Region FromRect(const RECT& rect);
  // A rectangle with corners rounded by ellipses of ellipse_width × ellipse_height.
  static Region RoundRect(const RECT& rect, int ellipse_width, int ellipse_height);
  static Region Polygon(std::span<const POINT> points, int fill_mode = ALTERNATE);

  bool empty() const { return bounds_.Width() <= 0 || bounds_.Height() <= 0; }
  // The bounding rectangle (may be larger than the pixels need).
  const RECT& bounds() const { return bounds_; }
  bool Contains(int x, int y) const;

  Region Union(const Region& other) const;
  // Removes the pixels of `other`.
  Region Subtract(const Region& other) const;
  void Offset(int dx, int dy);

  friend bool operator==(const Region& a, const Region& b);

 private:
  Region(const RECT& bounds);
  std::uint8_t& at(int x, int y) {
    return inside_[static_cast<std::size_t>(y - bounds_.top) * bounds_.Width() + (x - bounds_.left)];
  }

  RECT bounds_;
  std::vector<std::uint8_t> inside_;  // one byte a pixel of bounds_, row after row
};

}  // namespace winport

#endif  // WINPORT_REGION_H_
