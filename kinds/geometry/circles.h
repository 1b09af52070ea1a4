// Circles (kind 3, the curve) and circle interiors (kind 5, the disc). Both
// keep a centre and a radius and share their kind data, stream, mapping and
// path row; they differ in construction, hit and marquee tests and drawing.
//
// The kinds' table entries and the compute functions of their constructions
// are installed by InstallCircleKinds and reached only through the tables.
// The pointer's hit testing also calls HitCircle directly, to tell whether a
// click on a circle interior lies on its circle.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/screen_rects.h"
#include "kinds/data/circle_kind_data.h"

struct SketchObject;

inline constexpr int32_t kCircleHitBand = 4;  // pixels on each side of the curve

/*
** Screen centre, screen radius and bounds (sx - sr, sy - sr, sx + sr + 1,
** sy + sr + 1). A centre or radius that is not finite makes the object
** undefined and leaves its screen values alone.
*/
void UpdateCircleScreenGeometry(SketchObject* circle);

/*
** The screen point lies within 4 pixels of the screen circle: a cheap
** estimate rejects far points first, then (r - 4)^2 <= d^2 <= (r + 4)^2.
** Computed in 64 bits: offsets between clamped screen values reach 60000.
*/
bool PointInCircleBand(Point16 centre, int32_t radius, Point16 point);

/* The point lies within 4 pixels of the curve (PointInCircleBand of the screen values). */
int HitCircle(SketchObject* circle, PointD point);

/* The point lies strictly inside the disc: dx^2 + dy^2 < r^2 (64 bits). */
int HitCircleInterior(SketchObject* interior, PointD point);

/* Fills the circle and circle-interior kinds' table entries and their constructions' computes; idempotent. */
void InstallCircleKinds();
