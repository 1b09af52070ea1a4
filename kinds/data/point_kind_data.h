// The kind data of a point (object kind 1): its position in sketch units
// (one unit is one screen pixel at output scale 1; y grows downwards). The
// points' own file (kinds/geometry/points.cpp) keeps it; the bounds rectangle of the
// object header is the point's screen footprint.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/base/screen_pairs.h"

struct PointKindData {
  double x;
  double y;
};

/*
** Stores the position, x then y, in one 16-byte store of a pair made in
** registers: of a PointD passed by value the compiler would make that store
** through the stack, two 8-byte stores and a 16-byte load that waits for
** them (screen_pairs::PairOf).
*/
inline void StorePointPosition(PointKindData* d, double x, double y) {
  const screen_pairs::Pair v = screen_pairs::PairOf(x, y);
  static_assert(sizeof(PointKindData) == sizeof v && offsetof(PointKindData, y) == sizeof(double));
  std::memcpy(d, &v, sizeof v);
}
