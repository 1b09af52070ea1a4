// The marking animation: a short flashing of the object(s) just put into a
// mark slot (0 centre, 1 mirror, 4 vector, 8 angle, 9 and 10 angle and ratio
// values, 13 and 17 ratios, 18 and 19 distances, 20 coordinate system),
// drawn in the inverting raster mode on top of every repaint for 50 ms
// frames.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"

struct DrawPort;
struct SketchObject;

namespace winport {

enum MarkFigure : int32_t {
  kMarkNothing,
  kMarkRings,      // slot 0: circles around the point
  kMarkMirror,     // slot 1: squares around two points of the mirror
  kMarkBoxes,      // slots 9, 10, 18, 19: rectangles around the object
  kMarkPieces,     // slots 4, 13, 17: short pieces between the marked points
  kMarkAngle,      // slot 8: ticks across the arc between the two arms
  kMarkAxes,       // slot 20: rectangles around the coordinate system's origin
};

struct MarkAnimation {
  int32_t slot;
  MarkFigure figure;
  int32_t frames;  // 10, or 6 for slots 9, 10, 18 and 19
  int32_t half;    // 5 or 3
  int32_t frame;   // the frame drawn now (1..frames); 0 draws nothing
  SketchObject* objects[3];
  int32_t count;
  PointD points[3];   // the points the pieces, mirror squares and arms use
  int32_t pointCount;
  double radius;      // angle: arc radius in pixels
  double arm1, arm2;  // angle: directions of the arms (radians, screen)
  double unitPixels;  // coordinate system: one unit in pixels
  Rect16 area;        // invalidated each frame
};

/*
** Reads the slot's objects from the current page and works out what to draw;
** false when there is nothing (no object, an invisible mirror, degenerate
** arms, a slot without an animation).
*/
bool PrepareMarkAnimation(int32_t slot, MarkAnimation* animation);

/* n(f): f while f is at most half, then frames - f + 1. */
int32_t MarkFrameCount(const MarkAnimation& animation, int32_t frame);

/* Draws the current frame on the port in the inverting mode; returns the number of shapes drawn. */
int32_t DrawMarkFrame(DrawPort* port, const MarkAnimation& animation);

/* Runs the animation of the slot: its frames, an idle pass and a repaint each, then a final repaint. */
void AnimateMark(int32_t slot);

/* Milliseconds per frame (50; tests make it shorter). */
void SetMarkFrameMilliseconds(int32_t milliseconds);

// Where the coordinate system's origin and unit length come from (set by the
// coordinate-system kind); without it slot 20 draws nothing.
using CoordinateSystemGeometry = bool (*)(const SketchObject* system, PointD* origin, double* unitPixels);
void SetCoordinateSystemGeometry(CoordinateSystemGeometry geometry);

}  // namespace winport
