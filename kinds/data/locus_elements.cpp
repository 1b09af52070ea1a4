#include "kinds/data/locus_elements.h"

#include <algorithm>
#include <cstdint>

namespace {

// The rows by geometry category. Columns of each row: sample size, prepare
// (its store function), hit test, marquee test, count factor, quarter type.
const LocusElementDescriptor* const kRows[kLocusElementRowCount] = {
    /* 0 points   */ &kPointLocusElements,
    /* 1 straight */ &kStraightLocusElements,
    /* 2 circles  */ &kCircleLocusElements,
    /* 3 polygons */ &kPolygonLocusElements,
    /* 4 arcs     */ &kArcLocusElements,
};

}  // namespace

const LocusElementDescriptor* LocusElementDescriptorOf(int32_t geometryCategory) {
  if (geometryCategory < 0 || geometryCategory >= kLocusElementRowCount) return nullptr;
  return kRows[geometryCategory];
}

/*
** The cross product of two 16-bit differences reaches 2^33, its square past
** 64 bits, so the comparison is made in doubles; the length and the box test
** are exact.
*/
bool PointNearSegment16(Point16 point, Point16 a, Point16 b) {
  const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  if (dx == 0 && dy == 0) return false;
  // The box is grown by the band itself, so horizontal and vertical pieces
  // are hit within 4 pixels as slanted ones are.
  if (point.x < std::min(a.x, b.x) - 4 || point.x > std::max(a.x, b.x) + 4 || point.y < std::min(a.y, b.y) - 4 ||
      point.y > std::max(a.y, b.y) + 4) {
    return false;
  }
  const double cross = static_cast<double>(dx * (point.y - a.y) - dy * (point.x - a.x));
  return 16.0 * static_cast<double>(dx * dx + dy * dy) > cross * cross;
}
