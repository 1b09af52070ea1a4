#include "kinds/geometry/intersections.h"

#include <cmath>
#include <utility>

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/kind_access.h"

namespace {

/* Whether a parameter along a line of the type lies on it, within tol of its ends. */
bool OnStraight(int32_t type, double t, double tol) {
  if (type == kStraightSegment) return t >= -tol && t <= 1 + tol;
  if (type == kStraightRay) return t >= -tol;
  return true;
}

}  // namespace

double PseudoAngle(PointD centre, PointD point) {
  double dx = point.x - centre.x, dy = point.y - centre.y;
  double a = std::fabs(dx), b = std::fabs(dy);
  if (a == 0 && b == 0) return 0;  // the centre has no direction
  double v = a > b ? b / a : 2 - a / b;
  if (dx >= 0 && dy >= 0) return v;
  if (dx < 0 && dy > 0) return 4 - v;
  if (dx < 0) return 4 + v;  // dy <= 0
  return 8 - v;              // dx >= 0, dy < 0
}

bool PointNearLine(Point16 point, PointD a, PointD b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double cross = dx * (point.y - a.y) - dy * (point.x - a.x);
  return 16 * (dx * dx + dy * dy) > cross * cross;
}

int IntersectLines(const LineRecord& a, int32_t typeA, const LineRecord& b, int32_t typeB, PointD* out) {
  double den = a.dy * b.dx - a.dx * b.dy;
  if (std::fabs(den) < kParallelTolerance) return 0;
  double t = (a.x1 * b.dy + b.x1 * (a.y1 - b.y2) + b.x2 * (b.y1 - a.y1)) / den;
  if (!OnStraight(typeA, t, 0)) return 0;
  if (typeB == kStraightSegment || typeB == kStraightRay) {
    double u = -((b.y1 - a.y2) * a.x1 + (a.y1 - b.y1) * a.x2 + a.dy * b.x1) / den;
    if (!OnStraight(typeB, u, 0)) return 0;
  }
  if (out) *out = {a.x1 + t * a.dx, a.y1 + t * a.dy};
  return 1;
}

bool GetCircleLike(const SketchObject* object, CircleLike* out) {
  if (!object) return false;
  if (const CircleKindData* c = KindDataOf<CircleKindData>(object, kKindCircle)) {
    *out = {c->cx, c->cy, c->radius, 1, false, 0, 0};
    return true;
  }
  if (const ArcKindData* arc = KindDataOf<ArcKindData>(object, kKindArc)) {
    if (arc->orientation == 0) return false;  // collinear: a segment
    *out = {arc->cx, arc->cy, arc->radius, arc->orientation, true, arc->rangeStart, arc->rangeEnd};
    return true;
  }
  return false;
}

/*
** The circle is written in the line's own terms: for |slope| <= 1 the line is
** y = m x + k and x is the main coordinate, otherwise x = m y + k with y
** main (and the centre's coordinates exchanged), so the quadratic is never
** taken along a steep direction. A vertical line is solved directly.
*/
int IntersectLineCircle(const LineRecord& line, int32_t lineType, const CircleLike& circle, int32_t which,
                        PointD* out) {
  const double r = circle.radius;
  double ri = r - kTouchBand;
  if (!(ri > 0)) ri = 0;
  const double ro = r + kTouchBand;

  enum Main { kMainY, kMainXOfLine, kMainYOfLine } form;
  double m = 0, k = 0, rootLow, rootHigh, mainStart, mainDelta;
  if (line.dx == 0) {
    form = kMainY;
    double h = (circle.cx - line.x1) * (circle.cx - line.x1);
    if (h > ro * ro) return 0;
    double c = h > ri * ri ? 0 : std::sqrt(r * r - h);
    rootLow = circle.cy - c;
    rootHigh = circle.cy + c;
    mainStart = line.y1;
    mainDelta = line.dy;
  } else {
    double p, q;  // the centre's main and other coordinates
    if (std::fabs(line.slope) <= 1) {
      form = kMainXOfLine;
      m = line.slope;
      k = line.y1 - m * line.x1;
      p = circle.cx;
      q = circle.cy;
      mainStart = line.x1;
      mainDelta = line.dx;
    } else {
      form = kMainYOfLine;
      m = line.dx / line.dy;
      k = line.x1 - m * line.y1;
      p = circle.cy;
      q = circle.cx;
      mainStart = line.y1;
      mainDelta = line.dy;
    }
    double a = m * m + 1;
    double b = 2 * m * (k - q) - 2 * p;
    double c = p * p + (k - q) * (k - q);
    if (b * b - 4 * a * (c - ro * ro) < 0) return 0;
    if (b * b - 4 * a * (c - ri * ri) <= 0) {
      rootLow = rootHigh = -b / (2 * a);  // touching: one root taken twice
    } else {
      double j = std::sqrt(b * b - 4 * a * (c - r * r));
      rootLow = (-b - j) / (2 * a);
      rootHigh = (j - b) / (2 * a);
    }
  }
  if (!(mainDelta != 0) || !std::isfinite(mainDelta)) return 0;
  double pLow = (rootLow - mainStart) / mainDelta, pHigh = (rootHigh - mainStart) / mainDelta;
  if (pLow > pHigh) {
    std::swap(pLow, pHigh);
    std::swap(rootLow, rootHigh);
  }
  const double tol = std::fabs(kLineParameterTolerance / mainDelta);
  const int32_t s = which * circle.orientation;
  const double chosen = s == 1 ? pLow : pHigh;
  const double root = s == 1 ? rootLow : rootHigh;
  if (!OnStraight(lineType, chosen, tol)) return 0;
  PointD point;
  switch (form) {
    case kMainY: point = {line.x1, root}; break;
    case kMainXOfLine: point = {root, m * root + k}; break;
    default: point = {m * root + k, root}; break;
  }
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
  if (circle.isArc && !ArcContainsPoint(point, circle)) return 0;
  if (out) *out = point;
  return 1;
}

