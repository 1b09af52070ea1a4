// Path row 4: circles and circle interiors. The generic parameter is the
// angle a in radians, counter-clockwise on screen (y grows downwards); the
// stored parameter is (cos a, sin a).
#include <cmath>

#include "core/base/random_numbers.h"
#include "core/base/screen_rects.h"
#include "core/model/sketch_object.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/paths/path_rows.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kTwoPi = 6.2831853071796;
constexpr int kVisibleDraws = 26;
constexpr double kCentreTolerance = 0.0004;  // squared: a position nearer than 0.02 has no angle

const CircleKindData& Circle(const SketchObject* path) { return *KindData<CircleKindData>(path); }

PointD On(const CircleKindData& c, double cosine, double sine) {
  return {c.cx + c.radius * cosine, c.cy - c.radius * sine};
}

}  // namespace

void CirclePositionAt(SketchObject* path, double t, PointD* position, int32_t* defined) {
  *position = On(Circle(path), std::cos(t), std::sin(t));
  *defined = 1;
}

void CircleComputePoint(SketchObject* path, SketchObject* point) {
  PathParameter stored{};
  PointParameterOrProjection(path, PathTypeTable[kPathCircle], point, &stored);
  // A stored direction that is not a unit one (a damaged record) is made one.
  double c = stored.circle.cosine, s = stored.circle.sine, r = std::hypot(c, s);
  if (!(r > 0) || !std::isfinite(r)) {
    c = 1, s = 0;
  } else if (std::fabs(r - 1) > kCircleUnitTolerance) {
    c /= r, s /= r;
  }
  PlacePoint(point, On(Circle(path), c, s), 1);
}

void CircleNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                    PointD* position) {
  const CircleKindData& c = Circle(path);
  int draws = preferVisible && path->defined && visible && RectsOverlap(path->bounds, *visible) ? kVisibleDraws : 1;
  double a;
  for (;;) {
    a = NextRandom() * kTwoPi / kRandomMax;  // r x 2 pi / 32767, in that order
    *position = On(c, std::cos(a), std::sin(a));
    if (--draws == 0 || PointInRect(ScreenPoint(*position), *visible)) break;
  }
  CircleSetParameter(path, a, stored);
}

void CircleProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored) {
  const CircleKindData& c = Circle(path);
  double dx = position.x - c.cx, dy = c.cy - position.y;  // y up: counter-clockwise on screen
  double a = 0;
  if (dx * dx + dy * dy >= kCentreTolerance) {
    a = std::atan2(dy, dx);
    if (a < 0) a += kTwoPi;
  }
  stored->circle = {std::cos(a), std::sin(a)};
  *projected = On(c, stored->circle.cosine, stored->circle.sine);
  if (t) *t = a;
}

void CircleVisibleRange(SketchObject*, const Rect16*, ParameterRange* range) { *range = {0, kTwoPi}; }

void CircleSample(SketchObject* path, int32_t n, ParameterRange, PathSampleCallback callback, void* argument) {
  if (n <= 0) return;
  const CircleKindData& c = Circle(path);
  const double step = kTwoPi / n;
  const double cs = std::cos(step), sn = std::sin(step);
  double vx = c.radius, vy = 0;  // the position vector, rotated by the step each time
  for (int32_t i = 0; i < n; ++i) {
    callback(argument, i * step, {c.cx + vx, c.cy - vy}, 1);
    double x = vx * cs - vy * sn;
    vy = vx * sn + vy * cs;
    vx = x;
  }
}

void CircleRangeLength(SketchObject* path, ParameterRange range, double* length) {
  *length = (range.high - range.low) * Circle(path).radius;
}

void CircleSetParameter(SketchObject*, double t, PathParameter* stored) {
  stored->circle = {std::cos(t), std::sin(t)};
}

int32_t CircleTravel(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                     bool* forward) {
  *forward = to > from;
  double span = std::fabs(to - from);
  if (span > kPi) {
    *forward = !*forward;
    span = kTwoPi - span;
  }
  *length = span * Circle(path).radius;
  *range = {0, kTwoPi};
  return 1;
}
