// Motion controller types 0 and 2: a point along a path, continuously,
// back and forth, or once around; and random jumps along a path. Both take
// the path's parameter range within the page's visible rectangle (the whole
// range of a bounded path) when they are made. A range of no width moves
// nothing, and no step leaves the range or puts the point at NaN.
#include <algorithm>
#include <cmath>

#include "core/base/random_numbers.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "core/services/deadlines.h"
#include "core/services/ui_services.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion_controller.h"
#include "kinds/data/kind_access.h"
#include "kinds/geometry/points.h"
#include "kinds/paths/path_table.h"

namespace {

// Whole ranges subtracted (or reflections made) before the remainder is taken.
constexpr int32_t kWrapLimit = 5;
constexpr int32_t kReflectPasses = 4;
constexpr double kRandomScale = 3.051850947599719e-05;  // 1 / 32767
constexpr double kJumpsEveryFrame = 200;                // relative speed from which a jump comes every frame

PathMotionData* Data(MotionController* c) { return static_cast<PathMotionData*>(ControllerTypeData(c)); }

double Width(const PathMotionData* d) { return d->high - d->low; }

/* The range of the path within the page's visible rectangle. */
void TakeRange(PathMotionData* d) {
  Sketch* page = CurrentPage();
  if (page) UpdateVisibleRect(page);
  ParameterRange range{0, 0};
  if (d->path && d->row && d->row->visibleRange) d->row->visibleRange(d->path, page ? &page->window : nullptr, &range);
  d->low = std::isfinite(range.low) ? range.low : 0;
  d->high = std::isfinite(range.high) && range.high >= d->low ? range.high : d->low;
}

/* A parameter brought into the range: round on a closed path, to the nearer end otherwise. */
double IntoRange(const PathMotionData* d, double t) {
  double width = Width(d);
  if (!std::isfinite(t) || !(width > 0)) return d->low;
  if (t >= d->low && t <= d->high) return t;
  if (d->closed) {
    double r = std::fmod(t - d->low, width);
    return d->low + (r < 0 ? r + width : r);
  }
  return std::clamp(t, d->low, d->high);
}

/* The driven point's parameter on the path (the middle of the range when either is undefined). */
double PointParameter(MotionController* c) {
  PathMotionData* d = Data(c);
  double t = (d->low + d->high) / 2;
  PointD at;
  if (d->path && d->path->defined && c->driven->defined && d->row && d->row->project &&
      PointPosition(c->driven, &at)) {
    PointD projected;
    PathParameter stored{};
    d->row->project(d->path, at, &projected, &t, &stored);
  }
  return IntoRange(d, t);
}

/* The velocity: about the speed in pixels per frame along the range, negative when backward. */
void ComputeVelocity(MotionController* c) {
  PathMotionData* d = Data(c);
  d->pathCounter = d->path ? d->path->changeCounter : 0;
  if (!d->path || !d->path->defined || !d->row || !d->row->rangeLength) return;
  double length = 0;
  d->row->rangeLength(d->path, {d->low, d->high}, &length);
  if (length == 0 || !std::isfinite(length)) return;
  double v = Width(d) * c->speed / length;
  if (!std::isfinite(v)) return;
  d->velocity = d->backward ? -std::fabs(v) : std::fabs(v);
}

/* Puts the point at parameter t of the path, its stored parameter with it when it lies on the path. */
void PlaceAt(MotionController* c, double t) {
  PathMotionData* d = Data(c);
  PointD at{0, 0};
  int32_t defined = 0;
  if (d->path && d->path->defined && d->row && d->row->positionAt) d->row->positionAt(d->path, t, &at, &defined);
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) defined = 0;
  if (!defined) {
    PointPosition(c->driven, &at);
    SetPointValue(c->driven, at.x, at.y, 0, nullptr, 1);
    return;
  }
  SetPointValue(c->driven, at.x, at.y, 1, d->onPath ? &t : nullptr, 1);
}

