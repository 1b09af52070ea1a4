// Loci and function plots (kind 6): the kind data and its stream, sampling
// a traced object along its driver's path (construction 39) and a function
// on a coordinate system (construction 76), post-processing point samples
// (joins and jumps, refined boundaries, the closed wrap, end handles), the
// sample count, and the kind-table entries, which hit-test through the
// traced kind's element row (its draw entries are the window side's, which
// draw the elements through the element renderers of the same row).
#include "kinds/loci/loci.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/plane_geometry.h"
#include "core/base/screen_rects.h"
#include "core/base/units.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/prefs/prefs.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "core/storage/record_header.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/data/object_values.h"
#include "kinds/geometry/points.h"
#include "kinds/loci/function_plots.h"
#include "kinds/paths/path_table.h"

namespace {

constexpr uint32_t kFirstChainParent = 3;  // traced, path, driver, then the chain
constexpr int32_t kJumpPixels = 30;
constexpr int32_t kTangentTries = 10;
constexpr double kTangentPixels = 10;
constexpr int kRefineSteps = 50;
constexpr double kRefineSettled = 0.0001;  // squared screen distance: the bisection has converged
constexpr double kRefineJump = 10000;      // squared: 100 pixels, the curve jumps here
constexpr int16_t kPlotMargin = 5;
constexpr double kStepUp = 1.33, kStepDown = 0.75;
constexpr int32_t kRingPoints = 10, kRingCurves = 6, kRingInteriors = 3;
constexpr int64_t kMostSamples = 1 << 24;  // what oversampling may reach, whatever the preferences say

// The stored kind data (32 bytes).
constexpr size_t kAtStart = 0, kAtEnd = 8, kAtCount = 16, kAtForm = 20, kAtMode = 22, kAtPointsOnly = 24;

bool IsPlot(const SketchObject* o) { return o->constructionCode == kCodeFunctionPlot; }

int Undefined(SketchObject* o) {
  o->defined = 0;
  return 0;
}

int32_t MaxSamples() { return std::max(g_prefs.maxLocusSamples, kMinLocusSamples); }
int32_t ClampCount(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, kMinLocusSamples, MaxSamples())); }

PointD ToOutput(PointD p) {
  if (!g_outputState.outputFlag) return p;
  const double s = g_outputState.outputScale;
  return {(p.x + g_outputState.originX) * s, (p.y + g_outputState.originY) * s};
}

bool StrictlyOnScreen(PointD p) {
  return p.x > -kScreenLimit && p.x < kScreenLimit && p.y > -kScreenLimit && p.y < kScreenLimit;
}

void UnionPoint(Point16 p, Rect16* r) {
  const Rect16 at{p.x, p.y, static_cast<int16_t>(std::min<int32_t>(p.x + 1, INT16_MAX)),
                  static_cast<int16_t>(std::min<int32_t>(p.y + 1, INT16_MAX))};
  UnionRect(at, r);
}

/*
** The driver placed at a sample's position, its coordinates in one store
** (StorePointPosition: through the stack they were a wait at the head of
** every sample).
*/
void SetDriver(SketchObject* driver, PointD at, int32_t defined) {
  StorePointPosition(KindData<PointKindData>(driver), at.x, at.y);
  driver->defined = defined;
}

SketchObject* DriverOf(const SketchObject* locus) {
  SketchObject* d = ParentAt(locus, 2);
  return d && MutablePointData(d) ? d : nullptr;
}

void RecomputeChain(const SketchObject* locus) {
  for (uint32_t i = kFirstChainParent; i < ListCount(locus->parents); ++i) {
    if (SketchObject* o = ParentAt(locus, static_cast<uint16_t>(i))) RecomputeObject(o, nullptr, false);
  }
}

// --- Function plots -------------------------------------------------------------------

/*
** The plot point at a domain value (radians for form 2), in sketch
** coordinates: form 0 (x, f(x)), 1 (f(y), y), 2 r = f(theta) with the
** function's variable in the page's angle unit, 3 theta = f(r) with its
** value in that unit.
*/
bool PlotPointAt(const SketchObject* plot, double parameter, PointD* out) {
  const LocusKindData* l = LocusData(plot);
  const SketchObject* function = ParentAt(plot, 0);
  const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(ParentAt(plot, 1), kKindCoordinateSystem);
  if (!l || !function || !cs) return false;
  double value;
  const double variable = l->plotForm == kPlotROfTheta ? AngleInSketchUnits(parameter, true) : parameter;
  if (!FunctionValueAt(function, variable, &value) || !std::isfinite(value)) return false;
  switch (l->plotForm) {
    case kPlotXOfY:
      *out = {cs->originX + cs->xUnit * value, cs->originY - cs->yUnit * parameter};
      break;
    case kPlotROfTheta:
      *out = {cs->originX + cs->xUnit * value * std::cos(parameter),
              cs->originY - cs->yUnit * value * std::sin(parameter)};
      break;
    case kPlotThetaOfR: {
      const double theta = AngleToRadians(value, CurrentPageUnits().angleUnit);
      *out = {cs->originX + cs->xUnit * parameter * std::cos(theta),
              cs->originY - cs->yUnit * parameter * std::sin(theta)};
      break;
    }
    default:
      *out = {cs->originX + cs->xUnit * parameter, cs->originY - cs->yUnit * value};
      break;
  }
  return std::isfinite(out->x) && std::isfinite(out->y);
}

