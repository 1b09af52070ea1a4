// Coordinate systems as the mark code sees them: the origin of a system, its
// visibility, and making a new default system.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"

struct SketchObject;

// The start of a coordinate system's kind data.
struct CoordSystemKindData {
  double originX, originY;  // sketch units
  double xUnit, yUnit;      // pixels per coordinate unit
  double gridXSpacing, gridYSpacing;
  int32_t gridForm;         // 0 polar, 1 square, 2 rectangular
  int32_t reserved;
  int32_t lastDefined;
};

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