/* Mode 0: past an end, whole ranges come off (at most five), then the remainder. */
double Wrap(const PathMotionData* d, double n, bool forward) {
  double width = Width(d);
  if (forward) {
    for (int32_t i = 0; i < kWrapLimit && n > d->high; ++i) n -= width;
    if (n > d->high) n = d->low + std::fmod(n - d->high, width);
  } else {
    for (int32_t i = 0; i < kWrapLimit && n < d->low; ++i) n += width;
    if (n < d->low) n = d->high - std::fmod(d->low - n, width);
  }
  return n;
}

/*
** Mode 1: at most four passes, each reflecting at the end ahead when the
** point passed it (the third first taking the overshoot modulo twice the
** range); a point behind the end it comes from is first put at that end.
** Every reflection turns the velocity.
*/
double Reflect(PathMotionData* d, double n) {
  double width = Width(d);
  bool forward = d->velocity > 0;
  if (forward && n < d->low) n = d->low;
  if (!forward && n > d->high) n = d->high;
  for (int32_t pass = 0; pass < kReflectPasses; ++pass) {
    if (pass == 2) {
      if (forward && n > d->high) n = d->high + std::fmod(n - d->high, 2 * width);
      if (!forward && n < d->low) n = d->low - std::fmod(d->low - n, 2 * width);
    }
    if (forward && n > d->high) {
      n = 2 * d->high - n;
    } else if (!forward && n < d->low) {
      n = 2 * d->low - n;
    } else {
      break;
    }
    d->velocity = -d->velocity;
    forward = !forward;
  }
  return std::clamp(n, d->low, d->high);
}

/*
** Mode 2: the motion ends at the target, reached from the side it started
** on; past an end the range wraps once, after which the motion goes on only
** while it is short of the target.
*/
double OnceAround(const PathMotionData* d, double t, double n, bool* finished) {
  bool forward = d->velocity > 0;
  double width = Width(d);
  if (forward ? (t < d->target && n >= d->target) : (t > d->target && n <= d->target)) {
    *finished = true;
    return d->target;
  }
  if (forward && n > d->high) {
    n -= width;
    if (n >= d->target) *finished = true;
  } else if (!forward && n < d->low) {
    n += width;
    if (n <= d->target) *finished = true;
  }
  return *finished ? d->target : Wrap(d, n, forward);
}

// --- Type 0 -------------------------------------------------------------------------------

void InitAlongPath(MotionController* c, void* target, int32_t, int32_t mode, int32_t forward, const double* speed) {
  PathMotionData* d = Data(c);
  d->path = static_cast<SketchObject*>(target);
  d->row = d->path ? PathRowOf(d->path) : nullptr;
  d->closed = d->row && d->row->endKind && d->row->endKind(d->path) == kPathClosed;
  d->onPath = c->driven && c->driven->constructionCode == kCodePointOnPath && ParentAt(c->driven, 0) == d->path;
  d->mode = mode >= kPathContinuous && mode <= kPathOnceAround ? mode : kPathContinuous;
  d->backward = !forward;
  c->speed = ClampControllerSpeed(speed ? *speed : BaseMotionSpeed() * 3);
  TakeRange(d);
}

int32_t ValidateAlongPath(MotionController* c) {
  PathMotionData* d = Data(c);
  if (!d->path || !d->path->defined || !d->row) return 102;
  d->t = PointParameter(c);
  if (d->mode == kPathOnceAround) d->target = d->t;
  ComputeVelocity(c);
  return 0;
}

void SetAlongPathSpeed(MotionController* c, double value, int32_t factor) {
  PathMotionData* d = Data(c);
  c->speed = ClampControllerSpeed(factor ? c->speed * value : value);
  if (d->velocity != 0) d->backward = d->velocity < 0;
  ComputeVelocity(c);
}

void ReverseAlongPath(MotionController* c) {
  PathMotionData* d = Data(c);
  d->backward = !d->backward;
  d->velocity = -d->velocity;
  ComputeVelocity(c);
}

void SuspendAlongPath(MotionController* c, int32_t suspended) {
  if (!suspended) Data(c)->t = PointParameter(c);
}

