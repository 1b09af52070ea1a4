// Renderers of circles (kind 3), circle interiors (kind 5), arcs (kind 12)
// and arc interiors (kind 13: sectors and arc segments), and the flattening
// they share with the locus renderers and the polar grid: an arc stepper
// that walks an elliptical arc in whole steps, and the functions that draw
// an ellipse, arc, pie or chord as polylines or polygons whenever the device
// could not take it whole (a radius of 1000 or more, or a box reaching the
// 16-bit device limit).
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/screen_rects.h"
#include "core/services/colour_values.h"
#include "platform/device_context.h"

struct DrawPort;
struct SketchObject;

namespace winport {

// Types of arc interiors: sectors and arc segments lie below the interior type.
inline constexpr int32_t kTypeArcInterior = 25;
inline constexpr int32_t kTypeArcSector = 26;

// Radii from which ellipses and arcs are flattened instead of drawn whole.
inline constexpr double kFlattenRadius = 1000.0;
// Points of one flattened piece; a whole arc (at most 1025 points) fits one.
inline constexpr int32_t kArcPieceCapacity = 1360;
// Steps of an arc: |sweep| (rx + ry) / 8, kept within these.
inline constexpr int32_t kArcStepsMin = 4;
inline constexpr int32_t kArcStepsMax = 1024;

// Walks an elliptical arc: a point at angle t is (cx + rx cos t, cy + ry sin t)
// with y growing downwards, so angles grow clockwise on the screen. The
// stepper gives steps + 1 points from the start angle to the end angle,
// angles growing; the last point of a full turn is the first one exactly.
struct ArcStepper {
  double cx, cy;              // centre, window units
  double firstX, firstY;      // the point at the start angle
  double x, y;                // the current point
  double startAngle;          // radians
  double endAngle;
  double sweep;               // startAngle - endAngle, less 2 pi when positive: never positive
  double stepCos, stepSin;    // the rotation of one step, |sweep| / steps
  double rx, ry;              // radii
  double dirCos, dirSin;      // cosine and sine of the current angle
  int32_t steps;              // n
  int32_t given;              // points given so far
};

/* A stepper over the arc of the ellipse from start to end (not begun). */
ArcStepper MakeArcStepper(double cx, double cy, double rx, double ry, double startAngle, double endAngle);

/* The sweep of an arc from start to end: start - end, less 2 pi when that is positive. */
double ArcSweep(double startAngle, double endAngle);
/* Whether a sweep is a whole turn (within a rounding tolerance, so arcs computed to 2 pi count). */
bool IsFullTurn(double sweep);

/* Computes the sweep, the step count and rotation, and sets the current point to the start. */
void BeginArcSteps(ArcStepper* stepper);
/* Moves the current point one step on. */
void NextArcStep(ArcStepper* stepper);
/* True once every point has been given. */
bool ArcStepsDone(const ArcStepper* stepper);

/*
** Draws the flattened arc with what is selected: polylines (closed false) or
** polygons (closed true) of at most kArcPieceCapacity points, each piece
** starting at the last point of the one before.
*/
void DrawArcPolyline(DeviceContext* dc, ArcStepper* stepper, bool closed);

/*
** An axis-parallel ellipse in its 16-bit box with what is selected; flattened
** (a polygon when filled, else a polyline) when a radius reaches 1000.
*/
void DrawEllipseShape(DeviceContext* dc, const Rect16& box, bool filled);

/*
** The device box of the stepper's ellipse and the device points at its start
** and end angles. False when the device must not draw it: a radius of 1000 or
** more, a box reaching +-30000, or a partial arc whose two end points round
** to the same device point.
*/
bool ArcToDeviceBox(ArcStepper* stepper, Rect16* box, Point16* startPoint, Point16* endPoint);

/* An arc or full ellipse with the object pen of the colour, state and line style. */
void DrawEllipseArc(DrawPort* port, ArcStepper* stepper, ColorRef colour, uint8_t state, int32_t lineStyle,
                    bool allowGhost);
/* A full circle with the object pen. */
void DrawCircleOutline(DrawPort* port, PointD centre, double radius, ColorRef colour, uint8_t state,
                       int32_t lineStyle, bool allowGhost);

/* A disc with what is selected: whole while it fits the device, else a flattened polygon. */
void FillEllipseShape(DrawPort* port, PointD centre, double radius);
/*
** The flattened arc filled as polygons with what is selected: from the centre
** (a sector) or from the arc's first point (a segment, a disc). Pieces that do
** not fit one buffer keep the shared first point as their apex. With outline,
** each piece's boundary follows in a width-7 pen of outlineColour.
*/
void FillArcPolygon(DeviceContext* dc, ColorRef outlineColour, ArcStepper* stepper, bool fromCentre, bool outline);
/*
** A pie (sector) or chord (segment) of the device box from the end point to
** the start point; with outline the same shape again as a width-7 outline.
*/
void FillSectorOrSegment(DeviceContext* dc, ColorRef outlineColour, const Rect16& box, Point16 startPoint,
                         Point16 endPoint, bool sector, bool outline);
/*
** The width-7 boundary of one piece of a flattened interior: pieces after the
** first leave out their first point (the shared apex), the last one closes
** back to it.
*/
void DrawInteriorOutline(DeviceContext* dc, ColorRef colour, const DcPoint* points, int32_t count, bool firstPiece,
                         bool lastPiece);

/* A stepper over an arc object's arc with its radius changed by radiusOffset. */
void ArcStepperFromArc(ArcStepper* stepper, const SketchObject* arc, double radiusOffset);

// Slots of the kind table.
void DrawCircle(DrawPort* port, SketchObject* circle);
void DrawCircleSelected(DrawPort* port, SketchObject* circle);
void DrawCircleInterior(DrawPort* port, SketchObject* interior);
void DrawCircleInteriorSelected(DrawPort* port, SketchObject* interior);
void DrawArc(DrawPort* port, SketchObject* arc);
void DrawArcSelected(DrawPort* port, SketchObject* arc);
void DrawArcInterior(DrawPort* port, SketchObject* interior);
void DrawArcInteriorSelected(DrawPort* port, SketchObject* interior);

}  // namespace winport
