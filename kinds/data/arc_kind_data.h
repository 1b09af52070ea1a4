// The kind data of arcs (kind 12) and arc interiors (kind 13). The arcs'
// own file computes it; the path operations read it and keep the length
// cache current. A collinear arc (orientation 0) is a segment: its centre
// and radius fields hold x1, y1, x2 and its first angle y2.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/screen_rects.h"

struct SketchObject;

struct ArcKindData {
  double cx, cy;        // circle centre; collinear: x1, y1
  double radius;        // collinear: x2
  double firstAngle;    // angle of P1 around the centre, atan2(y - cy, x - cx); collinear: y2
  double secondAngle;   // angle of P2
  int32_t orientation;  // -1 or +1 for a true arc, 0 for a collinear one
  PointD p1;            // first point in the sense of increasing angle
  PointD p2;            // last point
  Point16 screenCentre;
  int16_t screenRadius;
  Point16 screenP1, screenP2;
  double rangeStart;    // pseudo-angle of P1
  double rangeEnd;      // pseudo-angle of P2, plus 8 when below the start
  int32_t cacheStamp;   // the change counter while the values below are current
  double sweep;         // second - first angle, plus 2 pi when negative
  double arcLength;     // sweep x radius
  double straightPiece; // each straight part of the boundary: 0, the radius, or half the chord
  double boundaryLength;
  double f;             // straight piece / boundary length
  double oneMinusF;
};

// One sample of an arc or arc interior in a locus or an iterated image (the
// arc row of the locus elements): 48 bytes. The row's header is the traced
// object's type (arc, sector or arc segment).
struct ArcElement {
  Rect16 bounds;
  Point16 p1;           // screen P1
  Point16 p2;           // screen P2
  Point16 centre;       // screen centre
  int16_t radius;       // screen radius, in a 32-bit cell
  int16_t radiusCell;
  double rangeStart;    // pseudo-angles of P1 and P2
  double rangeEnd;
  int32_t visible;      // defined, with P1 and P2 apart (or a range over 0.1 for a true arc)
  int32_t orientation;  // the low byte of the orientation: 0 for a collinear arc
};
static_assert(sizeof(ArcElement) == 48, "arc elements are 48 bytes");

/*
** Refreshes the sweep-derived lengths when the cache stamp differs from the
** object's change counter: straight piece (half the chord for an arc
** segment, the radius for a sector, 0 for an arc), boundary length and f.
** A collinear arc has sweep 0 and the segment's length.
*/
void UpdateArcLengths(SketchObject* arc);
