// Points (kind 1): their kind-table entries, the compute functions of every
// construction whose object is a point, and the point row of the locus
// elements.
#include "kinds/geometry/points.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/base/screen_pairs.h"
#include "core/base/screen_rects.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/coords/grid_snap.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/iterated_image_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/data/object_values.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/geometry/intersections.h"
#include "kinds/paths/path_table.h"
#include "text/labels/auto_labels.h"

static_assert(std::endian::native == std::endian::little,
              "stored doubles are little-endian and are moved as the memory holds them");

namespace {

constexpr int32_t kTypeUnitPoint = 35;
constexpr uint32_t kPointGeometryBytes = 2 * sizeof(double);  // x then y
constexpr int32_t kDistanceWords = 2;                        // a unit point's own distance: one double
constexpr int32_t kCoordinateWords = 4;                      // a plotted point's two coordinates

using screen_pairs::Pair;
using screen_pairs::PairInt;
using screen_pairs::PairOf;
using screen_pairs::Quad16;
using screen_pairs::QuadInt;
using screen_pairs::ScreenPairWithin;
using screen_pairs::NarrowWithin16;
using screen_pairs::WithinScreenLimits;

int32_t PointRadius() { return g_displayMetrics.PointMetric; }

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }

PointD PositionOf(const SketchObject* point) {
  const PointKindData* p = KindData<PointKindData>(point);
  return {p->x, p->y};
}

/* The position, x then y, in one store (StorePointPosition). */
void SetPosition(SketchObject* point, PointD at) { StorePointPosition(KindData<PointKindData>(point), at.x, at.y); }

bool HasOwnParameter(const SketchObject* point) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(point->constructionCode);
  return row && (row->flags & kCcOwnParameter);
}

// A point radius up to this keeps every side of the bounds within 16 bits,
// since screen coordinates lie within plus or minus kScreenLimit.
constexpr int32_t kUnclampedRadius = INT16_MAX - kScreenLimit - 1;

/* Whether a point of radius r takes bounds without clamps wherever it lies within the screen limits. */
inline bool UnclampedRadius(int32_t r) { return static_cast<uint32_t>(r) <= static_cast<uint32_t>(kUnclampedRadius); }

/*
** The bounds of a point whose position lies WithinScreenLimits, of an
** UnclampedRadius r: both coordinates converted at once and the four sides
** made in one vector sum, the values of ScreenCoordinate and the sums of
** the one-at-a-time form.
*/
[[gnu::always_inline]] inline void PlaceWithinOnScreen(SketchObject* point, Pair at, int32_t r) {
  const PairInt s = ScreenPairWithin(at);
  const QuadInt sides = __builtin_shufflevector(s, s, 0, 1, 0, 1) + QuadInt{-r, -r, r + 1, r + 1};
  const Quad16 bounds = NarrowWithin16(sides);  // the radius keeps the sides within 16 bits
  static_assert(sizeof bounds == sizeof(Rect16));
  std::memcpy(&point->bounds, &bounds, sizeof bounds);
}

/*
** The screen bounds of a point at a finite position. For any radius the
** metrics give in practice the sides need no clamp; a larger (or negative)
** one takes the clamped form, with the same values.
*/
void PlaceOnScreen(SketchObject* point, PointD at) {
  const int32_t r = PointRadius();
  if (UnclampedRadius(r) && WithinScreenLimits(at.x) && WithinScreenLimits(at.y)) [[likely]] {
    PlaceWithinOnScreen(point, PairOf(at.x, at.y), r);
    return;
  }
  const int32_t sx = ScreenCoordinate(at.x), sy = ScreenCoordinate(at.y);
  if (UnclampedRadius(r)) {
    point->bounds = {static_cast<int16_t>(sx - r), static_cast<int16_t>(sy - r), static_cast<int16_t>(sx + r + 1),
                     static_cast<int16_t>(sy + r + 1)};
    return;
  }
  point->bounds = {Clamp16(sx - r), Clamp16(sy - r), Clamp16(sx + r + 1), Clamp16(sy + r + 1)};
}

