// The two plain value types of the engine's geometry: 16-bit screen
// rectangles and double-precision points in sketch pixels (y grows down).
#pragma once

#include <cstdint>

// Four i16 in the order left, top, right, bottom. Empty unless top < bottom
// and left < right; the start of a union is (32767, 32767, -32768, -32768).
struct Rect16 {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

struct PointD {
  double x;
  double y;
};
