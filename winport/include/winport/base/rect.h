// Rectangle arithmetic, as the platform's rectangle functions.  A RECT
// holds columns left..right-1 and rows top..bottom-1; one without width or
// height is empty.  Plain values: any thread.
#ifndef WINPORT_RECT_H_
#define WINPORT_RECT_H_

#include <algorithm>

#include "winport/base/types.h"

namespace winport {

constexpr bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

constexpr bool PtInRect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The common part; an empty RECT when there is none.
constexpr RECT IntersectRect(const RECT& a, const RECT& b) {
  const RECT common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
  return IsRectEmpty(common) ? RECT{} : common;
}

// The smallest rectangle holding both; an empty one adds nothing.
constexpr RECT UnionRect(const RECT& a, const RECT& b) {
  if (IsRectEmpty(a)) return IsRectEmpty(b) ? RECT{} : b;
  if (IsRectEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

constexpr RECT OffsetRect(const RECT& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Grows every side outwards by dx or dy (shrinks for negative values).
constexpr RECT InflateRect(const RECT& r, int dx, int dy) { return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

// Left above right and top above bottom.
constexpr RECT NormalizeRect(const RECT& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace winport

#endif  // WINPORT_RECT_H_
