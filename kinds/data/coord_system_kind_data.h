// The kind data of coordinate systems (kind 8), as far as the points and
// axes read it: the origin, the pixels per unit of each axis, the grid
// spacings and the grid form. The coordinate systems' own code computes it
// and installs the kind.
#pragma once

#include <cstdint>

enum GridForm : int32_t {
  kGridPolar = 0,
  kGridSquare = 1,
  kGridRectangular = 2,
};

struct CoordSystemKindData {
  double originX, originY;  // sketch units
  double xUnit, yUnit;      // pixels per coordinate unit, horizontally and vertically
  double gridXSpacing;      // distance of grid points, sketch units
  double gridYSpacing;      // vertically; for the polar grid between the grid circles
  int32_t gridForm;         // GridForm
  int32_t reserved;         // 0 at creation
  int32_t lastDefined;      // the defined flag at the previous compute
};
