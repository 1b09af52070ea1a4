// Reading the geometry of points and straight-like objects from their kind
// data: a point's position, and the line record of a straight object, an
// axis or a collinear arc with the generic type of its path. Every family of
// kinds reads these (transformations, measurements, equations, loci), so they
// rest on the kind-data records alone.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/straight_kind_data.h"

// Generic straight types (TypeHierarchy rows): how far a line record reaches.
enum StraightType : int32_t {
  kStraightLine = 12,     // no limit
  kStraightRay = 13,      // parameter >= 0
  kStraightSegment = 14,  // parameter in 0..1 (also collinear arcs)
  kStraightAxis = 33,     // treated as a line
};

/*
** The point's position, or null when the object is not a point or the
** point kind is not installed (its record has no room for one). Inline:
** the computes read their parent points through it.
*/
inline const PointKindData* PointData(const SketchObject* object) {
  return KindDataOf<PointKindData>(object, kKindPoint);
}
inline PointKindData* MutablePointData(SketchObject* object) { return const_cast<PointKindData*>(PointData(object)); }

/* The point's position in *at; false (nothing written) when PointData has none. */
inline bool PointPosition(const SketchObject* object, PointD* at) {
  const PointKindData* p = PointData(object);
  if (!p) return false;
  *at = {p->x, p->y};
  return true;
}

/*
** The line geometry of a straight-like object: kinds 2 and 9 give their line
** record and the generic type of their path (14, 13, 12, or 33 for axes);
** an arc (kind 12) of orientation 0 the segment between its two endpoints,
** type 14 and is-arc 1. Anything else answers false. Each out argument may
** be null.
*/
bool GetLineGeometry(const SketchObject* object, LineRecord* line, int32_t* genericType, int32_t* isArc);
