// Points: the compute of every point construction with hand-computed
// numbers, the screen geometry and its NaN rule, moving points (on paths,
// unit points), grid snapping, the geometry stream, copy and map, scaled
// drawing and the point row of the locus elements.
#include "kinds/geometry/points.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/transfer_context.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/data/iterated_image_kind_data.h"
#include "kinds/data/locus_elements.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/data/point_line_access.h"
#include "tests/kinds/kind_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

#define EXPECT_AT(p, ex, ey)                  \
  do {                                        \
    PointD p_ = KindTest::At(p);              \
    EXPECT_NEAR(p_.x, (ex), 1e-9) << #p;      \
    EXPECT_NEAR(p_.y, (ey), 1e-9) << #p;      \
  } while (0)

using PointTest = KindTest;

TEST_F(PointTest, ScreenGeometryRoundsClampsAndKeepsThePosition) {
  struct Case {
    double x;
    int16_t sx;
  };
  const Case cases[] = {{45000, 30000}, {29999.6, 30000}, {-2.5, -2}, {2.5, 3}, {-45000, -30000}, {0.49, 0}};
  const int32_t r = g_displayMetrics.PointMetric;
  for (const Case& c : cases) {
    SketchObject* p = Free(c.x, 10);
    UpdatePointScreenGeometry(p);
    EXPECT_EQ(At(p).x, c.x);  // the position itself is never clamped
    EXPECT_EQ(p->bounds, (Rect16{static_cast<int16_t>(c.sx - r), static_cast<int16_t>(10 - r),
                                 static_cast<int16_t>(c.sx + r + 1), static_cast<int16_t>(10 + r + 1)}))
        << c.x;
    EXPECT_EQ(p->defined, 1);
  }
}

TEST_F(PointTest, ANonFinitePositionIsUndefinedAndNeverReachesTheScreen) {
  for (double v : {kNaN, kInf, -kInf}) {
    SketchObject* p = Free(0, 0);
    p->bounds = {1, 2, 3, 4};
    MoveTo(p, v, 5);
    UpdatePointScreenGeometry(p);
    EXPECT_EQ(p->defined, 0) << v;
    EXPECT_EQ(p->bounds, (Rect16{1, 2, 3, 4}));
    SetPointValue(p, 5, v, 1, nullptr, 0);
    EXPECT_EQ(p->defined, 0) << v;
  }
}

TEST_F(PointTest, ANonFiniteResultKeepsTheLastGeometry) {
  SketchObject* a = Free(0, 0);
  SketchObject* b = Free(4, 2);
  SketchObject* ab = Make(kCodeSegment, {a, b});
  SketchObject* mid = Make(kCodeMidpoint, {ab});
  SketchObject* circle = Make(kCodeCircleByPoint, {a, b});
  MoveTo(b, kInf, 2);
  EXPECT_EQ(Compute(ab), 0);
  EXPECT_EQ(Line(ab).x2, 4);
  EXPECT_EQ(Compute(circle), 0);
  EXPECT_EQ(Circle(circle).radius, std::sqrt(20.0));
  ab->defined = 1;  // as if the segment still stood at infinity
  KindData<StraightKindData>(ab)->line.x2 = kInf;
  EXPECT_EQ(Compute(mid), 0);
  EXPECT_AT(mid, 2, 1);
}

TEST_F(PointTest, MidpointsAndIntersectionsByTheirConstructions) {
  SketchObject* a = Free(0, 0);
  SketchObject* b = Free(3, 5);
  SketchObject* ab = Make(kCodeSegment, {a, b});
  EXPECT_AT(Make(kCodeMidpoint, {ab}), 1.5, 2.5);

  // Two segments crossing at (1.5, 1.5) of (0, 0)-(3, 3) and (0, 3)-(3, 0).
  SketchObject* s1 = Make(kCodeSegment, {Free(0, 0), Free(3, 3)});
  SketchObject* s2 = Make(kCodeSegment, {Free(0, 3), Free(3, 0)});
  EXPECT_AT(Make(kCodeIntersectStraights, {s1, s2}), 1.5, 1.5);

  // Circles of radius 5 about (0, 0) and (6, 0): 13 on the left of the
  // direction between the centres (up on screen), 14 on the right.
  SketchObject* o = Free(0, 0);
  SketchObject* c1 = Make(kCodeCircleByPoint, {o, Free(5, 0)});
  SketchObject* c2 = Make(kCodeCircleByPoint, {Free(6, 0), Free(11, 0)});
  EXPECT_AT(Make(kCodeIntersectCircles1, {c1, c2}), 3, -4);
  EXPECT_AT(Make(kCodeIntersectCircles2, {c1, c2}), 3, 4);

  // A line through (0, -3) and (1, -3) meets the first circle at x = -4 and 4:
  // 11 gives the one first along the line, 12 the other.
  SketchObject* line = Make(kCodeLine, {Free(0, -3), Free(1, -3)});
  EXPECT_AT(Make(kCodeIntersectStraightCircle1, {line, c1}), -4, -3);
  EXPECT_AT(Make(kCodeIntersectStraightCircle2, {line, c1}), 4, -3);
}

