// The kind data of iterated images (kind 15): the copies of one object of an
// iteration's construction at every step, one element sample of the locus
// element row of the object's geometry category each (kinds/data/
// locus_elements.h, in its iterated-image form), in preorder of the tree of
// maps. The rule's build (kinds/iteration/) writes them; the final point of
// an iteration (construction 19) reads the deepest image of a single-map
// iteration of a point.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "kinds/data/locus_elements.h"

struct IteratedImageKindData {
  int32_t perImageColour;  // the iterated object is parametrically coloured: each image ends with its colour
  int32_t anyDefined;      // some image is defined
  Rect16 bounds;           // of all images
  int32_t needsUpdate;     // set by the rule's build
  int32_t finalDefined;    // the deepest image of a point: defined flag and position
  double finalX;
  double finalY;
  int32_t capacity;        // images the buffer holds
  uint8_t* images;         // capacity x stride bytes (and one more), owned; null in copied constructions
  uint16_t stride;         // the element sample size, plus 4 with a colour
  uint8_t elementData[kLocusElementDataSize];
  LocusElementStore store;  // while a build writes the images
  uint8_t* cursor;
};
