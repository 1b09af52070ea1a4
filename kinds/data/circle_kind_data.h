// The kind data of circles (kind 3) and circle interiors (kind 5), shared by
// both. The circles' own file (kinds/geometry/circles.cpp) computes it; the path
// operations and the intersection routines read the centre and the radius,
// the renderers the same and the screen values.
#pragma once

#include <cstdint>

struct CircleKindData {
  double cx, cy;      // centre in sketch units
  double radius;      // never negative after a mapping
  int16_t sx, sy;     // screen centre, rounded and clamped to +-30000
  int16_t sr;         // screen radius, rounded and clamped likewise
};
