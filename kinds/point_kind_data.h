// The kind data of a point (kind 1): its position in sketch units (one unit
// is one screen pixel at output scale 1; y grows downwards).
#pragma once

struct PointKindData {
  double x;
  double y;
};
