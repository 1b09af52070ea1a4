/*
 * Draws circles, arcs and their interiors, whole where the device can take the shape and flattened
 * into short chords where it cannot. The object renderers read an object's kind data and describe
 * a curve as an ArcStepper, which is either converted to a 16-bit device box or walked point by
 * point. A walk must call BeginArcSteps first and then NextArcStep until ArcStepsDone, because the
 * current point and the count live in the stepper. DrawEllipseArc makes and deletes its own pen,
 * while the fills use the brush and pen the caller has selected.
 */
#include "winport/circle_arc_renderers.h"

#include <cmath>
#include <numbers>

#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/kind_access.h"
#include "platform/draw_port.h"
#include "winport/page_access.h"
#include "winport/point_line_renderers.h"
#include "winport/render_framework.h"

namespace winport {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A sweep this close to a whole turn is one (arcs computed to 2 pi).
constexpr double kFullTurnTolerance = 1e-9;
// Curved arcs no longer than this are not drawn.
constexpr double kShortestArc = 1.6;
// Pens of the selection and pick outlines of interiors.
constexpr int32_t kInteriorOutlineWidth = 7;
constexpr int32_t kCircleInteriorPickWidth = 5;

// Distance of each of the two highlight lines from the object's own line; a thick line gets one
// unit more so that the pair stays clear of it.
int32_t HighlightOffset(const SketchObject* object) { return object->lineStyle == kLineThick ? 3 : 2; }

DcPoint DevicePoint(double x, double y) { return {RoundToDevice(x), RoundToDevice(y)}; }

/* Draws a piece as a polygon or polyline; nothing for fewer than two points. */
void DrawPiece(DeviceContext* dc, const DcPoint* points, int32_t count, bool closed) {
  if (count < 2) return;
  std::span<const DcPoint> piece(points, static_cast<size_t>(count));
  if (closed) {
    dc->Polygon(piece);
  } else {
    dc->Polyline(piece);
  }
}

// Circles and circle interiors share this data. The result can be null, so every caller tests it
// before drawing.
const CircleKindData* CircleData(const SketchObject* object) {
  return KindDataOf<CircleKindData>(object, object->kind);
}

const ArcKindData* ArcData(const SketchObject* object) { return KindDataOf<ArcKindData>(object, object->kind); }

bool IsSector(const SketchObject* interior) { return TypeIsA(interior->type, kTypeArcSector); }

/* A full-turn stepper of a circle. */
ArcStepper CircleStepper(PointD centre, double radius) {
  // The angles must be 0 and 2 pi: equal angles would give a sweep of 0, which IsFullTurn does not
  // count as a whole turn.
  return MakeArcStepper(centre.x, centre.y, radius, radius, 0.0, kTwoPi);
}

/*
** The circle interior's shape with what is selected and, when asked, its pick
** outline (a width-5 pen in the highlight colour).
*/
void CircleInteriorShape(DrawPort* port, const CircleKindData& c, bool pickOutline) {
  PointD centre{c.cx, c.cy};
  FillEllipseShape(port, centre, c.radius);
  if (!pickOutline) return;
  // The outline pen is selected only after the plain fill, so the second drawing of the same disc
  // lays its border over the finished interior.
  ScopedOutlinePen outline(port->currentDc, port->highlightColor, kCircleInteriorPickWidth);
  if (outline) FillEllipseShape(port, centre, c.radius);
}

/*
** The arc interior's shape with what is selected: a pie or chord while the
** device can take it, else the flattened fan (from the centre for sectors).
** With outline, the width-7 boundary in outlineColour.
*/
void ArcInteriorShape(DrawPort* port, const SketchObject* interior, ColorRef outlineColour, bool outline) {
  ArcStepper stepper;
  // Needs an interior that has arc data: without it the stepper comes back zeroed. The callers
  // check this first.
  ArcStepperFromArc(&stepper, interior, 0.0);
  bool sector = IsSector(interior);
  Rect16 box;
  Point16 start, end;
  // On success the box and both points are filled in; otherwise they may be unset or unusable, and
  // the fan is built from the stepper alone.
  if (ArcToDeviceBox(&stepper, &box, &start, &end)) {
    FillSectorOrSegment(port->currentDc, outlineColour, box, start, end, sector, outline);
  } else {
    FillArcPolygon(port->currentDc, outlineColour, &stepper, sector, outline);
  }
}

// Orientation 0 marks an arc that has degenerated to a straight segment: DrawArc then draws a line
// between its screen points, and its interior is not drawn at all.
bool IsCurved(const ArcKindData& a) { return a.orientation != 0; }

/* The arc length the arc kind keeps, refreshed when stale. */
double ArcLength(SketchObject* arc) {
  // The update must come before the read, since the stored length may belong to an earlier
  // position of the arc.
  UpdateArcLengths(arc);
  return KindData<ArcKindData>(arc)->arcLength;
}

/* The brush origin of an interior's hatch: its anchor in device pixels of the window. */
DcPoint HatchOrigin(const DrawPort* port, Point16 anchor) {
  // Takes the scroll offset off so that the hatch moves with the page: an anchor at x 500 with
  // scrollX 120 gives an origin at 380.
  return {anchor.x - port->scrollX, anchor.y - port->scrollY};
}

}  // namespace

