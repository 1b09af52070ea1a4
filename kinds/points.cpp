/*
 * Stores a point's position and derives its screen rectangle from it. Access goes through
 * MutablePointData, and a null answer from it makes the setters do nothing. SetPointValue writes
 * the position before the bounds and the bounds before the label, so each step works from current
 * values.
 */
#include "kinds/points.h"

#include "core/display_metrics.h"
#include "core/object_kinds.h"
#include "core/screen_rects.h"
#include "core/sketch_object.h"
#include "text/auto_labels.h"

const PointKindData* PointData(const SketchObject* object) {
  return MutablePointData(const_cast<SketchObject*>(object));
}

PointKindData* MutablePointData(SketchObject* object) {
  if (!object || object->kind != kKindPoint) return nullptr;
  const ObjectKind* kind = GetObjectKind(kKindPoint);
  if (!kind || kind->recordSize < static_cast<int32_t>(kKindDataOffset + sizeof(PointKindData))) return nullptr;
  return KindData<PointKindData>(object);
}

void SetPointValue(SketchObject* point, double x, double y, int32_t defined, const void* parameter,
                   int32_t updateLabel) {
  PointKindData* data = MutablePointData(point);
  if (!data) return;
  data->x = x;
  data->y = y;
  point->defined = defined;
  // An undefined point keeps its previous bounds.
  if (defined) UpdatePointScreenGeometry(point);
  if (updateLabel && point->label.shown) PlaceLabel(point);
}

void UpdatePointScreenGeometry(SketchObject* point) {
  const PointKindData* data = PointData(point);
  if (!data) return;
  int32_t sx = ScreenCoordinate(data->x), sy = ScreenCoordinate(data->y);
  int32_t r = g_displayMetrics.PointMetric;
  // The extra 1 centres the box on the point's pixel: sx = 100 with r = 3 gives 97 to 104.
  point->bounds = {static_cast<int16_t>(sx - r), static_cast<int16_t>(sy - r), static_cast<int16_t>(sx + r + 1),
                   static_cast<int16_t>(sy + r + 1)};
}
