// Plane-geometry primitives shared by many kinds: point against a line,
// projection onto a line, segment crossing, clipping a ray to a rectangle.
// Sketch coordinates are doubles in pixels, y growing downwards.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/screen_rects.h"

// pi of these routines and of the angle factors, and pi / 2.
inline constexpr double kGeometryPi = 3.1415926535898;
inline constexpr double kGeometryHalfPi = 1.5707963267949;
inline constexpr double kGeometryTwoPi = 6.2831853071796;

/* An angle brought into (-pi, pi] by one turn either way (for angles at most a turn outside it). */
inline double WrapAngle(double angle) {
  if (angle > kGeometryPi) return angle - kGeometryTwoPi;
  if (angle <= -kGeometryPi) return angle + kGeometryTwoPi;
  return angle;
}

// Tolerance on the raw cross and dot products of PointLineRelation.
inline constexpr double kLineTolerance = 0.0004;

/* Equal x and equal y. */
bool PointsEqual(PointD a, PointD b);

/*
** True when the closed segments p1-p2 and q1-q2 share a point; parallel
** segments never cross. Computed in 64 bits: clamped screen coordinates
** reach 60000 apart, whose products do not fit 32 bits.
*/
bool SegmentsCross(Point16 p1, Point16 p2, Point16 q1, Point16 q2);

/*
** Relates P to the line from B towards A, with u = A - B, v = P - B, the
** cross g = u x v, the dot f = u . v and d = |u|^2 (tolerance 0.0004 on
** these raw products). Every out argument may be null (not asked):
**   side: 0 when |g| < tolerance, else 1 for g > 0, -1 for g < 0;
**   t: f / d, the parameter of P's foot along B -> A;
**   cosine, sine: f and g over sqrt(g^2 + f^2);
**   angle: atan2(g, f) by atan and pi = 3.1415926535898, or +-pi/2 by the
**   sign of g when only g is above the tolerance.
** False when A and B coincide, when cosine and sine are asked and
** g^2 + f^2 is below the tolerance, or when the angle is asked and f and g
** both are; with side asked and P on the line, false too when P is at A or
** at B. Otherwise true.
*/
bool PointLineRelation(PointD a, PointD b, PointD p, double* angle, double* t, double* cosine, double* sine,
                       int32_t* side);

/*
** Projects P onto the line through origin O with direction (dx, dy) and
** slope m. Writes the result point to foot and returns its parameter t (0 at
** O, 1 at O + (dx, dy)): with clampStart and t < 0 the point is O and the
** answer 0; with clampEnd and t > 1 the point is O + (dx, dy) and the answer
** 1. A line without direction (dx = dy = 0) gives O and 0.
*/
double ProjectPointOnLine(PointD p, PointD* foot, PointD origin, double dx, double dy, double slope,
                          bool clampStart, bool clampEnd);

/*
** The point where the ray from A through B leaves r, as a screen point; the
** answer is whether that point lies within r (edges included), false too
** when A and B coincide. The slope m is used when it agrees with A and B;
** otherwise it is recomputed from them, so a stale slope never divides by 0.
*/
bool ClipLineToRect(PointD a, PointD b, double slope, const Rect16& r, Point16* out);