TEST_F(PointTest, ASegmentCrossingACircleOnceGivesBothIntersectionsTheSamePoint) {
  SketchObject* centre = Free(0, 0);
  SketchObject* circle = Make(kCodeCircleByPoint, {centre, Free(5, 0)});
  SketchObject* segment = Make(kCodeSegment, {centre, Free(10, 0)});
  SketchObject* first = Make(kCodeIntersectStraightCircle1, {segment, circle});
  SketchObject* second = Make(kCodeIntersectStraightCircle2, {segment, circle});
  EXPECT_AT(first, 5, 0);
  EXPECT_AT(second, 5, 0);
  // The same between circle-like parents where one is straight, either way round.
  EXPECT_AT(Make(kCodeIntersectCircles1, {segment, circle}), 5, 0);
  EXPECT_AT(Make(kCodeIntersectCircles2, {circle, segment}), 5, 0);
}

TEST_F(PointTest, AnIntersectionFollowsTheRemainingPointAndKeepsItsLastPositionWhenNoneIsLeft) {
  SketchObject* centre = Free(0, 0);
  SketchObject* circle = Make(kCodeCircleByPoint, {centre, Free(5, 0)});
  SketchObject* start = Free(-10, 0);
  SketchObject* ray = Make(kCodeRay, {start, Free(0, 0)});
  SketchObject* first = Make(kCodeIntersectStraightCircle1, {ray, circle});
  EXPECT_AT(first, -5, 0);
  MoveTo(start, 0, 0);  // the ray now starts at the centre: its first point has left it
  MoveTo(ObjectAt(ray->parents, 1), 1, 0);
  Compute(ray);
  Compute(first);
  EXPECT_AT(first, 5, 0);
  MoveTo(start, 20, 0);  // and now points away from the circle
  MoveTo(ObjectAt(ray->parents, 1), 21, 0);
  Compute(ray);
  EXPECT_EQ(Compute(first), 0);
  EXPECT_AT(first, 5, 0);
  SketchObject* parallel = Make(kCodeLine, {Free(0, 1), Free(1, 1)});
  SketchObject* other = Make(kCodeLine, {Free(0, 2), Free(1, 2)});
  EXPECT_EQ(Make(kCodeIntersectStraights, {parallel, other})->defined, 0);
}

TEST_F(PointTest, AnUndefinedParentLeavesTheLastPosition) {
  SketchObject* a = Free(0, 0);
  SketchObject* b = Free(4, 0);
  SketchObject* ab = Make(kCodeSegment, {a, b});
  SketchObject* mid = Make(kCodeMidpoint, {ab});
  MoveTo(b, 0, 0);  // coincident points: the segment is undefined
  EXPECT_EQ(Compute(ab), 0);
  EXPECT_EQ(Compute(mid), 0);
  EXPECT_AT(mid, 2, 0);
}

TEST_F(PointTest, PointsOnPathsAndTheirMissingParameter) {
  SketchObject* centre = Free(100, 100);
  SketchObject* circle = Make(kCodeCircleByPoint, {centre, Free(110, 100)});
  SketchObject* on = Make(kCodePointOnPath, {circle}, {0.6, 0.8});  // stored (cos a, sin a)
  EXPECT_AT(on, 106, 92);
  EXPECT_EQ(on->bounds.left, 106 - g_displayMetrics.PointMetric);

  // A point whose parameter was not read (no value block at all, or one too
  // short for its path) takes the parameter of its position; nothing is read
  // past the end of the list.
  SketchObject* lost = page_.MakeBareObject(kKindPoint, kTypeFreePoint);
  lost->constructionCode = kCodePointOnPath;
  page_.Link(lost, circle);
  MoveTo(lost, 100, 50);
  EXPECT_EQ(Compute(lost), 1);
  EXPECT_AT(lost, 100, 90);
  ASSERT_EQ(ListCount(lost->values), 4u);
  EXPECT_NEAR(ValueItem(lost, 1), 1, 1e-12);  // sine of pi / 2
  SketchObject* shortList = Make(kCodePointOnPath, {circle}, {0.5});
  EXPECT_EQ(shortList->defined, 1);
  EXPECT_EQ(ListCount(shortList->values), 4u);

  SketchObject* notAPath = Make(kCodePointOnPath, {Free(1, 1)}, {0.5});
  EXPECT_EQ(notAPath->defined, 0);
}

