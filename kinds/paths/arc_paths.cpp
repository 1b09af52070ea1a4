// Path row 6: arcs (open paths along the arc) and arc interiors (closed
// paths round the whole boundary). Generic and stored parameter t: 0 at the
// arc's first-named point. Along the boundary u runs over the straight part
// from F towards P1 (0 to f), the arc from P1 to P2 (f to 1 - f) and the
// straight part from P2 back to F; t = 1 - u when the orientation is -1.
#include <algorithm>
#include <cmath>

#include "core/base/plane_geometry.h"
#include "core/base/screen_rects.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/paths/path_rows.h"

namespace {

constexpr double kTwoPi = 6.2831853071796;
constexpr double kBandTolerance = 1e-10;
constexpr double kCentreTolerance = 0.000004;
constexpr int kVisibleDraws = 26;
constexpr int32_t kTypeArcInterior = 25;
constexpr int32_t kTypeArcSector = 26;
constexpr int32_t kTypeArcSegment = 27;

// Brings the cached lengths up to date first. Code that reads f or boundaryLength should get the
// data through here.
ArcKindData& Arc(SketchObject* path) {
  UpdateArcLengths(path);
  return *KindData<ArcKindData>(path);
}

bool IsInterior(const SketchObject* path) { return TypeIsA(path->type, kTypeArcInterior); }

// Counterclockwise from the first angle to the second: 6 to 1 gives -5, and a full turn added
// makes 1.283. Equal angles give 0.
double Sweep(const ArcKindData& a) {
  double s = a.secondAngle - a.firstAngle;
  return s < 0 ? s + kTwoPi : s;
}

PointD AtAngle(const ArcKindData& a, double angle) {
  return {a.cx + a.radius * std::cos(angle), a.cy + a.radius * std::sin(angle)};
}

/* F: the centre for a sector, the chord's midpoint otherwise. */
PointD StraightPartOrigin(const SketchObject* path, const ArcKindData& a) {
  if (TypeIsA(path->type, kTypeArcSector)) return {a.cx, a.cy};
  return {(a.p1.x + a.p2.x) / 2, (a.p1.y + a.p2.y) / 2};
}

PointD Lerp(PointD from, PointD to, double s) { return {from.x + s * (to.x - from.x), from.y + s * (to.y - from.y)}; }

double Distance2(PointD a, PointD b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

// The lengths are recomputed only when the change counter differs from the stamp, so whoever
// alters the arc's geometry must raise the counter or the old lengths stay in use.
void UpdateArcLengths(SketchObject* arc) {
  ArcKindData* a = KindData<ArcKindData>(arc);
  if (a->cacheStamp == arc->changeCounter) return;
  if (a->orientation == 0) {  // collinear: the segment (x1, y1)-(x2, y2)
    a->sweep = 0;
    // With orientation 0 the fields hold other things: cx and cy are the first end, radius and
    // firstAngle the x and y of the second. Sweep and AtAngle make no sense then.
    a->arcLength = std::hypot(a->radius - a->cx, a->firstAngle - a->cy);
    a->straightPiece = 0;
  } else {
    a->sweep = Sweep(*a);
    a->arcLength = a->sweep * a->radius;
    if (TypeIsA(arc->type, kTypeArcSegment)) {
      // Half the chord, the distance from its midpoint F to either end.
      a->straightPiece = std::hypot(a->radius * (std::cos(a->firstAngle) - std::cos(a->secondAngle)),
                                    a->radius * (std::sin(a->firstAngle) - std::sin(a->secondAngle))) / 2;
    } else if (TypeIsA(arc->type, kTypeArcSector)) {
      a->straightPiece = a->radius;
    } else {
      a->straightPiece = 0;
    }
  }
  a->boundaryLength = a->arcLength + 2 * a->straightPiece;
  // For a sector of radius 2 and half a turn, the arc is 6.283 and the boundary 10.283, so f is
  // 0.194 and the arc takes u from 0.194 to 0.806. A boundary of no length gives 0 instead of a
  // division by zero.
  a->f = a->boundaryLength != 0 ? a->straightPiece / a->boundaryLength : 0;
  a->oneMinusF = 1 - a->f;
  a->cacheStamp = arc->changeCounter;
}

void ArcPositionAt(SketchObject* path, double t, PointD* position, int32_t* defined) {
  const ArcKindData& a = Arc(path);
  *defined = 1;
  // A parameter from outside (a file, undo, a caller) stays on the path: an
  // arc's is held to its ends, an interior's goes round its boundary.
  if (!std::isfinite(t)) t = 0;
  // On an interior 1.25 becomes 0.25 and -0.25 becomes 0.75. An arc cannot wrap, since its 1 is
  // the far end and would turn into 0.
  t = IsInterior(path) ? t - std::floor(t) : std::clamp(t, 0.0, 1.0);
  if (a.orientation == 0) {
    *position = {a.cx + t * (a.radius - a.cx), a.cy + t * (a.firstAngle - a.cy)};
    return;
  }
  const double u = a.orientation == -1 ? 1 - t : t;
  const double f = a.f;
  // The tolerance lets a u that rounding put just outside the joints still count as P1 or P2. A
  // plain arc has f = 0, so it always lands here and the divisions by f below are not reached.
  if (f - kBandTolerance <= u && u <= 1 - f + kBandTolerance) {
    if (u <= f) {
      *position = a.p1;
    } else if (u >= 1 - f) {
      *position = a.p2;
    } else {
      *position = AtAngle(a, a.firstAngle + Sweep(a) * (u - f) / (1 - 2 * f));
    }
  } else {
    // With f = 0.2, u = 0.1 lies halfway from F to P1 and u = 0.9 halfway from F to P2.
    const PointD from = StraightPartOrigin(path, a);
    *position = u < f ? Lerp(from, a.p1, u / f) : Lerp(from, a.p2, (1 - u) / f);
  }
}

void ArcNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                 PointD* position) {
  // Repeated draws are worth while only if the path can be seen at all; otherwise the first one
  // stands.
  int draws = path->defined && preferVisible && visible && RectsOverlap(path->bounds, *visible) ? kVisibleDraws : 1;
  double t;
  Point16 screen;
  for (;;) {
    t = RandomFraction();
    int32_t defined;
    ArcPositionAt(path, t, position, &defined);
    screen = ScreenPoint(*position);
    // The count is tested first, so a null visible is not read when there is a single draw. The
    // last draw is taken even if it lies outside.
    if (--draws == 0 || PointInRect(screen, *visible)) break;
  }
  *position = {static_cast<double>(screen.x), static_cast<double>(screen.y)};
  // The parameter is kept exact although the position handed back was brought to screen
  // coordinates, so the two can differ slightly.
  CopyParameter(path, t, stored);
}

void ArcProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored) {
  const ArcKindData& a = Arc(path);
  double u;
  if (a.orientation == 0) {
    const double dx = a.radius - a.cx, dy = a.firstAngle - a.cy;
    u = ProjectPointOnLine(position, projected, {a.cx, a.cy}, dx, dy, dy / dx, true, true);
  } else {
    const double f = a.f;
    const double rx = position.x - a.cx, ry = position.y - a.cy;
    if (std::fabs(rx) < kCentreTolerance && std::fabs(ry) < kCentreTolerance) {
      *projected = a.p1;  // no direction from the centre
      u = f;
    } else {
      const double first = a.firstAngle;
      double second = a.secondAngle, angle = std::atan2(ry, rx);
      // Both angles are lifted to lie at or after the first, so the arc is one unbroken interval.
      // From 3 to -3 the end becomes 3.283; a point at -3.1 becomes 3.183 and lies on the arc,
      // 0.647 of the way along.
      if (second < first) second += kTwoPi;
      if (angle < first) angle += kTwoPi;
      if (angle <= second) {
        *projected = AtAngle(a, angle);
        u = f + (angle - first) / (second - first) * (1 - 2 * f);
      } else if (angle - second < first - (angle - kTwoPi)) {
        *projected = a.p2;
        // The gap past P2 is smaller than the gap before P1; equal gaps go to P1.
        u = 1 - f;
      } else {
        *projected = a.p1;
        u = f;
      }
    }
    if (IsInterior(path)) {  // the straight parts compete; the arc wins ties
      const PointD from = StraightPartOrigin(path, a);
      double best = Distance2(*projected, position);
      for (int side = 0; side < 2; ++side) {
        const PointD to = side == 0 ? a.p1 : a.p2;
        const double dx = to.x - from.x, dy = to.y - from.y;
        // A side of no length has no direction to project on.
        if (dx == 0 && dy == 0) continue;
        PointD foot;
        double s = ProjectPointOnLine(position, &foot, from, dx, dy, dy / dx, true, true);
        double d = Distance2(foot, position);
        if (d < best) {
          best = d;
          *projected = foot;
          // The inverse of the straight parts in ArcPositionAt: with f = 0.2, halfway along gives
          // 0.1 on the P1 side and 0.9 on the P2 side.
          u = side == 0 ? s * f : 1 - s * f;
        }
      }
    }
    // The same reversal as in ArcPositionAt, so the parameter leads back to the projected place.
    if (a.orientation == -1) u = 1 - u;
  }
  if (t) *t = u;
  CopyParameter(path, u, stored);
}

