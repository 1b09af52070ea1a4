// The kind data of straight objects (kind 2) and axes (kind 9, which go on
// with their own fields): the defining line, its hit term and the two
// screen points between which it is drawn (clipped for lines and rays).
#pragma once

#include <cstdint>

// The line through the two defining points.
struct LineRecord {
  double x1;
  double y1;
  double x2;
  double y2;
  double dx;     // x2 - x1
  double dy;     // y2 - y1
  double slope;  // dy / dx, plus or minus infinity when dx is 0
};

// Two screen points: the drawn segment.
struct DrawnSegment {
  int16_t x1;
  int16_t y1;
  int16_t x2;
  int16_t y2;
};

struct StraightKindData {
  LineRecord line;
  double hitTerm;  // 16 x (dx squared + dy squared)
  DrawnSegment drawn;
};