TEST_F(PointTest, SettingAPointOnAPathProjectsItOrTakesTheGivenParameter) {
  SketchObject* segment = Make(kCodeSegment, {Free(0, 0), Free(10, 0)});
  SketchObject* on = Make(kCodePointOnPath, {segment}, {0.5});
  SetPointValue(on, 3, 4, 1, nullptr, 0);
  EXPECT_AT(on, 3, 0);
  EXPECT_DOUBLE_EQ(ValueItem(on, 0), 0.3);
  const double t = 0.75;
  SetPointValue(on, 99, 99, 1, &t, 0);
  EXPECT_DOUBLE_EQ(ValueItem(on, 0), 0.75);
  EXPECT_EQ(Compute(on), 1);
  EXPECT_AT(on, 7.5, 0);
  segment->defined = 0;
  SetPointValue(on, 1, 1, 1, nullptr, 0);
  EXPECT_EQ(on->defined, 0);
}

TEST_F(PointTest, UnitPointsKeepTheirDistanceOnTheirAxis) {
  SketchObject* origin = Free(100, 100);
  SketchObject* ux = Make(kCodeUnitPointX, {origin}, {30});
  SketchObject* uy = Make(kCodeUnitPointY, {origin}, {30});
  EXPECT_AT(ux, 130, 100);
  EXPECT_AT(uy, 100, 70);
  // A vertical unit point dragged below its origin stays 0.1 above it.
  SetPointValue(uy, 140, 150, 1, nullptr, 0);
  EXPECT_AT(uy, 100, 99.9);
  EXPECT_DOUBLE_EQ(ValueItem(uy, 0), 0.1);
  SetPointValue(ux, 160, 7, 1, nullptr, 0);
  EXPECT_AT(ux, 160, 100);
  EXPECT_DOUBLE_EQ(ValueItem(ux, 0), 60);
  SetPointValue(uy, 0, 60, 1, nullptr, 0);
  EXPECT_DOUBLE_EQ(ValueItem(uy, 0), 40);

  // Second unit points lie on the axis across their parent's.
  EXPECT_AT(Make(kCodeSecondUnitPoint1, {ux}), 100, 40);   // the parent's 60, vertically
  EXPECT_AT(Make(kCodeSecondUnitPoint1, {uy}), 140, 100);  // the vertical parent's 40, horizontally
  SketchObject* own = Make(kCodeSecondUnitPoint2, {ux}, {25});
  EXPECT_AT(own, 100, 75);
  SetPointValue(own, 500, 10, 1, nullptr, 0);  // re-derived across the parent's axis
  EXPECT_AT(own, 100, 10);
  EXPECT_DOUBLE_EQ(ValueItem(own, 0), 90);

  SketchObject* axis = MakeAxis(kCodeAxisFromUnitPoint, true, {origin, ux});
  EXPECT_AT(Make(kCodeSecondUnitPoint3, {axis}), 100, 40);  // one unit of the horizontal axis, upwards
  EXPECT_AT(Make(kCodeSecondUnitPoint4, {axis}, {12}), 100, 88);
  SketchObject* vertical = MakeAxis(kCodeAxisFromUnitPoint, false, {origin, uy});
  EXPECT_AT(Make(kCodeSecondUnitPoint3, {vertical}), 140, 100);

  // A unit point that lost its distance takes the one of its position.
  SketchObject* lost = page_.MakeBareObject(kKindPoint, kTypeUnitPoint);
  lost->constructionCode = kCodeUnitPointX;
  page_.Link(lost, origin);
  MoveTo(lost, 150, 0);
  EXPECT_EQ(Compute(lost), 1);
  EXPECT_AT(lost, 150, 100);
  EXPECT_DOUBLE_EQ(ValueItem(lost, 0), 50);
}