// --- Post-processing point samples ------------------------------------------------------

struct Step {
  int64_t dx, dy;
};

/* A sharp turn from step (a, b) to step (c, d). */
bool SharpTurn(Step p, Step q) {
  const int64_t a = p.dx, b = p.dy, c = q.dx, d = q.dy;
  if ((a != 0 && 10 * std::llabs(a) < std::llabs(c)) || (b != 0 && 10 * std::llabs(b) < std::llabs(d)) ||
      (a == 0 && b == 0)) {
    return true;
  }
  const int64_t dot = a * c + b * d;
  if (dot < 0) return true;
  return 5 * dot < 3 * std::llabs(a * d - b * c);
}

/* A jump: more than 30 pixels against the previous step's direction, at a sharp turn. */
bool Jump(Step previous, Step step) {
  const bool reversedX = std::llabs(step.dx) > kJumpPixels &&
                         ((step.dx > 0 && previous.dx <= 0) || (step.dx < 0 && previous.dx >= 0));
  const bool reversedY = std::llabs(step.dy) > kJumpPixels &&
                         ((step.dy > 0 && previous.dy <= 0) || (step.dy < 0 && previous.dy >= 0));
  return (reversedX || reversedY) && SharpTurn(previous, step);
}

Step StepBetween(const LocusPointSample& from, const LocusPointSample& to) {
  return {int64_t{to.x} - from.x, int64_t{to.y} - from.y};
}

// One post-processing pass over the samples of a point locus or a plot.
class SamplePass {
 public:
  SamplePass(SketchObject* locus, Rect16* bounds) : locus_(locus), l_(*LocusData(locus)), bounds_(bounds) {}

  void Run() {
    const int32_t n = LocusPointSampleCount(l_);
    if (n == 0) return;
    const bool closed = l_.rangeMode == kLocusClosed;
    Step previous{0, 0};
    if (closed) {
      const LocusPointSample first = At(0), last = At(n - 1);
      if (first.state != kSampleUndefined && last.state != kSampleUndefined) previous = StepBetween(last, first);
    }
    bool havePrevious = false;
    for (int32_t i = 0; i < n; ++i) {
      if (i > 0 && (At(i - 1).state == kSampleUndefined) != (At(i).state == kSampleUndefined)) Refine(i - 1, i, 0);
      LocusPointSample s = At(i);
      if (s.state == kSampleUndefined) {
        previous = {0, 0};
        havePrevious = false;
        continue;
      }
      if (!havePrevious) {  // a run starts
        s.state = kSampleDefined;
        Set(i, s);
        havePrevious = true;
        continue;
      }
      const Step step = StepBetween(At(i - 1), s);
      if (Jump(previous, step)) {
        s.state = kSampleDefined;
      } else {
        s.state = kSampleJoined;
        // A run start that a jump broke off a defined predecessor joins it after all, unless it turns sharply.
        LocusPointSample before = At(i - 1);
        if (before.state == kSampleDefined && i >= 2 && At(i - 2).state != kSampleUndefined &&
            !SharpTurn(step, previous)) {
          before.state = kSampleJoined;
          Set(i - 1, before);
        }
      }
      Set(i, s);
      previous = step;
    }
    if (closed && n >= 2) {
      const double period = l_.rangeEnd - l_.rangeStart;
      if ((At(0).state == kSampleUndefined) != (At(n - 1).state == kSampleUndefined)) Refine(n - 1, 0, period);
      LocusPointSample first = At(0);
      const LocusPointSample last = At(n - 1);
      if (first.state != kSampleUndefined && last.state != kSampleUndefined &&
          !Jump(previous, StepBetween(last, first))) {
        first.state = kSampleJoined;
        Set(0, first);
      }
    }
    EndHandles(n);
  }

 private:
  LocusPointSample At(int32_t i) const { return LocusSampleAt(l_, i); }
  void Set(int32_t i, const LocusPointSample& s) { SetLocusSample(l_, i, s); }

  /* The output screen point at a parameter, defined when strictly on screen. */
  bool Eval(double p, PointD* out) {
    PointD at;
    int32_t defined = 0;
    if (IsPlot(locus_)) {
      defined = PlotPointAt(locus_, p, &at);
    } else {
      EvaluateLocusAt(locus_, p, &at, &defined);
    }
    if (!defined) return false;
    *out = ToOutput(at);
    return StrictlyOnScreen(*out);
  }

