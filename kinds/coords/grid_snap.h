// Snapping to the grid (kinds/coords/grid_geometry.h) and the coordinate
// system that snapping and plotting use: the page's marked one.
#pragma once

#include "kinds/coords/grid_geometry.h"

struct SketchObject;

/* The current page's marked coordinate system (mark slot 20) when it is set and defined, else null. */
const SketchObject* MarkedCoordinateSystem();
