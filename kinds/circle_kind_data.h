// The kind data of circles (kind 3) and circle interiors (kind 5). The
// circles' own file computes it; the path operations read the centre and
// the radius.
#pragma once

#include <cstdint>

struct CircleKindData {
  double cx, cy;      // centre in sketch units
  double radius;      // never negative after a mapping
  int16_t sx, sy;     // screen centre, rounded and clamped to +-30000
  int16_t sr;         // screen radius
};
