// The grid of a coordinate system: the spacing of its grid points, hitting
// it with the pointer and snapping a position to it. Square and rectangular
// grids are lattices of grid points; the polar grid is rings around the
// origin crossed by rays every 15 degrees.
#pragma once

#include "core/base/geometry_types.h"
#include "kinds/data/coord_system_kind_data.h"

struct SketchObject;

/*
** Whether the system's units can carry a grid: both finite and above 0. A
** system whose units are not is undefined, so no grid of it is spaced,
** drawn, hit or snapped to.
*/
bool GridUnitsUsable(const CoordSystemKindData& system);

/*
** The grid spacings from the units and the display metrics (minimum grid
** spacing m, polar cell area a, minimum polar spacing p; 35, 500 and 15 on
** screen). Square and rectangular grids bring each unit separately into
** [m, 2.5 m] by the 1, 2, 5 cycle. The polar grid scales both units
** together: while their product exceeds a, by 0.5, 0.4, 0.5, 0.5, 0.4, ...
** (a position n from 0 that counts down, 0 wrapping to 2; n = 2 takes 0.4);
** then, while the product is below a or either spacing below p, by 2 when
** n is 0 or 2 and 2.5 when it is 1, n counting up from where the first loop
** left it (3 wrapping to 0). Both loops are bounded, so units whose product
** overflows end too.
*/
void GridTickSpacings(CoordSystemKindData* system);

/* The same on a system object: its bounds become the fixed grid rectangle too. */
void GridTickSpacing(SketchObject* system);

/*
** Whether the point lies on a grid point. With c and e its horizontal and
** vertical distances from the origin: square and rectangular grids, when
** each lies within 2 pixels of a whole multiple of its spacing, on either
** side. Polar grids, when it is within the ring tolerance of a ring (not
** the origin) and, the smaller offset against the sine and the larger
** against the cosine, within the tolerances of the ring's point at 0, 15,
** 30 or 45 degrees; with unequal spacings c is scaled by y spacing / x
** spacing and its tolerance with it. An undefined system is never hit.
*/
int HitGrid(SketchObject* system, PointD point);

/*
** The grid point nearest to the position on the system's grid, in
** coordinate units u = (x - ox) / x unit, v = (y - oy) / y unit; a position
** at the origin is left as it is, as is any position on a system whose
** units are not usable or whose grid point would not be finite. Square and rectangular grids round u and v to whole
** units; the polar grid rounds the radius to a whole unit and the direction
** to a whole multiple of 15 degrees (counter-clockwise on screen).
*/
PointD SnapToGrid(PointD position, const SketchObject* system);
