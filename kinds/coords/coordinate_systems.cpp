#include "kinds/coords/coordinate_systems.h"

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"

bool CoordSystemOrigin(const SketchObject* system, PointD* origin) {
  if (!system || system->kind != kKindCoordinateSystem) return false;
  const ObjectKind* kind = GetObjectKind(kKindCoordinateSystem);
  if (!kind || kind->recordSize < static_cast<int32_t>(kKindDataOffset + sizeof(CoordSystemKindData))) return false;
  const auto* data = KindData<CoordSystemKindData>(system);
  *origin = {data->originX, data->originY};
  return true;
}

bool CoordSystemIsShown(const SketchObject* system) {
  if (system->hidden == 0) return true;
  const SketchObject* a = ObjectAt(system->parents, 0);
  const SketchObject* b = ObjectAt(system->parents, 1);
  return a && b && a->hidden == 0 && b->hidden == 0;
}

SketchObject* CreateCoordinateSystem(int32_t flags, int32_t select, int32_t namedUndo, int32_t gridForm,
                                     const double* fitX, const double* fitY) {
  return nullptr;
}