int IntersectLineCircle(const LineRecord& line, int32_t lineType, const SketchObject* circleLike, int32_t which,
                        PointD* out) {
  CircleLike circle;
  return GetCircleLike(circleLike, &circle) ? IntersectLineCircle(line, lineType, circle, which, out) : 0;
}

/*
** K = -((S^2 - D)(T^2 - D)) with S and T the sum and difference of the radii
** is 16 times the squared area of the triangle of the two centres and a
** common point; its square root gives the offset across the line of
** centres. K >= 0 is tested, so the root is always of a non-negative number.
*/
int IntersectCircles(const CircleLike& a, const CircleLike& b, int32_t which, PointD* out) {
  double dx = b.cx - a.cx, dy = b.cy - a.cy;
  double d = dx * dx + dy * dy;
  double s = a.radius + b.radius, t = a.radius - b.radius;
  double k = -((s * s - d) * (t * t - d));
  if (2 * d == 0 || !(k >= 0)) return 0;
  double l = d + a.radius * a.radius - b.radius * b.radius;
  double root = std::sqrt(k);
  double x, y;
  if (which == 1) {
    x = root * dy + l * dx;
    y = l * dy - root * dx;
  } else {
    x = l * dx - root * dy;
    y = l * dy + root * dx;
  }
  PointD point{a.cx + x / (2 * d), a.cy + y / (2 * d)};
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
  if (a.isArc && !ArcContainsPoint(point, a)) return 0;
  if (b.isArc && !ArcContainsPoint(point, b)) return 0;
  if (out) *out = point;
  return 1;
}

int IntersectCircles(const SketchObject* a, const SketchObject* b, int32_t which, PointD* out) {
  CircleLike ca, cb;
  if (!GetCircleLike(a, &ca) || !GetCircleLike(b, &cb)) return 0;
  return IntersectCircles(ca, cb, which, out);
}

bool ArcContainsPoint(PointD point, const CircleLike& arc) {
  if (point.x == arc.cx && point.y == arc.cy) return false;
  double p = PseudoAngle({arc.cx, arc.cy}, point);
  if (p < arc.rangeStart) p += 8;
  return p <= arc.rangeEnd;
}

bool ArcContainsPoint(PointD point, const SketchObject* arc) {
  CircleLike circle;
  return GetCircleLike(arc, &circle) && circle.isArc && ArcContainsPoint(point, circle);
}

bool IntersectsAsLine(const SketchObject* object, LineRecord* line, int32_t* type) {
  return object->kind != kKindCircle && GetLineGeometry(object, line, type, nullptr);
}

bool IntersectionBranch(const SketchObject* first, const SketchObject* second, int32_t which, PointD* out) {
  LineRecord a, b;
  int32_t ta = 0, tb = 0;
  bool lineA = IntersectsAsLine(first, &a, &ta), lineB = IntersectsAsLine(second, &b, &tb);
  if (lineA && lineB) return which == 1 && IntersectLines(a, ta, b, tb, out);
  if (lineA) return IntersectLineCircle(a, ta, second, which, out);
  if (lineB) return IntersectLineCircle(b, tb, first, -which, out);
  return IntersectCircles(first, second, which, out);
}
