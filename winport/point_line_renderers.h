// Renderers of points (kind 1) and straight objects (kind 2), the selection
// highlight that axes share with straight objects, and the two line
// primitives other renderers reuse: a segment clipped to the port's drawing
// limit and an arrowhead.
#pragma once

#include <cstdint>

#include "core/base/screen_rects.h"
#include "kinds/data/straight_kind_data.h"

struct DrawPort;
struct SketchObject;

namespace winport {

// A 16-bit screen segment from (x1, y1) to (x2, y2).
struct DrawnSegment {
  int16_t x1;
  int16_t y1;
  int16_t x2;
  int16_t y2;
};

/* The segment between a straight object's (or axis's) two drawn endpoints. */
DrawnSegment DrawnSegmentOf(const SketchObject* object);

void DrawPoint(DrawPort* port, SketchObject* point);
void DrawPointSelected(DrawPort* port, SketchObject* point);

void DrawStraight(DrawPort* port, SketchObject* object);
void DrawStraightSelected(DrawPort* port, SketchObject* object);
/* The selection slot of axes: the straight objects' highlight. */
void DrawAxisSelected(DrawPort* port, SketchObject* axis);

/*
** Draws the segment with the selected pen, clipped to the port's drawing
** limit grown by 2; the clipped ends are truncated toward zero. Nothing when
** the segment lies outside.
*/
void DrawClippedSegment(DrawPort* port, const DrawnSegment& segment);

/* The two strokes of an arrowhead ending at tip, pointing along angle (radians, screen). */
void DrawArrowhead(DrawPort* port, Point16 tip, double angle);

/* Two copies of the segment offset up and down (or left and right) in the selection colour. */
void DrawOffsetSegmentPair(DrawPort* port, int32_t offset, const DrawnSegment& segment);

}  // namespace winport