  /*
  ** Refines the boundary between samples a and b, one defined and one not,
  ** by bisection (at most 50 steps) of their parameters; b's parameter is
  ** shifted by shiftB (a period across a closed locus's wrap). The defined
  ** one takes the last defined point found and its parameter.
  */
  void Refine(int32_t a, int32_t b, double shiftB) {
    const bool aDefined = At(a).state != kSampleUndefined;
    const int32_t d = aDefined ? a : b, u = aDefined ? b : a;
    LocusPointSample D = At(d);
    const double shiftD = d == b ? shiftB : 0, shiftU = u == b ? shiftB : 0;
    double pD = D.parameter + shiftD, pU = At(u).parameter + shiftU;
    PointD last{static_cast<double>(D.x), static_cast<double>(D.y)};
    bool moved = false;
    for (int step = 0; step < kRefineSteps; ++step) {
      const double m = (pD + pU) / 2;
      PointD q;
      if (Eval(m, &q)) {
        const double d2 = (q.x - last.x) * (q.x - last.x) + (q.y - last.y) * (q.y - last.y);
        last = q;
        pD = m;
        moved = true;
        if (d2 <= kRefineSettled || d2 >= kRefineJump) break;
      } else {
        pU = m;
      }
    }
    if (!moved) return;
    const Point16 p = ScreenPoint(last);
    D.x = p.x;
    D.y = p.y;
    D.parameter = pD - shiftD;
    Set(d, D);
    UnionPoint(p, bounds_);
  }

  /* The tangent at p with half a sample step h: the points before and after, in output coordinates. */
  bool Tangent(double p, double h, PointD* before, PointD* after) {
    for (int tries = 0; tries < kTangentTries; ++tries, h /= 2) {
      if (Eval(p - h, before) && Eval(p + h, after) && std::fabs(before->x - after->x) < kTangentPixels &&
          std::fabs(before->y - after->y) < kTangentPixels) {
        return true;
      }
    }
    return false;
  }

  /*
  ** An end's handle: shown (2) when its sample is defined and has a
  ** tangent, with the outward direction from the inner tangent point to the
  ** outer one; the bounds then hold the handle. Otherwise none (1).
  */
  void Handle(int32_t i, bool isStart, double h, int32_t* state, double* direction) {
    const LocusPointSample s = At(i);
    PointD before, after;
    if (s.state == kSampleUndefined || !Tangent(s.parameter, h, &before, &after)) {
      *state = kHandleNone;
      return;
    }
    const PointD inner = isStart ? after : before, outer = isStart ? before : after;
    double angle = 0;
    PointLineRelation({inner.x + kTangentPixels, inner.y}, inner, outer, &angle, nullptr, nullptr, nullptr, nullptr);
    *state = kHandleShown;
    *direction = angle;
    const int32_t m = g_displayMetrics.ArrowheadLength;
    UnionRect({static_cast<int16_t>(std::max(s.x - m, -32768)), static_cast<int16_t>(std::max(s.y - m, -32768)),
               static_cast<int16_t>(std::min(s.x + m + 1, 32767)), static_cast<int16_t>(std::min(s.y + m + 1, 32767))},
              bounds_);
  }

  void EndHandles(int32_t n) {
    // A bounded end has no handle: 1 when its sample is undefined, else 0.
    auto bounded = [&](int32_t i) { return At(i).state == kSampleUndefined ? kHandleNone : kHandleNotComputed; };
    switch (l_.rangeMode) {
      case kLocusClosed:
        l_.startHandle = l_.endHandle = kHandleNone;
        break;
      case kLocusBounded:
        l_.startHandle = bounded(0);
        l_.endHandle = bounded(n - 1);
        break;
      default: {
        const double h = (l_.rangeEnd - l_.rangeStart) / (2.0 * l_.sampleCount);
        if (l_.rangeMode == kLocusUnbounded || l_.rangeStart != 0) {
          Handle(0, true, h, &l_.startHandle, &l_.startHandleDirection);
        } else {
          l_.startHandle = bounded(0);
        }
        Handle(n - 1, false, h, &l_.endHandle, &l_.endHandleDirection);
        break;
      }
    }
  }

  SketchObject* locus_;
  LocusKindData& l_;
  Rect16* bounds_;
};

// --- Sampling a locus ------------------------------------------------------------------

struct Sampler {
  SketchObject* driver;
  SketchObject* traced;
  SketchObject** chain;
  size_t chainCount;
  LocusElementStore store;
  uint8_t* cursor;
  uint8_t* end;
  int32_t elementBytes;
  bool colour;
  bool viewClipped;
  Rect16 bounds;
};

