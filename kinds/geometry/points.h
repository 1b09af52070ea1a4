// Points (object kind 1): free points, points on paths with their stored
// parameter, midpoints, intersections, unit points, plotted points and the
// final point of an iteration. Every other geometric object is finally
// defined by points.
//
// The kind's table entries (stream, copy, map, scaled drawing) and the
// compute functions of the point constructions are installed by
// InstallPointKind and reached only through the kind and construction-code
// tables. What the rest of the engine calls directly is below: the one entry
// by which a point is moved (SetPointValue), its screen geometry, the
// re-derived parameter of constrained points and grid snapping.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/point_line_access.h"

struct SketchObject;

inline constexpr double kMinUnitDistance = 0.1;    // sketch units
inline constexpr double kGridSnapTolerance = 100;  // pixels, the drag step's tolerance

/*
** Sets a point's position and defined flag: the entry by which dragging,
** motion, merging and splitting, constructing with the mouse, undo and the
** previous-version reader move a point. A point on a path (construction 15)
** becomes undefined with its path; a given generic parameter becomes its
** stored parameter (the path's set-parameter), otherwise a defined point is
** projected onto the path (position and stored parameter). Other points with
** their own parameter (unit points) re-derive it. Then the screen geometry
** when defined, and the label is placed again when asked and shown.
*/
void SetPointValue(SketchObject* point, double x, double y, int32_t defined, const double* parameter,
                   int32_t updateLabel);

/*
** screen x = floor(x + 0.5), screen y likewise, each clamped to +-30000;
** bounds (sx - R, sy - R, sx + R + 1, sy + R + 1) with R the point radius
** metric. A position that is not finite makes the point undefined and leaves
** its bounds alone, so no NaN reaches a screen coordinate.
*/
void UpdatePointScreenGeometry(SketchObject* point);

/*
** Keeps a constrained point's stored value consistent with a position set
** from outside (a drag, a mapping): a point on a path is projected onto it;
** a unit point takes its distance from its reference along its axis, at
** least 0.1, and is placed on the axis at that distance. An undefined
** parent 0 makes the point undefined.
*/
void RederivePointParameter(SketchObject* point);

/*
** Called by the drag step for every moving point when snapping to the grid
** of the marked coordinate system: a free point (construction 0, not a unit
** point) moves onto the nearest grid point when it lies strictly within the
** tolerance of it in both x and y.
*/
void SnapFreePointToGrid(SketchObject* point, double tolerance);

/* The same against a given coordinate system (nothing when it is null or undefined). */
void SnapPointToGridOf(SketchObject* point, const SketchObject* system, double tolerance);

/* Fills the point kind's table entries and the point constructions' computes; idempotent. */
void InstallPointKind();
