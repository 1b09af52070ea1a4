#include "kinds/coords/grid_snap.h"

#include <cmath>

#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "kinds/data/coord_system_kind_data.h"

namespace {

constexpr double kFifteenDegreeSteps = 3.8197186342054796;  // 12 / pi: radians to steps of 15 degrees
constexpr double kFifteenDegrees = 0.26179938779915;        // pi / 12

}  // namespace

PointD SnapToGrid(PointD position, const SketchObject* system) {
  if (!system || system->kind != kKindCoordinateSystem) return position;
  const CoordSystemKindData* cs = KindData<CoordSystemKindData>(system);
  double u = (position.x - cs->originX) / cs->xUnit;
  double v = (position.y - cs->originY) / cs->yUnit;
  if (u == 0 && v == 0) return position;
  if (!std::isfinite(u) || !std::isfinite(v)) return position;
  if (cs->gridForm != kGridPolar) {
    return {cs->originX + cs->xUnit * std::floor(u + 0.5),
            cs->originY + cs->yUnit * std::floor((position.y - cs->originY) / cs->yUnit + 0.5)};
  }
  double q = std::floor(std::sqrt(u * u + v * v) + 0.5);
  double t = q == 0 ? 0 : std::floor(std::atan2(-v, u) * kFifteenDegreeSteps + 0.5) * kFifteenDegrees;
  return {cs->originX + std::cos(t) * cs->xUnit * q, cs->originY - std::sin(t) * q * cs->yUnit};
}

const SketchObject* MarkedCoordinateSystem() {
  const Sketch* page = CurrentPage();
  if (!page) return nullptr;
  const MarkSlot& slot = page->marks.slot[kSlotCoordinateSystem];
  if (slot.state != kMarkStateSet || !slot.object || !slot.object->defined) return nullptr;
  return slot.object->kind == kKindCoordinateSystem ? slot.object : nullptr;
}