void SampleOne(void* argument, double t, PointD position, int32_t defined) {
  Sampler& s = *static_cast<Sampler*>(argument);
  const size_t stride = static_cast<size_t>(s.elementBytes) + (s.colour ? sizeof(uint32_t) : 0);
  if (static_cast<size_t>(s.end - s.cursor) < stride) return;  // never past the buffer
  SetDriver(s.driver, position, defined);
  for (size_t i = 0; i < s.chainCount; ++i) RecomputeObject(s.chain[i], nullptr, false);
  s.cursor = s.store(s.traced, s.cursor, t);
  if (s.colour) {
    const uint32_t colour = static_cast<uint32_t>(s.traced->colour);
    std::memcpy(s.cursor, &colour, sizeof colour);
    s.cursor += sizeof colour;
  }
  if (s.traced->defined) {
    UnionRect(s.traced->bounds, &s.bounds);
    if (s.viewClipped) UnionRect(s.traced->definingBounds, &s.bounds);
  }
}

/* Construction 39: the traced object sampled along the driver's path. */
int ComputeLocus(SketchObject* locus, SketchObject* const* parents) {
  LocusKindData* l = LocusData(locus);
  const uint32_t n = ListCount(locus->parents);
  if (!l || !l->samples || n < kFirstChainParent + 1) return Undefined(locus);
  SketchObject* traced = parents[0];
  SketchObject* path = parents[1];
  SketchObject* driver = DriverOf(locus);
  const PathRow* row = PathRowOf(path);
  const ObjectKind* tracedKind = GetObjectKind(traced->kind);
  const LocusElementDescriptor* element = LocusElementRowOf(locus);
  if (!path->defined || !row || !driver || !tracedKind || !element || traced != parents[n - 1]) return Undefined(locus);
  const int32_t elementBytes = element->sampleSize(traced, 0);
  const bool colour = l->perSampleColour != 0;
  if (elementBytes + (colour ? 4 : 0) != l->stride) return Undefined(locus);

  const LocusDriverState saved = SaveLocusDriver(locus);
  if (driver->constructionCode == kCodePointOnPath && ParentAt(driver, 0) == path &&
      (l->rangeMode == kLocusBoundedStart || l->rangeMode == kLocusUnbounded)) {
    PointD projected;
    double t = 0;
    PathParameter stored;
    row->project(path, saved.position, &projected, &t, &stored);
    if (std::isfinite(t)) {
      l->rangeStart = std::min(l->rangeStart, t);
      l->rangeEnd = std::max(l->rangeEnd, t);
    }
  }

  WorkArray<SketchObject*, 16> chain;
  for (uint32_t i = kFirstChainParent; i < n; ++i) {
    if (!chain.Push(parents[i])) return Undefined(locus);
  }
  Sampler s{driver,  traced, chain.Data(), chain.Size(), element->prepare(traced, l->elementData, l->sampleCount, 0),
            l->samples, l->samples + static_cast<size_t>(l->stride) * l->sampleCount, elementBytes, colour,
            tracedKind->viewClippedExtent != 0, {}};
  EmptyRect(&s.bounds);
  ++g_samplingDepth;
  row->sample(path, l->sampleCount, {l->rangeStart, l->rangeEnd}, SampleOne, &s);
  --g_samplingDepth;
  if (s.cursor < s.end) std::memset(s.cursor, 0, static_cast<size_t>(s.end - s.cursor));  // samples not reached

  if (traced->kind == kKindPoint) SamplePass(locus, &s.bounds).Run();
  RestoreLocusDriver(locus, saved);
  if (!g_outputState.outputFlag) locus->bounds = s.bounds;
  locus->defined = IsEmptyRect(s.bounds) ? 0 : 1;
  return locus->defined;
}

