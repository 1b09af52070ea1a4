// Circles (kind 3) and circle interiors (kind 5): kind-table entries, the
// compute functions of their constructions, and the circle row of the locus
// elements. The circle's path row is in kinds/circle_paths.cpp.
#include "kinds/geometry/circles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/base/screen_rects.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/services/output_state.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/data/object_values.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/point_line_access.h"
#include "kinds/data/straight_kind_data.h"

static_assert(std::endian::native == std::endian::little,
              "stored doubles are little-endian and are moved as the memory holds them");

namespace {

constexpr uint32_t kCircleGeometryBytes = 3 * sizeof(double);  // centre x, centre y, radius

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

CircleKindData* Data(SketchObject* circle) { return KindData<CircleKindData>(circle); }
const CircleKindData* Data(const SketchObject* circle) { return KindData<CircleKindData>(circle); }

int Undefined(SketchObject* object) {
  object->defined = 0;
  return 0;
}

int SetCircle(SketchObject* circle, double cx, double cy, double radius) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return Undefined(circle);  // the last geometry stays
  CircleKindData* c = Data(circle);
  c->cx = cx;
  c->cy = cy;
  c->radius = radius;
  circle->defined = 1;
  UpdateCircleScreenGeometry(circle);
  return circle->defined;
}

// --- Compute functions -------------------------------------------------------------

/* Construction 3: centred on parent 0 through parent 1; undefined when they coincide. */
int ComputeCircleByPoints(SketchObject* circle, SketchObject* const* parents) {
  PointD centre, through;
  if (!PointPosition(parents[0], &centre) || !PointPosition(parents[1], &through)) return Undefined(circle);
  if (centre.x == through.x && centre.y == through.y) return Undefined(circle);
  double dx = through.x - centre.x, dy = through.y - centre.y;
  return SetCircle(circle, centre.x, centre.y, std::sqrt(dx * dx + dy * dy));
}

/*
** Construction 4: centred on parent 0 with the radius of a segment (its
** length) or of a distance value in the page's distance unit, which must be
** defined, finite and above 0, and finite again in sketch units.
*/
int ComputeCircleByRadius(SketchObject* circle, SketchObject* const* parents) {
  PointD centre;
  if (!PointPosition(parents[0], &centre)) return Undefined(circle);
  double radius;
  if (parents[1]->kind == kKindStraight) {
    const LineRecord& line = KindData<StraightKindData>(parents[1])->line;
    radius = std::sqrt(line.dx * line.dx + line.dy * line.dy);
  } else {
    double value;
    if (!ObjectValue(parents[1], &value) || !std::isfinite(value) || !(value > 0)) return Undefined(circle);
    radius = UnitToPixels(value, CurrentPageUnits().distanceUnit);
    if (!std::isfinite(radius)) return Undefined(circle);
  }
  return SetCircle(circle, centre.x, centre.y, radius);
}

/* Construction 10: the disc of the parent circle. */
int ComputeCircleInterior(SketchObject* interior, SketchObject* const* parents) {
  if (parents[0]->kind != kKindCircle) return Undefined(interior);
  const CircleKindData* c = Data(parents[0]);
  return SetCircle(interior, c->cx, c->cy, c->radius);
}

// --- Kind-table entries ----------------------------------------------------------------

/* Offsets of the screen point from the screen centre. */
void ScreenOffsets(const SketchObject* circle, PointD point, int64_t* dx, int64_t* dy) {
  const CircleKindData* c = Data(circle);
  Point16 p = ScreenPoint(point);
  *dx = static_cast<int64_t>(p.x) - c->sx;
  *dy = static_cast<int64_t>(p.y) - c->sy;
}

/*
** The disc (screen centre and radius) meets the rectangle: the rectangle's
** nearest point lies strictly closer than the radius, or the rectangle holds
** the centre. A circle (the curve) is not selected by a rectangle lying
** wholly inside its disc (every corner within the radius).
*/
int CircleInRectangle(const Rect16* rect, SketchObject* object) {
  const CircleKindData* c = Data(object);
  const int64_t r2 = static_cast<int64_t>(c->sr) * c->sr;
  auto squaredDistance = [&](int64_t x, int64_t y) { return (x - c->sx) * (x - c->sx) + (y - c->sy) * (y - c->sy); };
  int64_t nx = std::clamp<int64_t>(c->sx, rect->left, std::max(rect->left, rect->right));
  int64_t ny = std::clamp<int64_t>(c->sy, rect->top, std::max(rect->top, rect->bottom));
  bool holdsCentre = nx == c->sx && ny == c->sy;
  if (!holdsCentre && !(squaredDistance(nx, ny) < r2)) return 0;
  if (object->kind != kKindCircle) return 1;
  bool inside = squaredDistance(rect->left, rect->top) <= r2 && squaredDistance(rect->right, rect->top) <= r2 &&
                squaredDistance(rect->left, rect->bottom) <= r2 && squaredDistance(rect->right, rect->bottom) <= r2;
  return !inside;
}

