// Straight objects (kind 2) and axes (kind 9): kind-table entries, the
// compute functions of their constructions, and the straight row of the
// locus elements.
#include "kinds/geometry/straights.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/base/plane_geometry.h"
#include "core/base/screen_pairs.h"
#include "core/base/screen_rects.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/data/object_values.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/geometry/intersections.h"
#include "text/labels/auto_labels.h"

static_assert(std::endian::native == std::endian::little,
              "stored doubles are little-endian and are moved as the memory holds them");

namespace {

constexpr Rect16 kClipRect = {-kStraightClipLimit, -kStraightClipLimit, kStraightClipLimit, kStraightClipLimit};
constexpr int16_t kBoundsGrowth = 2;          // the bounds around the drawn segment
constexpr int16_t kHitGrowth = 4;             // the hit rectangle around it: the 4-pixel band everywhere
constexpr uint32_t kStraightGeometryBytes = 4 * sizeof(double);  // x1, y1, x2, y2
constexpr uint32_t kAxisFlagStoredBytes = 2;
constexpr double kBisectorArm = 9000;         // squared length of the bisector's arms
constexpr double kStraightAngle = 0.01;       // the bisector's middle this near the vertex: a straight angle
constexpr int32_t kUserLabelOrigin = 7;       // label origins from 7 on are given by the user

enum StraightForm { kFormSegment, kFormRay, kFormLine };

/* How the object reaches: axes are lines; straight objects follow the path of their type. */
StraightForm FormOf(const SketchObject* object) {
  if (object->kind == kKindAxis) return kFormLine;
  const TypeRow* row = GetTypeRow(object->type);
  switch (row ? row->pathType : kPathLine) {
    case kPathSegment: return kFormSegment;
    case kPathRay: return kFormRay;
    default: return kFormLine;
  }
}

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

Rect16 RectOfPoints(Point16 a, Point16 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

/* Grows r by d on every side, kept within 16 bits. */
Rect16 Grown(Rect16 r, int32_t d) {
  return {Clamp16(r.left - d), Clamp16(r.top - d), Clamp16(r.right + d), Clamp16(r.bottom + d)};
}

// For each type of the TypeHierarchy, whether its path is a segment: the
// table of types is constant, so this is FormOf's answer for a straight
// object of the type without the call to look the type's row up. Filled when
// the kinds are installed, before any compute of them can run.
bool g_segmentPathType[kTypeCount];

void FillSegmentPathTypes() {
  for (int32_t t = 0; t < kTypeCount; ++t) {
    const TypeRow* row = GetTypeRow(t);
    g_segmentPathType[t] = row && row->pathType == kPathSegment;
  }
}

/* FormOf(object) == kFormSegment, from the table. */
inline bool IsSegmentForm(const SketchObject* object) {
  return object->kind == kKindStraight && static_cast<uint32_t>(object->type) < static_cast<uint32_t>(kTypeCount) &&
         g_segmentPathType[object->type];
}

Rect16 DrawnRect(const Point16 (&drawn)[2]) { return RectOfPoints(drawn[0], drawn[1]); }

/* UpdateStraightExtent of defining points known to be finite (below, beside it). */
void UpdateFiniteStraightExtent(SketchObject* object);

/* Sets the defining points and recomputes the extent; the object is defined unless they coincide or are not finite. */
int SetDefiningPoints(SketchObject* object, PointD a, PointD b) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
    object->defined = 0;  // the last geometry stays
    return 0;
  }
  LineRecord& line = KindData<StraightKindData>(object)->line;
  line.x1 = a.x;
  line.y1 = a.y;
  line.x2 = b.x;
  line.y2 = b.y;
  object->defined = 1;
  UpdateFiniteStraightExtent(object);
  return object->defined;
}

int Undefined(SketchObject* object) {
  object->defined = 0;
  return 0;
}

// --- Compute functions -------------------------------------------------------------

using screen_pairs::Pair;
using screen_pairs::PairInt;
using screen_pairs::Quad16;
using screen_pairs::QuadInt;
using screen_pairs::ScreenPairWithin;
using screen_pairs::NarrowWithin16;
using screen_pairs::WithinScreenLimits;