/*
** A compute's result: the point at the position, or undefined with its last
** geometry (also for a non-finite one). A position within the screen limits
** (the common case: every moving point's on every frame) is placed in line.
*/
int Place(SketchObject* point, bool ok, PointD at) {
  const int32_t r = PointRadius();
  if (ok && WithinScreenLimits(at.x) && WithinScreenLimits(at.y) && UnclampedRadius(r)) [[likely]] {
    SetPosition(point, at);
    point->defined = 1;
    PlaceWithinOnScreen(point, PairOf(at.x, at.y), r);
    return 1;
  }
  if (!ok || !std::isfinite(at.x) || !std::isfinite(at.y)) {
    point->defined = 0;
    return 0;
  }
  SetPosition(point, at);
  point->defined = 1;
  PlaceOnScreen(point, at);
  return 1;
}

// --- A unit point's own distance ---------------------------------------------------

bool ReadDistance(const SketchObject* point, double* d) {
  PathParameter stored;
  if (!ReadPointParameter(point, kDistanceWords, &stored)) return false;
  *d = stored.t;
  return true;
}

void WriteDistance(SketchObject* point, double d) {
  PathParameter stored{};
  stored.t = d;
  WritePointParameter(point, kDistanceWords, stored);  // short of memory the next compute derives it again
}

/* The origin of an axis, and whether the axis is horizontal; false for anything else. */
bool AxisOrigin(const SketchObject* axis, PointD* origin, bool* horizontal) {
  const AxisKindData* a = KindDataOf<AxisKindData>(axis, kKindAxis);
  if (!a) return false;
  *origin = {a->originX, a->originY};
  *horizontal = a->horizontal != 0;
  return true;
}

/*
** Where a unit point of construction 56, 57, 59 or 61 measures its own
** distance from, and whether along the horizontal: 56 from its origin
** (parent 0) horizontally, 57 vertically; 59 from its parent's origin,
** across its parent's axis; 61 from the axis's origin, across the axis.
*/
bool UnitPointReference(const SketchObject* point, PointD* reference, bool* horizontal) {
  SketchObject* parent = ParentAt(point, 0);
  switch (point->constructionCode) {
    case kCodeUnitPointX:
      *horizontal = true;
      return PointPosition(parent, reference);
    case kCodeUnitPointY:
      *horizontal = false;
      return PointPosition(parent, reference);
    case kCodeSecondUnitPoint2:
      *horizontal = parent && parent->constructionCode == kCodeUnitPointY;
      return parent && PointPosition(ParentAt(parent, 0), reference);
    case kCodeSecondUnitPoint4: {
      bool axisHorizontal = false;
      if (!AxisOrigin(parent, reference, &axisHorizontal)) return false;
      *horizontal = !axisHorizontal;
      return true;
    }
    default:
      return false;
  }
}

PointD AlongAxis(PointD reference, bool horizontal, double d) {
  return horizontal ? PointD{reference.x + d, reference.y} : PointD{reference.x, reference.y - d};
}

// --- Compute functions ---------------------------------------------------------------

