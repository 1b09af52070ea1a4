// The kind data of a point (object kind 1). The points' own file fills in
// the rest of the kind; the path operations read and write the position.
#pragma once

struct PointKindData {
  double x;  // sketch units, x grows to the right
  double y;  // y grows downwards
};