TEST_F(PointTest, OutOfMemoryForTheirOwnValuesPointsStillStand) {
  SketchObject* origin = Free(100, 100);
  SketchObject* segment = Make(kCodeSegment, {Free(0, 0), Free(10, 0)});
  SketchObject* unit = page_.MakeBareObject(kKindPoint, kTypeUnitPoint);
  unit->constructionCode = kCodeUnitPointX;
  page_.Link(unit, origin);
  SketchObject* on = page_.MakeBareObject(kKindPoint, kTypeFreePoint);
  on->constructionCode = kCodePointOnPath;
  page_.Link(on, segment);
  MoveTo(unit, 130, 7);
  MoveTo(on, 4, 4);
  {
    ScopedAllocFaults faults({.exhausted = true});
    HandleList filler = 0;
    for (uint32_t words : {256u, 64u, 16u, 4u, 2u, 1u}) {  // fill the page's pool: no value list can be made now
      while (ListAlloc(words, words, &filler)) {
      }
    }
    EXPECT_EQ(Compute(unit), 1);
    EXPECT_AT(unit, 130, 100);
    EXPECT_EQ(ListCount(unit->values), 0u);
    EXPECT_EQ(Compute(on), 1);
    EXPECT_AT(on, 4, 0);
    const double t = 0.9;
    SetPointValue(on, 9, 0, 1, &t, 0);  // the parameter cannot be kept; the position is
    EXPECT_AT(on, 9, 0);
  }
  EXPECT_EQ(Compute(on), 1);  // with memory again it takes the parameter of its position
  EXPECT_DOUBLE_EQ(ValueItem(on, 0), 0.9);
  EXPECT_EQ(Compute(unit), 1);
  EXPECT_DOUBLE_EQ(ValueItem(unit, 0), 30);
}

TEST_F(PointTest, PlottedPoints) {
  SketchObject* system = System(100, 100, 30, 30);
  EXPECT_AT(Make(kCodePlotStoredRectangular, {system}, {2, 1}), 160, 70);
  SketchObject* polar = Make(kCodePlotStoredPolar, {system}, {2, kEngineHalfPi});  // radians
  EXPECT_NEAR(At(polar).x, 100, 1e-12);
  EXPECT_NEAR(At(polar).y, 40, 1e-12);

  SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  SketchObject* fromValues = Make(kCodePlotValuesPolar, {Value(2), Value(90), system});
  EXPECT_NEAR(At(fromValues).x, 100, 1e-12);
  EXPECT_NEAR(At(fromValues).y, 40, 1e-12);
  EXPECT_AT(Make(kCodePlotValuesRectangular, {Value(-1), Value(0.5), System(0, 0, 10, 20)}), -10, -10);

  // An undefined or infinite value: undefined, at the last position.
  SketchObject* a = Value(2);
  SketchObject* plotted = Make(kCodePlotValuesRectangular, {a, Value(1), system});
  EXPECT_AT(plotted, 160, 70);
  for (double v : {kInf, -kInf, kNaN}) {
    Values()[a] = v;
    EXPECT_EQ(Compute(plotted), 0) << v;
    EXPECT_AT(plotted, 160, 70);
  }
  Values()[a] = 3;
  a->defined = 0;
  EXPECT_EQ(Compute(plotted), 0);
  EXPECT_EQ(Make(kCodePlotStoredRectangular, {system}, {1})->defined, 0);  // one coordinate only
}

TEST_F(PointTest, TheFinalPointOfAnIteration) {
  SketchObject* image = page_.MakeBareObject(kKindIteratedImage, 52);
  auto* data = KindData<IteratedImageKindData>(image);
  data->finalDefined = 1;
  data->finalX = 12;
  data->finalY = -3;
  SketchObject* last = Make(kCodeIterationFinalPoint, {image});
  EXPECT_AT(last, 12, -3);
  data->finalDefined = 0;
  EXPECT_EQ(Compute(last), 0);
  EXPECT_AT(last, 12, -3);
}

