// The kind data of a point (object kind 1): its position in sketch units
// (one unit is one screen pixel at output scale 1; y grows downwards). The
// points' own file (kinds/geometry/points.cpp) keeps it; the bounds rectangle of the
// object header is the point's screen footprint.
#pragma once

struct PointKindData {
  double x;
  double y;
};
