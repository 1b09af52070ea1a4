// Motion controller type 5: a parameter changing over time, continuously
// (its amount per step spread over the step's seconds, one share per 16 ms
// frame) or in steps on an interval; up, down, back and forth, or at
// random; once or on and on. Its values are in the page's units, converted
// when the page's unit changes while it runs. A range of no width changes
// nothing, and the seconds are held to 0.001-3600 whatever an entry or a
// document gives.
#include <algorithm>
#include <cmath>

#include "core/base/random_numbers.h"
#include "core/base/units.h"
#include "core/model/sketch_object.h"
#include "core/services/deadlines.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion_controller.h"
#include "kinds/params/parameters.h"
#include "kinds/data/object_values.h"

namespace {

constexpr double kFrameSeconds = 0.016;
constexpr double kMinSeconds = 0.001, kMaxSeconds = 3600;
// Scales a draw of 32767 to 1, the top of the range.
constexpr double kRandomScale = 3.051850947599719e-05;  // 1 / 32767
constexpr int32_t kWrapLimit = 5;
constexpr int32_t kReflectPasses = 4;

enum UnitKind : int32_t { kNoUnit = 0, kAngleUnit = 1, kDistanceUnit = 2 };

ParameterMotionData* Data(MotionController* c) { return static_cast<ParameterMotionData*>(ControllerTypeData(c)); }

int32_t UnitKindOf(const SketchObject* parameter) {
  if (parameter->type == kTypeAngleParameter) return kAngleUnit;
  return parameter->type == kTypeDistanceParameter ? kDistanceUnit : kNoUnit;
}

int32_t PageUnitOf(int32_t kind) {
  PageUnits units = CurrentPageUnits();
  return kind == kAngleUnit ? units.angleUnit : kind == kDistanceUnit ? units.distanceUnit : 0;
}

/* A value of the kind from one unit into another. */
double Convert(double v, int32_t kind, int32_t from, int32_t to) {
  // Equal units return the value untouched, free of rounding. Other conversions go through radians
  // or pixels, so each unit needs just a way to and from those.
  if (from == to) return v;
  if (kind == kAngleUnit) {
    double radians = AngleToRadians(v, from);
    return to == kAngleRadians ? radians : radians * kDegreesPerRadian;
  }
  if (kind == kDistanceUnit) return PixelsToUnit(UnitToPixels(v, from), to);
  return v;
}

/* Whether the parameter can still be driven: of its starting type, defined and finite. */
bool StillValid(MotionController* c) {
  // The type must match the starting one because the stored bounds and steps are in that type's
  // unit. A parameter that fails here cannot start, and a running motion ends at its next step.
  const SketchObject* p = c->driven;
  double value = 0;
  return p && IsParameter(p) && p->type == Data(c)->startType && p->defined && ObjectValue(p, &value) &&
         std::isfinite(value);
}

double HeldSeconds(double seconds) {
  // The sign is dropped, 0 becomes 1, and an infinite or undefined value becomes 3600. So -2 gives
  // 2 and 0.0001 gives 0.001, and later divisions never meet zero.
  seconds = std::fabs(seconds);
  if (seconds == 0 || !std::isfinite(seconds)) seconds = seconds == 0 ? 1 : kMaxSeconds;
  return std::clamp(seconds, kMinSeconds, kMaxSeconds);
}

/* The speed's share of the base: the factor of every step or interval. */
double RelativeSpeed(const MotionController* c) {
  // Three times the base speed is the neutral rate of 1, which SetParameterMotion sets; six times
  // the base gives 2. A ratio that is not positive and finite falls back to 1.
  double r = c->speed / (BaseMotionSpeed() * 3);
  return std::isfinite(r) && r > 0 ? r : 1;
}

// Works from baseStep and seconds, which it leaves alone, so repeated speed changes do not pile
// up. At rate 2 a continuous step doubles, while an interval of 2 seconds shrinks to 1000 ms. The
// cap of 4e9 keeps the interval within 32 unsigned bits.
void ApplyRate(MotionController* c) {
  ParameterMotionData* d = Data(c);
  double r = RelativeSpeed(c);
  if (d->continuous) {
    d->step = r * d->baseStep;
  } else {
    d->interval = std::min(d->seconds / r * 1000, 4e9);
  }
}

void InitParameter(MotionController* c, void*, int32_t, int32_t, int32_t, const double* speed) {
  double low = 0, high = 0, amount = 0, seconds = 1, key = 0;
  int32_t continuous = 1, direction = 0;
  ParameterMotionData* d = Data(c);
  d->startType = c->driven ? c->driven->type : -1;
  d->unitKind = c->driven ? UnitKindOf(c->driven) : kNoUnit;
  d->unit = PageUnitOf(d->unitKind);
  if (c->driven && GetParameterLimits(c->driven, &low, &high, &amount, &seconds, &key, &continuous, &direction, 0)) {
    SetParameterMotion(c, low, high, amount, seconds, continuous != 0, direction, false);
  }
  // Must follow SetParameterMotion, which resets the speed to the neutral one.
  if (speed) c->speed = ClampControllerSpeed(*speed);
}

int32_t ValidateParameter(MotionController* c) {
  if (!StillValid(c)) return 103;
  ParameterMotionData* d = Data(c);
  d->firstFrame = 1;
  // Once around ends where it began, so the starting value is kept as the goal.
  if (d->mode == kPathOnceAround) d->target = GetParameterValue(c->driven);
  d->deadline = 0;
  // SetParameterMotion leaves both steps unsigned and just notes the direction. The sign goes on
  // before ApplyRate, which derives a continuous step from baseStep.
  if (d->decreasing) {
    d->step = -d->step;
    d->baseStep = -d->baseStep;
  }
  ApplyRate(c);
  return 0;
}

void SetParameterSpeed(MotionController* c, double value, int32_t factor) {
  c->speed = ClampControllerSpeed(factor ? c->speed * value : value);
  ApplyRate(c);
}

// Both steps turn together; otherwise the next ApplyRate would bring back the old direction of a
// continuous motion.
void ReverseParameter(MotionController* c) {
  ParameterMotionData* d = Data(c);
  d->step = -d->step;
  d->baseStep = -d->baseStep;
  d->decreasing = !d->decreasing;
}

/* Mode 0: as a path's continuous motion over the range. */
double Wrap(const ParameterMotionData* d, double v, bool up) {
  // With a range of 0 to 10 going up, 12 becomes 2. 73 is still 23 after five subtractions, so
  // fmod finishes it at 3. A value exactly on a bound stays there. The width must be above zero,
  // which StepParameter checks first.
  double width = d->high - d->low;
  if (up) {
    for (int32_t i = 0; i < kWrapLimit && v > d->high; ++i) v -= width;
    if (v > d->high) v = d->low + std::fmod(v - d->high, width);
  } else {
    for (int32_t i = 0; i < kWrapLimit && v < d->low; ++i) v += width;
    if (v < d->low) v = d->high - std::fmod(d->low - v, width);
  }
  return v;
}

/* Mode 1: reflections at the bound ahead, each turning the step. */
double Reflect(ParameterMotionData* d, double v) {
  double width = d->high - d->low;
  bool up = d->step > 0;
  // A value lying outside on the side it comes from starts at that bound.
  if (up && v < d->low) v = d->low;
  if (!up && v > d->high) v = d->high;
  for (int32_t pass = 0; pass < kReflectPasses; ++pass) {
    // Two widths are one full trip there and back, so removing them changes neither place nor
    // direction. From 0 to 10 going up, 57 reflects to -37 and 37, is cut to 17 here, and reflects
    // to 3, now going down.
    if (pass == 2) {
      if (up && v > d->high) v = d->high + std::fmod(v - d->high, 2 * width);
      if (!up && v < d->low) v = d->low - std::fmod(d->low - v, 2 * width);
    }
    if (up && v > d->high) {
      v = 2 * d->high - v;
    } else if (!up && v < d->low) {
      v = 2 * d->low - v;
    } else {
      break;
    }
    d->step = -d->step;
    d->baseStep = -d->baseStep;
    up = !up;
  }
  return std::clamp(v, d->low, d->high);
}

/* Mode 2: ends at the starting value, reached from the side it left toward. */
double OnceAround(const ParameterMotionData* d, double value, double v, bool* finished) {
  bool up = d->step > 0;
  double width = d->high - d->low;
  // Range 0 to 10, start 4, step 3: the values run 7, 10, 3, and the next step from 3 to 6 passes
  // 4, so the motion ends on exactly 4.
  if (!d->firstFrame && (up ? (value < d->target && v >= d->target) : (value > d->target && v <= d->target))) {
    *finished = true;
    return d->target;
  }
  // One step may wrap and pass the start together: with start 1 and step 3, 9 goes to 12, wraps to
  // 2 and is finished.
  if (up && v > d->high) {
    v -= width;
    if (v >= d->target) *finished = true;
  } else if (!up && v < d->low) {
    v += width;
    if (v <= d->target) *finished = true;
  }
  return *finished ? d->target : Wrap(d, v, up);
}

bool StepParameter(MotionController* c) {
  if (!StillValid(c)) return false;
  ParameterMotionData* d = Data(c);
  int32_t unit = PageUnitOf(d->unitKind);
  if (unit != d->unit) {
    // Everything kept in the page's unit is converted before use below; seconds and interval have
    // no such unit.
    for (double* v : {&d->step, &d->target, &d->low, &d->high, &d->baseStep}) *v = Convert(*v, d->unitKind, d->unit, unit);
    d->unit = unit;
  }
  double value = GetParameterValue(c->driven);
  double v = value + d->step;
  if (!d->continuous) {
    // Not yet due still returns true, since false would end the motion.
    if (!DeadlinePassed(d->deadline)) return true;
    SetDeadline(&d->deadline, static_cast<uint32_t>(std::max(1.0, d->interval)));
  }
  bool finished = false;
  double width = d->high - d->low;
  if (d->random) {
    // On a range of 0 to 10 a draw of 16384 gives about 5. With once-only a single draw finishes.
    v = d->low + NextRandom() * width * kRandomScale;
    finished = d->mode == kPathOnceAround;
  } else if (!(width > 0)) {
    return true;  // a range of no width: nothing changes
  } else if (d->mode == kPathBackAndForth) {
    v = Reflect(d, v);
  } else if (d->mode == kPathOnceAround) {
    v = OnceAround(d, value, v, &finished);
  } else {
    v = Wrap(d, v, d->step > 0);
  }
  d->firstFrame = 0;
  if (!std::isfinite(v)) return true;
  // The last value is written before the end is reported, so the parameter rests on it. A failed
  // write ends the motion as well.
  return SetParameterValue(c->driven, v, 0) && !finished;
}

int32_t DrivenParameter(MotionController* c, int32_t index, SketchObject** object, int32_t* valueDriven) {
  *object = index == 0 ? c->driven : nullptr;
  *valueDriven = index == 0;
  return index == 0 && c->driven ? 1 : 0;
}

bool InvolvesParameter(MotionController* c, const SketchObject* object) { return object == c->driven; }

}  // namespace

