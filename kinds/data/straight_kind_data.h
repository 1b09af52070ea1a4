// The kind data of straight objects (kind 2: segments, rays and lines) and
// axes (kind 9, which go on with their own fields). The straight objects'
// own file (kinds/geometry/straights.cpp) computes it; the path operations and the
// intersection routines read the LineRecord at its start, the renderers the
// drawn segment and the axis fields.
#pragma once

#include <cstdint>

#include "core/base/screen_rects.h"

// Seven doubles: the two defining points, their difference and the slope
// dy / dx (plus or minus infinity when dx is 0).
struct LineRecord {
  double x1, y1;  // first defining point
  double x2, y2;  // second defining point
  double dx, dy;  // x2 - x1, y2 - y1
  double slope;
};
static_assert(sizeof(LineRecord) == 7 * sizeof(double), "LineRecord is seven doubles");

struct StraightKindData {
  LineRecord line;
  double hitTerm;    // 16 x (dx^2 + dy^2): the squared 4-pixel band of the hit test
  Point16 drawn[2];  // the screen points between which the object is drawn (clipped
                     // to (-20000, -20000, 20000, 20000) for lines, rays and axes)
};

// Axes: a line with a unit length and tick marks.
struct AxisKindData {
  StraightKindData straight;
  double pixelsPerUnit;   // one coordinate unit in sketch units; defined only while > 0
  double originX;         // the axis origin
  double originY;
  int32_t horizontal;     // nonzero: horizontal axis; 0: vertical
  double tickSpacing;     // distance of minor ticks in sketch units
  int32_t tickGroup;      // 2 or 5
  int32_t labelInterval;  // minor ticks between numbered ticks: 20 or 25 horizontally, 10 vertically
};