/*
** Construction 1: the middle of the parent segment's defining points. A
** straight parent's are read in place; others (a collinear arc) through
** GetLineGeometry.
*/
int ComputeMidpoint(SketchObject* point, SketchObject* const* parents) {
  const SketchObject* parent = parents[0];
  if (parent->kind == kKindStraight || parent->kind == kKindAxis) {
    const LineRecord& l = KindData<StraightKindData>(parent)->line;
    return Place(point, true, {(l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2});
  }
  LineRecord line;
  bool ok = GetLineGeometry(parent, &line, nullptr, nullptr);
  return Place(point, ok, {(line.x1 + line.x2) / 2, (line.y1 + line.y2) / 2});
}

/* Construction 9: the intersection of two straight objects. */
int ComputeStraightStraightIntersection(SketchObject* point, SketchObject* const* parents) {
  LineRecord a, b;
  int32_t typeA = 0, typeB = 0;
  PointD at{};
  bool ok = GetLineGeometry(parents[0], &a, &typeA, nullptr) && GetLineGeometry(parents[1], &b, &typeB, nullptr) &&
            IntersectLines(a, typeA, b, typeB, &at);
  return Place(point, ok, at);
}

/*
** Constructions 11 and 12: a straight object (parent 0) with a circle-like
** object. The preferred selector (+1 for 11, -1 for 12) is tried first and
** the other after it, so when only one intersection lies on the objects both
** constructions give it, and a point whose intersection has left the object
** follows the remaining one.
*/
int ComputeStraightCircleIntersection(SketchObject* point, SketchObject* const* parents) {
  const int32_t which = point->constructionCode == kCodeIntersectStraightCircle1 ? 1 : -1;
  LineRecord line, other;
  int32_t type = 0, otherType = 0;
  PointD at{};
  bool ok = false;
  if (GetLineGeometry(parents[0], &line, &type, nullptr)) {
    if (parents[1]->kind != kKindCircle && GetLineGeometry(parents[1], &other, &otherType, nullptr)) {
      ok = IntersectLines(line, type, other, otherType, &at);  // a degenerate arc
    } else {
      ok = IntersectLineCircle(line, type, parents[1], which, &at) ||
           IntersectLineCircle(line, type, parents[1], -which, &at);
    }
  }
  return Place(point, ok, at);
}

/*
** Constructions 13 and 14: two circle-like objects, either of which may be a
** degenerate (straight) arc. d = +1 for 13, -1 for 14, with the other
** selector as the fallback.
*/
int ComputeCircleCircleIntersection(SketchObject* point, SketchObject* const* parents) {
  const int32_t d = point->constructionCode == kCodeIntersectCircles1 ? 1 : -1;
  LineRecord line[2];
  int32_t type[2] = {0, 0};
  bool straight[2];
  for (int i = 0; i < 2; ++i) {
    straight[i] = parents[i]->kind != kKindCircle && GetLineGeometry(parents[i], &line[i], &type[i], nullptr);
  }
  PointD at{};
  bool ok;
  if (straight[0] && straight[1]) {
    ok = IntersectLines(line[0], type[0], line[1], type[1], &at);
  } else if (straight[0]) {
    ok = IntersectLineCircle(line[0], type[0], parents[1], d, &at) ||
         IntersectLineCircle(line[0], type[0], parents[1], -d, &at);
  } else if (straight[1]) {
    ok = IntersectLineCircle(line[1], type[1], parents[0], -d, &at) ||
         IntersectLineCircle(line[1], type[1], parents[0], d, &at);
  } else {
    ok = IntersectCircles(parents[0], parents[1], d, &at) || IntersectCircles(parents[0], parents[1], -d, &at);
  }
  return Place(point, ok, at);
}

/*
** Construction 15: the path row of parent 0 places the point from its stored
** parameter. A point without one (its record could not be read) takes the
** parameter of its position on the path first, so its value list is never
** read past its end.
*/
int ComputePointOnPath(SketchObject* point, SketchObject* const* parents) {
  const PathRow* row = PathRowOf(parents[0]);
  if (!row) return Place(point, false, {});
  point->defined = 1;
  row->computePoint(parents[0], point);
  if (point->defined) UpdatePointScreenGeometry(point);
  return point->defined;
}

/* Constructions 56 and 57: the origin plus the own distance along x, or minus it along y. */
int ComputeAxisUnitPoint(SketchObject* point, SketchObject* const* parents) {
  PointD origin;
  if (!PointPosition(parents[0], &origin)) return Place(point, false, {});
  double d;
  if (!ReadDistance(point, &d)) {  // a point that lost its distance takes the one of its position
    point->defined = 1;
    RederivePointParameter(point);
    return Place(point, point->defined, PositionOf(point));
  }
  return Place(point, true, AlongAxis(origin, point->constructionCode == kCodeUnitPointX, d));
}

/*
** Constructions 58 to 61: the second unit point, on the axis across its
** parent's. 58 and 59 measure from the parent unit point's origin, 60 and
** 61 from the parent axis's origin; 58 takes the parent unit point's
** distance, 60 one unit of the axis, 59 and 61 their own.
*/
int ComputeSecondUnitPoint(SketchObject* point, SketchObject* const* parents) {
  const int32_t code = point->constructionCode;
  SketchObject* parent = parents[0];
  PointD reference{};
  bool horizontal = false;
  double d = 0;
  if (code == kCodeSecondUnitPoint1 || code == kCodeSecondUnitPoint2) {
    PointD at;
    if (!PointPosition(parent, &at) || !PointPosition(ParentAt(parent, 0), &reference)) {
      return Place(point, false, {});
    }
    horizontal = parent->constructionCode == kCodeUnitPointY;
    // The parent's distance from the origin along its own axis: the vertical
    // unit point lies above its origin, so its distance is origin y - y.
    if (code == kCodeSecondUnitPoint1) d = horizontal ? reference.y - at.y : at.x - reference.x;
  } else {
    bool axisHorizontal = false;
    if (!AxisOrigin(parent, &reference, &axisHorizontal)) return Place(point, false, {});
    horizontal = !axisHorizontal;
    if (code == kCodeSecondUnitPoint3) d = KindData<AxisKindData>(parent)->pixelsPerUnit;
  }
  if ((code == kCodeSecondUnitPoint2 || code == kCodeSecondUnitPoint4) && !ReadDistance(point, &d)) {
    point->defined = 1;
    RederivePointParameter(point);
    return Place(point, point->defined, PositionOf(point));
  }
  return Place(point, true, AlongAxis(reference, horizontal, d));
}

/*
** Constructions 71 to 74: a point plotted on a coordinate system, from the
** two coordinates it keeps (71 rectangular, 72 polar with the angle in
** radians) or from the values of parents 0 and 1 (73 rectangular, 74 polar
** with the angle in the page's angle unit), which must be defined and finite.
*/
int ComputePlottedPoint(SketchObject* point, SketchObject* const* parents) {
  const int32_t code = point->constructionCode;
  const bool fromValues = code == kCodePlotValuesRectangular || code == kCodePlotValuesPolar;
  const bool polar = code == kCodePlotStoredPolar || code == kCodePlotValuesPolar;
  double a, b;
  const SketchObject* system;
  if (fromValues) {
    if (!ObjectValue(parents[0], &a) || !ObjectValue(parents[1], &b) || !std::isfinite(a) || !std::isfinite(b)) {
      return Place(point, false, {});
    }
    if (polar) b = AngleToRadians(b, CurrentPageUnits().angleUnit);
    system = parents[2];
  } else {
    PathParameter stored;
    if (!ReadPointParameter(point, kCoordinateWords, &stored)) return Place(point, false, {});
    std::memcpy(&a, &stored, sizeof a);
    std::memcpy(&b, reinterpret_cast<const uint8_t*>(&stored) + sizeof a, sizeof b);
    system = parents[0];
  }
  const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
  if (!cs) return Place(point, false, {});
  PointD at = polar ? PointD{cs->originX + std::cos(b) * cs->xUnit * a, cs->originY - std::sin(b) * cs->yUnit * a}
                    : PointD{cs->originX + cs->xUnit * a, cs->originY - cs->yUnit * b};
  return Place(point, true, at);
}

/* Construction 19: the deepest image of an iteration of a point, when there is one. */
int ComputeFinalIteratedPoint(SketchObject* point, SketchObject* const* parents) {
  const IteratedImageKindData* image = KindDataOf<IteratedImageKindData>(parents[0], kKindIteratedImage);
  bool ok = image && image->finalDefined;
  return Place(point, ok, ok ? PointD{image->finalX, image->finalY} : PointD{});
}

// --- Kind-table entries ----------------------------------------------------------------

int HitAlways(SketchObject*, PointD) { return 1; }
int InRectangleAlways(const Rect16*, SketchObject*) { return 1; }

/* The live object a transfer moved data into, when it is an object (not a detached field). */
SketchObject* LiveTargetObject(const TransferContext* context) {
  const TransferEnd& target = context->target;
  if (context->operation == kTransferMeasure || target.form != kFormLive) return nullptr;
  if (target.addressing != kAddressObject && target.addressing != 1) return nullptr;
  return static_cast<SketchObject*>(target.base);
}

/*
** The geometry stream (chunk 2201, undo, copies): x then y, 16 bytes. A
** stored record shorter than that is damaged (35), a longer one is read and
** gives notice 4. A live object that received a position gets its screen
** geometry.
*/
ResultCode StreamPointGeometry(TransferContext* context) {
  ResultCode running = kResultOk;
  if (CheckRecordLength(context, &running, kPointGeometryBytes, kPointGeometryBytes)) return running;
  MergeError(&running, TransferField(context, nullptr, kKindDataOffset, kPointGeometryBytes, kPointGeometryBytes,
                                     nullptr));
  if (SketchObject* object = LiveTargetObject(context); object && !IsFatalError(running)) {
    UpdatePointScreenGeometry(object);
  }
  return running;
}

/* The defined flag, and the position when the source has one. */
void CopyPointGeometry(const SketchObject* source, SketchObject* destination) {
  destination->defined = source->defined;
  if (source->defined) {
    SetPosition(destination, PositionOf(source));
    UpdatePointScreenGeometry(destination);
  }
}

/* The image of a point: its position mapped, then the image's own parameter and screen geometry. */
int MapPoint(const SketchObject* source, SketchObject* image, const void* argument, GeometryMapFn map) {
  if (!map) return 0;
  PointD at = PositionOf(source);
  map(&at, &at, 1, argument);
  SetPosition(image, at);
  if (HasOwnParameter(image)) RederivePointParameter(image);
  if (image->defined) UpdatePointScreenGeometry(image);
  return 1;
}

/*
** Printing and pictures: the point is drawn at ((x + offset x) scale,
** (y + offset y) scale) of the output state, then its position, bounds and
** defined flag are put back exactly.
*/
void DrawPointScaled(DrawPort* port, SketchObject* point, const PrintSettings*) {
  const ObjectKind* kind = GetObjectKind(kKindPoint);
  PointKindData saved = *KindData<PointKindData>(point);
  Rect16 savedBounds = point->bounds;
  int32_t savedDefined = point->defined;
  const double s = g_outputState.outputScale;
  SetPosition(point, {(saved.x + g_outputState.originX) * s, (saved.y + g_outputState.originY) * s});
  UpdatePointScreenGeometry(point);
  if (point->defined && kind && kind->draw) kind->draw(port, point);
  *KindData<PointKindData>(point) = saved;
  point->bounds = savedBounds;
  point->defined = savedDefined;
}

// --- Locus elements -------------------------------------------------------------------

/* The output-transformed position while printing, else the position. */
PointD TracedPosition(const SketchObject* point) {
  PointD at = PositionOf(point);
  if (!g_outputState.outputFlag) return at;
  const double s = g_outputState.outputScale;
  return {(at.x + g_outputState.originX) * s, (at.y + g_outputState.originY) * s};
}

bool StrictlyOnScreen(double v) { return v > -kScreenLimit && v < kScreenLimit; }

int32_t PointSampleSize(const SketchObject*, int32_t forImages) {
  return forImages ? static_cast<int32_t>(sizeof(PointImageElement)) : static_cast<int32_t>(sizeof(LocusPointSample));
}

/* Iterated images: {x, y, defined}, clamped; an undefined point writes only its flag. */
uint8_t* StorePointImage(SketchObject* point, uint8_t* element, double) {
  PointImageElement e;
  std::memcpy(&e, element, sizeof e);
  e.defined = point->defined ? 1 : 0;
  if (point->defined) {
    Point16 p = ScreenPoint(TracedPosition(point));
    e.x = p.x;
    e.y = p.y;
  }
  std::memcpy(element, &e, sizeof e);
  return element + sizeof e;
}

/*
** Loci: {x, y, parameter, flag}. A coordinate not strictly inside +-30000
** clears the flag instead of clamping. While printing the sampled object (the
** locus's scratch copy) takes the output position before it is converted.
** The element is written member by member over zeroes (the bytes of a
** zeroed LocusPointSample copied whole): a sample made on the stack and
** copied was read back as one 16-byte load over its 2- and 8-byte member
** stores, which cannot take its bytes from them and waited for them.
*/
uint8_t* StorePointSample(SketchObject* point, uint8_t* element, double parameter) {
  if (g_outputState.outputFlag) SetPosition(point, TracedPosition(point));
  PointD at = PositionOf(point);
  const int32_t state =
      point->defined && StrictlyOnScreen(at.x) && StrictlyOnScreen(at.y) ? kSampleDefined : kSampleUndefined;
  const Point16 p = state ? ScreenPoint(at) : Point16{0, 0};
  std::memset(element, 0, sizeof(LocusPointSample));
  std::memcpy(element + offsetof(LocusPointSample, x), &p.x, sizeof p.x);
  std::memcpy(element + offsetof(LocusPointSample, y), &p.y, sizeof p.y);
  std::memcpy(element + offsetof(LocusPointSample, parameter), &parameter, sizeof parameter);
  std::memcpy(element + offsetof(LocusPointSample, state), &state, sizeof state);
  return element + sizeof(LocusPointSample);
}

LocusElementStore PreparePointElements(SketchObject*, uint8_t* elementData, int32_t, int32_t forImages) {
  std::memset(elementData, 0, kLocusElementDataSize);  // points have no header
  return forImages ? StorePointImage : StorePointSample;
}

/* Screen point and state of element i, for either form. */
void PointElementAt(const LocusElementSpan& span, int32_t i, Point16* at, int32_t* state) {
  const uint8_t* e = span.elements + static_cast<size_t>(i) * span.stride;
  if (span.stride < static_cast<int32_t>(sizeof(LocusPointSample))) {
    PointImageElement image;
    std::memcpy(&image, e, sizeof image);
    *at = {image.x, image.y};
    *state = image.defined ? kSampleDefined : kSampleUndefined;
  } else {
    LocusPointSample s;
    std::memcpy(&s, e, sizeof s);
    *at = {s.x, s.y};
    *state = s.state;
  }
}

/*
** Joined samples (a locus drawn as a curve): an undefined sample breaks the
** chain, a run start hits within the point radius in x and y, a joined
** sample within 4 pixels of the segment from the sample before it. Other
** loci and iterated images: each defined sample's square (sx - R, sy - R,
** sx + R + 1, sy + R + 1).
*/
int HitPointElements(const LocusElementSpan* span, Point16 point) {
  const int32_t r = PointRadius();
  bool havePrevious = false;
  Point16 previous{};
  for (int32_t i = 0; i < span->count; ++i) {
    Point16 at;
    int32_t state;
    PointElementAt(*span, i, &at, &state);
    if (state == kSampleUndefined) {
      havePrevious = false;
      continue;
    }
    if (!span->joined) {
      Rect16 square{Clamp16(at.x - r), Clamp16(at.y - r), Clamp16(at.x + r + 1), Clamp16(at.y + r + 1)};
      if (PointInRect(point, square)) return 1;
      continue;
    }
    if (state == kSampleJoined && havePrevious) {
      if (PointNearSegment16(point, previous, at)) return 1;
    } else if (std::abs(point.x - at.x) <= r && std::abs(point.y - at.y) <= r) {
      return 1;
    }
    previous = at;
    havePrevious = true;
  }
  return 0;
}

/* Joined samples: a joining segment meets the rectangle; otherwise a defined sample lies in it. */
int PointElementsInRectangle(const LocusElementSpan* span, const Rect16* rect) {
  bool havePrevious = false;
  Point16 previous{};
  for (int32_t i = 0; i < span->count; ++i) {
    Point16 at;
    int32_t state;
    PointElementAt(*span, i, &at, &state);
    if (state == kSampleUndefined) {
      havePrevious = false;
      continue;
    }
    if (!span->joined) {
      if (PointInRect(at, *rect)) return 1;
      continue;
    }
    if (state == kSampleJoined && havePrevious && SegmentMeetsRect(*rect, previous, at)) return 1;
    previous = at;
    havePrevious = true;
  }
  return 0;
}

}  // namespace

