/*
 * Checks the numeric edge rules of screen rounding, 16-bit rectangles, segments, lines and unit
 * conversion. Most tests pass literal shapes to free functions and compare the return value and
 * the outputs, using exact equality where rounding must not vary. The unit tests also change
 * process-wide page units and resolution factors, so they save the page units first and put them
 * back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/base/plane_geometry.h"
#include "core/base/screen_rects.h"
#include "core/base/units.h"

namespace {

bool SameRect(const Rect16& a, const Rect16& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Expected values go left, top, right, bottom. The parentheses of the SameRect call keep the
// commas inside the braces from splitting the EXPECT_TRUE argument.
#define EXPECT_RECT(r, l, t, rr, b) EXPECT_TRUE(SameRect(r, Rect16{l, t, rr, b}))

TEST(ScreenCoordinateTest, RoundsAndClamps) {
  struct Case {
    double v;
    int16_t screen;
  };
  // Halves round upwards, not away from zero: 2.5 gives 3 but -2.5 gives -2, as floor(v + 0.5)
  // does. Values beyond 30000 either way, infinities included, stop at that bound, which leaves
  // room below the 16-bit limits.
  const Case cases[] = {
      {30000.4, 30000}, {-29999.6, -30000}, {2.5, 3},        {-2.5, -2},      {29999.4, 29999},
      {29999.6, 30000}, {1e300, 30000},     {-1e300, -30000}, {-0.4, 0},       {0.5, 1},
      {std::numeric_limits<double>::infinity(), 30000}, {-std::numeric_limits<double>::infinity(), -30000},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenCoordinate(c.v), c.screen) << c.v;
  // NaN has no nearest coordinate, so it maps to a marker value whatever its sign.
  EXPECT_EQ(ScreenCoordinate(std::nan("")), kScreenNaN);
  EXPECT_EQ(ScreenCoordinate(-std::numeric_limits<double>::quiet_NaN()), kScreenNaN);
}

TEST(RectTest, EmptinessUnionAndIntersection) {
  EXPECT_TRUE(IsEmptyRect({0, 0, 0, 10}));
  EXPECT_FALSE(IsEmptyRect({0, 0, 1, 1}));
  Rect16 r;
  // The inverted extremes are neutral for a union: min(32767, 1) gives 1 and max(-32768, 3) gives
  // 3, so accumulating bounds needs no special first step.
  EmptyRect(&r);
  EXPECT_RECT(r, 32767, 32767, -32768, -32768);
  UnionRect({1, 2, 3, 4}, &r);
  EXPECT_RECT(r, 1, 2, 3, 4);
  UnionRect({-5, 3, 2, 10}, &r);
  EXPECT_RECT(r, -5, 2, 3, 10);
  UnionRect({100, 100, 100, 200}, &r);  // an empty source changes nothing
  EXPECT_RECT(r, -5, 2, 3, 10);
  Rect16 zero = {0, 0, 0, 0};  // zero-filled bounds count as empty
  UnionRect({20, 30, 40, 50}, &zero);
  EXPECT_RECT(zero, 20, 30, 40, 50);

  Rect16 b = {10, 0, 20, 10};
  // The rectangles share only the edge x = 10, which has no area. The result is then the inverted
  // empty rectangle, ready for a later union.
  EXPECT_FALSE(IntersectRect({0, 0, 10, 10}, &b));
  EXPECT_RECT(b, 32767, 32767, -32768, -32768);
  b = {5, -5, 20, 5};
  EXPECT_TRUE(IntersectRect({0, 0, 10, 10}, &b));
  EXPECT_RECT(b, 5, 0, 10, 5);
}

TEST(RectTest, OverlapContainmentAndInset) {
  // Overlap needs shared area, so touching edges do not count, whereas PointInRect below accepts
  // the right and bottom edges. The two tests are not interchangeable at a border.
  EXPECT_FALSE(RectsOverlap({0, 0, 10, 10}, {10, 0, 20, 10}));
  EXPECT_TRUE(RectsOverlap({0, 0, 10, 10}, {9, 9, 20, 20}));
  EXPECT_TRUE(PointInRect({10, 10}, {0, 0, 10, 10}));
  EXPECT_FALSE(PointInRect({11, 10}, {0, 0, 10, 10}));
  EXPECT_TRUE(RectInsideRect({0, 0, 10, 10}, {0, 0, 10, 10}));
  EXPECT_FALSE(RectInsideRect({0, 0, 11, 10}, {0, 0, 10, 10}));
  Rect16 r = {0, 0, 10, 10};
  // A positive inset shrinks and a negative one grows: 2 moves x from 0..10 to 2..8, -3 moves y to
  // -3..13.
  InsetRect(&r, 2, -3);
  EXPECT_RECT(r, 2, -3, 8, 13);
  Rect16 wide = {-32000, -32000, 32000, 32000};
  InsetRect(&wide, -1000, -1000);  // grows to the ends of the range, never wraps
  EXPECT_RECT(wide, -32768, -32768, 32767, 32767);
}

TEST(SegmentsTest, CrossingTouchingParallelAndLong) {
  EXPECT_TRUE(SegmentsCross({0, 0}, {10, 0}, {10, 0}, {10, 10}));  // shared endpoint
  EXPECT_FALSE(SegmentsCross({0, 0}, {10, 0}, {0, 1}, {10, 1}));   // parallel
  EXPECT_TRUE(SegmentsCross({0, 0}, {10, 10}, {0, 10}, {10, 0}));
  // The lines would meet at (5, 5), but the first segment ends at (4, 4).
  EXPECT_FALSE(SegmentsCross({0, 0}, {4, 4}, {0, 10}, {10, 0}));
  // Long segments at the clamp: the products reach 3.6e9.
  EXPECT_TRUE(SegmentsCross({-30000, -30000}, {30000, 30000}, {-30000, 30000}, {30000, -30000}));
  // Almost parallel, yet not quite: the lines meet only at x = 0 if y changed by 30000, while each
  // changes by 1 over its whole length.
  EXPECT_FALSE(SegmentsCross({-30000, -30000}, {30000, -29999}, {-30000, 30000}, {30000, 29999}));
  EXPECT_TRUE(SegmentMeetsRect({0, 0, 10, 10}, {-5, 5}, {15, 5}));  // passes through, no end inside
  EXPECT_TRUE(SegmentMeetsRect({0, 0, 10, 10}, {5, 5}, {50, 50}));
  EXPECT_FALSE(SegmentMeetsRect({0, 0, 10, 10}, {-5, 20}, {20, 20}));
}

TEST(PointLineRelationTest, SideParameterAndAngle) {
  double angle = 0, t = 0, c = 0, s = 0;
  int32_t side = 9;
  // Line from B (0,0) towards A (10,0); P above the x axis on screen (y < 0).
  ASSERT_TRUE(PointLineRelation({10, 0}, {0, 0}, {5, -5}, &angle, &t, &c, &s, &side));
  // Here f is the dot product of BA and BP, 50, and g their cross product, -50. The negative g
  // gives side -1, and atan(g / f) gives -pi/4. The parameter t runs from 0 at B to 1 at A.
  EXPECT_EQ(side, -1);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_NEAR(c, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(s, -std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(angle, -kGeometryPi / 4, 1e-12);
  // Outputs that are not wanted may be null.
  ASSERT_TRUE(PointLineRelation({10, 0}, {0, 0}, {-5, 5}, &angle, nullptr, nullptr, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(angle, std::atan(-1.0) + kGeometryPi);  // f < 0, g >= 0: plus pi
  ASSERT_TRUE(PointLineRelation({10, 0}, {0, 0}, {0, 7}, &angle, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(angle, kGeometryHalfPi);  // f = 0: pi/2 by the sign of g
  // The negative zero matters: atan2 would return -pi for a y of -0.0 and a negative x, but the
  // expected angle is +pi.
  ASSERT_TRUE(PointLineRelation({10, 0}, {0, 0}, {-3, -0.0}, &angle, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(angle, kGeometryPi);  // g = 0 counts as g >= 0
}

TEST(PointLineRelationTest, DegenerateCases) {
  double t = 0, angle = 0;
  // Starts at a value that is no valid side, so a 0 afterwards proves that the function wrote it.
  int32_t side = 9;
  EXPECT_FALSE(PointLineRelation({1, 1}, {1, 1}, {5, 5}, nullptr, &t, nullptr, nullptr, &side));  // A = B
  EXPECT_EQ(side, 0);  // the side is still given
  // P equals B, so BP has no direction and no angle exists.
  EXPECT_FALSE(PointLineRelation({10, 0}, {0, 0}, {0, 0}, &angle, nullptr, nullptr, nullptr, nullptr));
  // On the line: between A and B true, at A or B false (with side asked).
  EXPECT_TRUE(PointLineRelation({10, 0}, {0, 0}, {4, 0}, nullptr, &t, nullptr, nullptr, &side));
  EXPECT_EQ(side, 0);
  EXPECT_FALSE(PointLineRelation({10, 0}, {0, 0}, {10, 0}, nullptr, &t, nullptr, nullptr, &side));
  EXPECT_FALSE(PointLineRelation({10, 0}, {0, 0}, {0, 0}, nullptr, &t, nullptr, nullptr, &side));
  // The same point as two checks above, but without a side pointer the call succeeds. Asking for
  // the side therefore changes what the return value means at the endpoints.
  EXPECT_TRUE(PointLineRelation({10, 0}, {0, 0}, {10, 0}, nullptr, &t, nullptr, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(t, 1);
}

TEST(ProjectPointTest, FootParameterAndClamps) {
  PointD foot;
  // The line is given by an origin, dx, dy and a slope; the two flags clamp t at 0 and at 1
  // separately. Here t = 3 * 10 / 100.
  EXPECT_DOUBLE_EQ(ProjectPointOnLine({3, 4}, &foot, {0, 0}, 10, 0, 0, false, false), 0.3);
  EXPECT_EQ(foot.x, 3);
  EXPECT_EQ(foot.y, 0);
  // Unclamped t would be -0.5; the foot moves to the origin together with t.
  EXPECT_EQ(ProjectPointOnLine({-5, 1}, &foot, {0, 0}, 10, 0, 0, true, false), 0);
  EXPECT_TRUE(PointsEqual(foot, {0, 0}));
  EXPECT_EQ(ProjectPointOnLine({15, 1}, &foot, {0, 0}, 10, 0, 0, false, true), 1);
  EXPECT_TRUE(PointsEqual(foot, {10, 0}));
  // Only the lower clamp is on, so 1.5 passes through.
  EXPECT_DOUBLE_EQ(ProjectPointOnLine({15, 1}, &foot, {0, 0}, 10, 0, 0, true, false), 1.5);
  // Vertical line: the foot keeps P's y; t along dy.
  EXPECT_DOUBLE_EQ(ProjectPointOnLine({7, 6}, &foot, {2, 1}, 0, 10, 0, false, false), 0.5);
  EXPECT_TRUE(PointsEqual(foot, {2, 6}));
  // Steep line (|dy| >= |dx|): t along dy. Slope 2 through (1, 1): OP . (1, 2) / 5 = 1.6.
  double t = ProjectPointOnLine({5, 3}, &foot, {1, 1}, 1, 2, 2, false, false);
  // OP is (4, 2), so t = (4 + 2 * 2) / 5 = 1.6 and the foot is (1 + 1.6, 1 + 3.2).
  EXPECT_NEAR(foot.x, 2.6, 1e-12);
  EXPECT_NEAR(foot.y, 4.2, 1e-12);
  EXPECT_NEAR(t, 1.6, 1e-12);
  // No direction: the origin, never a division by zero.
  EXPECT_EQ(ProjectPointOnLine({5, 3}, &foot, {1, 1}, 0, 0, 0, false, false), 0);
  EXPECT_TRUE(PointsEqual(foot, {1, 1}));
}

TEST(ClipLineTest, LeavingPoints) {
  const Rect16 r = {-100, -100, 100, 100};
  Point16 out;
  // Equal points give no direction to follow.
  EXPECT_FALSE(ClipLineToRect({5, 5}, {5, 5}, 0, r, &out));
  // The second point only sets the direction; the line runs on past it to the border, reaching x =
  // 100 at y = 0.5 * 100.
  EXPECT_TRUE(ClipLineToRect({0, 0}, {10, 5}, 0.5, r, &out));
  EXPECT_EQ(out.x, 100);
  EXPECT_EQ(out.y, 50);
  // At x = 100 this line would be at y = 500, beyond the rectangle, so y = 100 decides and x = 100
  // / 5.
  EXPECT_TRUE(ClipLineToRect({0, 0}, {10, 50}, 5, r, &out));  // leaves through the bottom
  EXPECT_EQ(out.x, 20);
  EXPECT_EQ(out.y, 100);
  EXPECT_TRUE(ClipLineToRect({3.4, 0}, {3.4, -1}, 0, r, &out));  // vertical, upwards
  EXPECT_EQ(out.x, 3);
  EXPECT_EQ(out.y, -100);
  EXPECT_TRUE(ClipLineToRect({0, 7.6}, {-1, 7.6}, 0, r, &out));  // horizontal, leftwards
  EXPECT_EQ(out.x, -100);
  EXPECT_EQ(out.y, 8);
  // The output is written even when the result is false, so a caller must test the return value,
  // not the point.
  EXPECT_FALSE(ClipLineToRect({0, 500}, {10, 500}, 0, r, &out));  // runs outside r
  EXPECT_EQ(out.x, 100);
  EXPECT_EQ(out.y, 500);
  // A stale slope of 0 for a sloping line is recomputed instead of dividing by it.
  EXPECT_TRUE(ClipLineToRect({0, 0}, {10, 50}, 0, r, &out));
  EXPECT_EQ(out.x, 20);
  EXPECT_EQ(out.y, 100);
}

TEST(UnitsTest, AngleFactorsAreThoseOfTheRoundedPi) {
  // Exact comparisons on purpose: the factor comes from pi rounded to 13 decimals, and M_PI would
  // give slightly different angles.
  EXPECT_EQ(AngleToRadians(180, kAngleDegrees), 3.1415926535898);
  EXPECT_EQ(AngleToRadians(180, kAngleDegrees), 180 * 0.017453292519943334);
  EXPECT_NE(AngleToRadians(180, kAngleDegrees), M_PI);
  EXPECT_EQ(AngleToRadians(2, kAngleRadians), 2);
  EXPECT_EQ(AngleToRadians(90, kAngleDirectedDegrees), 90 * 0.017453292519943334);
  // An unknown angle unit yields 0, unlike an unknown distance unit, which counts as pixels.
  EXPECT_EQ(AngleToRadians(90, 3), 0);
  PageUnits saved = CurrentPageUnits();
  SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  // Plain degrees drop the sign unless the second argument asks to keep it; directed degrees keep
  // it either way, and radians pass through unchanged.
  EXPECT_EQ(AngleInSketchUnits(-kGeometryHalfPi, false), 90);
  EXPECT_EQ(AngleInSketchUnits(-kGeometryHalfPi, true), -90);
  SetCurrentPageUnits({kUnitPixels, kAngleDirectedDegrees});
  EXPECT_EQ(AngleInSketchUnits(-kGeometryHalfPi, false), -90);
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  EXPECT_EQ(AngleInSketchUnits(-1.25, false), -1.25);
  SetCurrentPageUnits({kUnitPixels, 7});
  EXPECT_EQ(AngleInSketchUnits(1, false), 0);
  SetCurrentPageUnits(saved);
}

TEST(UnitsTest, DistancesFollowTheResolution) {
  PageUnits saved = CurrentPageUnits();
  SetUnitFactorsFromResolution(96);
  // One centimetre is 0.3937 inch, so 96 pixels per inch give about 37.8 pixels.
  EXPECT_EQ(PixelsPerUnit(kUnitCentimetres), 96 * 0.39370078740157477);
  EXPECT_EQ(PixelsToUnit(192, kUnitInches), 2);
  EXPECT_EQ(UnitToPixels(2.54, kUnitCentimetres), 2.54 * 96 * 0.39370078740157477);
  EXPECT_EQ(PixelsToUnit(5, kUnitPixels), 5);
  EXPECT_EQ(UnitToPixels(5, 9), 5);  // a unit out of range counts as pixels
  SetCurrentPageUnits({kUnitInches, kAngleDegrees});
  // 48 pixels at 96 per inch; the unit comes from the current page units, not from an argument.
  EXPECT_EQ(DistanceInSketchUnits(48), 0.5);
  SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  EXPECT_EQ(DistanceInSketchUnits(48), 48);
  // The factors are shared too, so later tests in this process start from 100, not 96.
  SetUnitFactorsFromResolution(100);
  SetCurrentPageUnits(saved);
}

}  // namespace
