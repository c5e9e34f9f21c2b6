// Where a balloon goes: quarters, tail points, shifts into the work area,
// client rectangle and region.
#include <gtest/gtest.h>

#include "app/skin/balloon_geometry.h"

namespace bootline {
namespace {

using winport::POINT;
using winport::RECT;

// The middle lies at x = 640 and y = 492, which the quarter cases below probe from both sides.
constexpr RECT kWork{0, 0, 1280, 984};

// Quarters run 0 upper right, 1 upper left, 2 lower right, 3 lower left. A pin exactly on a middle
// line counts as right or lower: x = 640 gives 0 where 639 gives 1, and y = 492 gives 3 where 491
// gives 1. The middle is taken from the work area given, so on the second monitor it is 1920.
TEST(BalloonGeometryTest, QuarterOfThePinPoint) {
  const struct {
    POINT pin;
    RECT work;
    int quarter;
  } cases[] = {
      {{100, 100}, kWork, 1},  {{640, 100}, kWork, 0},  {{639, 491}, kWork, 1},  {{639, 492}, kWork, 3},
      {{1000, 900}, kWork, 2}, {{100, 900}, kWork, 3},  {{1300, 10}, {1280, 0, 2560, 1000}, 1},
      {{1920, 10}, {1280, 0, 2560, 1000}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PinQuarter(c.pin, c.work), c.quarter) << c.pin.x << "," << c.pin.y;
}

TEST(BalloonGeometryTest, TailAndBodyByQuarter) {
  // 120 × 80: c = 25.
  const struct {
    int quarter;
    BalloonShape shape;
  } cases[] = {
      {0, {{75, 21}, {95, 1}, {95, 21}, 20, 80}},
      {1, {{45, 21}, {25, 1}, {25, 21}, 20, 80}},
      {2, {{75, 58}, {95, 78}, {95, 58}, 0, 60}},
      {3, {{45, 58}, {25, 78}, {25, 58}, 0, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quarter);
    // The expected points fit c = (width - 20) / 4 in whole numbers. The tail's tip is at c on the
    // left or 3c + 20 on the right, and the tail takes 20 of the 80 rows, above or below the body.
    const BalloonShape shape = TailAndBody(c.quarter, 120, 80);
    EXPECT_EQ(shape.p1, c.shape.p1);
    EXPECT_EQ(shape.p2, c.shape.p2);
    EXPECT_EQ(shape.p3, c.shape.p3);
    EXPECT_EQ(shape.body_top, c.shape.body_top);
    EXPECT_EQ(shape.body_bottom, c.shape.body_bottom);
  }
  // A narrow window holds every tail point 8 pixels inside its sides.
  const BalloonShape narrow = TailAndBody(1, 30, 50);  // c = 2
  // Here c + 20 = 22 just meets the limit 30 - 8, while the tip's c = 2 is raised to 8.
  EXPECT_EQ(narrow.p1, (POINT{22, 21}));
  EXPECT_EQ(narrow.p2, (POINT{8, 1}));
  EXPECT_EQ(narrow.p3, (POINT{8, 21}));
  EXPECT_EQ(TailAndBody(0, 30, 50).p2, (POINT{22, 1}));  // 3c + 20 = 26, held at 22
}

// Unshifted, position plus tip gives the pin: 905 + 95 = 1000. Near a side the window moves in and
// the tip slides along it: pin 10 would put the left edge at 10 - 25 = -15, so the window stays at
// 0 and the tip goes to 10. Vertically the body is held inside and the tail may stick out: 924 +
// 60 = 984, which leaves the tip at 1002 for a pin at 1010.
TEST(BalloonGeometryTest, PlacementKeepsTheTipOnThePinInsideTheWorkArea) {
  const struct {
    const char* name;
    POINT pin;
    RECT work;
    POINT position;
    POINT tip;  // in window coordinates
  } cases[] = {
      {"upper right", {1000, 100}, kWork, {905, 99}, {95, 1}},
      {"upper left", {100, 100}, kWork, {75, 99}, {25, 1}},
      {"lower right", {1000, 900}, kWork, {905, 822}, {95, 78}},
      {"lower left", {100, 900}, kWork, {75, 822}, {25, 78}},
      {"near the left edge", {10, 100}, kWork, {0, 99}, {10, 1}},
      {"near the right edge", {1270, 100}, kWork, {1160, 99}, {110, 1}},
      {"right edge touched", {1255, 100}, kWork, {1160, 99}, {95, 1}},
      {"above the work area", {100, 50}, {0, 100, 1280, 984}, {75, 80}, {25, 1}},
      {"below the work area", {100, 1010}, kWork, {75, 924}, {25, 78}},
      {"second monitor", {1300, 100}, {1280, 0, 2560, 1000}, {1280, 99}, {20, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BalloonPlacement placement = PlaceBalloon(c.pin, c.work, 120, 80);
    EXPECT_EQ(placement.position, c.position);
    EXPECT_EQ(placement.shape.p2, c.tip);
    // Only the sides are checked, since the tail may pass the top or bottom: one case places the
    // window at 80 with the work area starting at 100.
    EXPECT_GE(placement.position.x, c.work.left);
    EXPECT_LE(placement.position.x + 120, c.work.right);
  }
}

TEST(BalloonGeometryTest, ClientRectangleLeavesTheFrameAndTheTail) {
  // The frame takes 8 on each side and the tail 20 more on its own side: top 8 + 20 = 28, or
  // bottom 80 - 20 - 8 = 52.
  EXPECT_EQ(BalloonClientRect({0, 0, 120, 80}, 0), (RECT{8, 28, 112, 72}));
  EXPECT_EQ(BalloonClientRect({0, 0, 120, 80}, 1), (RECT{8, 28, 112, 72}));
  EXPECT_EQ(BalloonClientRect({0, 0, 120, 80}, 2), (RECT{8, 8, 112, 52}));
  EXPECT_EQ(BalloonClientRect({0, 0, 120, 80}, 3), (RECT{8, 8, 112, 52}));
  // Too small for the frame: right and bottom are held at left and top, so the rectangle is empty
  // and not inverted.
  EXPECT_EQ(BalloonClientRect({0, 0, 10, 10}, 0), (RECT{8, 28, 8, 28}));
}

TEST(BalloonGeometryTest, RegionIsTheTailAndTheRoundBody) {
  const BalloonShape shape = TailAndBody(0, 120, 80);
  const winport::Region region = BalloonRegion(shape, 120);
  // In row 5 the tail's slanted side is near x = 91 and its straight side at 95, so 93 is inside
  // while 80 and 96 are not.
  EXPECT_TRUE(region.Contains(93, 5));    // inside the tail near its tip
  EXPECT_TRUE(region.Contains(94, 19));   // the tail's foot
  EXPECT_FALSE(region.Contains(80, 5));   // beside the tail
  EXPECT_FALSE(region.Contains(96, 5));   // right of the tail's straight side
  EXPECT_FALSE(region.Contains(0, 20));   // the body's rounded corner
  EXPECT_FALSE(region.Contains(119, 79));
  EXPECT_TRUE(region.Contains(12, 20));   // top edge, past the corner
  EXPECT_TRUE(region.Contains(60, 50));
  // The body's bottom, 80, is the first row outside.
  EXPECT_FALSE(region.Contains(60, 80));
}

}  // namespace
}  // namespace bootline
