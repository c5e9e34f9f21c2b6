/*
 * Works out where a balloon goes and what outline it has. PlaceBalloon leads: the pin's quarter
 * decides which side the tail is on, the tail gives the tip, and the window is set so that the tip
 * meets the pin before it is shifted towards the work area. The client rectangle and the region
 * are then derived from the same quarter and shape.
 */
#include "app/skin/balloon_geometry.h"

#include <algorithm>

namespace bootline {

using winport::POINT;
using winport::RECT;

int PinQuarter(POINT pin, const RECT& work) {
  const int mx = work.left + work.Width() / 2;
  const int my = work.top + work.Height() / 2;
  // A pin exactly on a middle line counts as lower or right.
  if (pin.y < my) return pin.x < mx ? 1 : 0;
  return pin.x < mx ? 3 : 2;
}

BalloonShape TailAndBody(int quarter, int width, int height) {
  // At a width of 216, c is 49, so in quarter 0 the tail's base runs from x 147 to 167 with the
  // tip at 167.
  const int c = (width - kBalloonTail) / 4;
  BalloonShape shape;
  switch (quarter) {
    case 0:
      shape = {{3 * c, 21}, {3 * c + 20, 1}, {3 * c + 20, 21}, kBalloonTail, height};
      break;
    case 1:
      shape = {{c + 20, 21}, {c, 1}, {c, 21}, kBalloonTail, height};
      break;
    case 2:
      shape = {{3 * c, height - 22}, {3 * c + 20, height - 2}, {3 * c + 20, height - 22}, 0, height - kBalloonTail};
      break;
    default:
      shape = {{c + 20, height - 22}, {c, height - 2}, {c, height - 22}, 0, height - kBalloonTail};
      break;
  }
  for (POINT* p : {&shape.p1, &shape.p2, &shape.p3}) {
    // The inner max keeps the upper bound from falling below the lower one in a very narrow
    // window, which std::clamp does not allow.
    p->x = std::clamp<winport::LONG>(p->x, kBalloonFrame, std::max(kBalloonFrame, width - kBalloonFrame));
  }
  return shape;
}

BalloonPlacement PlaceBalloon(POINT pin, const RECT& work, int width, int height) {
  BalloonPlacement placement;
  placement.quarter = PinQuarter(pin, work);
  placement.shape = TailAndBody(placement.quarter, width, height);
  const int x = pin.x - placement.shape.p2.x;
  const int y = pin.y - placement.shape.p2.y;
  int shift = 0;
  if (x < work.left) {
    shift = work.left - x;
  } else if (x + width >= work.right) {
    shift = work.right - x - width;
  }
  // Take a work area ending at 1000, width 216, tip at 167 and pin at 990: x is 823 and the shift
  // -39, so the window goes to 784 and the tip to 206, again 990 on the screen.
  placement.shape.p2.x -= shift;
  int lift = 0;
  // Both vertical tests let the tail's 20 rows lie past the edge.
  if (y + kBalloonTail < work.top) {
    lift = work.top - y - kBalloonTail;
  } else if (y + height - kBalloonTail >= work.bottom) {
    lift = work.bottom - y - height + kBalloonTail;
  }
  placement.position = {x + shift, y + lift};
  return placement;
}

RECT BalloonClientRect(const RECT& window, int quarter) {
  RECT client{window.left + kBalloonFrame, window.top + kBalloonFrame, window.right - kBalloonFrame,
              window.bottom - kBalloonFrame};
  if (TailOnTop(quarter)) {
    client.top += kBalloonTail;
  } else {
    client.bottom -= kBalloonTail;
  }
  // A window smaller than its frame and tail gets an empty client area, not a negative one.
  client.right = std::max(client.right, client.left);
  client.bottom = std::max(client.bottom, client.top);
  return client;
}

winport::Region BalloonRegion(const BalloonShape& shape, int width) {
  const POINT tail[] = {shape.p1, shape.p2, shape.p3};
  // The tail's base reaches into the body's rows, so the union is one connected shape.
  return winport::Region::Polygon(tail, winport::ALTERNATE)
      .Union(winport::Region::RoundRect({0, shape.body_top, width, shape.body_bottom}, kBalloonCorner, kBalloonCorner));
}

}  // namespace bootline
