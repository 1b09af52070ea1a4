// The kind data of iterated images (kind 15), as far as the final point of
// an iteration (construction 19) reads it: for a single-map iteration of a
// point, the state of the deepest image. The iteration's own code builds the
// images and fills the rest.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "kinds/data/locus_elements.h"

struct IteratedImageKindData {
  int32_t perImageColour;  // the iterated object is parametrically coloured
  int32_t anyDefined;      // some image is defined
  Rect16 bounds;           // of all images
  int32_t needsUpdate;     // set by the rule's build
  int32_t finalDefined;    // the deepest image of a point: defined flag and position
  double finalX;
  double finalY;
  int32_t capacity;        // images the buffer holds
  uint8_t* images;         // capacity x stride bytes, owned
  uint16_t stride;         // the element sample size, plus 4 with a colour
  uint8_t elementData[kLocusElementDataSize];
  LocusElementStore store;  // while a build writes the images
  uint8_t* cursor;
};