/*
** The drawn ends, defining bounds and bounds of a segment whose ends lie
** WithinScreenLimits: the ends in screen pixels, the rectangle of their
** sides' minima and maxima, and that rectangle grown by kBoundsGrowth.
*/
inline void SetSegmentScreenPart(SketchObject* object, Point16 (&drawn)[2], Pair a, Pair b) {
  const QuadInt wide = __builtin_shufflevector(ScreenPairWithin(a), ScreenPairWithin(b), 0, 1, 2, 3);
  const Quad16 ends = NarrowWithin16(wide);  // the ends lie within the limits
  const Quad16 swapped = __builtin_shufflevector(ends, ends, 2, 3, 0, 1);
  const Quad16 low = ends < swapped ? ends : swapped, high = ends < swapped ? swapped : ends;
  const Quad16 firstHalf = {-1, -1, 0, 0};
  const Quad16 defining = (low & firstHalf) | (high & ~firstHalf);  // left, top from the minima; right, bottom the maxima
  const Quad16 grown = defining + Quad16{-kBoundsGrowth, -kBoundsGrowth, kBoundsGrowth, kBoundsGrowth};
  static_assert(sizeof drawn == sizeof ends && sizeof(Rect16) == sizeof ends);
  std::memcpy(drawn, &ends, sizeof ends);
  std::memcpy(&object->definingBounds, &defining, sizeof defining);
  std::memcpy(&object->bounds, &grown, sizeof grown);
}

/*
** SetDefiningPoints of a segment (a straight object whose type's path is a
** segment) with both ends inside the screen limits, in one pass: every
** value is made from the ends as they lie in registers, none read back from
** the record just written (UpdateFiniteStraightExtent reads the four
** doubles back in pairs after they were stored one by one, which the
** processor cannot forward). Ends inside the limits are finite, and each
** becomes floor(v + 0.5) with no test of the limits again. Each value comes
** from the same operations in the same order as the general form, so the
** record is the same bit for bit (a test compares both over random ends).
*/
[[gnu::always_inline]] inline int SetSegmentOnScreen(SketchObject* object, PointD a, PointD b) {
  StraightKindData* d = KindData<StraightKindData>(object);
  LineRecord& l = d->line;
  const double dx = b.x - a.x, dy = b.y - a.y;
  l.x1 = a.x;
  l.y1 = a.y;
  l.x2 = b.x;
  l.y2 = b.y;
  l.dx = dx;
  l.dy = dy;
  if (dx == 0 && dy == 0) return Undefined(object);
  object->defined = 1;
  l.slope = dy / dx;
  d->hitTerm = 16 * (dx * dx + dy * dy);
  SetSegmentScreenPart(object, d->drawn, Pair{a.x, a.y}, Pair{b.x, b.y});
  return 1;
}

/*
** Constructions 2, 67 and 68: the segment, line or ray from parent 0 through
** parent 1. A segment with both ends inside the screen limits (the common
** case, and the one a drag moves by the thousand) takes the one-pass form;
** any other end, and lines and rays, the general one.
*/
int ComputeStraightFromPoints(SketchObject* object, SketchObject* const* parents) {
  // The form first, so that its loads do not wait behind the ends held in registers.
  const bool segment = IsSegmentForm(object);
  PointD a, b;
  if (!PointPosition(parents[0], &a) || !PointPosition(parents[1], &b)) return Undefined(object);
  if (segment && WithinScreenLimits(a.x) && WithinScreenLimits(a.y) && WithinScreenLimits(b.x) &&
      WithinScreenLimits(b.y)) {
    return SetSegmentOnScreen(object, a, b);
  }
  return SetDefiningPoints(object, a, b);
}

/* Construction 5: through the point P (parent 0), across the straight object's direction d. */
int ComputePerpendicular(SketchObject* object, SketchObject* const* parents) {
  PointD p;
  LineRecord line;
  if (!PointPosition(parents[0], &p) || !GetLineGeometry(parents[1], &line, nullptr, nullptr)) {
    return Undefined(object);
  }
  return SetDefiningPoints(object, {p.x + line.dy / 2, p.y - line.dx / 2}, {p.x - line.dy / 2, p.y + line.dx / 2});
}

