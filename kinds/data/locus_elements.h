// Locus and iterated-image elements: how a locus (kind 6) or an iterated
// image (kind 15) keeps one sample of the object it traces, one row per
// geometry category of the traced kind (0 points, 1 straight objects,
// 2 circles and circle interiors, 3 polygon interiors, 4 arcs and arc
// interiors). The rows' sample sizes, store functions and hit and marquee
// tests are the traced kinds' own; their renderers are the window side's
// (core/model/renderer_registry.h). Samples are rebuilt by recomputation and never
// stored.
//
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/screen_rects.h"

struct SketchObject;

// Writes one sample of the traced object at element and returns the address
// of the next element. parameter is the sampler's (a locus's path parameter).
using LocusElementStore = uint8_t* (*)(SketchObject* traced, uint8_t* element, double parameter);

inline constexpr int32_t kLocusElementDataSize = 8;  // element data: the row's header

// The samples a hit or marquee test walks.
struct LocusElementSpan {
  const uint8_t* elements;
  int32_t count;
  int32_t stride;         // bytes from one element to the next (the sample size, plus 4 with a colour)
  const uint8_t* header;  // the element data its prepare wrote
  bool joined;            // point samples of a locus whose plot form joins them
};

struct LocusElementDescriptor {
  // The sample size in bytes of the traced object: forImages 0 for loci, 1
  // for iterated images.
  int32_t (*sampleSize)(const SketchObject* traced, int32_t forImages);
  // Writes the row's header into the element data and gives the store function.
  LocusElementStore (*prepare)(SketchObject* traced, uint8_t* elementData, int32_t count, int32_t forImages);
  int (*hitTest)(const LocusElementSpan* span, Point16 point);
  int (*inRectangle)(const LocusElementSpan* span, const Rect16* rect);  // null: the bounds decide
  uint16_t countFactor;  // sample count of non-point loci, in sixteenths of the default
  int32_t quarterType;   // interiors of this type take a quarter of that again
};

inline constexpr int32_t kLocusElementRowCount = 5;

/* The row of a geometry category, or null outside 0-4. */
const LocusElementDescriptor* LocusElementDescriptorOf(int32_t geometryCategory);

// Element layouts of the rows built here.
struct PointImageElement {  // iterated images: 8 bytes
  int16_t x, y;
  int32_t defined;
};
static_assert(sizeof(PointImageElement) == 8, "compact point elements are 8 bytes");

struct StraightElement {  // 12 bytes
  int16_t x1, y1, x2, y2;  // the drawn endpoints
  int32_t defined;
};
static_assert(sizeof(StraightElement) == 12, "straight elements are 12 bytes");

struct CircleElement {  // 12 bytes
  Rect16 bounds;
  int32_t defined;
};
static_assert(sizeof(CircleElement) == 12, "circle elements are 12 bytes");

/*
** True when the screen point lies within 4 pixels of the segment a-b:
** inside its bounding box grown by 4 pixels and 16 x its squared length
** greater than the squared cross product. A zero-length segment is never hit.
*/
bool PointNearSegment16(Point16 point, Point16 a, Point16 b);

// The rows the points, straight objects, circles, polygon interiors and arcs give.
extern const LocusElementDescriptor kPointLocusElements;
extern const LocusElementDescriptor kStraightLocusElements;
extern const LocusElementDescriptor kCircleLocusElements;
extern const LocusElementDescriptor kPolygonLocusElements;
extern const LocusElementDescriptor kArcLocusElements;