TEST_F(PointTest, SnappingToTheGrid) {
  SketchObject* system = System(0, 0, 300, 300);
  struct Case {
    double x, y;
    double ex, ey;
  };
  const Case cases[] = {
      {150, 0, 150, 0},       // 150 pixels from every grid point: stays
      {340, 0, 300, 0},       // 40 pixels away: moves onto the grid point
      {-40, 560, 0, 600},
      {299.5, 400, 299.5, 400},  // 100 in y is not strictly below the tolerance
  };
  for (const Case& c : cases) {
    SketchObject* p = Free(c.x, c.y);
    SnapPointToGridOf(p, system, kGridSnapTolerance);
    EXPECT_AT(p, c.ex, c.ey);
  }
  SketchObject* origin = Free(0, 0);
  SketchObject* unit = Make(kCodeUnitPointX, {origin}, {340});
  SnapPointToGridOf(unit, system, kGridSnapTolerance);  // a unit point never moves
  EXPECT_AT(unit, 340, 0);
  SketchObject* freeUnit = page_.MakeBareObject(kKindPoint, kTypeUnitPoint);
  MoveTo(freeUnit, 340, 0);
  SnapPointToGridOf(freeUnit, system, kGridSnapTolerance);
  EXPECT_AT(freeUnit, 340, 0);
  system->defined = 0;
  SketchObject* p = Free(340, 0);
  SnapPointToGridOf(p, system, kGridSnapTolerance);
  EXPECT_AT(p, 340, 0);
  SnapFreePointToGrid(p, kGridSnapTolerance);  // no marked system
  EXPECT_AT(p, 340, 0);

  // Polar: (33.4, 47.2) units from the origin snaps to radius 58 and the
  // nearest multiple of 15 degrees of its direction (counter-clockwise on screen).
  SketchObject* polar = System(0, 0, 10, 10, kGridPolar);
  SketchObject* q = Free(334, 472);
  SnapPointToGridOf(q, polar, kGridSnapTolerance);
  const double t = std::floor(std::atan2(-47.2, 33.4) * 3.8197186342054796 + 0.5) * 0.26179938779915;
  EXPECT_NEAR(t, -4 * 0.26179938779915, 1e-15);  // -60 degrees
  EXPECT_AT(q, std::cos(t) * 580, -std::sin(t) * 580);
  SketchObject* atOrigin = Free(0, 0);
  SnapPointToGridOf(atOrigin, polar, kGridSnapTolerance);
  EXPECT_AT(atOrigin, 0, 0);
}

TEST_F(PointTest, GeometryStreamRoundTripsByteForByte) {
  const ObjectKind* kind = GetObjectKind(kKindPoint);
  SketchObject* p = Free(1.25, -1e300);
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(p);
  measure.target = StoredEnd(nullptr, 0);
  ASSERT_EQ(kind->streamGeometry(&measure), kResultOk);
  ASSERT_EQ(measure.target.length, 16);
  uint8_t record[16];
  TransferContext out;
  out.source = LiveEnd(p);
  out.target = StoredEnd(record, sizeof record);
  ASSERT_EQ(kind->streamGeometry(&out), kResultOk);
  double x, y;
  std::memcpy(&x, record, 8);
  std::memcpy(&y, record + 8, 8);
  EXPECT_EQ(x, 1.25);
  EXPECT_EQ(y, -1e300);

  SketchObject* q = Free(0, 0);
  TransferContext in;
  in.source = StoredEnd(record, sizeof record);
  in.target = LiveEnd(q);
  ASSERT_EQ(kind->streamGeometry(&in), kResultOk);
  uint8_t again[16];
  TransferContext back;
  back.source = LiveEnd(q);
  back.target = StoredEnd(again, sizeof again);
  ASSERT_EQ(kind->streamGeometry(&back), kResultOk);
  EXPECT_EQ(std::memcmp(record, again, sizeof record), 0);
  EXPECT_EQ(q->bounds.top, -30000 - g_displayMetrics.PointMetric);  // screen geometry after the read

  // A short record is damaged and changes nothing; a long one is read and noticed.
  SketchObject* r = Free(7, 8);
  TransferContext shortIn;
  shortIn.source = StoredEnd(record, 15);
  shortIn.target = LiveEnd(r);
  EXPECT_EQ(kind->streamGeometry(&shortIn), kResultDamaged);
  EXPECT_AT(r, 7, 8);
  uint8_t longer[20] = {};
  std::memcpy(longer, record, 16);
  TransferContext longIn;
  longIn.source = StoredEnd(longer, sizeof longer);
  longIn.target = LiveEnd(r);
  EXPECT_EQ(kind->streamGeometry(&longIn), kResultRecordLong);
  EXPECT_EQ(At(r).x, 1.25);

  // Undo swaps the live position with a memory image.
  PointKindData image = {5, 6};
  TransferContext swap;
  swap.operation = kTransferSwap;
  swap.source = ImageEnd(&image, sizeof image);
  swap.target = LiveEnd(r);
  ASSERT_EQ(kind->streamGeometry(&swap), kResultOk);
  EXPECT_AT(r, 5, 6);
  EXPECT_EQ(image.x, 1.25);
  EXPECT_EQ(r->bounds.left, 5 - g_displayMetrics.PointMetric);
}