// --- The arc stepper ------------------------------------------------------------------

double ArcSweep(double startAngle, double endAngle) {
  double sweep = startAngle - endAngle;
  // Start 1.0 and end 0.5 differ by 0.5, which becomes about -5.78: the arc runs on through angle
  // 0 to reach its end. Only one turn is ever taken off, and equal angles stay at 0, an empty arc.
  if (sweep > 0) sweep -= kTwoPi;
  return sweep;
}

// Compares the magnitude, so the sign ArcSweep gives does not matter. A sweep of 0 is not a full
// turn.
bool IsFullTurn(double sweep) { return std::fabs(std::fabs(sweep) - kTwoPi) <= kFullTurnTolerance; }

// Only the geometry is set; the current point, step count and rotation stay zero until
// BeginArcSteps. ArcToDeviceBox works from the angles and radii and so can be called before that.
ArcStepper MakeArcStepper(double cx, double cy, double rx, double ry, double startAngle, double endAngle) {
  ArcStepper s{};
  s.cx = cx;
  s.cy = cy;
  s.rx = rx;
  s.ry = ry;
  s.startAngle = startAngle;
  s.endAngle = endAngle;
  return s;
}

// Can be called again on the same stepper to restart the walk, as everything that changes during
// it is computed afresh from the centre, radii and angles.
void BeginArcSteps(ArcStepper* s) {
  s->sweep = ArcSweep(s->startAngle, s->endAngle);
  double magnitude = std::fabs(s->sweep);
  // Truncated, within 4 to 1024 (a NaN takes the least).
  double n = magnitude * (s->rx + s->ry) / 8.0;
  // For a circle this is the arc length divided by 4, so a chord spans about four pixels. A
  // quarter arc of radius 100 gives 1.571 * 200 / 8 = 39.27, so 39 steps and 40 points; a full
  // circle of radius 2 gives 3.14 and is raised to 4. The comparison is negated so that a NaN,
  // which fails every comparison, never reaches the cast.
  s->steps = !(n >= kArcStepsMin) ? kArcStepsMin : n > kArcStepsMax ? kArcStepsMax : static_cast<int32_t>(n);
  s->given = 0;
  double step = magnitude / s->steps;
  // The sine and cosine of one step are computed once here; NextArcStep then only multiplies.
  s->stepCos = std::cos(step);
  s->stepSin = std::sin(step);
  s->dirCos = std::cos(s->startAngle);
  s->dirSin = std::sin(s->startAngle);
  s->firstX = s->x = s->cx + s->rx * s->dirCos;
  s->firstY = s->y = s->cy + s->ry * s->dirSin;
}