// The point row of the locus elements.
const LocusElementDescriptor kPointLocusElements = {
    .sampleSize = PointSampleSize,
    .prepare = PreparePointElements,
    .hitTest = HitPointElements,
    .inRectangle = PointElementsInRectangle,
    .countFactor = 16,
    .quarterType = -1,
};

// --- Public entries ------------------------------------------------------------------------

void UpdatePointScreenGeometry(SketchObject* point) {
  PointD at = PositionOf(point);
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
    point->defined = 0;
    return;
  }
  PlaceOnScreen(point, at);
}

void RederivePointParameter(SketchObject* point) {
  SketchObject* parent = ParentAt(point, 0);
  if (!parent || !parent->defined) {
    point->defined = 0;
    return;
  }
  if (point->constructionCode == kCodePointOnPath) {
    const PathRow* row = PathRowOf(parent);
    if (!row) {
      point->defined = 0;
      return;
    }
    PointD projected;
    PathParameter stored{};
    row->project(parent, PositionOf(point), &projected, nullptr, &stored);
    SetPosition(point, projected);
    WritePointParameter(point, row->parameterWords, stored);
    return;
  }
  PointD reference;
  bool horizontal;
  if (!UnitPointReference(point, &reference, &horizontal)) return;
  PointD at = PositionOf(point);
  double d = horizontal ? at.x - reference.x : reference.y - at.y;
  if (!(d >= kMinUnitDistance)) d = kMinUnitDistance;  // a NaN distance too
  SetPosition(point, AlongAxis(reference, horizontal, d));
  WriteDistance(point, d);
}