/* Construction 6: through P along d, from P - d / 2 to P + d / 2. */
int ComputeParallel(SketchObject* object, SketchObject* const* parents) {
  PointD p;
  LineRecord line;
  if (!PointPosition(parents[0], &p) || !GetLineGeometry(parents[1], &line, nullptr, nullptr)) {
    return Undefined(object);
  }
  return SetDefiningPoints(object, {p.x - line.dx / 2, p.y - line.dy / 2}, {p.x + line.dx / 2, p.y + line.dy / 2});
}

/*
** Construction 7: the ray from the vertex B (parent 1) halving the angle
** from A to C. Both arms are scaled to the length sqrt(9000) and the ray
** runs through the middle of their ends; an arm of length 0 or a straight
** angle (the middle within 0.01 of B) leaves it undefined.
*/
int ComputeBisector(SketchObject* object, SketchObject* const* parents) {
  PointD a, b, c;
  if (!PointPosition(parents[0], &a) || !PointPosition(parents[1], &b) || !PointPosition(parents[2], &c)) {
    return Undefined(object);
  }
  if (PointsEqual(a, b) || PointsEqual(c, b)) return Undefined(object);
  double ab = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
  double cb = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
  double fa = std::sqrt(kBisectorArm / ab), fc = std::sqrt(kBisectorArm / cb);
  PointD armA{b.x + (a.x - b.x) * fa, b.y + (a.y - b.y) * fa};
  PointD armC{b.x + (c.x - b.x) * fc, b.y + (c.y - b.y) * fc};
  PointD m{(armA.x + armC.x) / 2, (armA.y + armC.y) / 2};
  if (!(std::fabs(m.x - b.x) > kStraightAngle || std::fabs(m.y - b.y) > kStraightAngle)) return Undefined(object);
  return SetDefiningPoints(object, b, m);
}

/*
** The axis from its origin and pixels per unit: defined only for a finite
** pixels per unit above 0, with its defining points 100 on each side of the
** origin along the axis.
*/
int SetAxis(SketchObject* axis, PointD origin, double pixelsPerUnit) {
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit) || !std::isfinite(origin.x) || !std::isfinite(origin.y)) {
    return Undefined(axis);
  }
  AxisKindData* data = KindData<AxisKindData>(axis);
  data->originX = origin.x;
  data->originY = origin.y;
  data->pixelsPerUnit = pixelsPerUnit;
  const double d = kAxisOffsetToDefiningPoints;
  return data->horizontal ? SetDefiningPoints(axis, {origin.x - d, origin.y}, {origin.x + d, origin.y})
                          : SetDefiningPoints(axis, {origin.x, origin.y - d}, {origin.x, origin.y + d});
}

/* Construction 62: one unit is the unit point's offset from the origin along the axis. */
int ComputeAxisFromUnitPoint(SketchObject* axis, SketchObject* const* parents) {
  PointD origin, unit;
  if (!PointPosition(parents[0], &origin) || !PointPosition(parents[1], &unit)) return Undefined(axis);
  double ppu = KindData<AxisKindData>(axis)->horizontal ? unit.x - origin.x : origin.y - unit.y;
  return SetAxis(axis, origin, ppu);
}

/*
** Construction 63: one unit is a segment's length or a distance value in
** the page's distance unit. The value is converted before it is checked, so
** a value that overflows to infinity in sketch units leaves the axis
** undefined.
*/
int ComputeAxisFromDistance(SketchObject* axis, SketchObject* const* parents) {
  PointD origin;
  if (!PointPosition(parents[0], &origin)) return Undefined(axis);
  double ppu;
  if (parents[1]->kind == kKindStraight) {
    const LineRecord& line = KindData<StraightKindData>(parents[1])->line;
    ppu = std::sqrt(line.dx * line.dx + line.dy * line.dy);
  } else {
    double value;
    if (!ObjectValue(parents[1], &value) || !std::isfinite(value)) return Undefined(axis);
    ppu = UnitToPixels(value, CurrentPageUnits().distanceUnit);
  }
  return SetAxis(axis, origin, ppu);
}

/* Construction 64: an axis of a unit circle, one unit its radius, from its centre. */
int ComputeAxisFromUnitCircle(SketchObject* axis, SketchObject* const* parents) {
  const SketchObject* circle = parents[0];
  if (circle->kind != kKindCircle && circle->kind != kKindCircleInterior) return Undefined(axis);
  const CircleKindData* c = KindData<CircleKindData>(circle);
  return SetAxis(axis, {c->cx, c->cy}, c->radius);
}

