// Coordinate systems as the mark code sees them: the origin of a system, its
// visibility, and making a new default system.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "kinds/data/coord_system_kind_data.h"

struct SketchObject;

/* The system's origin in *origin; false when it is no coordinate system or its kind has no data yet. */
bool CoordSystemOrigin(const SketchObject* system, PointD* origin);

/* True when the system object is shown or both its axes (its first two parents) are. */
bool CoordSystemIsShown(const SketchObject* system);

/*
** Builds a coordinate system (origin, unit points, axes, system) in one
** construction transaction and makes it the marked one; null when it cannot
** be made. Least form: no system can be built yet, so null.
*/
SketchObject* CreateCoordinateSystem(int32_t flags, int32_t select, int32_t namedUndo, int32_t gridForm,
                                     const double* fitX, const double* fitY);
