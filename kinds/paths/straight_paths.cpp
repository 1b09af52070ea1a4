// Path rows 0-2: segments, rays and lines (axes use the line row). The
// parameter t runs along the LineRecord: 0 at the first defining point, 1 at
// the second.
#include <algorithm>
#include <cmath>

#include "core/base/plane_geometry.h"
#include "core/base/random_numbers.h"
#include "core/base/screen_rects.h"
#include "core/model/sketch_object.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/paths/path_rows.h"

namespace {

constexpr int kSegmentTries = 15;
constexpr int kRayLineRedraws = 3;
constexpr double kShortLine = 28;  // pixels: a provisional line shorter than this keeps near its points

const LineRecord& Line(const SketchObject* path) { return KindData<StraightKindData>(path)->line; }

// Nothing holds t to the path's ends here: on a ray, t = -1 gives a point behind its start, so the
// caller must keep t in range.
PointD At(const LineRecord& line, double t) { return {line.x1 + t * line.dx, line.y1 + t * line.dy}; }

/*
** The parameter interval of the part of the infinite line inside the
** rectangle, low to high; false when nothing is visible (an interval that
** only touches the rectangle counts as nothing).
*/
bool VisibleInterval(const LineRecord& line, const Rect16& r, ParameterRange* out) {
  // Starts from the whole infinite line and lets each axis narrow the interval; what survives both
  // lies inside the rectangle.
  double low = -HUGE_VAL, high = HUGE_VAL;
  if (line.dx == 0) {
    // A vertical line never crosses the left or right side, so this axis either rejects it or sets
    // no limit, and the division by zero is avoided.
    if (!(r.left < line.x1 && line.x1 <= r.right)) return false;
  } else {
    // With a negative dx the right side is reached first, hence min and max. For x1 = 10, dx = -5
    // and sides 0 and 20, a = 2 and b = -2, so the interval is (-2, 2).
    double a = (r.left - line.x1) / line.dx, b = (r.right - line.x1) / line.dx;
    low = std::max(low, std::min(a, b));
    high = std::min(high, std::max(a, b));
  }
  if (line.dy == 0) {
    if (!(r.top < line.y1 && line.y1 <= r.bottom)) return false;
  } else {
    double a = (r.top - line.y1) / line.dy, b = (r.bottom - line.y1) / line.dy;
    low = std::max(low, std::min(a, b));
    high = std::min(high, std::max(a, b));
  }
  if (!(low < high)) return false;
  *out = {low, high};
  return true;
}

}  // namespace

void StraightPositionAt(SketchObject* path, double t, PointD* position, int32_t* defined) {
  *position = At(Line(path), t);
  *defined = 1;
}

void SegmentNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                     PointD* position) {
  const LineRecord& line = Line(path);
  double t;
  if (preferVisible && path->defined) {
    // With no overlap a single counted draw is accepted wherever it falls, as no draw could land
    // in view.
    int tries = visible && RectsOverlap(path->bounds, *visible) ? kSegmentTries : 1;
    for (;;) {
      // Keeps new points off both ends. A draw halfway to kRandomMax gives t = 0.5, which the next
      // line rejects.
      t = 0.1 + 0.8 * NextRandom() / kRandomMax;
      if (t > 0.4 && t < 0.6) continue;  // away from the middle; such a draw is no try
      // The count is tested first, so the last try stands even out of view and the loop ends
      // without a rectangle.
      if (--tries == 0 || (visible && PointInRect(ScreenPoint(At(line, t)), *visible))) break;
    }
  } else {
    t = RandomFraction();
  }
  CopyParameter(path, t, stored);
  *position = At(line, t);
}

void RayLineNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                     PointD* position) {
  const LineRecord& line = Line(path);
  ParameterRange range;
  // Asking the row lets one function serve both kinds: a ray's range begins no lower than 0, a
  // line's may be negative.
  PathRowOf(path)->visibleRange(path, visible, &range);
  bool provisional = path->selectable == 0;  // being placed by a tool: hidden from hit tests
  if (preferVisible && visible && provisional && path->defined && std::fabs(line.dx) < kShortLine &&
      std::fabs(line.dy) < kShortLine) {
    // A visible range of (-30, 40) on a line becomes (-1, 2), and (0, 40) on a ray becomes (0, 2).
    // A range such as (5, 40) stays, because a high end of 2 would fall below its low end.
    if (range.low < -1 && range.high > 1) range.low = -1;
    if (range.high > 2 && range.low <= 0) range.high = 2;
  }
  double t = range.low + NextRandom() * (range.high - range.low) / kRandomMax;
  // Redraws while t is within 0.1 of a defining point (t = 0 or 1). The last redraw is kept even
  // if it is still close.
  for (int again = 0; preferVisible && again < kRayLineRedraws; ++again) {
    if (std::fabs(t) >= 0.1 && std::fabs(t - 1) >= 0.1) break;
    t = range.low + NextRandom() * (range.high - range.low) / kRandomMax;
  }
  CopyParameter(path, t, stored);
  *position = At(line, t);
}

void StraightProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored) {
  const LineRecord& line = Line(path);
  int32_t ends = PathRowOf(path)->endKind(path);
  // The end kind sets the two flags: both for a segment, the first alone for a ray, neither for a
  // line.
  double u = ProjectPointOnLine(position, projected, {line.x1, line.y1}, line.dx, line.dy, line.slope,
                                ends != kPathNoEnd, ends == kPathTwoEnds);
  if (t) *t = u;
  CopyParameter(path, u, stored);
}

void RayVisibleRange(SketchObject* path, const Rect16* visible, ParameterRange* range) {
  ParameterRange r;
  if (path->defined && visible && VisibleInterval(Line(path), *visible, &r)) {
    r.low = std::max(r.low, 0.0);
    // An interval wholly behind the start, say (-5, -2), has its low end raised to 0 and fails
    // here, so the ray falls back to (0, 2).
    if (r.high >= r.low) {
      *range = r;
      return;
    }
  }
  *range = {0, 2};
}

void LineVisibleRange(SketchObject* path, const Rect16* visible, ParameterRange* range) {
  if (!(path->defined && visible && VisibleInterval(Line(path), *visible, range))) *range = {-1, 2};
}

void StraightSample(SketchObject* path, int32_t n, ParameterRange range, PathSampleCallback callback,
                    void* argument) {
  const LineRecord& line = Line(path);
  // Both ends of the range are sampled: n = 5 over (0, 1) steps by 0.25. A single sample sits at
  // the low end, without dividing by zero.
  double step = n > 1 ? (range.high - range.low) / (n - 1) : 0;
  for (int32_t i = 0; i < n; ++i) {
    double t = range.low + i * step;
    callback(argument, t, At(line, t), 1);
  }
}

int32_t SegmentEndKind(SketchObject*) { return kPathTwoEnds; }
int32_t RayEndKind(SketchObject*) { return kPathOneEnd; }
int32_t LineEndKind(SketchObject*) { return kPathNoEnd; }

// The parameter counts multiples of the distance between the defining points: dx = 3, dy = 4 and a
// range of (0, 2) give 10. A reversed range gives the same length.
void StraightRangeLength(SketchObject* path, ParameterRange range, double* length) {
  const LineRecord& line = Line(path);
  *length = std::fabs(range.high - range.low) * std::sqrt(line.dx * line.dx + line.dy * line.dy);
}