// --- Kind-table entries --------------------------------------------------------------

/*
** Within 4 pixels of the line through the defining points, inside the drawn
** segment grown by 4 pixels: so the band is 4 pixels wide along horizontal
** and vertical objects as along any other, and a segment or ray is hit up
** to 4 pixels past its drawn ends.
*/
int HitStraight(SketchObject* object, PointD point) {
  if (!object->defined) return 0;
  const StraightKindData* d = KindData<StraightKindData>(object);
  Point16 p = ScreenPoint(point);
  if (!PointInRect(p, Grown(DrawnRect(d->drawn), kHitGrowth))) return 0;
  const LineRecord& l = d->line;
  double cross = l.dx * (p.y - l.y1) - l.dy * (p.x - l.x1);
  return d->hitTerm > cross * cross;
}

/* The drawn segment meets the marquee rectangle. */
int StraightInRectangle(const Rect16* rect, SketchObject* object) {
  const Point16* drawn = KindData<StraightKindData>(object)->drawn;
  return SegmentMeetsRect(*rect, drawn[0], drawn[1]);
}

SketchObject* LiveTargetObject(const TransferContext* context) {
  const TransferEnd& target = context->target;
  if (context->operation == kTransferMeasure || target.form != kFormLive) return nullptr;
  if (target.addressing != kAddressObject && target.addressing != 1) return nullptr;
  return static_cast<SketchObject*>(target.base);
}

/* The geometry stream of kind 2 (chunk 2202, undo, copies): x1, y1, x2, y2, 32 bytes. */
ResultCode StreamStraightGeometry(TransferContext* context) {
  ResultCode running = kResultOk;
  if (CheckRecordLength(context, &running, kStraightGeometryBytes, kStraightGeometryBytes)) return running;
  MergeError(&running, TransferField(context, nullptr, kKindDataOffset, kStraightGeometryBytes,
                                     kStraightGeometryBytes, nullptr));
  if (SketchObject* object = LiveTargetObject(context); object && !IsFatalError(running)) {
    UpdateStraightExtent(object);
  }
  return running;
}

/* The image of a straight object or an axis: both defining points mapped (count 2). */
int MapStraight(const SketchObject* source, SketchObject* image, const void* argument, GeometryMapFn map) {
  if (!map) return 0;
  const LineRecord& from = KindData<StraightKindData>(source)->line;
  PointD ends[2] = {{from.x1, from.y1}, {from.x2, from.y2}};
  map(ends, ends, 2, argument);
  LineRecord& to = KindData<StraightKindData>(image)->line;
  to.x1 = ends[0].x;
  to.y1 = ends[0].y;
  to.x2 = ends[1].x;
  to.y2 = ends[1].y;
  UpdateStraightExtent(image);
  return 1;
}

double ToOutput(double v, int16_t offset) { return (v + offset) * g_outputState.outputScale; }

void ScaleDefiningPoints(SketchObject* object) {
  LineRecord& l = KindData<StraightKindData>(object)->line;
  l.x1 = ToOutput(l.x1, g_outputState.originX);
  l.y1 = ToOutput(l.y1, g_outputState.originY);
  l.x2 = ToOutput(l.x2, g_outputState.originX);
  l.y2 = ToOutput(l.y2, g_outputState.originY);
}

/*
** Printing and pictures: the defining points (and, for an axis, the origin
** and the unit) at the output scale, the extent recomputed so ticks are laid
** out again, the renderer called, then every field put back as it was.
*/
template <class Data>
void DrawStraightAtOutputScale(DrawPort* port, SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  Data saved;
  std::memcpy(&saved, KindData<Data>(object), sizeof saved);  // every byte, so it goes back exactly
  Rect16 bounds = object->bounds, defining = object->definingBounds;
  int32_t defined = object->defined;
  ScaleDefiningPoints(object);
  if constexpr (std::is_same_v<Data, AxisKindData>) {
    AxisKindData* axis = KindData<AxisKindData>(object);
    axis->originX = ToOutput(axis->originX, g_outputState.originX);
    axis->originY = ToOutput(axis->originY, g_outputState.originY);
    axis->pixelsPerUnit *= g_outputState.outputScale;
  }
  UpdateStraightExtent(object);
  if (object->defined && kind && kind->draw) kind->draw(port, object);
  std::memcpy(KindData<Data>(object), &saved, sizeof saved);
  object->bounds = bounds;
  object->definingBounds = defining;
  object->defined = defined;
}

