// Snapping a position to the grid of a coordinate system, and the system
// that snapping and plotting use: the page's marked one.
#pragma once

#include "core/base/geometry_types.h"

struct SketchObject;

/*
** The grid point nearest to the position on the system's grid, in
** coordinate units u = (x - ox) / x unit, v = (y - oy) / y unit; a position
** at the origin is left as it is. Square and rectangular grids round u and v
** to whole units; the polar grid rounds the radius to a whole unit and the
** direction to a whole multiple of 15 degrees (counter-clockwise on screen).
*/
PointD SnapToGrid(PointD position, const SketchObject* system);

/* The current page's marked coordinate system (mark slot 20) when it is set and defined, else null. */
const SketchObject* MarkedCoordinateSystem();
