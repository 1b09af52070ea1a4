// A pointer point: the packed screen point every pointer entry and drag
// call takes, in sketch units (y grows downwards).
#pragma once

#include <cstdint>

struct PointerPoint {
  int16_t x;
  int16_t y;
};