void DrawStraightScaled(DrawPort* port, SketchObject* object, const PrintSettings*) {
  DrawStraightAtOutputScale<StraightKindData>(port, object);
}

void DrawAxisScaled(DrawPort* port, SketchObject* axis, const PrintSettings*) {
  DrawStraightAtOutputScale<AxisKindData>(port, axis);
}

/*
** The axis's kind data at creation: the horizontal flag is the creation
** argument (a number travelling as the pointer's value; while stored
** objects are read, the kind data read), and an axis whose label the user
** did not give is called "x" or "y". A null object releases an argument no
** object took: there is nothing to release.
*/
int InitAxis(SketchObject* axis, void* creationArgument) {
  if (!axis) return 1;
  AxisKindData* data = KindData<AxisKindData>(axis);
  if (ReadingStoredObjects(CurrentPage())) {
    const auto* stored = static_cast<const AxisKindData*>(creationArgument);
    data->horizontal = stored && stored->horizontal ? 1 : 0;
  } else {
    data->horizontal = reinterpret_cast<intptr_t>(creationArgument) != 0 ? 1 : 0;
  }
  if (axis->label.origin < kUserLabelOrigin) {
    // An automatic label of the strength of a sequence letter: showing the
    // label keeps the name instead of drawing the next letter.
    StoreLabelText(axis, data->horizontal ? "x" : "y");
    axis->label.origin = kLabelLetter;
  }
  return 1;
}

/* The horizontal flag: 4 bytes in memory, 2 stored; any nonzero stored value reads as 1. */
ResultCode ConvertAxisFlag(void* destination, const void* source, int32_t direction, const TransferEnd*) {
  if (direction == 0) {
    int32_t flag;
    std::memcpy(&flag, source, sizeof flag);
    uint16_t stored = flag != 0 ? 1 : 0;
    std::memcpy(destination, &stored, sizeof stored);
  } else {
    uint16_t stored;
    std::memcpy(&stored, source, sizeof stored);
    int32_t flag = stored != 0 ? 1 : 0;
    std::memcpy(destination, &flag, sizeof flag);
  }
  return kResultOk;
}

/* The axis's kind-data stream (chunk 2309): its horizontal flag. */
ResultCode StreamAxisData(TransferContext* context) {
  ResultCode running = kResultOk;
  if (CheckRecordLength(context, &running, kAxisFlagStoredBytes, kAxisFlagStoredBytes)) return running;
  MergeError(&running, TransferField(context, nullptr, kKindDataOffset + offsetof(AxisKindData, horizontal),
                                     sizeof(int32_t), kAxisFlagStoredBytes, ConvertAxisFlag));
  return running;
}

// --- Locus elements -------------------------------------------------------------------

int32_t StraightSampleSize(const SketchObject*, int32_t) { return sizeof(StraightElement); }

/* {drawn endpoints, defined}; while printing the sampled copy is first taken to the output scale. */
uint8_t* StoreStraightElement(SketchObject* object, uint8_t* element, double) {
  if (g_outputState.outputFlag) {
    ScaleDefiningPoints(object);
    UpdateStraightExtent(object);
  }
  const Point16* drawn = KindData<StraightKindData>(object)->drawn;
  StraightElement e{drawn[0].x, drawn[0].y, drawn[1].x, drawn[1].y, object->defined ? 1 : 0};
  std::memcpy(element, &e, sizeof e);
  return element + sizeof e;
}

/* The header is the traced object's type. */
LocusElementStore PrepareStraightElements(SketchObject* traced, uint8_t* elementData, int32_t, int32_t) {
  std::memset(elementData, 0, kLocusElementDataSize);
  int32_t type = traced ? traced->type : 0;
  std::memcpy(elementData, &type, sizeof type);
  return StoreStraightElement;
}

StraightElement StraightElementAt(const LocusElementSpan& span, int32_t i) {
  StraightElement e;
  std::memcpy(&e, span.elements + static_cast<size_t>(i) * span.stride, sizeof e);
  return e;
}

