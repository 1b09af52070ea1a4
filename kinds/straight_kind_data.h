// The kind data of straight objects (kind 2) and axes (kind 9). The
// straight objects' own file computes it; the path operations and the
// intersection routines read the LineRecord at its start.
#pragma once

#include "core/screen_rects.h"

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
  double hitTerm;      // 16 x (dx^2 + dy^2)
  Point16 drawn[2];    // the screen points between which the object is drawn
};
