// Plane-geometry routines that intersection points, the hit tests of
// straight objects and the angular ranges of arcs rest on: a pseudo-angle
// without trigonometry, a point-near-line test, the line record of any
// straight-like object, and the three intersections (straight with straight,
// straight with circle, circle with circle).
//
// Circle-like objects are circles (kind 3) and arcs (kind 12); an arc whose
// three points are collinear behaves as a segment (GetLineGeometry). All
// coordinates are sketch units, y growing downwards. No routine reports an
// error: each answers 0 when there is no intersection and the calling compute
// marks its point undefined.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/screen_rects.h"
#include "kinds/data/point_line_access.h"
#include "kinds/data/straight_kind_data.h"

struct SketchObject;

inline constexpr double kParallelTolerance = 1e-8;       // |den| below it: parallel
inline constexpr double kTouchBand = 0.0002;             // line against circle: r +- this touches
inline constexpr double kLineParameterTolerance = 0.00005;  // over |main delta|: the ends of rays and segments

/*
** A number in [0, 8) that grows with the direction of point seen from
** centre, measured from +x towards +y (clockwise on screen, since y grows
** downwards): 0 +x, 2 down, 4 -x, 6 up. With a = |dx|, b = |dy|:
** v = b / a when a > b, else 2 - a / b, and the quadrant gives v, 4 - v,
** 4 + v or 8 - v. The centre itself has no direction and gives 0 (the
** plain formula would give 2 - 0/0); callers that can pass it test it first.
*/
double PseudoAngle(PointD centre, PointD point);

/*
** True when the screen point lies less than 4 pixels from the infinite line
** through a and b: 16 (dx^2 + dy^2) > (dx (py - a.y) - dy (px - a.x))^2.
*/
bool PointNearLine(Point16 point, PointD a, PointD b);

/*
** The intersection of line a (of generic type typeA) with line b: 1 with the
** point, or 0 when they are parallel (|den| < 1e-8, an absolute test: tiny
** direction vectors count as parallel) or the point lies outside a segment
** (parameter 0..1) or a ray (parameter >= 0) of either. out may be null.
*/
int IntersectLines(const LineRecord& a, int32_t typeA, const LineRecord& b, int32_t typeB, PointD* out);

// The geometry of a circle-like object as the intersections read it.
struct CircleLike {
  double cx, cy, radius;
  int32_t orientation;  // 1 for a circle; the arc's -1 or +1
  bool isArc;
  double rangeStart;    // arcs: the pseudo-angle range, end >= start
  double rangeEnd;
};

/* The circle-like geometry of a circle (kind 3) or a true arc (kind 12); false otherwise. */
bool GetCircleLike(const SketchObject* object, CircleLike* out);

/*
** One intersection of a line (of the generic type) with a circle-like
** object. A line within 0.0002 of the radius touches (one point, taken for
** both selectors). which = +1 takes the intersection with the smaller
** parameter along the line (from its first towards its second defining
** point), -1 the larger; an arc of orientation -1 swaps them. A ray or a
** segment must reach the point within 0.00005 / |main delta|, and an arc
** must contain it. 1 with the point, else 0; out may be null.
*/
int IntersectLineCircle(const LineRecord& line, int32_t lineType, const CircleLike& circle, int32_t which,
                        PointD* out);
int IntersectLineCircle(const LineRecord& line, int32_t lineType, const SketchObject* circleLike, int32_t which,
                        PointD* out);

/*
** One intersection of two circle-like objects: which = +1 gives the point on
** the left of the direction from a's centre to b's as seen on screen, -1 the
** one on the right; exchanging a and b exchanges them. Touching circles give
** their one point for both. Concentric circles, circles apart or one inside
** the other give 0, and so does a point outside an arc. out may be null.
*/
int IntersectCircles(const CircleLike& a, const CircleLike& b, int32_t which, PointD* out);
int IntersectCircles(const SketchObject* a, const SketchObject* b, int32_t which, PointD* out);

/*
** True when the point lies in the arc's pseudo-angle range: p = PseudoAngle
** of the point around the centre, plus 8 when below the range start, must
** not pass the end. The centre itself lies on no arc.
*/
bool ArcContainsPoint(PointD point, const CircleLike& arc);
bool ArcContainsPoint(PointD point, const SketchObject* arc);

/*
** One branch of the intersection of two paths as the intersection points
** compute it, without their fallback to the other branch: which = +1 is
** the branch of codes 11 and 13, -1 that of 12 and 14; two straight-like
** objects have the branch +1 only. A straight object, an axis or a
** collinear arc is taken as its line, a circle or a true arc as its
** circle; with one of each the straight one comes first. 1 with the point
** (out may be null), else 0.
*/
bool IntersectionBranch(const SketchObject* first, const SketchObject* second, int32_t which, PointD* out);

/* Whether the object is taken as a line by the intersections (anything straight-like but a circle). */
bool IntersectsAsLine(const SketchObject* object, LineRecord* line, int32_t* type);