int HitStraightElements(const LocusElementSpan* span, Point16 point) {
  for (int32_t i = 0; i < span->count; ++i) {
    StraightElement e = StraightElementAt(*span, i);
    if (e.defined && PointNearSegment16(point, {e.x1, e.y1}, {e.x2, e.y2})) return 1;
  }
  return 0;
}

int StraightElementsInRectangle(const LocusElementSpan* span, const Rect16* rect) {
  for (int32_t i = 0; i < span->count; ++i) {
    StraightElement e = StraightElementAt(*span, i);
    if (e.defined && SegmentMeetsRect(*rect, {e.x1, e.y1}, {e.x2, e.y2})) return 1;
  }
  return 0;
}

}  // namespace

const LocusElementDescriptor kStraightLocusElements = {
    .sampleSize = StraightSampleSize,
    .prepare = PrepareStraightElements,
    .hitTest = HitStraightElements,
    .inRectangle = StraightElementsInRectangle,
    .countFactor = 8,
    .quarterType = -1,
};

// --- Public entries ------------------------------------------------------------------------

const LineRecord* LineData(const SketchObject* object) {
  if (!object) return nullptr;
  return KindDataOf<LineRecord>(object, object->kind == kKindAxis ? kKindAxis : kKindStraight);
}

LineRecord* MutableLineData(SketchObject* object) { return const_cast<LineRecord*>(LineData(object)); }

bool StraightLinePoints(const SketchObject* object, PointD* first, PointD* second) {
  const LineRecord* line = LineData(object);
  if (!line) return false;
  *first = {line->x1, line->y1};
  *second = {line->x2, line->y2};
  return true;
}

void UpdateStraightExtent(SketchObject* object) {
  const LineRecord& l = KindData<StraightKindData>(object)->line;
  if (!std::isfinite(l.x1) || !std::isfinite(l.y1) || !std::isfinite(l.x2) || !std::isfinite(l.y2)) {
    object->defined = 0;
    return;
  }
  UpdateFiniteStraightExtent(object);
}

namespace {

void UpdateFiniteStraightExtent(SketchObject* object) {
  StraightKindData* d = KindData<StraightKindData>(object);
  LineRecord& l = d->line;
  l.dx = l.x2 - l.x1;
  l.dy = l.y2 - l.y1;
  if (l.dx == 0 && l.dy == 0) {
    object->defined = 0;
    return;
  }
  l.slope = l.dy / l.dx;
  d->hitTerm = 16 * (l.dx * l.dx + l.dy * l.dy);

  const PointD a{l.x1, l.y1}, b{l.x2, l.y2};
  const Point16 sa = ScreenPoint(a), sb = ScreenPoint(b);
  const Rect16 defining = RectOfPoints(sa, sb);
  object->definingBounds = defining;
  const StraightForm form = FormOf(object);
  if (form == kFormSegment) {  // never an axis: axes are lines
    // Screen coordinates lie within +-30000, so the grown bounds need no clamp.
    d->drawn[0] = sa;
    d->drawn[1] = sb;
    object->bounds = {static_cast<int16_t>(defining.left - kBoundsGrowth),
                      static_cast<int16_t>(defining.top - kBoundsGrowth),
                      static_cast<int16_t>(defining.right + kBoundsGrowth),
                      static_cast<int16_t>(defining.bottom + kBoundsGrowth)};
    return;
  }
  Point16 first = sa, second = sb;
  switch (form) {
    case kFormLine:
      ClipLineToRect(a, b, l.slope, kClipRect, &first);
      ClipLineToRect(b, a, l.slope, kClipRect, &second);
      break;
    case kFormRay:
      ClipLineToRect(a, b, l.slope, kClipRect, &second);
      break;
    case kFormSegment:
      break;
  }
  d->drawn[0] = first;
  d->drawn[1] = second;
  object->bounds = RectOfPoints(first, second);
  if (object->kind != kKindAxis) {
    object->bounds = Grown(object->bounds, kBoundsGrowth);
    return;
  }
  AxisTickSpacing(object);
  const DisplayMetrics& m = g_displayMetrics;
  Rect16 r = Grown(object->bounds, std::max<int32_t>(kBoundsGrowth, m.ThickPenWidth));
  if (r.bottom - r.top > r.right - r.left) {
    r.left = Clamp16(r.left - (m.NumberTextWidth + m.LabelGap));  // room for the numbers on the left
  } else {
    r.bottom = Clamp16(r.bottom + m.NumberTextHeight + m.LabelGap);  // and below
  }
  object->bounds = r;
}

}  // namespace