void SetPointValue(SketchObject* point, double x, double y, int32_t defined, const double* parameter,
                   int32_t updateLabel) {
  if (!MutablePointData(point)) return;
  SetPosition(point, {x, y});
  point->defined = defined;
  if (point->constructionCode == kCodePointOnPath) {
    SketchObject* path = ParentAt(point, 0);
    const PathRow* row = PathRowOf(path);
    if (!path || !path->defined || !row) point->defined = 0;
    if (row && parameter) {
      PathParameter stored{};
      row->setParameter(path, *parameter, &stored);
      WritePointParameter(point, row->parameterWords, stored);
    } else if (row && point->defined) {
      PointD projected;
      PathParameter stored{};
      row->project(path, {x, y}, &projected, nullptr, &stored);
      SetPosition(point, projected);
      WritePointParameter(point, row->parameterWords, stored);
    }
  } else if (HasOwnParameter(point)) {
    RederivePointParameter(point);
  }
  if (point->defined) UpdatePointScreenGeometry(point);
  if (updateLabel && point->label.shown) PlaceLabel(point);
}

void SnapPointToGridOf(SketchObject* point, const SketchObject* system, double tolerance) {
  if (!system || !system->defined || system->kind != kKindCoordinateSystem) return;
  if (point->kind != kKindPoint || point->constructionCode != kCodeIndependent) return;
  if (TypeIsA(point->type, kTypeUnitPoint)) return;
  PointD at = PositionOf(point);
  PointD snapped = SnapToGrid(at, system);
  if (std::fabs(snapped.x - at.x) < tolerance && std::fabs(snapped.y - at.y) < tolerance) {
    SetPosition(point, snapped);
    UpdatePointScreenGeometry(point);
  }
}