// A const at namespace scope is local to its file by default; this declaration gives the table
// external linkage.
extern const MotionControllerOps kParameterOps;

const MotionControllerOps kParameterOps = {
    .typeDataSize = sizeof(ParameterMotionData),
    .init = InitParameter,
    .validate = ValidateParameter,
    .setSpeed = SetParameterSpeed,
    .reverse = ReverseParameter,
    .step = StepParameter,
    .drivenObject = DrivenParameter,
    .involves = InvolvesParameter,
};

void SetParameterMotion(MotionController* c, double low, double high, double amount, double seconds, bool continuous,
                        int32_t direction, bool once) {
  // The type data is reached by a plain cast, so another type's record would be misread.
  if (c->type != kMotionParameter) return;
  ParameterMotionData* d = Data(c);
  if (!std::isfinite(low)) low = 0;
  // low is settled first, so a high that is not finite falls back to a usable number and the range
  // has no width.
  if (!std::isfinite(high)) high = low;
  if (high < low) std::swap(low, high);
  d->low = low;
  d->high = high;
  d->seconds = HeldSeconds(seconds);
  amount = std::isfinite(amount) ? std::fabs(amount) : 0;
  d->random = direction == 3;
  // Random motion is never continuous; it jumps once per interval.
  d->continuous = continuous && !d->random;
  // An amount of 10 over 2 seconds makes 0.08 per frame when continuous; in steps the whole 10 is
  // added at each interval.
  d->baseStep = d->step = d->continuous ? amount / d->seconds * kFrameSeconds : amount;
  d->interval = d->seconds * 1000;
  d->decreasing = direction == 1;
  // Direction 2 outranks once-only, so back and forth does not end by itself.
  d->mode = direction == 2 ? kPathBackAndForth : once ? kPathOnceAround : kPathContinuous;
  c->speed = BaseMotionSpeed() * 3;
  c->randomMotion = d->random;
}
