// Points as the object code sees them: the point's kind data (its position)
// and the entry that sets a point's position.
#pragma once

#include <cstdint>

#include "kinds/point_kind_data.h"

struct SketchObject;

/*
** The point's position, or null when the object is not a point or its kind
** record has no room for one (the point kind not installed).
*/
const PointKindData* PointData(const SketchObject* object);
PointKindData* MutablePointData(SketchObject* object);

/*
** Sets a point's position and defined flag, then its screen geometry when
** defined (and places its label when asked and shown). Least form: the
** projection of points on paths and the re-derived parameters of unit
** points come with the point kind.
*/
void SetPointValue(SketchObject* point, double x, double y, int32_t defined, const void* parameter,
                   int32_t updateLabel);

/* Screen position floor(v + 0.5) clamped to +-30000; bounds the point radius around it. */
void UpdatePointScreenGeometry(SketchObject* point);