/*
** Construction 76: the function (parent 0) on the coordinate system (parent
** 1) at evenly spaced domain values; the polar form turns its direction by
** the rotation recurrence instead of new sines and cosines.
*/
int SampleLocus(SketchObject* plot, SketchObject* const* parents) {
  LocusKindData* l = LocusData(plot);
  if (!l || !l->samples || LocusPointSampleCount(*l) < 2) return Undefined(plot);
  const SketchObject* function = parents[0];
  const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(parents[1], kKindCoordinateSystem);
  if (!cs) return Undefined(plot);
  l->plotForm = FunctionPlotForm(function);
  if (l->rangeStart > l->rangeEnd) std::swap(l->rangeStart, l->rangeEnd);
  if (!std::isfinite(l->rangeStart) || !std::isfinite(l->rangeEnd)) return Undefined(plot);
  const int32_t count = l->sampleCount;
  const double step = (l->rangeEnd - l->rangeStart) / (count - 1);
  const bool polar = l->plotForm == kPlotROfTheta;
  const double stepCos = std::cos(step), stepSin = std::sin(step);
  const double stepInUnits = polar ? AngleInSketchUnits(step, true) : step;
  double variable = polar ? AngleInSketchUnits(l->rangeStart, true) : l->rangeStart;
  double parameter = l->rangeStart, cosine = std::cos(parameter), sine = std::sin(parameter);
  const int32_t angleUnit = CurrentPageUnits().angleUnit;
  Rect16 bounds;
  EmptyRect(&bounds);
  for (int32_t i = 0; i < count; ++i) {
    LocusPointSample s{0, 0, parameter, kSampleUndefined};
    double value;
    if (FunctionValueAt(function, variable, &value) && std::isfinite(value)) {
      PointD at;
      switch (l->plotForm) {
        case kPlotXOfY:
          at = {cs->originX + cs->xUnit * value, cs->originY - cs->yUnit * variable};
          break;
        case kPlotROfTheta:
          at = {cs->originX + cs->xUnit * value * cosine, cs->originY - cs->yUnit * value * sine};
          break;
        case kPlotThetaOfR: {
          const double theta = AngleToRadians(value, angleUnit);
          at = {cs->originX + cs->xUnit * variable * std::cos(theta),
                cs->originY - cs->yUnit * variable * std::sin(theta)};
          break;
        }
        default:
          at = {cs->originX + cs->xUnit * variable, cs->originY - cs->yUnit * value};
          break;
      }
      at = ToOutput(at);
      if (StrictlyOnScreen(at)) {
        const Point16 p = ScreenPoint(at);
        s.x = p.x;
        s.y = p.y;
        s.state = kSampleDefined;
        UnionPoint(p, &bounds);
      }
    }
    SetLocusSample(*l, i, s);
    variable += stepInUnits;
    parameter += step;
    if (polar) {
      const double c = cosine * stepCos - sine * stepSin;
      sine = sine * stepCos + cosine * stepSin;
      cosine = c;
    }
  }
  plot->defined = IsEmptyRect(bounds) ? 0 : 1;
  if (!plot->defined) return 0;
  SamplePass(plot, &bounds).Run();
  if (!g_outputState.outputFlag) {
    auto widen = [](int16_t v, int direction) {
      const int32_t w = v + direction * kPlotMargin;
      return w < INT16_MIN + kPlotMargin || w > INT16_MAX - kPlotMargin ? v : static_cast<int16_t>(w);
    };
    plot->bounds = {widen(bounds.left, -1), widen(bounds.top, -1), widen(bounds.right, 1), widen(bounds.bottom, 1)};
  }
  return 1;
}

// --- The kind data -----------------------------------------------------------------------

/* Replaces the buffer with a zero-filled one for n samples; false (nothing changed) when memory is short. */
bool ResizeBuffer(LocusKindData* l, int32_t n) {
  auto* fresh =
      static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(l->stride) * static_cast<size_t>(n), kAllocZeroFill));
  if (!fresh) return false;
  EngineFree(l->samples);
  l->samples = fresh;
  l->sampleCount = n;
  return true;
}

int32_t RingOfTracedKind(int32_t kind) {
  const ObjectKind* k = GetObjectKind(kind);
  const int32_t ring = k ? k->ring : kRingPoints;
  return ring == kRingPoints ? kRingCurves : ring == kRingCurves ? kRingInteriors : ring;
}

/* The stored form of the fields the file keeps. */
void Pack(const LocusKindData& l, uint8_t* record) {
  std::memset(record, 0, kLocusRecordBytes);
  std::memcpy(record + kAtStart, &l.rangeStart, sizeof(double));
  std::memcpy(record + kAtEnd, &l.rangeEnd, sizeof(double));
  StoreLE32(record + kAtCount, static_cast<uint32_t>(l.sampleCount));
  StoreLE16(record + kAtForm, static_cast<uint16_t>(l.plotForm));
  StoreLE16(record + kAtMode, static_cast<uint16_t>(l.rangeMode));
  StoreLE16(record + kAtPointsOnly, l.pointsOnly ? 1 : 0);
}

struct StoredLocus {
  double start, end;
  int32_t count;
  int16_t form, mode, pointsOnly;
};
StoredLocus Unpack(const uint8_t* record) {
  StoredLocus s;
  std::memcpy(&s.start, record + kAtStart, sizeof(double));
  std::memcpy(&s.end, record + kAtEnd, sizeof(double));
  s.count = static_cast<int32_t>(LoadLE32(record + kAtCount));
  s.form = static_cast<int16_t>(LoadLE16(record + kAtForm));
  s.mode = static_cast<int16_t>(LoadLE16(record + kAtMode));
  s.pointsOnly = static_cast<int16_t>(LoadLE16(record + kAtPointsOnly));
  return s;
}

