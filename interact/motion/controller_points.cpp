// Motion controller types 1 and 3: the random walk of a free point, steered
// away from the window's edges, and the unit point of a coordinate system,
// moving back and forth along its axis (which rescales the system).
#include <algorithm>
#include <cmath>

#include "core/base/random_numbers.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion_controller.h"
#include "kinds/geometry/points.h"
#include "kinds/paths/path_table.h"

namespace {

// The walk's constants, as the walk has always used them.
constexpr double kTwoPi = 6.2831853071796;
constexpr double kHalfPi = 1.5707963267949;
constexpr double kQuarterPi = 0.78539816339745;
constexpr double kRandomScale = 3.051850947599719e-05;  // 1 / 32767
constexpr double kEdgeLow = 0.2, kEdgeHigh = 0.8;       // fractions of the window where steering starts
constexpr double kSteering = 3.3333333333333335;        // full steering 0.3 past the threshold

// The unit point's range around its distance at start.
constexpr double kUnitBelow = 75, kUnitSpan = 150, kUnitMinimum = 1;
constexpr int32_t kDistanceWords = 2;

RandomWalkData* Walk(MotionController* c) { return static_cast<RandomWalkData*>(ControllerTypeData(c)); }
UnitPointData* Unit(MotionController* c) { return static_cast<UnitPointData*>(ControllerTypeData(c)); }

/* The steering of one coordinate: toward the middle when it lies near an edge of [lowEdge, highEdge]. */
double Steer(double coordinate, double lowEdge, double highEdge, double speed) {
  double width = highEdge - lowEdge;
  if (!(width > 0)) return 0;
  double f = (coordinate - lowEdge) / width;
  if (f < kEdgeLow) return speed * std::min(1.0, (kEdgeLow - f) * kSteering);
  if (f > kEdgeHigh) return -speed * std::min(1.0, (f - kEdgeHigh) * kSteering);
  return 0;
}

// --- Type 1 -------------------------------------------------------------------------------

void InitRandomWalk(MotionController* c, void*, int32_t, int32_t mode, int32_t, const double* speed) {
  c->speed = ClampControllerSpeed(speed ? *speed : BaseMotionSpeed() * 3);
  Walk(c)->continuing = mode == 0;
  c->randomMotion = 1;
}

int32_t ValidateRandomWalk(MotionController* c) {
  Walk(c)->heading = NextRandom() * kTwoPi * kRandomScale;
  return 0;
}

void SetSpeedKeepingSign(MotionController* c, double value, int32_t factor) {
  c->speed = ClampControllerSpeed(factor ? c->speed * value : value);
}

bool StepRandomWalk(MotionController* c) {
  RandomWalkData* w = Walk(c);
  w->heading += NextRandom() * kHalfPi * kRandomScale - kQuarterPi;
  double speed = std::fabs(c->speed);
  double dx = std::cos(w->heading) * speed, dy = std::sin(w->heading) * speed;
  PointD at;
  Sketch* page = CurrentPage();
  if (c->driven->defined && page && PointPosition(c->driven, &at)) {
    dx += Steer(at.x, page->window.left, page->window.right, speed);
    dy += Steer(at.y, page->window.top, page->window.bottom, speed);
  }
  if (std::isfinite(dx) && std::isfinite(dy)) TranslateObject(c->driven, dx, dy);
  return w->continuing != 0;
}

// --- Type 3 -------------------------------------------------------------------------------

bool ReadDistance(const SketchObject* point, double* d) {
  PathParameter stored{};
  if (!ReadPointParameter(point, kDistanceWords, &stored) || !std::isfinite(stored.t)) return false;
  *d = stored.t;
  return true;
}

void InitUnitPoint(MotionController* c, void*, int32_t, int32_t, int32_t forward, const double* speed) {
  c->speed = ClampControllerSpeed(speed ? *speed : BaseMotionSpeed() * 3);
  if (!forward) c->speed = -c->speed;
  double d = 0;
  ReadDistance(c->driven, &d);
  UnitPointData* u = Unit(c);
  u->low = std::max(d - kUnitBelow, kUnitMinimum);
  u->high = u->low + kUnitSpan;
}

int32_t ValidateUnitPoint(MotionController*) { return 0; }

bool StepUnitPoint(MotionController* c) {
  UnitPointData* u = Unit(c);
  double d = 0;
  if (!ReadDistance(c->driven, &d)) return true;
  double p = d + c->speed;
  if (c->speed < 0 && p < u->low) {
    p = 2 * u->low - p;
    c->speed = -c->speed;
  } else if (c->speed > 0 && p > u->high) {
    p = 2 * u->high - p;
    c->speed = -c->speed;
  }
  p = std::clamp(p, u->low, u->high);  // a speed wider than the range reflects once only
  if (!(p >= kUnitMinimum)) p = kUnitMinimum;
  PathParameter stored{};
  stored.t = p;
  WritePointParameter(c->driven, kDistanceWords, stored);
  return true;
}

/* Resuming: a distance beyond the range in the direction of travel turns the direction. */
void SuspendUnitPoint(MotionController* c, int32_t suspended) {
  if (suspended) return;
  UnitPointData* u = Unit(c);
  double d = 0;
  if (!ReadDistance(c->driven, &d)) return;
  if ((c->speed > 0 && d > u->high) || (c->speed < 0 && d < u->low)) c->speed = -c->speed;
}

}  // namespace

extern const MotionControllerOps kRandomWalkOps;
extern const MotionControllerOps kUnitPointOps;

const MotionControllerOps kRandomWalkOps = {
    .typeDataSize = sizeof(RandomWalkData),
    .init = InitRandomWalk,
    .validate = ValidateRandomWalk,
    .setSpeed = SetSpeedKeepingSign,
    .step = StepRandomWalk,
};

const MotionControllerOps kUnitPointOps = {
    .typeDataSize = sizeof(UnitPointData),
    .init = InitUnitPoint,
    .validate = ValidateUnitPoint,
    .setSpeed = SetSpeedKeepingSign,
    .suspend = SuspendUnitPoint,
    .step = StepUnitPoint,
};