SketchObject* LiveTargetObject(const TransferContext* context) {
  const TransferEnd& target = context->target;
  if (context->operation == kTransferMeasure || target.form != kFormLive) return nullptr;
  if (target.addressing != kAddressObject && target.addressing != 1) return nullptr;
  return static_cast<SketchObject*>(target.base);
}

/* The geometry stream of kinds 3 and 5: centre x, centre y, radius, 24 bytes. */
ResultCode StreamCircleGeometry(TransferContext* context) {
  ResultCode running = kResultOk;
  if (CheckRecordLength(context, &running, kCircleGeometryBytes, kCircleGeometryBytes)) return running;
  MergeError(&running, TransferField(context, nullptr, kKindDataOffset, kCircleGeometryBytes, kCircleGeometryBytes,
                                     nullptr));
  if (SketchObject* object = LiveTargetObject(context); object && !IsFatalError(running)) {
    UpdateCircleScreenGeometry(object);
  }
  return running;
}

/*
** The image of a circle: its centre mapped as a point, its radius as a
** length, then made non-negative (a dilation by a negative ratio gives a
** negative length).
*/
int MapCircle(const SketchObject* source, SketchObject* image, const void* argument, GeometryMapFn map) {
  if (!map) return 0;
  const CircleKindData* from = Data(source);
  PointD centre{from->cx, from->cy};
  double radius = from->radius;
  map(&centre, &centre, 1, argument);
  map(&radius, &radius, 0, argument);
  CircleKindData* to = Data(image);
  to->cx = centre.x;
  to->cy = centre.y;
  to->radius = std::fabs(radius);
  UpdateCircleScreenGeometry(image);
  return 1;
}

/* Printing and pictures: centre and radius at the output scale for the renderer, then put back. */
void DrawCircleScaled(DrawPort* port, SketchObject* circle, const PrintSettings*) {
  const ObjectKind* kind = GetObjectKind(circle->kind);
  CircleKindData saved;
  std::memcpy(&saved, Data(circle), sizeof saved);  // every byte, so it goes back exactly
  Rect16 bounds = circle->bounds;
  int32_t defined = circle->defined;
  const double s = g_outputState.outputScale;
  CircleKindData* c = Data(circle);
  c->cx = (c->cx + g_outputState.originX) * s;
  c->cy = (c->cy + g_outputState.originY) * s;
  c->radius *= s;
  UpdateCircleScreenGeometry(circle);
  if (circle->defined && kind && kind->draw) kind->draw(port, circle);
  std::memcpy(c, &saved, sizeof saved);
  circle->bounds = bounds;
  circle->defined = defined;
}

// --- Locus elements -------------------------------------------------------------------

int32_t CircleSampleSize(const SketchObject*, int32_t) { return sizeof(CircleElement); }

uint8_t* StoreCircleElement(SketchObject* circle, uint8_t* element, double) {
  CircleElement e{circle->bounds, circle->defined ? 1 : 0};
  std::memcpy(element, &e, sizeof e);
  return element + sizeof e;
}

/* The header is 1 for an interior, else 0. */
LocusElementStore PrepareCircleElements(SketchObject* traced, uint8_t* elementData, int32_t, int32_t) {
  std::memset(elementData, 0, kLocusElementDataSize);
  int32_t interior = traced && traced->kind == kKindCircleInterior ? 1 : 0;
  std::memcpy(elementData, &interior, sizeof interior);
  return StoreCircleElement;
}