/*
** The kind's init, with the kind data a stream read (the document reader
** hands the record it read the stored kind data into, laid out as a locus's
** kind data: its range, count, form, mode and points-only flag are taken)
** or without it (a new object); see the kinds' notes in docs/design.md.
** Called without an object it gives nothing back: the record is the
** caller's.
*/
int InitLocusData(SketchObject* locus, void* creationArgument) {
  if (!locus) return 1;
  LocusKindData* l = LocusData(locus);
  if (!l) return 0;
  const auto* read = static_cast<const LocusKindData*>(creationArgument);
  const Sketch* page = CurrentPage();
  const int32_t context = page ? page->creationContext : kCreateInteractive;
  const bool plot = IsPlot(locus);
  SketchObject* traced = plot ? nullptr : ParentAt(locus, 0);
  const ObjectKind* tracedKind = traced ? GetObjectKind(traced->kind) : nullptr;
  *l = {};
  const bool record = read != nullptr;
  if (record) {
    l->rangeStart = read->rangeStart;
    l->rangeEnd = read->rangeEnd;
    const int32_t noForm = plot ? kPlotYOfX : kPlotLocus;
    l->plotForm = read->plotForm >= 0 && read->plotForm <= kPlotLocus ? read->plotForm : noForm;
    l->rangeMode = read->rangeMode >= 0 && read->rangeMode <= kLocusUnbounded ? read->rangeMode : int32_t{kLocusUnbounded};
    l->pointsOnly = read->pointsOnly != 0;
    l->sampleCount = ClampCount(read->sampleCount);
  }
  if (plot) {
    const SketchObject* function = ParentAt(locus, 0);
    const int32_t form = FunctionPlotForm(function);
    if (!record) {
      if (page) locus->colour = static_cast<int32_t>(page->prefs.colours.colours[kColourLoci]);
    }
    if (!record || (context == kCreateApplyingTool && form != kPlotROfTheta)) {
      DefaultPlotDomain(locus, form);
      l->rangeMode = kLocusUnbounded;
    }
    l->tracedKind = kKindPoint;
  } else {
    if (!traced || !tracedKind) return 0;
    l->perSampleColour = traced->constructionCode == kCodeParamColoredImage;
    l->tracedKind = traced->kind;
    if (!record) {
      SketchObject* path = ParentAt(locus, 1);
      const PathRow* row = PathRowOf(path);
      l->rangeMode = row ? row->endKind(path) : kLocusBounded;
      l->plotForm = kPlotLocus;
      ParameterRange range{0, 1};
      const bool windowKnown = page && !IsEmptyRect(page->window);
      if (row) row->visibleRange(path, windowKnown ? &page->window : nullptr, &range);
      l->rangeStart = range.low;
      l->rangeEnd = range.high;
    }
  }
  if (!record || context == kCreateApplyingTool) l->sampleCount = ClampCount(DefaultLocusSampleCount(traced, plot));
  const LocusElementDescriptor* element = LocusElementRowOf(locus);
  if (!element) return 0;
  l->stride = static_cast<uint16_t>(element->sampleSize(traced, 0) + (l->perSampleColour ? 4 : 0));
  l->ring = RingOfTracedKind(l->tracedKind);
  if (context == kCreateReadingStream) return 1;  // a copied construction: no samples until it is placed
  return ResizeBuffer(l, l->sampleCount) ? 1 : 0;
}

void FreeLocusData(SketchObject* locus) {
  LocusKindData* l = LocusData(locus);
  EngineFree(l->samples);
  l->samples = nullptr;
}

SketchObject* LiveObject(const TransferEnd& end) {
  if (end.form != kFormLive || (end.addressing != kAddressObject && end.addressing != 1)) return nullptr;
  return static_cast<SketchObject*>(end.base);
}