// The count goes up first: 0 stands for the start point set by BeginArcSteps, steps for the end
// point, and steps + 1 for done, which leaves the point unchanged.
void NextArcStep(ArcStepper* s) {
  ++s->given;
  if (s->given > s->steps) return;
  if (s->given == s->steps) {
    // The last point lies exactly at the end: the first point of a full turn.
    if (IsFullTurn(s->sweep)) {
      s->x = s->firstX;
      s->y = s->firstY;
      return;
    }
    // The end direction is computed directly from the end angle, so rounding errors gathered by
    // the repeated rotation cannot leave a gap at the end of the arc.
    s->dirCos = std::cos(s->endAngle);
    s->dirSin = std::sin(s->endAngle);
  } else {
    // Angle addition: turns the current direction by one step. Both results are formed before
    // either is stored, since each needs the old cosine and sine.
    double c = s->dirCos * s->stepCos - s->dirSin * s->stepSin;
    double n = s->dirSin * s->stepCos + s->dirCos * s->stepSin;
    s->dirCos = c;
    s->dirSin = n;
  }
  s->x = s->cx + s->rx * s->dirCos;
  s->y = s->cy + s->ry * s->dirSin;
}

bool ArcStepsDone(const ArcStepper* s) { return s->given > s->steps; }

// --- Flattening -----------------------------------------------------------------------

void DrawArcPolyline(DeviceContext* dc, ArcStepper* stepper, bool closed) {
  // A walk gives at most 1025 points, so with the present limits the flush inside the loop is not
  // reached; it keeps the buffer from overflowing should the step limit be raised.
  DcPoint points[kArcPieceCapacity];
  int32_t count = 0;
  for (BeginArcSteps(stepper); !ArcStepsDone(stepper); NextArcStep(stepper)) {
    points[count++] = DevicePoint(stepper->x, stepper->y);
    if (count == kArcPieceCapacity) {
      DrawPiece(dc, points, count, closed);
      // Carries the last point over so that consecutive pieces join without a gap. If the walk
      // ends right here, the single point left is dropped by DrawPiece.
      points[0] = points[count - 1];
      count = 1;
    }
  }
  DrawPiece(dc, points, count, closed);
}

void DrawEllipseShape(DeviceContext* dc, const Rect16& box, bool filled) {
  double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
  // One radius at the limit is enough to flatten the whole ellipse, even a flat one. The stepper
  // is centred on the middle of the box, which may fall on half a pixel.
  if (rx >= kFlattenRadius || ry >= kFlattenRadius) {
    ArcStepper s = MakeArcStepper((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0, rx, ry, 0.0, kTwoPi);
    DrawArcPolyline(dc, &s, filled);
    return;
  }
  // The box includes its right and bottom pixels, while the device call takes bounds one past
  // them; the other whole shapes here add 1 for the same reason.
  dc->Ellipse(box.left, box.top, box.right + 1, box.bottom + 1);
}

namespace {

/* The device box of the stepper's ellipse; false when the device cannot take it (too large or too far out). */
bool EllipseDeviceBox(const ArcStepper* s, Rect16* box) {
  const double limit = kScreenLimit;
  // Both tests are written as a negated "fits", so a NaN centre or radius is refused too. Passing
  // them keeps each edge within the range of the 16-bit box.
  if (!(s->rx < kFlattenRadius && s->ry < kFlattenRadius)) return false;
  if (!(s->cx - s->rx > -limit && s->cy - s->ry > -limit && s->cx + s->rx < limit && s->cy + s->ry < limit)) {
    return false;
  }
  *box = {RoundToDevice(s->cx - s->rx), RoundToDevice(s->cy - s->ry), RoundToDevice(s->cx + s->rx),
          RoundToDevice(s->cy + s->ry)};
  return true;
}

}  // namespace

bool ArcToDeviceBox(ArcStepper* s, Rect16* box, Point16* startPoint, Point16* endPoint) {
  if (!EllipseDeviceBox(s, box)) return false;
  *startPoint = {RoundToDevice(s->cx + s->rx * std::cos(s->startAngle)),
                 RoundToDevice(s->cy + s->ry * std::sin(s->startAngle))};
  *endPoint = {RoundToDevice(s->cx + s->rx * std::cos(s->endAngle)),
               RoundToDevice(s->cy + s->ry * std::sin(s->endAngle))};
  bool differ = startPoint->x != endPoint->x || startPoint->y != endPoint->y;
  // Equal end points would make a device arc call draw the whole ellipse. An arc of 0.01 radians
  // at radius 10 is only 0.1 pixels long and usually hits this case; it is refused so that the
  // caller flattens it. On a full turn equal points are what is wanted.
  return differ || IsFullTurn(ArcSweep(s->startAngle, s->endAngle));
}

// Chooses among three ways: a whole ellipse in one call, a device arc, or a flattened polyline.
// Nothing is drawn without a current device context or when no pen can be made.
void DrawEllipseArc(DrawPort* port, ArcStepper* stepper, ColorRef colour, uint8_t state, int32_t lineStyle,
                    bool allowGhost) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  const DcLogPen values = ObjectPen(colour, state, lineStyle, allowGhost, port->highlightColor);
  Rect16 box;
  Point16 start, end;
  // A full turn (every circle) needs the box alone: ArcToDeviceBox takes
  // it whenever the device can, whatever the end points. Its ellipse goes
  // with its pen in one call (a raster context makes no pen for it).
  const bool fullTurn = IsFullTurn(ArcSweep(stepper->startAngle, stepper->endAngle));
  if (fullTurn && EllipseDeviceBox(stepper, &box)) {
    dc->OutlineEllipse(box.left, box.top, box.right + 1, box.bottom + 1, values);
    return;
  }
  DcObject pen = dc->CreatePen(values.style, values.width, values.color);
  if (!pen) return;
  dc->SaveDc();
  dc->SelectObject(pen);
  // The null brush keeps the shape to its outline, whatever brush the caller had selected.
  dc->SelectObject(dc->GetStockObject(kStockNullBrush));
  // A full turn that gets here has already been refused by EllipseDeviceBox, so it can only be
  // flattened.
  if (fullTurn) {
    DrawArcPolyline(dc, stepper, false);
  } else if (!ArcToDeviceBox(stepper, &box, &start, &end)) {
    DrawArcPolyline(dc, stepper, false);
  } else {
    // Counter-clockwise on the screen from the end point runs over the
    // angles from the start to the end.
    dc->Arc(box.left, box.top, box.right + 1, box.bottom + 1, end.x, end.y, start.x, start.y);
  }
  // Restoring first takes the pen out of the context, so that it is no longer selected when it is
  // deleted.
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
}

