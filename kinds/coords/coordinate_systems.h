// Coordinate systems (object kind 8, construction 65): two axes sharing an
// origin, and the grid over them. A system keeps its origin and the pixels
// per unit of each axis, computed from the axes, and the grid form (polar,
// square or rectangular) with the spacings of its grid points. One system
// per page is the marked one (mark slot 20), which snapping, plotting and
// the Graph commands use.
//
// The kind's table entries (scaled drawing, hit test, init, the grid form's
// stream) and the system's compute are installed by
// InstallCoordinateSystemKind and reached only through the tables.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "kinds/coords/grid_geometry.h"
#include "kinds/data/coord_system_kind_data.h"

struct SketchObject;

/* The system's origin in *origin; false when it is no coordinate system or its kind has no data yet. */
bool CoordSystemOrigin(const SketchObject* system, PointD* origin);

/* True when the system object is shown or both its axes (its first two parents) are. */
bool CoordSystemIsShown(const SketchObject* system);

/*
** The coordinate system an object defines: the object itself when it is
** one; otherwise the single coordinate system among its children or among
** the children of its child axes. Null when there is none or more than one.
*/
SketchObject* CoordSystemOfObject(SketchObject* object);

/*
** The system the current page has, found without changing anything: the
** marked one when set and defined, else the first shown one in construction
** order, else the last defined one. Null when there is none.
*/
SketchObject* ExistingCoordinateSystem();

/* The system's grid form (GridForm); -1 for an object that is no coordinate system. */
int32_t CoordSystemGridForm(const SketchObject* system);

/* Fills the coordinate-system kind's table entries and the compute of construction 65; idempotent. */
void InstallCoordinateSystemKind();