void AxisTickSpacing(SketchObject* axis) {
  AxisKindData* data = KindData<AxisKindData>(axis);
  TickCycle c = TickSpacingCycle(data->pixelsPerUnit, g_displayMetrics.TickSpacingMinimum);
  data->tickSpacing = c.spacing;
  data->tickGroup = c.position == 2 ? 2 : 5;
  data->labelInterval = !data->horizontal ? 10 : c.position == 1 ? 25 : 20;
}

bool AxisUnitPoint(const SketchObject* axis, SketchObject** point) {
  if (!axis || axis->kind != kKindAxis || axis->constructionCode != kCodeAxisFromUnitPoint) return false;
  SketchObject* unit = ParentAt(axis, 1);
  if (!unit) return false;
  switch (unit->constructionCode) {
    case kCodeUnitPointX:
    case kCodeUnitPointY:
    case kCodeSecondUnitPoint1:
    case kCodeSecondUnitPoint2:
    case kCodeSecondUnitPoint4:
      *point = unit;
      return true;
    default:
      return false;
  }
}

bool HitAxisTickNumber(const SketchObject* axis, PointD point, double* value, double* offset) {
  const AxisKindData* a = KindDataOf<AxisKindData>(axis, kKindAxis);
  if (!a) return false;
  const DisplayMetrics& m = g_displayMetrics;
  const Point16 p = ScreenPoint(point);
  const double along = a->horizontal ? p.x - a->originX : p.y - a->originY;
  const double labelSpacing = a->labelInterval * a->tickSpacing;
  if (!(labelSpacing > 0) || !std::isfinite(labelSpacing)) return false;
  const double k = std::floor(along / labelSpacing + 0.5);
  if (offset) *offset = along;
  if (k == 0 || !std::isfinite(k)) return false;
  if (value) *value = k * labelSpacing / a->pixelsPerUnit;
  const double distance = std::fabs(k * labelSpacing - along);
  if (a->horizontal) return distance < m.NumberTextWidth / 4;
  if (!(distance < (m.NumberTextHeight + m.LabelGap) / 2)) return false;
  if (std::fabs(k) > 100) return true;
  return p.x > axis->bounds.left + m.NumberTextWidth / 3;
}

void InstallStraightKinds() {
  FillSegmentPathTypes();
  ObjectKind* straight = MutableObjectKind(kKindStraight);
  straight->recordSize = KindRecordSize<StraightKindData>();
  straight->drawScaled = DrawStraightScaled;
  straight->hitTest = HitStraight;
  straight->inRectangle = StraightInRectangle;
  straight->streamGeometry = StreamStraightGeometry;
  straight->mapGeometry = MapStraight;
  straight->labelFollowsGeometry = LabelAlwaysFollowsGeometry;

  ObjectKind* axis = MutableObjectKind(kKindAxis);
  axis->recordSize = KindRecordSize<AxisKindData>();
  axis->drawScaled = DrawAxisScaled;
  axis->hitTest = HitStraight;
  axis->inRectangle = StraightInRectangle;
  axis->initData = InitAxis;
  axis->mapGeometry = MapStraight;
  axis->streamKindData = StreamAxisData;
  axis->labelFollowsGeometry = LabelAlwaysFollowsGeometry;

  // clang-format off
  //   construction code              compute
  static constexpr struct { int32_t code; ConstructionComputeFn compute; } kComputes[] = {
    {kCodeSegment,               ComputeStraightFromPoints},
    {kCodeLine,                  ComputeStraightFromPoints},
    {kCodeRay,                   ComputeStraightFromPoints},
    {kCodePerpendicular,         ComputePerpendicular},
    {kCodeParallel,              ComputeParallel},
    {kCodeAngleBisector,         ComputeBisector},
    {kCodeAxisFromUnitPoint,     ComputeAxisFromUnitPoint},
    {kCodeAxisFromUnitDistance,  ComputeAxisFromDistance},
    {kCodeAxisOfUnitCircle,      ComputeAxisFromUnitCircle},
  };
  // clang-format on
  for (const auto& row : kComputes) RegisterConstructionCompute(row.code, row.compute);
}
