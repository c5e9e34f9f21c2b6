// The shape and place of a balloon tooltip: which quarter of the work area
// its pin point lies in, the tail's three points and the body's rows, where
// the window goes so that the tip touches the pin point while the balloon
// stays inside the work area, its client rectangle and its window region.
//
// Sizes: an 8-pixel frame on every side and a 20-pixel tail, so a client area
// of w × h makes a window of (w + 16) × (h + 36).  Pure functions.
#ifndef BOOTLINE_APP_SKIN_BALLOON_GEOMETRY_H_
#define BOOTLINE_APP_SKIN_BALLOON_GEOMETRY_H_

#include "winport/gfx/region.h"
#include "winport/base/types.h"

namespace bootline {

inline constexpr int kBalloonFrame = 8;   // frame width on every side
inline constexpr int kBalloonTail = 20;   // height of the tail
inline constexpr int kBalloonGap = 8;     // between the caption and the text
inline constexpr int kBalloonCorner = 24; // corner ellipse of the body

// 1: upper left, 0: upper right, 3: lower left, 2: lower right.  In the upper
// quarters the balloon hangs below its pin point with the tail at its top.
int PinQuarter(winport::POINT pin, const winport::RECT& work);
inline bool TailOnTop(int quarter) { return quarter == 0 || quarter == 1; }

struct BalloonShape {
  winport::POINT p1, p2, p3;  // the tail; p2 is its tip
  int body_top = 0;
  int body_bottom = 0;
};

// The tail and body of a window of width × height in `quarter`, each tail
// point held 8 pixels inside the window's sides.
BalloonShape TailAndBody(int quarter, int width, int height);

struct BalloonPlacement {
  winport::POINT position;  // the window's top-left on the screen
  BalloonShape shape;       // the tip moved against a sideways shift
  int quarter = 0;
};

// Places a window of width × height so that its tip touches `pin` (screen
// coordinates), shifted into the work area.  A sideways shift moves the tip
// back so it still touches the pin point; an upward or downward one does not.
BalloonPlacement PlaceBalloon(winport::POINT pin, const winport::RECT& work, int width, int height);

// The client rectangle of a window rectangle in `quarter`.
winport::RECT BalloonClientRect(const winport::RECT& window, int quarter);
// The window region: the tail united with the round-cornered body.
winport::Region BalloonRegion(const BalloonShape& shape, int width);

}  // namespace bootline

#endif  // BOOTLINE_APP_SKIN_BALLOON_GEOMETRY_H_