void SnapFreePointToGrid(SketchObject* point, double tolerance) {
  SnapPointToGridOf(point, MarkedCoordinateSystem(), tolerance);
}

void InstallPointKind() {
  ObjectKind* kind = MutableObjectKind(kKindPoint);
  kind->recordSize = KindRecordSize<PointKindData>();
  kind->drawScaled = DrawPointScaled;
  kind->hitTest = HitAlways;  // the bounds alone decide
  kind->inRectangle = InRectangleAlways;
  kind->streamGeometry = StreamPointGeometry;
  kind->copyGeometry = CopyPointGeometry;
  kind->mapGeometry = MapPoint;
  kind->labelFollowsGeometry = LabelAlwaysFollowsGeometry;

  // clang-format off
  //   construction code                    compute
  static constexpr struct { int32_t code; ConstructionComputeFn compute; } kComputes[] = {
    {kCodeMidpoint,                  ComputeMidpoint},
    {kCodeIntersectStraights,        ComputeStraightStraightIntersection},
    {kCodeIntersectStraightCircle1,  ComputeStraightCircleIntersection},
    {kCodeIntersectStraightCircle2,  ComputeStraightCircleIntersection},
    {kCodeIntersectCircles1,         ComputeCircleCircleIntersection},
    {kCodeIntersectCircles2,         ComputeCircleCircleIntersection},
    {kCodePointOnPath,               ComputePointOnPath},
    {kCodeIterationFinalPoint,       ComputeFinalIteratedPoint},
    {kCodeUnitPointX,                ComputeAxisUnitPoint},
    {kCodeUnitPointY,                ComputeAxisUnitPoint},
    {kCodeSecondUnitPoint1,          ComputeSecondUnitPoint},
    {kCodeSecondUnitPoint2,          ComputeSecondUnitPoint},
    {kCodeSecondUnitPoint3,          ComputeSecondUnitPoint},
    {kCodeSecondUnitPoint4,          ComputeSecondUnitPoint},
    {kCodePlotStoredRectangular,     ComputePlottedPoint},
    {kCodePlotStoredPolar,           ComputePlottedPoint},
    {kCodePlotValuesRectangular,     ComputePlottedPoint},
    {kCodePlotValuesPolar,           ComputePlottedPoint},
  };
  // clang-format on
  for (const auto& row : kComputes) RegisterConstructionCompute(row.code, row.compute);
}
