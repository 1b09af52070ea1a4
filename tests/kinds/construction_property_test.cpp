// For random positions of the free points, every dependent object satisfies
// its definition to 1e-9 relative: a midpoint is equidistant from the ends,
// a perpendicular is perpendicular and a parallel parallel through their
// point, a bisector halves its angle, an intersection lies on both objects,
// a point on a path lies on it, a circle passes through its point. The
// objects are made by their construction codes and each drag recomputes the
// dragged point's dependents, as on a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/kinds/kind_model_fixture.h"

namespace {

constexpr double kRelative = 1e-9;
constexpr int kTrials = 400;

double Distance(PointD a, PointD b) { return std::hypot(a.x - b.x, a.y - b.y); }

/* |a - b| within 1e-9 of the larger of the scale and 1. */
::testing::AssertionResult Close(double a, double b, double scale) {
  double tolerance = kRelative * std::max(1.0, std::fabs(scale));
  if (std::fabs(a - b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << std::fabs(a - b) << " > "
                                       << tolerance;
}

class ConstructionPropertyTest : public KindModelTest {
 protected:
  static PointD P1(const SketchObject* o) { return {Line(o).x1, Line(o).y1}; }
  static PointD Centre(const SketchObject* c) { return {Circle(c).cx, Circle(c).cy}; }

  /* The distance of p from the infinite line of o, against the scale of the figure. */
  static ::testing::AssertionResult OnLine(PointD p, const SketchObject* o, double scale) {
    const LineRecord& l = Line(o);
    double cross = (p.x - l.x1) * l.dy - (p.y - l.y1) * l.dx;
    return Close(cross / std::hypot(l.dx, l.dy), 0, scale);
  }
  static ::testing::AssertionResult OnCircle(PointD p, const SketchObject* c, double scale) {
    return Close(Distance(p, Centre(c)), Circle(c).radius, scale);
  }
};

TEST_F(ConstructionPropertyTest, DependentsSatisfyTheirDefinitions) {
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> coordinate(-500, 500);
  SketchObject* a = Point(0, 0);
  SketchObject* b = Point(1, 0);
  SketchObject* c = Point(0, 1);
  SketchObject* d = Point(1, 1);
  SketchObject* p = Point(2, 2);
  SketchObject* ab = Build(kCodeSegment, {a, b});
  SketchObject* cd = Build(kCodeLine, {c, d});
  SketchObject* ac = Build(kCodeRay, {a, c});
  SketchObject* mid = Build(kCodeMidpoint, {ab});
  SketchObject* perpendicular = Build(kCodePerpendicular, {p, ab});
  SketchObject* parallel = Build(kCodeParallel, {p, cd});
  SketchObject* bisector = Build(kCodeAngleBisector, {b, a, c});
  SketchObject* c1 = Build(kCodeCircleByPoint, {a, b});
  SketchObject* c2 = Build(kCodeCircleByPoint, {c, d});
  SketchObject* byRadius = Build(kCodeCircleByRadius, {p, ab});
  SketchObject* interior = Build(kCodeCircleInterior, {c1});
  SketchObject* lineLine = Build(kCodeIntersectStraights, {cd, ab});
  SketchObject* lineCircle1 = Build(kCodeIntersectStraightCircle1, {cd, c1});
  SketchObject* lineCircle2 = Build(kCodeIntersectStraightCircle2, {cd, c1});
  SketchObject* circles1 = Build(kCodeIntersectCircles1, {c1, c2});
  SketchObject* circles2 = Build(kCodeIntersectCircles2, {c1, c2});
  SketchObject* rayCircle = Build(kCodeIntersectStraightCircle2, {ac, c2});
  SketchObject* onLine = Build(kCodePointOnPath, {cd}, {1.75});
  SketchObject* onCircle = Build(kCodePointOnPath, {c2}, {0.6, -0.8});
  SketchObject* onOnCircle = Build(kCodeMidpoint, {Build(kCodeSegment, {onCircle, lineLine})});
  int defined[4] = {0, 0, 0, 0};  // intersections seen defined, for the test's own coverage
  for (int trial = 0; trial < kTrials; ++trial) {
    for (SketchObject* f : {a, b, c, d, p}) {
      double x = coordinate(random), y = coordinate(random);
      Drag(f, x, y);
    }
    const double scale = 1000;
    SCOPED_TRACE(trial);

    ASSERT_EQ(ab->defined, 1);
    EXPECT_TRUE(Close(Distance(At(mid), At(a)), Distance(At(mid), At(b)), scale));
    EXPECT_TRUE(OnLine(At(mid), ab, scale));

    const LineRecord& s = Line(ab);
    const LineRecord& q = Line(perpendicular);
    EXPECT_TRUE(Close((s.dx * q.dx + s.dy * q.dy) / (std::hypot(s.dx, s.dy) * std::hypot(q.dx, q.dy)), 0, 1));
    EXPECT_TRUE(OnLine(At(p), perpendicular, scale));
    const LineRecord& l = Line(cd);
    const LineRecord& r = Line(parallel);
    EXPECT_TRUE(Close((l.dx * r.dy - l.dy * r.dx) / (std::hypot(l.dx, l.dy) * std::hypot(r.dx, r.dy)), 0, 1));
    EXPECT_TRUE(OnLine(At(p), parallel, scale));

    if (bisector->defined) {  // the angle from B to the bisector equals the angle from the bisector to C
      const LineRecord& m = Line(bisector);
      EXPECT_TRUE(Close(P1(bisector).x, At(a).x, scale));
      auto angle = [&](PointD u) {
        double ux = u.x - At(a).x, uy = u.y - At(a).y;
        return std::atan2(std::fabs(ux * m.dy - uy * m.dx), ux * m.dx + uy * m.dy);
      };
      EXPECT_TRUE(Close(angle(At(b)), angle(At(c)), 1));
    }

    EXPECT_TRUE(OnCircle(At(b), c1, scale));
    EXPECT_TRUE(OnCircle(At(d), c2, scale));
    EXPECT_TRUE(Close(Circle(byRadius).radius, Distance(At(a), At(b)), scale));
    EXPECT_EQ(Circle(interior).radius, Circle(c1).radius);

    if (lineLine->defined) {
      ++defined[0];
      EXPECT_TRUE(OnLine(At(lineLine), cd, scale));
      EXPECT_TRUE(OnLine(At(lineLine), ab, scale));
      double t = s.dx != 0 ? (At(lineLine).x - s.x1) / s.dx : (At(lineLine).y - s.y1) / s.dy;
      EXPECT_GE(t, -kRelative);  // on the segment
      EXPECT_LE(t, 1 + kRelative);
    }
    for (SketchObject* x : {lineCircle1, lineCircle2}) {
      if (!x->defined) continue;
      ++defined[1];
      EXPECT_TRUE(OnLine(At(x), cd, scale));
      EXPECT_TRUE(OnCircle(At(x), c1, scale));
    }
    EXPECT_EQ(lineCircle1->defined, lineCircle2->defined);  // a line meets a circle twice or not at all
    for (SketchObject* x : {circles1, circles2}) {
      if (!x->defined) continue;
      ++defined[2];
      EXPECT_TRUE(OnCircle(At(x), c1, scale));
      EXPECT_TRUE(OnCircle(At(x), c2, scale));
    }
    if (rayCircle->defined) {
      ++defined[3];
      EXPECT_TRUE(OnLine(At(rayCircle), ac, scale));
      EXPECT_TRUE(OnCircle(At(rayCircle), c2, scale));
    }

    EXPECT_TRUE(OnLine(At(onLine), cd, scale));
    EXPECT_TRUE(Close(At(onLine).x, l.x1 + 1.75 * l.dx, scale));
    EXPECT_TRUE(OnCircle(At(onCircle), c2, scale));
    if (onOnCircle->defined) {
      EXPECT_TRUE(Close(Distance(At(onOnCircle), At(onCircle)), Distance(At(onOnCircle), At(lineLine)), scale));
    }
  }
  for (int seen : defined) EXPECT_GT(seen, kTrials / 20);  // the random figures reach every case
}

}  // namespace
