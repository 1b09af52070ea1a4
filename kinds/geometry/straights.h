// Straight objects (kind 2: segments, rays, lines, perpendiculars,
// parallels, bisectors) and axes (kind 9, a line with a unit length and
// ticks). Both keep a LineRecord, which the intersections and the straight
// path rows read.
//
// The kinds' table entries (hit and marquee tests, stream, map, scaled
// drawing, the axis's init and kind-data stream) and the compute functions
// of their constructions are installed by InstallStraightKinds and reached
// only through the tables. What the rest of the engine calls directly is
// below.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "kinds/coords/spacing_cycle.h"
#include "kinds/data/line_record.h"
#include "kinds/data/straight_kind_data.h"

struct SketchObject;

inline constexpr int16_t kStraightClipLimit = 20000;  // lines and rays are drawn inside +-20000
inline constexpr int32_t kAxisOffsetToDefiningPoints = 100;

/*
** Recomputes everything that follows from the defining points x1, y1, x2,
** y2 (every compute ends with it): the direction and slope, the hit term,
** the drawn segment (lines and axes clipped at both ends to +-20000, rays at
** their far end, segments not at all), the bounds (that segment grown by 2;
** axes by the larger of 2 and the axis line width, with room for the tick
** numbers) and the defining bounds (the rounded defining points). Coincident
** or non-finite defining points make the object undefined.
*/
void UpdateStraightExtent(SketchObject* object);

/*
** The axis's tick spacing from its pixels per unit and the minimum tick
** spacing metric, its tick group (2 at cycle position 2, else 5) and label
** interval (10 on a vertical axis; on a horizontal one 25 at position 1,
** else 20).
*/
void AxisTickSpacing(SketchObject* axis);

/*
** The unit point an axis of construction 62 was made from, when it is one
** of constructions 56, 57, 58, 59 or 61 (and so can be dragged in place of
** the axis's numbers): true with *point set; otherwise false.
*/
bool AxisUnitPoint(const SketchObject* axis, SketchObject** point);

/*
** The numbered tick nearest to the screen point along the axis: offset is
** the point's distance from the origin along the axis, k the nearest
** multiple of the label spacing (label interval x tick spacing), value
** k x label spacing / pixels per unit. False for k = 0 (the origin has no
** number) and for points beside the number: on a horizontal axis further
** than a quarter of the tick-label width along the axis; on a vertical one
** further than half of the label height and gap, or, for numbers up to 100
** labels away, not right of the bounds' left edge plus a third of the label
** width.
*/
bool HitAxisTickNumber(const SketchObject* axis, PointD point, double* value, double* offset);

/* Fills the straight and axis kinds' table entries and their constructions' computes; idempotent. */
void InstallStraightKinds();
