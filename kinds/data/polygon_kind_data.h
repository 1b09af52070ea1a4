// The kind data of polygon interiors (kind 4). The polygons' own file
// allocates and computes it; the path operations read the vertices and keep
// the perimeter cache current.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/screen_rects.h"

struct SketchObject;

// One entry per edge i (vertex i to vertex i + 1, the last edge back to 0).
struct PerimeterEntry {
  double length;
  double fraction;  // of the perimeter, reached at the end of the edge
};

struct PolygonKindData {
  uint16_t vertexCount;
  PointD* vertices;         // n points, owned
  Point16* screenVertices;  // n points, owned
  int32_t cacheStamp;       // the change counter while the cache is current
  PerimeterEntry* perimeterCache;  // n entries, owned
  double perimeter;
};

/*
** Rebuilds the edge lengths, the perimeter and the cumulative fractions when
** the cache stamp differs from the object's change counter. A polygon
** without length has every fraction 1.
*/
void UpdatePerimeterCache(SketchObject* polygon);