/*
** The kind-data stream (chunk 2306): 32 bytes in a stored record and in a
** memory image. A form above 4 or a mode above 3 read from outside is 9 (a
** handheld record's form becomes 4); written into a handheld record, 10.
** A new count reallocates the buffer (100 and the count kept when memory
** is short).
*/
ResultCode StreamLocusKindData(TransferContext* context) {
  ResultCode running = kResultOk;
  if (CheckRecordLength(context, &running, kLocusRecordBytes, kLocusRecordBytes)) return running;
  TransferEnd& source = context->source;
  TransferEnd& target = context->target;
  if (context->operation == kTransferMeasure) {
    target.length = kLocusRecordBytes;
    return kResultOk;
  }
  if (context->operation != kTransferCopy) return kResultDataMissing;
  uint8_t record[kLocusRecordBytes];
  if (source.form == kFormLive) {
    const SketchObject* from = LiveObject(source);
    const LocusKindData* l = from ? LocusData(from) : nullptr;
    if (!l) return kResultDataMissing;
    Pack(*l, record);
  } else {
    if (!source.cursor || source.length < kLocusRecordBytes) return kResultDamaged;
    std::memcpy(record, source.cursor, kLocusRecordBytes);
  }
  StoredLocus s = Unpack(record);
  const bool handheldTarget = target.form == kFormStored && target.version == kLayoutHandheld;
  if (handheldTarget) {
    if (s.form > kPlotLocus || s.form < 0 || s.mode > kLocusUnbounded || s.mode < 0) return kResultLocusNotWritable;
  } else if (target.form != kFormStored) {
    if (s.form > kPlotLocus || s.form < 0) {
      if (source.form != kFormStored || source.version != kLayoutHandheld) return kResultLocusFormUnknown;
      s.form = kPlotLocus;
      StoreLE16(record + kAtForm, static_cast<uint16_t>(s.form));
    }
    if (s.mode > kLocusUnbounded || s.mode < 0) return kResultLocusFormUnknown;
  }
  if (target.form == kFormLive) {
    SketchObject* to = LiveObject(target);
    LocusKindData* l = to ? LocusData(to) : nullptr;
    if (!l) return kResultDataMissing;
    const int32_t count = ClampCount(s.count);
    if (count != l->sampleCount && l->samples && !ResizeBuffer(l, count)) return kResultOutOfMemory;
    l->sampleCount = count;
    l->rangeStart = s.start;
    l->rangeEnd = s.end;
    l->plotForm = s.form;
    l->rangeMode = s.mode;
    l->pointsOnly = s.pointsOnly != 0;
  } else {
    if (!target.cursor) return kResultDataMissing;
    if (target.length >= 0 && target.length < kLocusRecordBytes) return kResultDamaged;  // the target's room
    std::memcpy(target.cursor, record, kLocusRecordBytes);
    if (context->advance) target.cursor += kLocusRecordBytes;
  }
  if (context->advance && source.form != kFormLive) {
    source.cursor += kLocusRecordBytes;
    source.length -= kLocusRecordBytes;
  }
  return running;
}

// --- Drawing and testing through the element row ----------------------------------------------

LocusElementSpan SpanOf(const SketchObject* locus) {
  const LocusKindData* l = LocusData(locus);
  return {l->samples, l->samples ? l->sampleCount : 0, l->stride, l->elementData, !l->pointsOnly};
}

/*
** Printing and pictures: the samples are computed again at the output scale
** (a locus of points with the oversampling factor of the preferences more
** of them), drawn, and computed again for the screen.
*/
void DrawLocusScaled(DrawPort* port, SketchObject* locus, const PrintSettings*) {
  LocusKindData* l = LocusData(locus);
  if (!l->samples) return;
  const int32_t count = l->sampleCount;
  const Rect16 bounds = locus->bounds;
  const int32_t factor = g_prefs.oversampling;
  bool over = false;
  if (LocusTracesPoint(locus) && factor > 1) {
    over = ResizeBuffer(l, static_cast<int32_t>(std::min<int64_t>(int64_t{count} * factor, kMostSamples)));
  }
  RecomputeObject(locus, nullptr, false);
  const ObjectKind* kind = GetObjectKind(kKindLocus);
  if (locus->defined && kind->draw) kind->draw(port, locus);
  if (over && !ResizeBuffer(l, count)) l->sampleCount = count;  // the larger buffer stays, the count goes back
  RecomputeObject(locus, nullptr, false);
  locus->bounds = bounds;
}

int HitLocus(SketchObject* locus, PointD point) {
  const LocusElementDescriptor* element = LocusElementRowOf(locus);
  const LocusElementSpan span = SpanOf(locus);
  return element && element->hitTest && span.elements ? element->hitTest(&span, ScreenPoint(point)) : 0;
}

int LocusInRectangle(const Rect16* rect, SketchObject* locus) {
  const LocusElementDescriptor* element = LocusElementRowOf(locus);
  const LocusElementSpan span = SpanOf(locus);
  if (!element || !span.elements) return 0;
  if (element->inRectangle) return element->inRectangle(&span, rect);
  return RectInsideRect(locus->bounds, *rect);
}

int32_t LocusRing(const SketchObject* locus) { return LocusData(locus)->ring; }

/* The locus row's evaluator: the points at the parameters, the driver restored after them. */
void EvaluateRestoring(SketchObject* locus, const double* parameters, int32_t count, PointD* points,
                       int32_t* defined) {
  const LocusDriverState saved = SaveLocusDriver(locus);
  for (int32_t i = 0; i < count; ++i) EvaluateLocusAt(locus, parameters[i], &points[i], &defined[i]);
  RestoreLocusDriver(locus, saved);
}

}  // namespace

// --- Public entries ------------------------------------------------------------------------

LocusKindData* LocusData(SketchObject* object) {
  return const_cast<LocusKindData*>(KindDataOf<LocusKindData>(object, kKindLocus));
}
const LocusKindData* LocusData(const SketchObject* object) { return KindDataOf<LocusKindData>(object, kKindLocus); }