void DrawCircleOutline(DrawPort* port, PointD centre, double radius, ColorRef colour, uint8_t state,
                       int32_t lineStyle, bool allowGhost) {
  ArcStepper s = CircleStepper(centre, radius);
  DrawEllipseArc(port, &s, colour, state, lineStyle, allowGhost);
}

void FillEllipseShape(DrawPort* port, PointD centre, double r) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  const double limit = kScreenLimit;
  // The same limits as in EllipseDeviceBox, with one radius. A NaN fails the comparisons and goes
  // on to the flattened form.
  if (r < kFlattenRadius && centre.x - r > -limit && centre.y - r > -limit && centre.x + r < limit &&
      centre.y + r < limit) {
    dc->Ellipse(RoundToDevice(centre.x - r), RoundToDevice(centre.y - r), RoundToDevice(centre.x + r) + 1,
                RoundToDevice(centre.y + r) + 1);
    return;
  }
  ArcStepper s = CircleStepper(centre, r);
  // Colour 0 is a placeholder, as no outline is asked for. The fan starts at the first point on
  // the circle, not the centre, which for a full turn fills the same disc.
  FillArcPolygon(dc, 0, &s, false, false);
}

// The first buffer slot is the apex of every piece: the centre for a sector, otherwise the arc's
// first point, which the walk puts there itself.
void FillArcPolygon(DeviceContext* dc, ColorRef outlineColour, ArcStepper* stepper, bool fromCentre, bool outline) {
  DcPoint points[kArcPieceCapacity];
  int32_t count = 0;
  bool firstPiece = true;
  if (fromCentre) points[count++] = DevicePoint(stepper->cx, stepper->cy);
  // Called once per full buffer and once at the end. The first and last flags tell
  // DrawInteriorOutline which edges belong to the real boundary and which are only seams between
  // pieces.
  auto draw = [&](bool lastPiece) {
    if (count < 2) return;
    dc->Polygon(std::span<const DcPoint>(points, static_cast<size_t>(count)));
    if (outline) DrawInteriorOutline(dc, outlineColour, points, count, firstPiece, lastPiece);
    firstPiece = false;
  };
  for (BeginArcSteps(stepper); !ArcStepsDone(stepper); NextArcStep(stepper)) {
    points[count++] = DevicePoint(stepper->x, stepper->y);
    if (count == kArcPieceCapacity) {
      draw(false);
      // The next piece keeps the apex and starts at this piece's last point.
      points[1] = points[count - 1];
      count = 2;
    }
  }
  // Runs even if the buffer was flushed on the very last point: the apex and the carried point are
  // still there, and this call draws the outline's closing edge.
  draw(true);
}

