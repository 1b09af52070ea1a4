// The intersection routines with hand-computed points: pseudo-angles, the
// point-near-line test, line records of straight-like objects, and the
// three intersections with their tolerances, selectors and arcs.
#include "kinds/geometry/intersections.h"

#include <cmath>

#include "kinds/data/arc_kind_data.h"
#include "tests/kinds/kind_fixture.h"

namespace {

LineRecord Record(double x1, double y1, double x2, double y2) {
  return {x1, y1, x2, y2, x2 - x1, y2 - y1, (y2 - y1) / (x2 - x1)};
}

CircleLike CircleAt(double cx, double cy, double r) { return {cx, cy, r, 1, false, 0, 0}; }

#define EXPECT_PT(p, ex, ey)          \
  do {                                \
    EXPECT_NEAR((p).x, (ex), 1e-9);   \
    EXPECT_NEAR((p).y, (ey), 1e-9);   \
  } while (0)

TEST(PseudoAngleTest, GrowsClockwiseOnScreenFromPlusX) {
  struct Case {
    double x, y, angle;
  };
  const Case cases[] = {{1, 1, 1},  {-1, 1, 3}, {-1, -1, 5}, {1, -1, 7}, {1, 0, 0},
                        {0, 1, 2},  {-1, 0, 4}, {0, -1, 6},  {2, 1, 0.5}, {1, 2, 1.5},
                        {-2, 1, 3.5}, {1, -2, 6.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PseudoAngle({0, 0}, {c.x, c.y}), c.angle) << c.x << ", " << c.y;
  EXPECT_EQ(PseudoAngle({3, 4}, {3, 4}), 0);  // the centre has no direction, and is no NaN
  EXPECT_DOUBLE_EQ(PseudoAngle({10, 10}, {11, 11}), 1);
}

TEST(PointNearLineTest, WithinFourPixelsOfTheInfiniteLine) {
  EXPECT_TRUE(PointNearLine({500, 3}, {0, 0}, {10, 0}));
  EXPECT_FALSE(PointNearLine({500, 4}, {0, 0}, {10, 0}));
  EXPECT_TRUE(PointNearLine({-3, -500}, {0, 0}, {0, 10}));
}

TEST(IntersectLinesTest, ParametersLimitSegmentsAndRays) {
  LineRecord segment = Record(0, 0, 10, 0);
  PointD p;
  ASSERT_EQ(IntersectLines(segment, kStraightSegment, Record(10, -5, 10, 5), kStraightLine, &p), 1);
  EXPECT_PT(p, 10, 0);  // t = 1 is on the segment
  EXPECT_EQ(IntersectLines(segment, kStraightSegment, Record(10.001, -5, 10.001, 5), kStraightLine, &p), 0);
  EXPECT_EQ(IntersectLines(segment, kStraightLine, Record(10.001, -5, 10.001, 5), kStraightLine, &p), 1);
  // The second object's own limits.
  EXPECT_EQ(IntersectLines(Record(5, -5, 5, 5), kStraightLine, segment, kStraightSegment, &p), 1);
  EXPECT_PT(p, 5, 0);
  EXPECT_EQ(IntersectLines(Record(-5, -5, -5, 5), kStraightLine, segment, kStraightSegment, nullptr), 0);
  EXPECT_EQ(IntersectLines(Record(-5, -5, -5, 5), kStraightLine, segment, kStraightLine, nullptr), 1);
  EXPECT_EQ(IntersectLines(Record(-5, -5, -5, 5), kStraightLine, segment, kStraightRay, nullptr), 0);
  EXPECT_EQ(IntersectLines(Record(5, 5, 5, 6), kStraightRay, segment, kStraightSegment, nullptr), 0);  // behind the ray
  EXPECT_EQ(IntersectLines(Record(5, 5, 5, 4), kStraightRay, segment, kStraightSegment, nullptr), 1);
  // Parallel, and nearly: the test is absolute, so tiny directions count as parallel.
  EXPECT_EQ(IntersectLines(segment, kStraightLine, Record(0, 1, 10, 1), kStraightLine, &p), 0);
  EXPECT_EQ(IntersectLines(Record(0, 0, 5e-5, 0), kStraightLine, Record(0, 0, 0, 5e-5), kStraightLine, &p), 0);
  EXPECT_EQ(IntersectLines(Record(0, 0, 1e-3, 0), kStraightLine, Record(0, 0, 0, 1e-3), kStraightLine, &p), 1);
}

TEST(IntersectLineCircleTest, OrderAlongTheLineTouchBandAndTolerances) {
  const CircleLike c = CircleAt(0, 0, 5);
  PointD p;
  // y = 3: x = -4 first along the line from left to right, then 4.
  ASSERT_EQ(IntersectLineCircle(Record(-10, 3, 10, 3), kStraightLine, c, 1, &p), 1);
  EXPECT_PT(p, -4, 3);
  ASSERT_EQ(IntersectLineCircle(Record(-10, 3, 10, 3), kStraightLine, c, -1, &p), 1);
  EXPECT_PT(p, 4, 3);
  ASSERT_EQ(IntersectLineCircle(Record(10, 3, -10, 3), kStraightLine, c, 1, &p), 1);  // reversed: 4 first
  EXPECT_PT(p, 4, 3);
  // Vertical and steep lines.
  ASSERT_EQ(IntersectLineCircle(Record(3, -10, 3, 10), kStraightLine, c, 1, &p), 1);
  EXPECT_PT(p, 3, -4);
  ASSERT_EQ(IntersectLineCircle(Record(0, -10, 1, 10), kStraightLine, c, -1, &p), 1);
  EXPECT_NEAR(p.x * p.x + p.y * p.y, 25, 1e-9);
  EXPECT_GT(p.y, 0);
  // At r + 0.0001 the line touches at the foot of the perpendicular; at r + 0.0003 it misses.
  ASSERT_EQ(IntersectLineCircle(Record(-10, 5.0001, 10, 5.0001), kStraightLine, c, 1, &p), 1);
  EXPECT_PT(p, 0, 5.0001);
  ASSERT_EQ(IntersectLineCircle(Record(-10, 5.0001, 10, 5.0001), kStraightLine, c, -1, &p), 1);
  EXPECT_PT(p, 0, 5.0001);
  EXPECT_EQ(IntersectLineCircle(Record(-10, 5.0003, 10, 5.0003), kStraightLine, c, 1, &p), 0);
  ASSERT_EQ(IntersectLineCircle(Record(5.0001, -10, 5.0001, 10), kStraightLine, c, 1, &p), 1);
  EXPECT_PT(p, 5.0001, 0);
  EXPECT_EQ(IntersectLineCircle(Record(5.0003, -10, 5.0003, 10), kStraightLine, c, 1, &p), 0);
  // A ray starting just inside the circle: no first point (behind its start)
  // unless within 0.00005 / |main delta| of it; its second exists.
  EXPECT_EQ(IntersectLineCircle(Record(-4.9, 0, 0, 0), kStraightRay, c, 1, &p), 0);
  ASSERT_EQ(IntersectLineCircle(Record(-4.9, 0, 0, 0), kStraightRay, c, -1, &p), 1);
  EXPECT_PT(p, 5, 0);
  EXPECT_EQ(IntersectLineCircle(Record(-4.99999, 0, 0.00001, 0), kStraightRay, c, 1, &p), 1);  // 1e-5 behind: within
  // Segment ends, with the tolerance.
  EXPECT_EQ(IntersectLineCircle(Record(0, 0, 4.99999, 0), kStraightSegment, c, -1, &p), 1);
  EXPECT_EQ(IntersectLineCircle(Record(0, 0, 4.9, 0), kStraightSegment, c, -1, &p), 0);
}

TEST(IntersectCirclesTest, LeftAndRightOfTheCentresDirection) {
  PointD p;
  const CircleLike a = CircleAt(0, 0, 5), b = CircleAt(6, 0, 5);
  ASSERT_EQ(IntersectCircles(a, b, 1, &p), 1);
  EXPECT_PT(p, 3, -4);
  ASSERT_EQ(IntersectCircles(a, b, -1, &p), 1);
  EXPECT_PT(p, 3, 4);
  ASSERT_EQ(IntersectCircles(b, a, 1, &p), 1);  // exchanging them exchanges the points
  EXPECT_PT(p, 3, 4);
  EXPECT_EQ(IntersectCircles(a, CircleAt(0, 0, 3), 1, &p), 0);   // concentric
  EXPECT_EQ(IntersectCircles(a, CircleAt(20, 0, 5), 1, &p), 0);  // apart
  EXPECT_EQ(IntersectCircles(a, CircleAt(1, 0, 1), 1, &p), 0);   // one inside the other
  const CircleLike t1 = CircleAt(0, 0, 3), t2 = CircleAt(6, 0, 3);
  for (int which : {1, -1}) {
    ASSERT_EQ(IntersectCircles(t1, t2, which, &p), 1);  // touching: one point for both
    EXPECT_PT(p, 3, 0);
  }
}

TEST(ArcTest, ContainmentAndTheOrientationOfArcs) {
  // The lower half of the circle of radius 5 on screen (y down): pseudo-angles 0 to 4.
  CircleLike lower{0, 0, 5, 1, true, 0, 4};
  EXPECT_TRUE(ArcContainsPoint({0, 5}, lower));
  EXPECT_TRUE(ArcContainsPoint({5, 0}, lower));
  EXPECT_FALSE(ArcContainsPoint({0, -5}, lower));
  EXPECT_FALSE(ArcContainsPoint({0, 0}, lower));  // the centre lies on no arc
  CircleLike wrapping{0, 0, 5, 1, true, 6, 10};   // from up through +x to down
  EXPECT_TRUE(ArcContainsPoint({5, 0}, wrapping));
  EXPECT_TRUE(ArcContainsPoint({3, 4}, wrapping));
  EXPECT_FALSE(ArcContainsPoint({-5, 0}, wrapping));

  PointD p;
  // y = 3 meets the circle at x = -4 and 4, both below the centre: on the lower arc.
  ASSERT_EQ(IntersectLineCircle(Record(-10, 3, 10, 3), kStraightLine, lower, 1, &p), 1);
  EXPECT_PT(p, -4, 3);
  CircleLike reversed = lower;
  reversed.orientation = -1;  // swaps the two
  ASSERT_EQ(IntersectLineCircle(Record(-10, 3, 10, 3), kStraightLine, reversed, 1, &p), 1);
  EXPECT_PT(p, 4, 3);
  EXPECT_EQ(IntersectLineCircle(Record(-10, -3, 10, -3), kStraightLine, lower, 1, &p), 0);  // above: off the arc
  // Circle against the arc: (3, -4) lies above, off it; (3, 4) on it.
  EXPECT_EQ(IntersectCircles(CircleAt(6, 0, 5), lower, -1, &p), 0);
  ASSERT_EQ(IntersectCircles(CircleAt(6, 0, 5), lower, 1, &p), 1);
  EXPECT_PT(p, 3, 4);
}

using IntersectionObjectsTest = KindTest;

TEST_F(IntersectionObjectsTest, LineGeometryOfObjects) {
  SketchObject* segment = Make(kCodeSegment, {Free(0, 0), Free(4, 3)});
  LineRecord line;
  int32_t type = 0, isArc = -1;
  ASSERT_TRUE(GetLineGeometry(segment, &line, &type, &isArc));
  EXPECT_EQ(type, kStraightSegment);
  EXPECT_EQ(isArc, 0);
  EXPECT_EQ(line.dx, 4);
  const struct {
    int32_t code;
    int32_t type;
  } kinds[] = {{kCodeLine, kStraightLine}, {kCodeRay, kStraightRay}, {kCodeAngleBisector, kStraightRay},
               {kCodePerpendicular, kStraightLine}, {kCodeParallel, kStraightLine}};
  SketchObject* a = Free(0, 0);
  SketchObject* b = Free(1, 1);
  SketchObject* c = Free(2, 0);
  for (const auto& k : kinds) {
    SketchObject* o = k.code == kCodeAngleBisector ? Make(k.code, {a, b, c})
                      : k.code == kCodePerpendicular || k.code == kCodeParallel ? Make(k.code, {c, segment})
                                                                                 : Make(k.code, {a, b});
    ASSERT_TRUE(GetLineGeometry(o, nullptr, &type, nullptr));
    EXPECT_EQ(type, k.type) << k.code;
  }
  SketchObject* axis = MakeAxis(kCodeAxisFromUnitPoint, true, {a, Free(30, 0)});
  ASSERT_TRUE(GetLineGeometry(axis, &line, &type, nullptr));
  EXPECT_EQ(type, kStraightAxis);
  EXPECT_EQ(GetLineGeometry(a, nullptr, nullptr, nullptr), false);
  EXPECT_EQ(GetLineGeometry(nullptr, nullptr, nullptr, nullptr), false);

  // A collinear arc is the segment between its endpoints.
  SketchObject* arc = page_.MakeBareObject(kKindArc, kTypeArc);
  auto* data = KindData<ArcKindData>(arc);
  data->orientation = 0;
  data->cx = 1;
  data->cy = 2;
  data->radius = 1;  // x2
  data->firstAngle = 7;  // y2
  ASSERT_TRUE(GetLineGeometry(arc, &line, &type, &isArc));
  EXPECT_EQ(type, kStraightSegment);
  EXPECT_EQ(isArc, 1);
  EXPECT_EQ(line.dy, 5);
  EXPECT_TRUE(std::isinf(line.slope));
  CircleLike circle;
  EXPECT_FALSE(GetCircleLike(arc, &circle));
  data->orientation = -1;
  data->rangeStart = 1;
  data->rangeEnd = 3;
  ASSERT_TRUE(GetCircleLike(arc, &circle));
  EXPECT_TRUE(circle.isArc);
  EXPECT_EQ(circle.orientation, -1);
  EXPECT_FALSE(GetLineGeometry(arc, nullptr, nullptr, nullptr));
}

}  // namespace