const LocusElementDescriptor* LocusElementRowOf(const SketchObject* locus) {
  const SketchObject* traced = IsPlot(locus) ? nullptr : ParentAt(locus, 0);
  const ObjectKind* k = GetObjectKind(traced ? traced->kind : IsPlot(locus) ? kKindPoint : -1);
  return k ? LocusElementDescriptorOf(k->geometryCategory) : nullptr;
}

int LocusTracesPoint(SketchObject* locus) {
  const LocusKindData* l = LocusData(locus);
  return l && l->tracedKind == kKindPoint;
}

int32_t LocusSamplingDepth() { return g_samplingDepth; }

void EvaluateLocusAt(SketchObject* locus, double parameter, PointD* point, int32_t* defined) {
  *point = {0, 0};
  *defined = 0;
  if (IsPlot(locus)) {
    *defined = PlotPointAt(locus, parameter, point);
    return;
  }
  SketchObject* path = ParentAt(locus, 1);
  SketchObject* driver = DriverOf(locus);
  const PathRow* row = PathRowOf(path);
  const uint32_t n = ListCount(locus->parents);
  SketchObject* traced = n > kFirstChainParent ? ParentAt(locus, static_cast<uint16_t>(n - 1)) : nullptr;
  if (!row || !driver || !traced) return;
  PointD at;
  int32_t onPath = 0;
  row->positionAt(path, parameter, &at, &onPath);
  SetDriver(driver, at, onPath);
  RecomputeChain(locus);
  *defined = traced->defined && PointPosition(traced, point);
}

LocusDriverState SaveLocusDriver(SketchObject* locus) {
  LocusDriverState saved{DriverOf(locus), {0, 0}, 0};
  if (saved.driver) {
    PointPosition(saved.driver, &saved.position);
    saved.defined = saved.driver->defined;
  }
  return saved;
}

void RestoreLocusDriver(SketchObject* locus, const LocusDriverState& saved) {
  if (!saved.driver) return;
  SetDriver(saved.driver, saved.position, saved.defined);
  RecomputeChain(locus);
}

bool FindLocusTangent(SketchObject* locus, double p, double h, PointD* before, PointD* after) {
  const LocusDriverState saved = SaveLocusDriver(locus);
  bool found = false;
  for (int tries = 0; tries < kTangentTries && !found; ++tries, h /= 2) {
    PointD a, b;
    int32_t da = 0, db = 0;
    EvaluateLocusAt(locus, p - h, &a, &da);
    if (da) EvaluateLocusAt(locus, p + h, &b, &db);
    if (da && db) {
      a = ToOutput(a);
      b = ToOutput(b);
      if (std::fabs(a.x - b.x) < kTangentPixels && std::fabs(a.y - b.y) < kTangentPixels) {
        *before = a;
        *after = b;
        found = true;
      }
    }
  }
  RestoreLocusDriver(locus, saved);
  return found;
}

bool SetLocusSampleCount(SketchObject* locus, int32_t n) {
  LocusKindData* l = LocusData(locus);
  if (!l) return false;
  const int32_t count = ClampCount(n);
  if (count == l->sampleCount && l->samples) return true;
  if (!ResizeBuffer(l, count)) return false;
  RecomputeAndRedraw(locus);
  return true;
}

bool StepLocusSampleCount(SketchObject* locus, bool up) {
  const LocusKindData* l = LocusData(locus);
  if (!l) return false;
  return SetLocusSampleCount(locus, static_cast<int32_t>(l->sampleCount * (up ? kStepUp : kStepDown)));
}

int32_t DefaultLocusSampleCount(const SketchObject* traced, bool plot) {
  if (plot) return ClampCount(g_prefs.newPlotSamples);
  const int32_t base = g_prefs.newLocusSamples;
  const ObjectKind* k = traced ? GetObjectKind(traced->kind) : nullptr;
  const LocusElementDescriptor* element = k ? LocusElementDescriptorOf(k->geometryCategory) : nullptr;
  if (!element || traced->kind == kKindPoint) return ClampCount(base);
  int64_t n = int64_t{base} * element->countFactor / 16;
  if (element->quarterType >= 0 && TypeIsA(traced->type, element->quarterType)) n /= 4;
  return ClampCount(n);
}

void InstallLocusKind() {
  ObjectKind* kind = MutableObjectKind(kKindLocus);
  kind->recordSize = KindRecordSize<LocusKindData>();
  kind->drawScaled = DrawLocusScaled;
  kind->hitTest = HitLocus;
  kind->inRectangle = LocusInRectangle;
  kind->initData = InitLocusData;
  kind->freeData = FreeLocusData;
  kind->streamKindData = StreamLocusKindData;
  kind->labelFollowsGeometry = LocusTracesPoint;
  kind->ringOf = LocusRing;
  RegisterConstructionCompute(kCodeLocus, ComputeLocus);
  RegisterConstructionCompute(kCodeFunctionPlot, SampleLocus);
  SetLocusEvaluator(EvaluateRestoring);
}