void DrawInteriorOutline(DeviceContext* dc, ColorRef colour, const DcPoint* points, int32_t count, bool firstPiece,
                         bool lastPiece) {
  ScopedOutlinePen pen(dc, colour, kInteriorOutlineWidth);
  if (!pen || count < 1) return;
  // In later pieces the edge from the apex to the first arc point is a seam inside the shape, so
  // the line starts at the second point.
  int32_t skip = firstPiece ? 0 : 1;
  if (count - skip >= 2) dc->Polyline(std::span<const DcPoint>(points + skip, static_cast<size_t>(count - skip)));
  // Only the last piece draws the edge back to the apex: a sector's second radius, or a segment's
  // chord.
  if (lastPiece && count >= 2) {
    const DcPoint closing[2] = {points[count - 1], points[0]};
    dc->Polyline(closing);
  }
}

void FillSectorOrSegment(DeviceContext* dc, ColorRef outlineColour, const Rect16& box, Point16 startPoint,
                         Point16 endPoint, bool sector, bool outline) {
  // The end point goes before the start point because the device runs counter-clockwise while the
  // angles grow clockwise. For 0 to pi/2 the start lies at the right and the end at the bottom,
  // and counter-clockwise from bottom to right is that same quarter.
  auto shape = [&] {
    if (sector) {
      dc->Pie(box.left, box.top, box.right + 1, box.bottom + 1, endPoint.x, endPoint.y, startPoint.x, startPoint.y);
    } else {
      dc->Chord(box.left, box.top, box.right + 1, box.bottom + 1, endPoint.x, endPoint.y, startPoint.x,
                startPoint.y);
    }
  };
  shape();
  if (!outline) return;
  ScopedOutlinePen pen(dc, outlineColour, kInteriorOutlineWidth);
  if (pen) shape();
}

void ArcStepperFromArc(ArcStepper* stepper, const SketchObject* arc, double radiusOffset) {
  const ArcKindData* a = ArcData(arc);
  if (!a) {
    *stepper = {};
    return;
  }
  // Both radii are equal, so an object's arc is always circular. The offset moves it outwards or
  // inwards about the same centre and keeps the angles, as the selection pair needs.
  double r = a->radius + radiusOffset;
  *stepper = MakeArcStepper(a->cx, a->cy, r, r, a->firstAngle, a->secondAngle);
}

// --- Circles --------------------------------------------------------------------------

void DrawCircle(DrawPort* port, SketchObject* circle) {
  const CircleKindData* c = CircleData(circle);
  if (!c) return;
  OutputFpuGuard guard;
  // The draw flags go in as the pen state. An object coloured by parameters is not allowed the
  // ghost form.
  DrawCircleOutline(port, {c->cx, c->cy}, c->radius, ObjectPenColor(circle), circle->drawFlags, circle->lineStyle,
                    circle->constructionCode != kCodeColourByParameters);
}

void DrawCircleSelected(DrawPort* port, SketchObject* circle) {
  const CircleKindData* c = CircleData(circle);
  Sketch* page = CurrentPage();
  if (!c || !page) return;
  OutputFpuGuard guard;
  int32_t k = HighlightOffset(circle);
  // Two concentric circles frame the object: with a normal line and radius 50 they have radii 48
  // and 52. State 0 and the normal line style keep the object's own state and style out of the
  // highlight.
  for (int32_t sign : {-1, 1}) {
    DrawCircleOutline(port, {c->cx, c->cy}, c->radius + sign * k, PageSelectionColour(page), 0, kLineNormal, true);
  }
}

void DrawCircleInterior(DrawPort* port, SketchObject* interior) {
  const CircleKindData* c = CircleData(interior);
  if (!c || !port->currentDc) return;
  OutputFpuGuard guard;
  InteriorPaint paint;
  // When the paint cannot begin, nothing is drawn and EndInteriorPaint is not called; after a
  // successful begin it must be.
  if (!BeginInteriorPaint(port, interior, &paint)) return;
  CircleInteriorShape(port, *c, (interior->drawFlags & kDrawPicked) != 0);
  EndInteriorPaint(port, &paint);
}