TEST_F(PointTest, ValueBlocksOfUnitPointsAndPlottedPointsRoundTrip) {
  SketchObject* origin = Free(100, 100);
  SketchObject* system = System(100, 100, 30, 30);
  struct Case {
    SketchObject* point;
    SketchObject* parent;
    int32_t bytes;
  };
  const Case cases[] = {{Make(kCodeUnitPointY, {origin}, {37.5}), origin, 12},
                        {Make(kCodePlotStoredPolar, {system}, {2, kEngineHalfPi}), system, 20}};
  for (const Case& c : cases) {
    const ConstructionOps* ops = GetConstructionOps(c.point->constructionCode);
    TransferContext measure;
    measure.operation = kTransferMeasure;
    measure.source = LiveEnd(c.point);
    measure.target = StoredEnd(nullptr, 0);
    ASSERT_EQ(ops->data(&measure), kResultOk);
    ASSERT_EQ(measure.target.length, c.bytes);
    std::vector<uint8_t> record(c.bytes), again(c.bytes);
    TransferContext out;
    out.source = LiveEnd(c.point);
    out.target = StoredEnd(record.data(), c.bytes);
    ASSERT_EQ(ops->data(&out), kResultOk);

    SketchObject* copy = page_.MakeBareObject(kKindPoint, c.point->type);
    copy->constructionCode = c.point->constructionCode;
    page_.Link(copy, c.parent);
    TransferContext in;
    in.source = StoredEnd(record.data(), c.bytes);
    in.target = LiveEnd(copy);
    ASSERT_EQ(ops->data(&in), kResultOk);
    copy->values = in.target.valueList;
    EXPECT_EQ(Compute(copy), 1);
    EXPECT_EQ(At(copy).x, At(c.point).x);
    EXPECT_EQ(At(copy).y, At(c.point).y);
    TransferContext back;
    back.source = LiveEnd(copy);
    back.target = StoredEnd(again.data(), c.bytes);
    ASSERT_EQ(ops->data(&back), kResultOk);
    EXPECT_EQ(record, again);
  }
}

TEST_F(PointTest, CopyAndMap) {
  const ObjectKind* kind = GetObjectKind(kKindPoint);
  SketchObject* from = Free(3, 4);
  SketchObject* to = Free(0, 0);
  kind->copyGeometry(from, to);
  EXPECT_AT(to, 3, 4);
  from->defined = 0;
  MoveTo(from, 9, 9);
  kind->copyGeometry(from, to);
  EXPECT_EQ(to->defined, 0);
  EXPECT_AT(to, 3, 4);  // only the flag of an undefined source

  from->defined = 1;
  const PointD shift{10, -2};
  auto translate = [](const void* from, void* to, int32_t, const void* argument) {
    const PointD* by = static_cast<const PointD*>(argument);
    const PointD* p = static_cast<const PointD*>(from);
    *static_cast<PointD*>(to) = {p->x + by->x, p->y + by->y};
  };
  SketchObject* image = Free(0, 0);
  EXPECT_EQ(kind->mapGeometry(from, image, &shift, translate), 1);
  EXPECT_AT(image, 19, 7);
  EXPECT_EQ(image->bounds.left, 19 - g_displayMetrics.PointMetric);
}

SketchObject* g_drawn = nullptr;
PointD g_drawnAt{};
Rect16 g_drawnBounds{};
void RecordDraw(DrawPort*, SketchObject* o) {
  g_drawn = o;
  g_drawnAt = KindTest::At(o);
  g_drawnBounds = o->bounds;
}

TEST_F(PointTest, ScaledDrawingUsesTheOutputTransformAndRestoresThePoint) {
  MutableObjectKind(kKindPoint)->draw = RecordDraw;
  SketchObject* p = Free(10.3, 20);
  UpdatePointScreenGeometry(p);
  const Rect16 bounds = p->bounds;
  OutputState saved = g_outputState;
  g_outputState = {1, 1, 2.5, 4, -2, 0};
  GetObjectKind(kKindPoint)->drawScaled(nullptr, p, nullptr);
  g_outputState = saved;
  EXPECT_EQ(g_drawn, p);
  EXPECT_DOUBLE_EQ(g_drawnAt.x, (10.3 + 4) * 2.5);
  EXPECT_DOUBLE_EQ(g_drawnAt.y, (20 - 2) * 2.5);
  EXPECT_EQ(g_drawnBounds.left, 36 - g_displayMetrics.PointMetric);
  EXPECT_EQ(At(p).x, 10.3);
  EXPECT_EQ(p->bounds, bounds);
}