void ArcSample(SketchObject* path, int32_t n, ParameterRange, PathSampleCallback callback, void* argument) {
  // Five samples of an interior stand at 0, 0.2 to 0.8, since 1 would repeat 0; on an arc they
  // stand at 0, 0.25 to 1 and include both ends.
  const double step = IsInterior(path) ? (n > 0 ? 1.0 / n : 0) : (n > 1 ? 1.0 / (n - 1) : 0);
  for (int32_t i = 0; i < n; ++i) {
    PointD position;
    int32_t defined;
    ArcPositionAt(path, i * step, &position, &defined);
    callback(argument, i * step, position, 1);
  }
}

int32_t ArcEndKind(SketchObject* path) { return IsInterior(path) ? kPathClosed : kPathTwoEnds; }

void ArcRangeLength(SketchObject* path, ParameterRange range, double* length) {
  *length = (range.high - range.low) * Arc(path).boundaryLength;
}

int32_t ArcTravel(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                  bool* forward) {
  double span;
  if (IsInterior(path)) {
    double d = to - from;
    // Takes the shorter way round: 0.9 to 0.1 is -0.8 and becomes 0.2, forward. Exactly half a
    // round counts as forward, whichever way it was given.
    d = std::isfinite(d) ? d - std::ceil(d - 0.5) : 0;  // into (-0.5, 0.5]
    *forward = d >= 0;
    span = std::fabs(d);
  } else {
    *forward = to > from;
    span = std::fabs(to - from);
  }
  *length = span * Arc(path).boundaryLength;
  *range = {0, 1};
  return 1;
}
