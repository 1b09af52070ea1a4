/*
 * Answers plane questions from cross and dot products or a line's slope, without keeping state.
 * SegmentsCross stays in integers; the line routines work in doubles and deal with a line without
 * direction before they divide. ClipLineToRect takes its slope from CheckedSlope and rounds the
 * result to screen coordinates.
 */
#include "core/base/plane_geometry.h"

#include <cmath>

bool PointsEqual(PointD a, PointD b) { return a.x == b.x && a.y == b.y; }

bool SegmentsCross(Point16 p1, Point16 p2, Point16 q1, Point16 q2) {
  const int64_t px = p2.x - p1.x, py = p2.y - p1.y;
  const int64_t qx = q2.x - q1.x, qy = q2.y - q1.y;
  const int64_t rx = p1.x - q1.x, ry = p1.y - q1.y;
  const int64_t d = px * qy - py * qx;
  if (d == 0) return false;
  // m / d and o / d are the positions of the shared point along p and q, so both must lie in 0 to
  // 1. Comparing with d avoids the division, and a negative d turns the comparisons round.
  const int64_t m = qx * ry - qy * rx;
  const int64_t o = px * ry - py * rx;
  if (d > 0) return 0 <= m && m <= d && 0 <= o && o <= d;
  return d <= m && m <= 0 && d <= o && o <= 0;
}

bool PointLineRelation(PointD a, PointD b, PointD p, double* angle, double* t, double* cosine, double* sine,
                       int32_t* side) {
  const double ux = a.x - b.x, uy = a.y - b.y;
  const double vx = p.x - b.x, vy = p.y - b.y;
  const double g = ux * vy - uy * vx;
  const double f = ux * vx + uy * vy;
  const double d = ux * ux + uy * uy;
  if (side) *side = std::fabs(g) < kLineTolerance ? 0 : (g > 0 ? 1 : -1);
  // d is a squared length, so points less than 0.02 apart count as one.
  if (std::fabs(d) < kLineTolerance) return false;  // A and B coincide
  if (t) *t = f / d;
  if (cosine || sine) {
    const double h = g * g + f * f;
    if (h < kLineTolerance) return false;
    const double r = std::sqrt(h);
    if (cosine) *cosine = f / r;
    if (sine) *sine = g / r;
  }
  if (angle) {
    if (std::fabs(f) >= kLineTolerance) {
      double a0 = std::atan(g / f);
      // atan alone covers only the half plane f > 0: for f = -1, g = 1 it gives -pi/4, and adding
      // pi gives 3pi/4.
      if (f < 0) a0 += g >= 0 ? kGeometryPi : -kGeometryPi;
      *angle = a0;
    } else if (std::fabs(g) >= kLineTolerance) {
      *angle = g > 0 ? kGeometryHalfPi : -kGeometryHalfPi;
    } else {
      return false;
    }
  }
  if (!side || std::fabs(g) >= kLineTolerance) return true;
  // P on the line: true only when it is neither at B nor at A.
  return std::fabs(f) >= kLineTolerance && std::fabs(d - f) >= kLineTolerance;
}

double ProjectPointOnLine(PointD p, PointD* foot, PointD origin, double dx, double dy, double slope,
                          bool clampStart, bool clampEnd) {
  if (dx == 0 && dy == 0) {  // no direction: the origin is the nearest point
    *foot = origin;
    return 0;
  }
  PointD f;
  if (dx != 0) {
    // The slope is used unchecked, so it must equal dy / dx.
    const double m = slope, m2 = slope * slope, n = m2 + 1;
    f.x = (m2 * origin.x - m * origin.y) / n + (m * p.y + p.x) / n;
    f.y = (m2 * p.y + m * p.x) / n + (origin.y - m * origin.x) / n;
  } else {
    f = {origin.x, p.y};
  }
  // Dividing along the longer axis keeps the divisor away from 0; when dx is 0, dy is not, as that
  // case has returned.
  const double t = (dx == 0 || std::fabs(dy) >= std::fabs(dx)) ? (f.y - origin.y) / dy : (f.x - origin.x) / dx;
  if (clampStart && t < 0) {
    *foot = origin;
    return 0;
  }
  if (clampEnd && t > 1) {
    *foot = {origin.x + dx, origin.y + dy};
    return 1;
  }
  *foot = f;
  return t;
}

namespace {

/* The slope to use: the caller's when it agrees with A and B, else the one they give. */
double CheckedSlope(PointD a, PointD b, double slope) {
  const double run = b.x - a.x, rise = b.y - a.y;
  const double own = rise / run;
  // A slope of 0 is refused because ClipLineToRect divides by the result.
  if (std::isfinite(slope) && slope != 0 && std::fabs(slope * run - rise) <= 1e-9 * std::fabs(rise)) return slope;
  return own;
}

}  // namespace

bool ClipLineToRect(PointD a, PointD b, double slope, const Rect16& r, Point16* out) {
  double x, y;
  if (a.x == b.x) {
    x = ScreenCoordinate(a.x);
    if (a.y == b.y) return false;  // no direction
    y = a.y <= b.y ? r.bottom : r.top;
  } else if (a.y == b.y) {
    y = ScreenCoordinate(a.y);
    x = a.x <= b.x ? r.right : r.left;
  } else {
    const double m = CheckedSlope(a, b, slope);
    const double c = a.y - m * a.x;
    // The side edge ahead is tried first, then the top or bottom if y misses. For the rectangle 0,
    // 0, 100, 50 with A (10, 10) and B (20, 20), x = 100 gives y = 100, so the point becomes (50,
    // 50).
    x = a.x <= b.x ? r.right : r.left;
    y = m * x + c;
    if (y < r.top || y > r.bottom) {
      y = a.y <= b.y ? r.bottom : r.top;
      x = (y - c) / m;
    }
  }
  *out = {ScreenCoordinate(x), ScreenCoordinate(y)};
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}