TEST_F(PointTest, LocusElementsOfPoints) {
  const LocusElementDescriptor* row = LocusElementDescriptorOf(kGeomPoint);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->sampleSize(nullptr, 0), 24);
  EXPECT_EQ(row->sampleSize(nullptr, 1), 8);
  uint8_t header[kLocusElementDataSize];
  SketchObject* p = Free(29999.4, 5.6);

  // Iterated images: clamped, an undefined point writes only its flag.
  LocusElementStore compact = row->prepare(p, header, 3, 1);
  PointImageElement images[3];
  std::memset(images, 0x55, sizeof images);
  uint8_t* next = compact(p, reinterpret_cast<uint8_t*>(&images[0]), 0);
  EXPECT_EQ(next, reinterpret_cast<uint8_t*>(&images[1]));
  MoveTo(p, 45000, 5.6);
  compact(p, reinterpret_cast<uint8_t*>(&images[1]), 0);
  p->defined = 0;
  compact(p, reinterpret_cast<uint8_t*>(&images[2]), 0);
  EXPECT_EQ(images[0].x, 29999);
  EXPECT_EQ(images[0].y, 6);
  EXPECT_EQ(images[1].x, 30000);
  EXPECT_EQ(images[2].defined, 0);
  EXPECT_EQ(images[2].x, 0x5555);

  // Loci: a coordinate outside +-30000 clears the flag instead of clamping.
  p->defined = 1;
  LocusElementStore full = row->prepare(p, header, 2, 0);
  // Each element is written whole over what the buffer held before: its
  // bytes are those of a zeroed sample with its members set (no stale screen
  // point under an undefined flag, zeroes between the members).
  LocusPointSample samples[2];
  std::memset(samples, 0xab, sizeof samples);
  full(p, reinterpret_cast<uint8_t*>(&samples[0]), 0.25);
  MoveTo(p, 10, 20);
  full(p, reinterpret_cast<uint8_t*>(&samples[1]), 0.5);
  LocusPointSample expected[2];
  std::memset(expected, 0, sizeof expected);
  expected[0].parameter = 0.25;
  expected[0].state = kSampleUndefined;
  expected[1].x = 10;
  expected[1].y = 20;
  expected[1].parameter = 0.5;
  expected[1].state = kSampleDefined;
  EXPECT_EQ(std::memcmp(samples, expected, sizeof samples), 0);

  // A joined chain: the run start within the point radius, the joins within 4 pixels.
  LocusPointSample chain[4] = {{0, 0, 0, kSampleDefined}, {100, 0, 0, kSampleJoined}, {100, 0, 0, kSampleUndefined},
                               {200, 100, 0, kSampleJoined}};
  LocusElementSpan span{reinterpret_cast<const uint8_t*>(chain), 4, sizeof(LocusPointSample), header, true};
  const int32_t r = g_displayMetrics.PointMetric;
  EXPECT_TRUE(row->hitTest(&span, {50, 3}));
  EXPECT_FALSE(row->hitTest(&span, {50, 4}));
  EXPECT_TRUE(row->hitTest(&span, {static_cast<int16_t>(-r), static_cast<int16_t>(r)}));
  EXPECT_FALSE(row->hitTest(&span, {150, 50}));  // the undefined sample broke the chain
  EXPECT_TRUE(row->hitTest(&span, {200, 100}));  // a joined sample after a break starts a run
  Rect16 crossing{40, -5, 60, 5}, empty{40, 10, 60, 20};
  EXPECT_TRUE(row->inRectangle(&span, &crossing));
  EXPECT_FALSE(row->inRectangle(&span, &empty));

  span.joined = false;  // separate dots: each sample's square
  EXPECT_FALSE(row->hitTest(&span, {50, 0}));
  EXPECT_TRUE(row->hitTest(&span, {static_cast<int16_t>(100 + r + 1), 0}));
  EXPECT_FALSE(row->hitTest(&span, {static_cast<int16_t>(100 + r + 2), 0}));
  EXPECT_FALSE(row->inRectangle(&span, &crossing));
}

