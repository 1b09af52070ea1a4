// Arcs (kind 12) and arc interiors (kind 13: the sector, bounded by the arc
// and two radii, and the arc segment, bounded by the arc and its chord). An
// arc runs from its first point P1 to its last point P2 in the sense of
// increasing angle, atan2 of the y-down offsets from the centre, which is
// clockwise on screen; its orientation (-1 or +1) tells which end the
// construction named first, so that the path parameter 0 is always there.
// An arc through three collinear points has orientation 0 and is a segment.
//
// The kinds' table entries and the compute functions of constructions 81 to
// 85 are installed by InstallArcKinds and reached only through the tables.
// The pointer's hit testing also calls HitArcInteriorEdge directly, to tell
// whether a click on an interior lies on its boundary path.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "kinds/data/arc_kind_data.h"

struct SketchObject;

/*
** The screen geometry of a defined arc or interior. A true arc: with
** recomputeEndpoints P1 and P2 first follow the angles; the screen centre,
** radius, P1 and P2 are floor(v + 0.5), and any of them beyond +-30000 (or
** a P1 or P2 exactly at the centre, or geometry that is not finite) makes
** the object undefined; the pseudo-angle range, the bounds (the circle's
** extreme on each side the range passes, else the ends'; a sector's also
** hold its centre; grown by 2) and the sweep and arc length follow, and the
** length cache is marked stale. A collinear arc: both endpoints within
** +-30000, the bounds their rectangle grown by 2.
*/
void UpdateArcScreenGeometry(SketchObject* arc, bool recomputeEndpoints);

/*
** Whether a screen point lies on the arc: a collinear arc within 4 pixels of
** its line (inside the bounds); a true arc in the circle's 4-pixel band at a
** pseudo-angle within its range.
*/
int HitArc(SketchObject* arc, PointD point);

/* Inside the disc, and in the sector's range or strictly on the arc's side of the segment's chord. */
int HitArcInterior(SketchObject* interior, PointD point);

/* On the interior's boundary: the arc, or within 4 pixels of a straight edge (the two radii, or the chord). */
bool HitArcInteriorEdge(SketchObject* interior, PointD point);

/* Fills the arc and arc-interior kinds' table entries and their constructions' computes; idempotent. */
void InstallArcKinds();