/*
** Each defined element is the circle of its rectangle: the centre its middle
** (floored halves), the radius right - centre x. A point 4 or more pixels
** outside the rectangle is passed over; otherwise it hits within the radius
** plus 4, and for circles (not interiors) beyond the radius minus 4.
*/
int HitCircleElements(const LocusElementSpan* span, Point16 point) {
  int32_t interior = 0;
  if (span->header) std::memcpy(&interior, span->header, sizeof interior);
  for (int32_t i = 0; i < span->count; ++i) {
    CircleElement e;
    std::memcpy(&e, span->elements + static_cast<size_t>(i) * span->stride, sizeof e);
    if (!e.defined) continue;
    const Rect16& b = e.bounds;
    if (point.x <= b.left - 4 || point.x >= b.right + 4 || point.y <= b.top - 4 || point.y >= b.bottom + 4) continue;
    int64_t cx = (static_cast<int64_t>(b.left) + b.right) >> 1, cy = (static_cast<int64_t>(b.top) + b.bottom) >> 1;
    int64_t r = b.right - cx;
    int64_t d = (point.x - cx) * (point.x - cx) + (point.y - cy) * (point.y - cy);
    if (d < (r + 4) * (r + 4) && (interior || d > (r - 4) * (r - 4))) return 1;
  }
  return 0;
}

}  // namespace

const LocusElementDescriptor kCircleLocusElements = {
    .sampleSize = CircleSampleSize,
    .prepare = PrepareCircleElements,
    .hitTest = HitCircleElements,
    .inRectangle = nullptr,
    .countFactor = 8,
    .quarterType = 16,  // circle interiors
};

// --- Public entries ------------------------------------------------------------------------

void UpdateCircleScreenGeometry(SketchObject* circle) {
  CircleKindData* c = Data(circle);
  if (!std::isfinite(c->cx) || !std::isfinite(c->cy) || !std::isfinite(c->radius)) {
    circle->defined = 0;
    return;
  }
  c->sx = ScreenCoordinate(c->cx);
  c->sy = ScreenCoordinate(c->cy);
  c->sr = ScreenCoordinate(c->radius);
  circle->bounds = {Clamp16(int64_t{c->sx} - c->sr), Clamp16(int64_t{c->sy} - c->sr),
                    Clamp16(int64_t{c->sx} + c->sr + 1), Clamp16(int64_t{c->sy} + c->sr + 1)};
}

bool PointInCircleBand(Point16 centre, int32_t radius, Point16 point) {
  const int64_t dx = int64_t{point.x} - centre.x, dy = int64_t{point.y} - centre.y, r = radius;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const int64_t estimate = ax + ay - std::min(ax, ay) / 2;
  if (estimate < r - kCircleHitBand || estimate > 9 * (r + kCircleHitBand)) return false;
  const int64_t d = dx * dx + dy * dy;
  return (r - kCircleHitBand) * (r - kCircleHitBand) <= d && d <= (r + kCircleHitBand) * (r + kCircleHitBand);
}

int HitCircle(SketchObject* circle, PointD point) {
  const CircleKindData* c = Data(circle);
  return PointInCircleBand({c->sx, c->sy}, c->sr, ScreenPoint(point));
}

int HitCircleInterior(SketchObject* interior, PointD point) {
  int64_t dx, dy;
  ScreenOffsets(interior, point, &dx, &dy);
  const int64_t r = Data(interior)->sr;
  return dx * dx + dy * dy < r * r;
}

void InstallCircleKinds() {
  for (int32_t k : {kKindCircle, kKindCircleInterior}) {
    ObjectKind* kind = MutableObjectKind(k);
    kind->recordSize = KindRecordSize<CircleKindData>();
    kind->drawScaled = DrawCircleScaled;
    kind->hitTest = k == kKindCircle ? HitCircle : HitCircleInterior;
    kind->inRectangle = CircleInRectangle;
    kind->streamGeometry = StreamCircleGeometry;
    kind->mapGeometry = MapCircle;
    kind->labelFollowsGeometry = LabelAlwaysFollowsGeometry;
  }

  // clang-format off
  //   construction code         compute
  static constexpr struct { int32_t code; ConstructionComputeFn compute; } kComputes[] = {
    {kCodeCircleByPoint,     ComputeCircleByPoints},
    {kCodeCircleByRadius,    ComputeCircleByRadius},
    {kCodeCircleInterior,    ComputeCircleInterior},
  };
  // clang-format on
  for (const auto& row : kComputes) RegisterConstructionCompute(row.code, row.compute);
}
