// The MotionControllerOps table's six rows, one per controller type, and
// what the types share: the base speed, the speed clamp and moving an
// object by a translation.
#include <cmath>

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion_controller.h"

// The rows, each in its type's file.
extern const MotionControllerOps kAlongPathOps;
extern const MotionControllerOps kRandomWalkOps;
extern const MotionControllerOps kRandomJumpsOps;
extern const MotionControllerOps kUnitPointOps;
extern const MotionControllerOps kTowardTargetOps;
extern const MotionControllerOps kParameterOps;

namespace {

/* The translation of a kind's geometry mapping: points move, lengths and directions stay. */
void Translate(const void* source, void* destination, int32_t count, const void* argument) {
  const auto* by = static_cast<const PointD*>(argument);
  if (count <= 0) {
    *static_cast<double*>(destination) = *static_cast<const double*>(source);
    return;
  }
  const auto* from = static_cast<const PointD*>(source);
  auto* to = static_cast<PointD*>(destination);
  for (int32_t i = 0; i < count; ++i) to[i] = {from[i].x + by->x, from[i].y + by->y};
}

}  // namespace

double BaseMotionSpeed() { return g_prefs.motionSpeed; }

double ClampControllerSpeed(double speed) {
  double base = BaseMotionSpeed();
  double slowest = base * kSlowestSpeedFactor, fastest = base * kFastestSpeedFactor;
  double magnitude = std::fabs(speed);
  if (!(magnitude >= slowest)) magnitude = slowest;  // NaN too
  if (magnitude > fastest) magnitude = fastest;
  return speed < 0 ? -magnitude : magnitude;
}

void TranslateObject(SketchObject* object, double dx, double dy) {
  const ObjectKind* kind = object ? GetObjectKind(object->kind) : nullptr;
  PointD by{dx, dy};
  if (kind && kind->mapGeometry) kind->mapGeometry(object, object, &by, Translate);
}

void InstallMotionControllers() {
  //   type                 row
  static constexpr struct {
    int32_t type;
    const MotionControllerOps* ops;
  } kRows[] = {
      {kMotionAlongPath,    &kAlongPathOps},
      {kMotionRandomWalk,   &kRandomWalkOps},
      {kMotionRandomJumps,  &kRandomJumpsOps},
      {kMotionUnitPoint,    &kUnitPointOps},
      {kMotionTowardTarget, &kTowardTargetOps},
      {kMotionParameter,    &kParameterOps},
  };
  static_assert(sizeof kRows / sizeof kRows[0] == kMotionControllerTypes, "a row for every controller type");
  for (const auto& row : kRows) *MutableMotionControllerOps(row.type) = *row.ops;
}