void DrawCircleInteriorSelected(DrawPort* port, SketchObject* interior) {
  const CircleKindData* c = CircleData(interior);
  if (!c) return;
  OutputFpuGuard guard;
  // The shape is passed as a callback so that DrawSelectionHatch can set up the hatch before it is
  // drawn.
  DrawSelectionHatch(port, interior, HatchOrigin(port, {c->sx, c->sy}), true, [&] {
    CircleInteriorShape(port, *c, (interior->drawFlags & kDrawPicked) != 0);
  });
}

// --- Arcs -----------------------------------------------------------------------------

void DrawArc(DrawPort* port, SketchObject* arc) {
  const ArcKindData* a = ArcData(arc);
  if (!a || !port->currentDc) return;
  OutputFpuGuard guard;
  bool ghostAllowed = arc->constructionCode != kCodeColourByParameters;
  ColorRef colour = ObjectPenColor(arc);
  if (IsCurved(*a)) {
    // The length is refreshed by ArcLength before it is tested, so an arc that has just grown is
    // not skipped because of an old value.
    if (ArcLength(arc) <= kShortestArc) return;
    ArcStepper s;
    ArcStepperFromArc(&s, arc, 0.0);
    DrawEllipseArc(port, &s, colour, arc->drawFlags, arc->lineStyle, ghostAllowed);
    return;
  }
  DcObject pen = CreateObjectPen(port, colour, arc->drawFlags, arc->lineStyle, ghostAllowed);
  if (!pen) return;
  DeviceContext* dc = port->currentDc;
  dc->SaveDc();
  dc->SelectObject(pen);
  // A straight arc uses its two stored screen points instead of centre and angles, and is clipped
  // before drawing.
  DrawClippedSegment(port, {a->screenP1.x, a->screenP1.y, a->screenP2.x, a->screenP2.y});
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
}

void DrawArcSelected(DrawPort* port, SketchObject* arc) {
  const ArcKindData* a = ArcData(arc);
  Sketch* page = CurrentPage();
  if (!a || !page) return;
  OutputFpuGuard guard;
  int32_t k = HighlightOffset(arc);
  // The straight case comes before the length test, so the shortest-arc limit applies to curved
  // arcs only.
  if (!IsCurved(*a)) {
    DrawOffsetSegmentPair(port, k, {a->screenP1.x, a->screenP1.y, a->screenP2.x, a->screenP2.y});
    return;
  }
  if (ArcLength(arc) <= kShortestArc) return;
  for (int32_t sign : {1, -1}) {
    ArcStepper s;
    // The offset changes the radius, so the two highlight arcs run parallel to the object at k
    // outside and k inside.
    ArcStepperFromArc(&s, arc, sign * k);
    DrawEllipseArc(port, &s, PageSelectionColour(page), 0, kLineNormal, true);
  }
}

void DrawArcInterior(DrawPort* port, SketchObject* interior) {
  const ArcKindData* a = ArcData(interior);
  if (!a || !IsCurved(*a) || !port->currentDc) return;
  OutputFpuGuard guard;
  // With the copy-pen raster operation the pick outline is left out, so that pass draws the plain
  // shape only.
  bool mask = port->interiorRop == kRop2CopyPen;
  InteriorPaint paint;
  if (!BeginInteriorPaint(port, interior, &paint)) return;
  ArcInteriorShape(port, interior, port->highlightColor, !mask && (interior->drawFlags & kDrawPicked));
  EndInteriorPaint(port, &paint);
}

void DrawArcInteriorSelected(DrawPort* port, SketchObject* interior) {
  const ArcKindData* a = ArcData(interior);
  if (!a || !IsCurved(*a)) return;
  OutputFpuGuard guard;
  // The hatch is anchored at the arc's screen centre, so the pattern follows the arc when the page
  // scrolls.
  DrawSelectionHatch(port, interior, HatchOrigin(port, a->screenCentre), false, [&] {
    ArcInteriorShape(port, interior, port->highlightColor, (interior->drawFlags & kDrawPicked) != 0);
  });
}

}  // namespace winport