bool StepAlongPath(MotionController* c) {
  PathMotionData* d = Data(c);
  bool forward = d->velocity > 0;
  if (d->path && d->path->changeCounter != d->pathCounter) {
    d->backward = !forward;
    ComputeVelocity(c);
  }
  if (!(Width(d) > 0) || d->velocity == 0) return true;  // nothing to move along
  double n = d->t + d->velocity;
  bool finished = false;
  switch (d->mode) {
    case kPathBackAndForth:
      n = Reflect(d, n);
      break;
    case kPathOnceAround:
      n = OnceAround(d, d->t, n, &finished);
      break;
    default:
      n = Wrap(d, n, forward);
      break;
  }
  if (!std::isfinite(n)) n = d->t;
  d->t = n;
  PlaceAt(c, n);
  return !finished;
}

bool InvolvesAlongPath(MotionController* c, const SketchObject* object) {
  return object == c->driven || object == Data(c)->path;
}

// --- Type 2 -------------------------------------------------------------------------------

/* The next jump's deadline: 1000 / s milliseconds at relative speed s, due at once from 200 on. */
void RestartJumpInterval(MotionController* c) {
  PathMotionData* d = Data(c);
  double relative = c->speed / (BaseMotionSpeed() * 3);
  if (!(relative < kJumpsEveryFrame)) {
    d->jumpDeadline = 0;
    return;
  }
  double ms = 1000 / relative;
  SetDeadline(&d->jumpDeadline, ms >= 4e9 ? 4000000000u : static_cast<uint32_t>(std::ceil(ms)));
}

void InitRandomJumps(MotionController* c, void* target, int32_t type, int32_t mode, int32_t forward,
                     const double* speed) {
  InitAlongPath(c, target, type, kPathContinuous, forward, speed);
  Data(c)->continuing = mode == 0;
}

int32_t ValidateRandomJumps(MotionController* c) {
  PathMotionData* d = Data(c);
  d->jumpDeadline = 0;
  return d->path && d->path->defined && d->row ? 0 : 102;
}

void SetRandomJumpsSpeed(MotionController* c, double value, int32_t factor) {
  c->speed = ClampControllerSpeed(factor ? c->speed * value : value);
  RestartJumpInterval(c);
}

bool StepRandomJumps(MotionController* c) {
  PathMotionData* d = Data(c);
  double t = d->low + NextRandom() * Width(d) * kRandomScale;
  if (!DeadlinePassed(d->jumpDeadline)) return true;
  RestartJumpInterval(c);
  d->t = IntoRange(d, t);
  PlaceAt(c, d->t);
  return d->continuing != 0;
}

}  // namespace

// The two rows, for the table's installer.
extern const MotionControllerOps kAlongPathOps;
extern const MotionControllerOps kRandomJumpsOps;

const MotionControllerOps kAlongPathOps = {
    .typeDataSize = sizeof(PathMotionData),
    .init = InitAlongPath,
    .validate = ValidateAlongPath,
    .setSpeed = SetAlongPathSpeed,
    .reverse = ReverseAlongPath,
    .suspend = SuspendAlongPath,
    .step = StepAlongPath,
    .involves = InvolvesAlongPath,
};

const MotionControllerOps kRandomJumpsOps = {
    .typeDataSize = sizeof(PathMotionData),
    .init = InitRandomJumps,
    .validate = ValidateRandomJumps,
    .setSpeed = SetRandomJumpsSpeed,
    .step = StepRandomJumps,
    .involves = InvolvesAlongPath,
};

void SetPathMotion(MotionController* c, int32_t mode, bool forward, double speed) {
  if (c->type != kMotionAlongPath && c->type != kMotionRandomJumps) return;
  PathMotionData* d = Data(c);
  c->type = kMotionAlongPath;
  d->mode = mode >= kPathContinuous && mode <= kPathOnceAround ? mode : kPathContinuous;
  d->backward = !forward;
  d->velocity = 0;
  c->speed = ClampControllerSpeed(speed);
}

void SetRandomJumps(MotionController* c, bool once, double speed) {
  if (c->type != kMotionAlongPath && c->type != kMotionRandomJumps) return;
  c->type = kMotionRandomJumps;
  Data(c)->continuing = !once;
  c->speed = ClampControllerSpeed(speed);
  c->randomMotion = 1;
}