// The bounds of a point for every radius the metrics might hold, small ones
// (which need no clamp) and ones so large or negative that the sides leave
// 16 bits, against the clamped form, over positions about and beyond the
// screen limits.
TEST_F(PointTest, PointBoundsMatchTheClampedFormForEveryRadius) {
  const int32_t savedRadius = g_displayMetrics.PointMetric;
  auto clamped = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
  std::mt19937 random(42);
  std::uniform_real_distribution<double> anywhere(-45000, 45000), near(-30001, 30001);
  std::vector<double> xs = {0, -29999.5, 29999.5, -30000, 30000, -29999.4, 29999.4, 1e9, -1e9};
  for (int i = 0; i < 200; ++i) xs.push_back(i % 2 ? anywhere(random) : near(random));
  for (int32_t r : {0, 1, 3, 9, 2765, 2766, 2767, 2768, 5000, 40000, -1, -7}) {
    g_displayMetrics.PointMetric = r;
    for (size_t i = 0; i < xs.size(); ++i) {
      const double x = xs[i], y = xs[xs.size() - 1 - i];
      SketchObject* p = Free(x, y);
      UpdatePointScreenGeometry(p);
      const int32_t sx = ScreenCoordinate(x), sy = ScreenCoordinate(y);
      EXPECT_EQ(p->bounds, (Rect16{clamped(sx - r), clamped(sy - r), clamped(sx + r + 1), clamped(sy + r + 1)}))
          << "r " << r << " at " << x << ", " << y;
    }
  }
  g_displayMetrics.PointMetric = savedRadius;
}

// A computed point takes its bounds in line when its position lies within
// the screen limits: a midpoint's bounds, for every radius and positions
// about, at and beyond the limits (and a parent at infinity), are the
// clamped form's of the position it took.
TEST_F(PointTest, AComputedPointsBoundsMatchTheClampedFormForEveryRadius) {
  const int32_t savedRadius = g_displayMetrics.PointMetric;
  auto clamped = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
  std::mt19937 random(3290);
  std::uniform_real_distribution<double> anywhere(-45000, 45000), near(-30001, 30001);
  std::vector<double> xs = {0, 0.5, -0.5, -29999.5, 29999.5, -30000, 30000, -29999.4, 29999.4, 1e9, -1e9};
  for (int i = 0; i < 200; ++i) xs.push_back(i % 2 ? anywhere(random) : near(random));
  SketchObject* a = Free(0, 0);
  SketchObject* b = Free(1, 1);
  SketchObject* ab = Make(kCodeSegment, {a, b});
  SketchObject* mid = Make(kCodeMidpoint, {ab});
  for (int32_t r : {0, 1, 3, 9, 2765, 2766, 2767, 2768, 5000, -1}) {
    g_displayMetrics.PointMetric = r;
    for (size_t i = 0; i < xs.size(); ++i) {
      const double x = xs[i], y = xs[xs.size() - 1 - i];
      MoveTo(a, x - 1, y + 2);
      MoveTo(b, x + 1, y - 2);
      ASSERT_EQ(Compute(ab), 1);
      ASSERT_EQ(Compute(mid), 1);
      const PointD at = At(mid);
      const int32_t sx = ScreenCoordinate(at.x), sy = ScreenCoordinate(at.y);
      ASSERT_EQ(mid->bounds, (Rect16{clamped(sx - r), clamped(sy - r), clamped(sx + r + 1), clamped(sy + r + 1)}))
          << "r " << r << " at " << at.x << ", " << at.y;
    }
  }
  g_displayMetrics.PointMetric = savedRadius;
  // A parent end at infinity leaves the midpoint undefined with its last bounds.
  const Rect16 last = mid->bounds;
  MoveTo(b, kInf, 0);
  KindData<StraightKindData>(ab)->line.x2 = kInf;
  EXPECT_EQ(Compute(mid), 0);
  EXPECT_EQ(mid->bounds, last);
}

// A midpoint reads a straight parent's defining points in place: its
// position is bit for bit what the line geometry gives, for segments, lines
// and rays of random ends, and for an axis.
TEST_F(PointTest, AMidpointOfAStraightParentIsTheMiddleOfItsLineGeometry) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-40000, 40000);
  std::vector<SketchObject*> parents;
  for (int i = 0; i < 300; ++i) {
    const int32_t code = i % 3 == 0 ? kCodeSegment : i % 3 == 1 ? kCodeLine : kCodeRay;
    parents.push_back(Make(code, {Free(coordinate(random), coordinate(random)),
                                  Free(coordinate(random) / 7, coordinate(random) / 3)}));
  }
  parents.push_back(MakeAxis(kCodeAxisFromUnitPoint, true, {Free(3.25, -8), Free(31.5, -8)}));
  for (SketchObject* parent : parents) {
    LineRecord line;
    ASSERT_TRUE(GetLineGeometry(parent, &line, nullptr, nullptr));
    SketchObject* mid = Make(kCodeMidpoint, {parent});
    const PointD at = At(mid);
    EXPECT_EQ(at.x, (line.x1 + line.x2) / 2);
    EXPECT_EQ(at.y, (line.y1 + line.y2) / 2);
    EXPECT_EQ(mid->defined, 1);
  }
}

}  // namespace
