// Path row 5: loci of points and function plots. The generic parameter u
// runs from 0 to 1 over the locus's range: the driver's path parameter (the
// plot's domain value) is start + (end - start) u. Points are evaluated by
// the locus evaluator; projection, range lengths and travel work on the
// locus's samples, whose joined neighbours form its screen polyline.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/base/screen_rects.h"
#include "core/model/sketch_object.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/paths/path_rows.h"

namespace {

constexpr int kVisibleDraws = 31;
constexpr int32_t kSampleBatch = 15;

LocusKindData& Locus(SketchObject* path) { return *KindData<LocusKindData>(path); }

bool IsClosed(const LocusKindData& l) { return l.rangeMode == kLocusClosed; }

double ParameterOf(const LocusKindData& l, double u) { return l.rangeStart + (l.rangeEnd - l.rangeStart) * u; }

// The samples of a point locus.
struct Samples {
  const LocusKindData& locus;

  int Count() const { return LocusPointSampleCount(locus); }
  LocusPointSample At(int i) const { return LocusSampleAt(locus, i); }
};

PointD ScreenOf(const LocusPointSample& s) { return {static_cast<double>(s.x), static_cast<double>(s.y)}; }

double ScreenLength(const LocusPointSample& a, const LocusPointSample& b) {
  return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
}

/* The point at a driver parameter, or the fallback when it is undefined. */
PointD EvaluatedOr(SketchObject* path, double parameter, PointD fallback) {
  PointD p;
  int32_t defined = 0;
  EvaluateLocusPoint(path, parameter, &p, &defined);
  return defined ? p : fallback;
}

/*
** The lengths along the joined samples between u1 and u2: inside, between
** the two, and outside, the rest; exchanged when u1 > u2, so that inside is
** always the way forward from u1. Each joined segment counts, from the
** sample before to the sample, and on a closed locus the last sample's
** segment to sample 0 too, whose end lies a period on.
*/
void LocusTotals(SketchObject* path, double u1, double u2, double* inside, double* outside) {
  const LocusKindData& l = Locus(path);
  const Samples samples{l};
  const int n = samples.Count();
  const double lo = ParameterOf(l, std::fmin(u1, u2)), hi = ParameterOf(l, std::fmax(u1, u2));
  const double period = l.rangeEnd - l.rangeStart;
  const bool closed = IsClosed(l) && n >= 2;
  double in = 0, out = 0;
  for (int i = closed ? 0 : 1; i < n; ++i) {
    const LocusPointSample s = samples.At(i);
    if (s.state != kSampleJoined) continue;
    const bool wraps = i == 0;
    const LocusPointSample prev = samples.At(wraps ? n - 1 : i - 1);
    const double end = wraps ? s.parameter + period : s.parameter;
    double length = ScreenLength(prev, s);
    if (prev.parameter <= lo && end >= hi) {  // the segment holds the whole interval
      double span = end - prev.parameter;
      if (length == 0) {
        PointD a = EvaluatedOr(path, prev.parameter, ScreenOf(prev));
        PointD b = EvaluatedOr(path, s.parameter, ScreenOf(s));
        length = std::hypot(b.x - a.x, b.y - a.y);
      }
      if (span > 0) in += length * (hi - lo) / span;
    } else if ((lo <= s.parameter && s.parameter <= hi) || (wraps && lo <= end && end <= hi)) {
      in += length;
    } else {
      out += length;
    }
  }
  if (u1 > u2) std::swap(in, out);
  *inside = in;
  if (outside) *outside = out;
}

/* The nearest point to p on the screen segment a-b: the fraction along it and the squared distance. */
double FootOnSegment(PointD p, PointD a, PointD b, double* fraction) {
  const double dx = b.x - a.x, dy = b.y - a.y, d = dx * dx + dy * dy;
  double s = d > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / d : 0;
  s = std::fmin(1, std::fmax(0, s));
  *fraction = s;
  const double fx = a.x + s * dx - p.x, fy = a.y + s * dy - p.y;
  return fx * fx + fy * fy;
}

}  // namespace

void LocusPositionAt(SketchObject* path, double t, PointD* position, int32_t* defined) {
  EvaluateLocusPoint(path, ParameterOf(Locus(path), t), position, defined);
}

void LocusNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                   PointD* position) {
  double u = RandomFraction();
  *position = {0, 0};
  if (path->defined) {
    int draws = preferVisible && visible && RectsOverlap(path->bounds, *visible) ? kVisibleDraws : 1;
    for (;;) {
      int32_t defined = 0;
      LocusPositionAt(path, u, position, &defined);
      if (--draws == 0 || (defined && PointInRect(ScreenPoint(*position), *visible))) break;
      u = RandomFraction();
    }
  }
  CopyParameter(path, u, stored);
}

void LocusProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored) {
  const LocusKindData& l = Locus(path);
  const Samples samples{l};
  const int n = samples.Count();
  const PointD p = {static_cast<double>(ScreenCoordinate(position.x)),
                    static_cast<double>(ScreenCoordinate(position.y))};
  int best = -1;
  double bestDistance = HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    const LocusPointSample s = samples.At(i);
    if (s.state == kSampleUndefined) continue;
    const double dx = s.x - p.x, dy = s.y - p.y, d = dx * dx + dy * dy;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  double u = 0;
  if (best < 0) {  // no defined sample: nothing to project onto
    *projected = position;
  } else {
    const LocusPointSample s = samples.At(best);
    const double period = l.rangeEnd - l.rangeStart;
    double parameter = s.parameter;
    // The segments to the previous and the next sample, when joined.
    auto tryNeighbour = [&](int other, double shift, bool joined) {
      if (!joined || other < 0 || other >= n) return;
      const LocusPointSample o = samples.At(other);
      double fraction;
      double d = FootOnSegment(p, ScreenOf(s), ScreenOf(o), &fraction);
      if (d < bestDistance) {
        bestDistance = d;
        parameter = s.parameter + fraction * (o.parameter + shift - s.parameter);
      }
    };
    if (best > 0) {
      tryNeighbour(best - 1, 0, s.state == kSampleJoined);
    } else if (IsClosed(l)) {
      tryNeighbour(n - 1, -period, s.state == kSampleJoined);
    }
    if (best + 1 < n) {
      tryNeighbour(best + 1, 0, samples.At(best + 1).state == kSampleJoined);
    } else if (IsClosed(l) && n > 0) {
      tryNeighbour(0, period, samples.At(0).state == kSampleJoined);
    }
    u = period != 0 ? (parameter - l.rangeStart) / period : 0;
    int32_t defined = 0;
    EvaluateLocusPoint(path, parameter, projected, &defined);
    if (!defined) {
      u = period != 0 ? (s.parameter - l.rangeStart) / period : 0;
      EvaluateLocusPoint(path, s.parameter, projected, &defined);
      if (!defined) *projected = ScreenOf(s);
    }
  }
  if (t) *t = u;
  CopyParameter(path, u, stored);
}

void LocusSample(SketchObject* path, int32_t n, ParameterRange, PathSampleCallback callback, void* argument) {
  const LocusKindData& l = Locus(path);
  const double step = IsClosed(l) ? (n > 0 ? 1.0 / n : 0) : (n > 1 ? 1.0 / (n - 1) : 0);
  // Evaluated in batches, the driver put back after each.
  double u[kSampleBatch], parameters[kSampleBatch];
  PointD points[kSampleBatch];
  int32_t defined[kSampleBatch];
  for (int32_t first = 0; first < n; first += kSampleBatch) {
    const int32_t count = std::min(kSampleBatch, n - first);
    for (int32_t i = 0; i < count; ++i) {
      u[i] = (first + i) * step;
      parameters[i] = ParameterOf(l, u[i]);
    }
    g_locusEvaluator(path, parameters, count, points, defined);
    for (int32_t i = 0; i < count; ++i) callback(argument, u[i], points[i], defined[i]);
  }
}

int32_t LocusEndKind(SketchObject* path) { return IsClosed(Locus(path)) ? kPathClosed : kPathTwoEnds; }

void LocusRangeLength(SketchObject* path, ParameterRange range, double* length) {
  LocusTotals(path, range.low, range.high, length, nullptr);
}

int32_t LocusTravel(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                    bool* forward) {
  if (IsClosed(Locus(path))) {
    double inside, outside;
    LocusTotals(path, from, to, &inside, &outside);
    *forward = inside < outside;  // the outside way on a tie
    *length = *forward ? inside : outside;
  } else {
    *forward = from < to;
    LocusTotals(path, std::fmin(from, to), std::fmax(from, to), length, nullptr);
  }
  *range = {0, 1};
  return 1;
}
