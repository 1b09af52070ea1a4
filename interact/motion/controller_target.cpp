// Motion controller type 4: an object moving toward a target, taking its
// position once (capture), to a fixed position, or following it while it
// moves; a point on a path moves along its path the shorter way, other
// constructed objects through a drag plan of their own. Speed 0 jumps.
//
// Frames are counted: the step is computed as the number of frames the
// distance takes at the speed (the parameter steps of a path as their
// integer part), so that several controllers given speeds in proportion to
// their distances arrive on the same frame.
#include <algorithm>
#include <cmath>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch_object.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion_controller.h"
#include "interact/motion/motion_internal.h"
#include "kinds/data/kind_access.h"
#include "kinds/geometry/points.h"
#include "kinds/paths/path_table.h"

namespace {

constexpr double kArrivalTolerance = 0.05;  // in x and y
constexpr double kFrameRounding = 1e-9;     // a frame count this near a whole one is that one
constexpr int32_t kMaxFrames = 1 << 30;
constexpr double kNoEnd = 1e300;

TowardTargetData* Data(MotionController* c) { return static_cast<TowardTargetData*>(ControllerTypeData(c)); }

bool TargetPosition(const TowardTargetData* d, PointD* at) {
  return d->target && d->target->defined && PointPosition(d->target, at);
}

bool Near(PointD a, PointD b) {
  return std::fabs(a.x - b.x) < kArrivalTolerance && std::fabs(a.y - b.y) < kArrivalTolerance;
}

/* The signed parameter distance from one parameter to another the way the path's travel says. */
double SignedTravel(const TowardTargetData* d, double from, double to, const ParameterRange& range, bool forward) {
  double width = range.high - range.low;
  if (!d->closed || !(width > 0)) return to - from;
  double ahead = std::fmod(to - from, width);
  if (ahead < 0) ahead += width;
  return forward ? ahead : ahead - width;
}

/* The step along a path: 106 when the path or the point is undefined, 107 when there is no way to go. */
int32_t ComputeOnPath(MotionController* c) {
  TowardTargetData* d = Data(c);
  if (!d->path || !d->path->defined || !c->driven->defined || !d->row) return 106;
  PointD projected;
  PathParameter stored{};
  PointD at;
  if (d->reReadPosition && PointPosition(c->driven, &at)) d->row->project(d->path, at, &projected, &d->current, &stored);
  if (d->reReadTarget) {
    d->row->project(d->path, d->at, &projected, &d->targetParameter, &stored);
    if (d->target) d->targetCounter = d->target->changeCounter;
  }
  d->reReadPosition = d->reReadTarget = 0;
  d->pathCounter = d->path->changeCounter;
  // The travel narrows the range to the path's own ends (a line keeps none).
  ParameterRange range{-kNoEnd, kNoEnd};
  d->low = range.low;
  d->high = range.high;
  d->framesDone = 0;
  if (c->speed == 0) {
    d->frames = 1;
    d->parameterStep = d->targetParameter - d->current;
    return 0;
  }
  double length = 0;
  bool forward = true;
  if (d->current != d->targetParameter && d->row->travel &&
      d->row->travel(d->path, d->current, d->targetParameter, &range, &length, &forward)) {
    double distance = SignedTravel(d, d->current, d->targetParameter, range, forward);
    if (length != 0 && distance != 0 && std::isfinite(length) && std::isfinite(distance)) {
      double n = std::floor(length / std::fabs(c->speed));
      d->frames = static_cast<int32_t>(std::clamp(n, 1.0, static_cast<double>(kMaxFrames)));
      d->parameterStep = distance / d->frames;
      d->low = range.low;
      d->high = range.high;
      return 0;
    }
  }
  d->frames = 0;
  return 107;
}

/*
** The step toward the target: the position taken (capture becomes fixed),
** then frames and the move per frame; 106 when the target or the object is
** undefined, 107 when it is there already.
*/
int32_t ComputeStep(MotionController* c) {
  TowardTargetData* d = Data(c);
  if (d->mode == kTargetCapture || d->mode == kTargetFollow) {
    PointD at;
    if (!TargetPosition(d, &at)) return 106;
    d->at = at;
    if (d->mode == kTargetCapture) {
      d->mode = kTargetFixed;
      d->target = nullptr;
    }
  }
  if (d->path) return ComputeOnPath(c);
  PointD from;
  if (!c->driven->defined || !PointPosition(c->driven, &from)) return 106;
  double ox = d->at.x - from.x, oy = d->at.y - from.y, distance = std::hypot(ox, oy);
  d->framesDone = 0;
  if (distance == 0) {
    d->frames = 0;
    return 107;
  }
  if (c->speed != 0) {
    double n = std::ceil(distance / std::fabs(c->speed) - kFrameRounding);
    d->frames = static_cast<int32_t>(std::clamp(n, 1.0, static_cast<double>(kMaxFrames)));
    d->dx = ox * std::fabs(c->speed) / distance;
    d->dy = oy * std::fabs(c->speed) / distance;
    d->extraFrame = 1;
  } else {
    d->frames = 1;
    d->dx = ox;
    d->dy = oy;
  }
  if (d->target) d->targetCounter = d->target->changeCounter;
  d->reReadTarget = 0;
  const ConstructionCodeRow* row = GetConstructionCodeRow(c->driven->constructionCode);
  d->reReadPosition = row && (row->flags & kCcOwnParameter) ? 1 : 0;
  return 0;
}

/* Puts the driven object at the position: through its plan, or the point itself. */
void MoveTo(MotionController* c, PointD to) {
  TowardTargetData* d = Data(c);
  PointD from;
  if (!PointPosition(c->driven, &from)) return;
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return;
  if (d->plan) {
    MovePlanBy(d->plan, from, to.x - from.x, to.y - from.y, &d->reReadPosition);
  } else {
    SetPointValue(c->driven, to.x, to.y, 1, nullptr, 1);
  }
}

void InitTowardTarget(MotionController* c, void* target, int32_t, int32_t mode, int32_t, const double* speed) {
  TowardTargetData* d = Data(c);
  d->target = static_cast<SketchObject*>(target);
  d->mode = mode >= kTargetCapture && mode <= kTargetFollow ? mode : kTargetCapture;
  double s = speed ? *speed : BaseMotionSpeed() * 3;
  c->speed = s == 0 ? 0 : ClampControllerSpeed(std::fabs(s));
}

int32_t ValidateTowardTarget(MotionController* c) {
  TowardTargetData* d = Data(c);
  PointD at;
  if (d->mode != kTargetFollow && d->mode != kTargetFixed && !TargetPosition(d, &at)) return 106;
  d->jump = c->speed == 0;
  d->extraFrame = c->speed != 0;
  d->path = nullptr;
  d->plan = nullptr;
  SketchObject* o = c->driven;
  const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
  bool held = row && (row->flags & kCcOwnParameter);
  if (o->constructionCode == kCodePointOnPath) {
    d->path = ParentAt(o, 0);
    d->row = d->path ? PathRowOf(d->path) : nullptr;
    d->closed = d->row && d->row->endKind && d->row->endKind(d->path) == kPathClosed;
    d->reReadPosition = d->reReadTarget = 1;
  } else if (o->constructionCode != kCodeIndependent && !held) {
    o->scratchLink = nullptr;
    MovedObject* moved = nullptr;
    if (!PlanDrag(o, kDragTranslate, &d->plan, &moved)) return 100;
    EngineFree(moved);
  }
  int32_t code = ComputeStep(c);
  bool starts = code == 0 || (d->mode == kTargetFollow && code == 106);
  if (d->path && code == 107) {
    PointD position;
    starts = !(PointPosition(o, &position) && Near(position, d->at));
  }
  if (starts) return 0;
  EngineFree(d->plan);
  d->plan = nullptr;
  return code;
}

void SetTowardTargetSpeed(MotionController* c, double value, int32_t factor) {
  TowardTargetData* d = Data(c);
  c->speed = ClampControllerSpeed(factor ? c->speed * value : value);
  d->jump = 0;
  d->reReadPosition = d->reReadTarget = 1;
  ComputeStep(c);
}

void FreeTowardTarget(MotionController* c) {
  TowardTargetData* d = Data(c);
  EngineFree(d->plan);
  d->plan = nullptr;
}

void SuspendTowardTarget(MotionController* c, int32_t suspended) {
  if (suspended) return;
  TowardTargetData* d = Data(c);
  d->reReadPosition = d->reReadTarget = 1;
  ComputeStep(c);
}

bool StepTowardTarget(MotionController* c) {
  TowardTargetData* d = Data(c);
  if (d->mode != kTargetFixed && d->target && d->target->changeCounter != d->targetCounter) d->reReadTarget = 1;
  if (d->path && d->path->changeCounter != d->pathCounter) d->reReadPosition = d->reReadTarget = 1;
  if (d->reReadTarget || (d->path && d->reReadPosition)) {
    if (int32_t code = ComputeStep(c); code != 0) return !(code == 107 && !d->path);
  } else if (d->mode != kTargetFixed) {
    PointD at;
    if (!TargetPosition(d, &at)) return true;
  }
  ++d->framesDone;
  bool arrived = d->framesDone >= d->frames;
  PointD at;
  if (!PointPosition(c->driven, &at)) return true;
  if (d->path) {
    double t = arrived ? d->targetParameter : d->current + d->parameterStep;
    if (!arrived && (t > d->high || t < d->low)) {
      double width = d->high - d->low;
      if (d->closed && width > 0) {
        t += t > d->high ? -width : width;
      } else {
        t = std::clamp(t, d->low, d->high);
        arrived = true;
        d->framesDone = d->frames;
      }
    }
    d->current = t;
    if (d->jump) {
      d->jump = 0;
      return true;
    }
    PointD on;
    int32_t defined = 0;
    d->row->positionAt(d->path, t, &on, &defined);
    if (defined && std::isfinite(on.x) && std::isfinite(on.y)) SetPointValue(c->driven, on.x, on.y, 1, &t, 1);
    if (!arrived) return true;
    if (d->extraFrame) {
      d->extraFrame = 0;
      return true;
    }
    PointD now;
    return !(c->speed == 0 || (PointPosition(c->driven, &now) && Near(now, d->at)));
  }
  if (!arrived) {
    MoveTo(c, {at.x + d->dx, at.y + d->dy});
    return true;
  }
  if (d->jump) {
    d->jump = 0;
    return true;
  }
  MoveTo(c, d->at);
  if (d->extraFrame) {
    d->extraFrame = 0;
    return true;
  }
  return false;
}

int32_t DrivenOfTowardTarget(MotionController* c, int32_t index, SketchObject** object, int32_t* valueDriven) {
  TowardTargetData* d = Data(c);
  *object = nullptr;
  *valueDriven = 0;
  if (!d->plan) {
    if (index != 0) return 0;
    *object = c->driven;
    return 1;
  }
  int32_t k = 0;
  for (DragPlanEntry* e = d->plan; e->object; ++e) {
    if (!(e->flags & kDragMovedDirectly)) continue;
    if (k++ == index) {
      *object = e->object;
      return 1;
    }
  }
  return 0;
}

bool InvolvesTowardTarget(MotionController* c, const SketchObject* object) {
  TowardTargetData* d = Data(c);
  if (object == c->driven || object == d->target || object == d->path) return true;
  for (DragPlanEntry* e = d->plan; e && e->object; ++e) {
    if (e->object == object) return true;
    if (e->object->constructionCode == kCodePointOnPath && ParentAt(e->object, 0) == object) return true;
  }
  return false;
}

}  // namespace

extern const MotionControllerOps kTowardTargetOps;

const MotionControllerOps kTowardTargetOps = {
    .typeDataSize = sizeof(TowardTargetData),
    .init = InitTowardTarget,
    .validate = ValidateTowardTarget,
    .setSpeed = SetTowardTargetSpeed,
    .free = FreeTowardTarget,
    .suspend = SuspendTowardTarget,
    .step = StepTowardTarget,
    .drivenObject = DrivenOfTowardTarget,
    .involves = InvolvesTowardTarget,
};
