// Arcs (kind 12) and arc interiors (kind 13): kind-table entries, the
// compute functions of constructions 81 to 85, and the arc row of the locus
// elements. The arcs' path row is in kinds/arc_paths.cpp.
#include "kinds/geometry/arcs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/base/plane_geometry.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/services/output_state.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/geometry/circles.h"
#include "kinds/geometry/intersections.h"
#include "kinds/geometry/points.h"
#include "kinds/transforms/transforms.h"

static_assert(std::endian::native == std::endian::little,
              "stored doubles are little-endian and are moved as the memory holds them");

namespace {

constexpr int32_t kTypeArcInterior = 25;
constexpr int32_t kTypeArcSector = 26;
constexpr int32_t kTypeArcSegment = 27;
constexpr double kEqualTolerance = 1e-7;       // points closer in both coordinates coincide
constexpr double kVerticalTolerance = 0.0004;  // a direction this near vertical is vertical
constexpr double kOrientationTolerance = 0.0004;
constexpr double kCollinearRadius = 30000;     // a circle beyond this is a straight line
constexpr double kBetweenByX = 0.5;            // collinear middle points compare by x beyond this
constexpr double kVisibleSpan = 0.1;           // of pseudo-angle, for the visible flag of elements
constexpr int16_t kBoundsMargin = 2;

// The geometry stream: centre x, centre y, radius, first and second angle,
// then the orientation, an i32 in memory and an i16 stored.
constexpr uint32_t kArcDoublesBytes = 5 * sizeof(double);
constexpr uint32_t kArcGeometryBytes = kArcDoublesBytes + sizeof(int32_t);
constexpr uint32_t kArcStoredBytes = kArcDoublesBytes + sizeof(int16_t);
static_assert(offsetof(ArcKindData, orientation) == kArcDoublesBytes, "the orientation follows the five doubles");

ArcKindData* Data(SketchObject* arc) { return KindData<ArcKindData>(arc); }
const ArcKindData* Data(const SketchObject* arc) { return KindData<ArcKindData>(arc); }

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

bool IsSector(const SketchObject* o) { return TypeIsA(o->type, kTypeArcSector); }

int Undefined(SketchObject* object) {
  object->defined = 0;
  return 0;
}

/* floor(v + 0.5) when it lies within +-30000. */
bool RoundOnScreen(double v, int16_t* out) {
  if (!std::isfinite(v)) return false;
  double r = std::floor(v + 0.5);
  if (r < -kScreenLimit || r > kScreenLimit) return false;
  *out = static_cast<int16_t>(r);
  return true;
}

bool Coincide(PointD a, PointD b) {
  return std::fabs(a.x - b.x) < kEqualTolerance && std::fabs(a.y - b.y) < kEqualTolerance;
}

/* The angle of p around c, a direction within 0.0004 of vertical counting as exactly vertical. */
double AngleAround(PointD c, PointD p) {
  const double dx = p.x - c.x, dy = p.y - c.y;
  if (std::fabs(dx) < kVerticalTolerance) return dy < 0 ? -kGeometryHalfPi : kGeometryHalfPi;
  return std::atan2(dy, dx);
}

/* The pseudo-angle of a screen point around the screen centre, counted in the range's sense. */
double PseudoAngleInRange(double start, PointD centre, PointD p) {
  double a = PseudoAngle(centre, p);
  return a < start ? a + 8 : a;
}

PointD ToD(Point16 p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// --- Compute functions -------------------------------------------------------------

/*
** Constructions 81 (a circle B, points c, d) and 82 (a centre b, points c,
** d): the arc from c counter-clockwise on screen to d projected onto the
** circle through c. Undefined when the radius or d's distance is 0 or the
** ends coincide with each other or the centre.
*/
int ComputeArcOnCircle(SketchObject* arc, SketchObject* const* parents) {
  PointD centre, s, d;
  if (arc->constructionCode == kCodeArcOnCircle) {
    const CircleKindData* c = parents[0]->kind == kKindCircle || parents[0]->kind == kKindCircleInterior
                                  ? KindData<CircleKindData>(parents[0])
                                  : nullptr;
    if (!c) return Undefined(arc);
    centre = {c->cx, c->cy};
  } else if (!PointPosition(parents[0], &centre)) {
    return Undefined(arc);
  }
  if (!PointPosition(parents[1], &s) || !PointPosition(parents[2], &d)) return Undefined(arc);
  const double r = std::hypot(s.x - centre.x, s.y - centre.y);
  const double toD = std::hypot(d.x - centre.x, d.y - centre.y);
  if (toD == 0 || r == 0 || !std::isfinite(r) || !std::isfinite(toD)) return Undefined(arc);
  const PointD e{centre.x + (d.x - centre.x) * r / toD, centre.y + (d.y - centre.y) * r / toD};
  if (Coincide(e, s) || Coincide(e, centre) || Coincide(s, centre)) return Undefined(arc);
  ArcKindData* a = Data(arc);
  a->cx = centre.x;
  a->cy = centre.y;
  a->radius = r;
  a->orientation = -1;
  a->secondAngle = AngleAround(centre, s);
  a->firstAngle = AngleAround(centre, e);
  a->p1 = e;
  a->p2 = s;
  UpdateArcScreenGeometry(arc, false);
  return arc->defined;
}

/*
** The centre of the circle through s, t and e: the meeting point of the
** perpendicular bisectors of s-t and t-e. A bisector of a horizontal chord
** is vertical and is flagged as such (no slope stands for it). False when
** the bisectors do not meet in finite coordinates.
*/
bool CircumCentre(PointD s, PointD t, PointD e, PointD* centre) {
  const bool tVertical = t.y == s.y, vVertical = e.y == t.y;
  const double slopeT = tVertical ? 0 : (s.x - t.x) / (t.y - s.y);
  const double slopeV = vVertical ? 0 : (t.x - e.x) / (e.y - t.y);
  const double u = (s.x + t.x) / 2, w = (s.y + t.y) / 2;  // the midpoint of s-t
  const PointD m{(t.x + e.x) / 2, (t.y + e.y) / 2};       // the midpoint of t-e
  if (tVertical && vVertical) return false;
  if (!tVertical) {
    centre->x = vVertical ? m.x : (u * slopeT - slopeV * m.x - w + m.y) / (slopeT - slopeV);
    centre->y = w + slopeT * (centre->x - u);
  } else {
    centre->x = u;
    centre->y = (u - m.x) * slopeV + m.y;
  }
  return std::isfinite(centre->x) && std::isfinite(centre->y);
}

/*
** Construction 83: the arc from b through c to d. Its circle's centre is
** the meeting point of the perpendicular bisectors; a circle beyond 30000
** (or none) makes it collinear, the segment from b to d, defined only when
** c lies strictly between them.
*/
int ComputeArcThroughPoints(SketchObject* arc, SketchObject* const* parents) {
  PointD s, t, e;
  if (!PointPosition(parents[0], &s) || !PointPosition(parents[1], &t) || !PointPosition(parents[2], &e)) {
    return Undefined(arc);
  }
  const double sx = s.x - e.x, sy = s.y - e.y;
  if (sx * sx + sy * sy < kOrientationTolerance) return Undefined(arc);
  const double cross = sx * (t.y - e.y) - sy * (t.x - e.x);
  int32_t orientation = std::fabs(cross) < kOrientationTolerance ? 0 : cross > 0 ? 1 : -1;
  ArcKindData* a = Data(arc);
  PointD centre{};
  double radius = 0;
  if (orientation != 0) {
    if (!CircumCentre(s, t, e, &centre)) {
      orientation = 0;
    } else {
      radius = std::hypot(s.x - centre.x, s.y - centre.y);
      if (!(radius <= kCollinearRadius) || std::fabs(centre.x) > kCollinearRadius ||
          std::fabs(centre.y) > kCollinearRadius) {
        orientation = 0;
      }
    }
  }
  if (orientation == 0) {
    const bool byX = std::fabs(s.x - t.x) >= kBetweenByX;
    const double lo = byX ? std::min(s.x, e.x) : std::min(s.y, e.y), hi = byX ? std::max(s.x, e.x) : std::max(s.y, e.y);
    const double at = byX ? t.x : t.y;
    if (!(lo < at && at < hi)) return Undefined(arc);
    *a = {};
    a->cx = s.x;
    a->cy = s.y;
    a->radius = e.x;
    a->firstAngle = e.y;
    a->p1 = s;
    a->p2 = e;
  } else {
    a->cx = centre.x;
    a->cy = centre.y;
    a->radius = radius;
    a->firstAngle = std::atan2(s.y - centre.y, s.x - centre.x);
    a->secondAngle = std::atan2(e.y - centre.y, e.x - centre.x);
    a->p1 = s;
    a->p2 = e;
    if (orientation == -1) {
      std::swap(a->firstAngle, a->secondAngle);
      std::swap(a->p1, a->p2);
    }
  }
  a->orientation = orientation;
  UpdateArcScreenGeometry(arc, false);
  return arc->defined;
}

/* Constructions 84 (sector) and 85 (arc segment): the region of a true arc. */
int ComputeArcInterior(SketchObject* interior, SketchObject* const* parents) {
  const ArcKindData* from = KindDataOf<ArcKindData>(parents[0], kKindArc);
  if (!from || from->orientation == 0) return Undefined(interior);
  ArcKindData* a = Data(interior);
  a->cx = from->cx;
  a->cy = from->cy;
  a->radius = from->radius;
  a->firstAngle = from->firstAngle;
  a->secondAngle = from->secondAngle;
  a->orientation = from->orientation;
  a->p1 = from->p1;
  a->p2 = from->p2;
  UpdateArcScreenGeometry(interior, false);
  return interior->defined;
}

// --- Kind-table entries ----------------------------------------------------------------

/* The point lies strictly on the arc's side of the chord from screen P1 to screen P2. */
bool InsideChord(const ArcKindData& a, PointD p) {
  int32_t side = 0;
  PointLineRelation(ToD(a.screenP1), ToD(a.screenP2), p, nullptr, nullptr, nullptr, nullptr, &side);
  return side > 0;
}

bool InsideDisc(const ArcKindData& a, PointD p) {
  const double dx = p.x - a.screenCentre.x, dy = p.y - a.screenCentre.y;
  return dx * dx + dy * dy <= static_cast<double>(a.screenRadius) * a.screenRadius;
}

bool InRange(const ArcKindData& a, PointD p) {
  return PseudoAngleInRange(a.rangeStart, ToD(a.screenCentre), p) <= a.rangeEnd;
}

/*
** Whether the rectangle's edge line crosses the screen circle within the
** edge at a pseudo-angle in the arc's range: the lines x = left, x = right,
** y = top and y = bottom in turn.
*/
bool CircleCrossesEdgeInRange(const ArcKindData& a, const Rect16& r) {
  const double cx = a.screenCentre.x, cy = a.screenCentre.y, radius = a.screenRadius, r2 = radius * radius;
  for (int edge = 0; edge < 4; ++edge) {
    const bool vertical = edge < 2;
    const double at = edge == 0 ? r.left : edge == 1 ? r.right : edge == 2 ? r.top : r.bottom;
    const double offset = at - (vertical ? cx : cy);
    const double rest = r2 - offset * offset;
    if (rest < 0) continue;
    const double half = std::sqrt(rest);
    for (double sign : {-1.0, 1.0}) {
      const PointD p = vertical ? PointD{at, cy + sign * half} : PointD{cx + sign * half, at};
      const double along = vertical ? p.y : p.x, lo = vertical ? r.top : r.left, hi = vertical ? r.bottom : r.right;
      if (along >= lo && along <= hi && InRange(a, p)) return true;
    }
  }
  return false;
}

/*
** The marquee test of arcs and interiors, in screen coordinates (see the
** header of the kinds' file).
*/
int ArcInRectangle(const Rect16* rect, SketchObject* object) {
  const ArcKindData& a = *Data(object);
  const bool interior = object->kind == kKindArcInterior;
  if (a.orientation == 0) return !interior && SegmentMeetsRect(*rect, a.screenP1, a.screenP2);
  const int64_t cx = a.screenCentre.x, cy = a.screenCentre.y, r2 = int64_t{a.screenRadius} * a.screenRadius;
  auto d2 = [&](int64_t x, int64_t y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
  const int64_t nx = std::clamp<int64_t>(cx, rect->left, std::max(rect->left, rect->right));
  const int64_t ny = std::clamp<int64_t>(cy, rect->top, std::max(rect->top, rect->bottom));
  if (!(nx == cx && ny == cy) && !(d2(nx, ny) < r2)) return 0;
  if (PointInRect(a.screenP1, *rect) || PointInRect(a.screenP2, *rect)) return 1;
  const bool cornersInside = d2(rect->left, rect->top) < r2 && d2(rect->right, rect->top) < r2 &&
                             d2(rect->left, rect->bottom) < r2 && d2(rect->right, rect->bottom) < r2;
  if (!interior && cornersInside) return 0;
  if (CircleCrossesEdgeInRange(a, *rect)) return 1;
  if (!interior) return 0;
  if (IsSector(object)) {
    if (SegmentMeetsRect(*rect, a.screenP1, a.screenCentre) || SegmentMeetsRect(*rect, a.screenCentre, a.screenP2)) {
      return 1;
    }
  } else if (SegmentMeetsRect(*rect, a.screenP1, a.screenP2)) {
    return 1;
  }
  const PointD corner{static_cast<double>(rect->left), static_cast<double>(rect->top)};
  if (!InsideDisc(a, corner)) return 0;
  return IsSector(object) ? InRange(a, corner) : InsideChord(a, corner);
}

SketchObject* LiveTargetObject(const TransferContext* context) {
  const TransferEnd& target = context->target;
  if (context->operation == kTransferMeasure || target.form != kFormLive) return nullptr;
  if (target.addressing != kAddressObject && target.addressing != 1) return nullptr;
  return static_cast<SketchObject*>(target.base);
}

/*
** The stored form of the geometry: the five doubles, then the orientation
** as an i16. Read back, the orientation is its sign, so that no value but
** -1, 0 and +1 reaches the tests that compare it.
*/
ResultCode ConvertArcGeometry(void* destination, const void* source, int32_t direction, const TransferEnd*) {
  std::memcpy(destination, source, kArcDoublesBytes);
  const auto* from = static_cast<const uint8_t*>(source) + kArcDoublesBytes;
  auto* to = static_cast<uint8_t*>(destination) + kArcDoublesBytes;
  if (direction == 0) {
    int32_t orientation;
    std::memcpy(&orientation, from, sizeof orientation);
    int16_t stored = static_cast<int16_t>(orientation < 0 ? -1 : orientation > 0 ? 1 : 0);
    std::memcpy(to, &stored, sizeof stored);
  } else {
    int16_t stored;
    std::memcpy(&stored, from, sizeof stored);
    int32_t orientation = stored < 0 ? -1 : stored > 0 ? 1 : 0;
    std::memcpy(to, &orientation, sizeof orientation);
  }
  return kResultOk;
}

/* The geometry stream of kinds 12 and 13: exactly 42 bytes stored (35 when shorter, notice 4 when longer). */
ResultCode StreamArcGeometry(TransferContext* context) {
  ResultCode running = kResultOk;
  if (CheckRecordLength(context, &running, kArcStoredBytes, kArcStoredBytes)) return running;
  MergeError(&running, TransferField(context, nullptr, kKindDataOffset, kArcGeometryBytes, kArcStoredBytes,
                                     ConvertArcGeometry));
  if (SketchObject* object = LiveTargetObject(context); object && !IsFatalError(running)) {
    ArcKindData* a = Data(object);
    a->orientation = a->orientation < 0 ? -1 : a->orientation > 0 ? 1 : 0;  // an image holds what it held
    UpdateArcScreenGeometry(object, false);
  }
  return running;
}

/*
** The image of an arc or interior. A true arc: the centre as a point, the
** radius as a length (made non-negative), each angle as a direction; a
** reflection exchanges the two angles and negates the orientation, so that
** the parameter 0 still lies at the image of the first-named point. A
** collinear arc: both endpoints as points. Then the screen geometry with the
** endpoints recomputed.
*/
int MapArc(const SketchObject* source, SketchObject* image, const void* argument, GeometryMapFn map) {
  if (!map) return 0;
  const ArcKindData& from = *Data(source);
  ArcKindData* to = Data(image);
  if (from.orientation == 0) {
    PointD ends[2] = {{from.cx, from.cy}, {from.radius, from.firstAngle}};
    map(ends, ends, 2, argument);
    *to = {};
    to->cx = ends[0].x;
    to->cy = ends[0].y;
    to->radius = ends[1].x;
    to->firstAngle = ends[1].y;
    to->p1 = ends[0];
    to->p2 = ends[1];
    to->orientation = 0;
  } else {
    PointD centre{from.cx, from.cy};
    double radius = from.radius, first = from.firstAngle, second = from.secondAngle;
    map(&centre, &centre, 1, argument);
    map(&radius, &radius, 0, argument);
    map(&first, &first, -1, argument);
    map(&second, &second, -1, argument);
    const TransformVariant* v = TransformVariantOf(image);
    const bool reflection = v && v->operation == kOpReflect;
    to->cx = centre.x;
    to->cy = centre.y;
    to->radius = std::fabs(radius);
    to->firstAngle = reflection ? second : first;
    to->secondAngle = reflection ? first : second;
    to->orientation = reflection ? -from.orientation : from.orientation;
  }
  UpdateArcScreenGeometry(image, true);
  return 1;
}

/* Printing and pictures: the geometry at the output scale for the renderer, then everything put back. */
void DrawArcScaled(DrawPort* port, SketchObject* arc, const PrintSettings*) {
  const ObjectKind* kind = GetObjectKind(arc->kind);
  ArcKindData saved;
  std::memcpy(&saved, Data(arc), sizeof saved);
  const Rect16 bounds = arc->bounds;
  const int32_t defined = arc->defined;
  const double s = g_outputState.outputScale, ox = g_outputState.originX, oy = g_outputState.originY;
  ArcKindData* a = Data(arc);
  if (a->orientation == 0) {
    a->cx = (a->cx + ox) * s;
    a->cy = (a->cy + oy) * s;
    a->radius = (a->radius + ox) * s;
    a->firstAngle = (a->firstAngle + oy) * s;
    a->p1 = {a->cx, a->cy};
    a->p2 = {a->radius, a->firstAngle};
  } else {
    a->cx = (a->cx + ox) * s;
    a->cy = (a->cy + oy) * s;
    a->radius *= s;
  }
  UpdateArcScreenGeometry(arc, true);
  if (arc->defined && kind && kind->draw) kind->draw(port, arc);
  std::memcpy(a, &saved, sizeof saved);
  arc->bounds = bounds;
  arc->defined = defined;
}

// --- Locus elements -------------------------------------------------------------------

static_assert(offsetof(ArcElement, rangeStart) == 24, "the range follows the screen values");

int32_t ArcSampleSize(const SketchObject*, int32_t) { return sizeof(ArcElement); }

uint8_t* StoreArcElement(SketchObject* arc, uint8_t* element, double) {
  ArcKindData* a = Data(arc);
  if (g_outputState.outputFlag && arc->defined) {
    // The sampled arc (the locus's to recompute) takes the output scale first.
    const double s = g_outputState.outputScale, ox = g_outputState.originX, oy = g_outputState.originY;
    a->cx = (a->cx + ox) * s;
    a->cy = (a->cy + oy) * s;
    if (a->orientation == 0) {
      a->radius = (a->radius + ox) * s;
      a->firstAngle = (a->firstAngle + oy) * s;
    } else {
      a->radius *= s;
    }
    UpdateArcScreenGeometry(arc, true);
  }
  ArcElement e{};
  e.bounds = arc->bounds;
  e.p1 = a->screenP1;
  e.p2 = a->screenP2;
  e.centre = a->screenCentre;
  e.radius = a->screenRadius;
  e.radiusCell = 0;
  e.rangeStart = a->rangeStart;
  e.rangeEnd = a->rangeEnd;
  e.orientation = static_cast<int8_t>(a->orientation);
  const bool ends = a->screenP1.x != a->screenP2.x || a->screenP1.y != a->screenP2.y;
  e.visible = arc->defined && (a->orientation == 0 ? ends : ends || a->rangeEnd - a->rangeStart > kVisibleSpan);
  std::memcpy(element, &e, sizeof e);
  return element + sizeof e;
}

/* The header is the traced object's type. */
LocusElementStore PrepareArcElements(SketchObject* traced, uint8_t* elementData, int32_t, int32_t) {
  std::memset(elementData, 0, kLocusElementDataSize);
  int32_t type = traced ? traced->type : 0;
  std::memcpy(elementData, &type, sizeof type);
  return StoreArcElement;
}

/*
** Collinear elements hit within 4 pixels of their segment; the others
** within 4 pixels of their bounds and of their circle (a plain arc: of the
** curve itself), then on the arc's side of the chord for an arc segment, or
** at the centre or in the range for a sector or an arc.
*/
int HitArcElements(const LocusElementSpan* span, Point16 point) {
  int32_t type = 0;
  if (span->header) std::memcpy(&type, span->header, sizeof type);
  const bool segment = TypeIsA(type, kTypeArcSegment), interior = TypeIsA(type, kTypeArcInterior);
  for (int32_t i = 0; i < span->count; ++i) {
    ArcElement e;
    std::memcpy(&e, span->elements + static_cast<size_t>(i) * span->stride, sizeof e);
    if (!e.visible) continue;
    if (static_cast<int8_t>(e.orientation) == 0) {
      if (PointNearSegment16(point, e.p1, e.p2)) return 1;
      continue;
    }
    const Rect16& b = e.bounds;
    if (point.x <= b.left - 4 || point.x >= b.right + 4 || point.y <= b.top - 4 || point.y >= b.bottom + 4) continue;
    const int64_t dx = point.x - e.centre.x, dy = point.y - e.centre.y, d = dx * dx + dy * dy, r = e.radius;
    if (d >= (r + 4) * (r + 4) || (!interior && d <= (r - 4) * (r - 4))) continue;
    const PointD p = ToD(point);
    if (segment) {
      int32_t side = 0;
      PointLineRelation(ToD(e.p1), ToD(e.p2), p, nullptr, nullptr, nullptr, nullptr, &side);
      if (side > 0) return 1;
    } else if (d == 0 || PseudoAngleInRange(e.rangeStart, ToD(e.centre), p) <= e.rangeEnd) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

const LocusElementDescriptor kArcLocusElements = {
    .sampleSize = ArcSampleSize,
    .prepare = PrepareArcElements,
    .hitTest = HitArcElements,
    .inRectangle = nullptr,
    .countFactor = 8,
    .quarterType = kTypeArcInterior,
};

// --- Public entries ------------------------------------------------------------------------

void UpdateArcScreenGeometry(SketchObject* arc, bool recomputeEndpoints) {
  if (!arc->defined) return;
  ArcKindData* a = Data(arc);
  const double doubles[] = {a->cx, a->cy, a->radius, a->firstAngle, a->orientation == 0 ? 0 : a->secondAngle};
  for (double v : doubles) {
    if (!std::isfinite(v)) {
      arc->defined = 0;
      return;
    }
  }
  if (a->orientation == 0) {
    Point16 p, q;
    if (!RoundOnScreen(a->cx, &p.x) || !RoundOnScreen(a->cy, &p.y) || !RoundOnScreen(a->radius, &q.x) ||
        !RoundOnScreen(a->firstAngle, &q.y)) {
      arc->defined = 0;
      return;
    }
    a->screenP1 = p;
    a->screenP2 = q;
    a->sweep = 0;
    a->arcLength = std::hypot(a->radius - a->cx, a->firstAngle - a->cy);
    arc->bounds = {Clamp16(int64_t{std::min(p.x, q.x)} - kBoundsMargin),
                   Clamp16(int64_t{std::min(p.y, q.y)} - kBoundsMargin),
                   Clamp16(int64_t{std::max(p.x, q.x)} + kBoundsMargin),
                   Clamp16(int64_t{std::max(p.y, q.y)} + kBoundsMargin)};
    a->cacheStamp = arc->changeCounter - 1;
    return;
  }
  if (recomputeEndpoints) {
    a->p1 = {a->cx + a->radius * std::cos(a->firstAngle), a->cy + a->radius * std::sin(a->firstAngle)};
    a->p2 = {a->cx + a->radius * std::cos(a->secondAngle), a->cy + a->radius * std::sin(a->secondAngle)};
  }
  Point16 c, p1, p2;
  int16_t r;
  if (!RoundOnScreen(a->cx, &c.x) || !RoundOnScreen(a->cy, &c.y) || !RoundOnScreen(a->radius, &r) ||
      !RoundOnScreen(a->p1.x, &p1.x) || !RoundOnScreen(a->p1.y, &p1.y) || !RoundOnScreen(a->p2.x, &p2.x) ||
      !RoundOnScreen(a->p2.y, &p2.y)) {
    arc->defined = 0;
    return;
  }
  const PointD centre{a->cx, a->cy};
  if (PointsEqual(a->p1, centre) || PointsEqual(a->p2, centre)) {
    arc->defined = 0;
    return;
  }
  a->screenCentre = c;
  a->screenRadius = r;
  a->screenP1 = p1;
  a->screenP2 = p2;
  a->rangeStart = PseudoAngle(centre, a->p1);
  a->rangeEnd = PseudoAngle(centre, a->p2);
  if (a->rangeEnd < a->rangeStart) a->rangeEnd += 8;
  const double start = a->rangeStart, end = a->rangeEnd;
  const int64_t cx = c.x, cy = c.y;
  Rect16 b;
  b.left = Clamp16((start < 4 && 4 < end) || end > 12 ? cx - r : std::min(p1.x, p2.x));
  b.right = Clamp16(end > 8 ? cx + r + 1 : std::max(p1.x, p2.x));
  b.bottom = Clamp16((start < 2 && 2 < end) || end > 10 ? cy + r + 1 : std::max(p1.y, p2.y));
  b.top = Clamp16((start < 6 && 6 < end) || end > 14 ? cy - r : std::min(p1.y, p2.y));
  if (arc->kind == kKindArcInterior && IsSector(arc)) {
    b.left = std::min(b.left, c.x);
    b.right = std::max(b.right, c.x);
    b.top = std::min(b.top, c.y);
    b.bottom = std::max(b.bottom, c.y);
  }
  arc->bounds = {Clamp16(int64_t{b.left} - kBoundsMargin), Clamp16(int64_t{b.top} - kBoundsMargin),
                 Clamp16(int64_t{b.right} + kBoundsMargin), Clamp16(int64_t{b.bottom} + kBoundsMargin)};
  double sweep = a->secondAngle - a->firstAngle;
  a->sweep = sweep < 0 ? sweep + 6.2831853071796 : sweep;
  a->arcLength = a->sweep * a->radius;
  // Angles far outside a turn (a damaged record) can make the sweep overflow.
  if (!std::isfinite(a->sweep) || !std::isfinite(a->arcLength)) {
    arc->defined = 0;
    return;
  }
  a->cacheStamp = arc->changeCounter - 1;
}

int HitArc(SketchObject* arc, PointD point) {
  const ArcKindData& a = *Data(arc);
  const Point16 p = ScreenPoint(point);
  if (a.orientation == 0) return PointInRect(p, arc->bounds) && PointNearLine(p, ToD(a.screenP1), ToD(a.screenP2));
  return PointInCircleBand(a.screenCentre, a.screenRadius, p) && InRange(a, ToD(p));
}

int HitArcInterior(SketchObject* interior, PointD point) {
  const ArcKindData& a = *Data(interior);
  const PointD p = ToD(ScreenPoint(point));
  if (a.orientation == 0 || !InsideDisc(a, p)) return 0;
  return IsSector(interior) ? InRange(a, p) : InsideChord(a, p);
}

bool HitArcInteriorEdge(SketchObject* interior, PointD point) {
  if (HitArc(interior, point)) return true;
  const ArcKindData& a = *Data(interior);
  const Point16 p = ScreenPoint(point);
  if (IsSector(interior)) {
    return PointNearSegment16(p, a.screenP1, a.screenCentre) || PointNearSegment16(p, a.screenCentre, a.screenP2);
  }
  return PointNearSegment16(p, a.screenP1, a.screenP2);
}

void InstallArcKinds() {
  for (int32_t k : {kKindArc, kKindArcInterior}) {
    ObjectKind* kind = MutableObjectKind(k);
    kind->recordSize = KindRecordSize<ArcKindData>();
    kind->drawScaled = DrawArcScaled;
    kind->hitTest = k == kKindArc ? HitArc : HitArcInterior;
    kind->inRectangle = ArcInRectangle;
    kind->streamGeometry = StreamArcGeometry;
    kind->mapGeometry = MapArc;
    kind->labelFollowsGeometry = LabelAlwaysFollowsGeometry;
  }

  // clang-format off
  //   construction code        compute
  static constexpr struct { int32_t code; ConstructionComputeFn compute; } kComputes[] = {
    {kCodeArcOnCircle,       ComputeArcOnCircle},
    {kCodeArcByCentre,       ComputeArcOnCircle},
    {kCodeArcThroughPoints,  ComputeArcThroughPoints},
    {kCodeArcSector,         ComputeArcInterior},
    {kCodeArcSegment,        ComputeArcInterior},
  };
  // clang-format on
  for (const auto& row : kComputes) RegisterConstructionCompute(row.code, row.compute);
}
