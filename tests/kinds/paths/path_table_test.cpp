// The path rows with hand-computed numbers, on bare objects whose kind data
// the tests fill in as the kinds' own code would.
#include "kinds/paths/path_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/model/construction_codes.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/install_kinds.h"
#include "tests/support/test_page.h"

namespace {

// Rounded to 13 decimals, so it differs from pi by about 7e-15 and cos(kPi / 2) is not exactly 0.
// Comparisons that go through an angle therefore use a tolerance.
constexpr double kPi = 3.1415926535898;
// CircleRow compares the upper end of a travel range with this literal by EXPECT_EQ, so it has to
// be the same double that the circle row uses for a full turn.
constexpr double kTwoPi = 6.2831853071796;

// Types of the paths used here (TypeHierarchy rows).
constexpr int32_t kTypePoint = 4, kTypeLine = 12, kTypeRay = 13, kTypeSegment = 14, kTypePolygon = 15,
                  kTypeCircle = 22, kTypeArc = 24, kTypeArcSector = 26, kTypeArcSegment = 27,
                  kTypePointLocus = 37;

// Builds sketch objects directly in engine memory, with their kind data filled in by hand, and
// calls the path rows on them. The fixture owns both the objects and the side arrays their kind
// data points to, so the tests free nothing themselves.
class PathTest : public ::testing::Test {
 protected:
  ~PathTest() override {
    // The handle is read from the object, so it has to be released before the object's memory is
    // freed.
    for (SketchObject* o : own_) {
      ReleaseObjectHandle(o->handle);
      EngineFree(o);
    }
    for (void* p : blocks_) EngineFree(p);
    // The evaluator is set globally, not per object. Clearing it keeps a locus test from leaving
    // LineEvaluator installed for whichever test runs next.
    SetLocusEvaluator(nullptr);
  }

  /* The kind whose record the kind data is. */
  template <class Data>
  static int32_t KindOfData() {
    if constexpr (std::is_same_v<Data, StraightKindData>) return kKindStraight;
    if constexpr (std::is_same_v<Data, CircleKindData>) return kKindCircle;
    if constexpr (std::is_same_v<Data, PolygonKindData>) return kKindPolygonInterior;
    if constexpr (std::is_same_v<Data, ArcKindData>) return kKindArc;
    if constexpr (std::is_same_v<Data, LocusKindData>) return kKindLocus;
    // Any data type not listed above ends up here, PointKindData among them. A new kind record
    // needs its own line, or its objects would be labelled as points and PathRowOf would find no
    // row for them.
    return kKindPoint;
  }
  template <class Data>
  SketchObject* Make(int32_t type) {
    // The kind data lies in the same block as the object, kKindDataOffset bytes from its start, so
    // one allocation holds both and one EngineFree releases both. The zero fill gives fields that
    // a helper does not set a known value, such as the empty value list of a new point.
    auto* o = static_cast<SketchObject*>(EngineAlloc(kKindDataOffset + sizeof(Data), kAllocZeroFill));
    o->type = type;
    o->kind = KindOfData<Data>();
    o->defined = 1;
    o->selectable = 1;
    o->changeCounter = 1;  // caches start stale (stamp 0)
    RegisterObjectHandle(o);
    own_.push_back(o);
    return o;
  }
  SketchObject* Straight(int32_t type, double x1, double y1, double x2, double y2) {
    SketchObject* o = Make<StraightKindData>(type);
    *KindData<LineRecord>(o) = {x1, y1, x2, y2, x2 - x1, y2 - y1, (y2 - y1) / (x2 - x1)};
    // Left, top, right, bottom with a margin of 2: (0, 0) to (10, 20) gives {-2, -2, 12, 22}. The
    // casts drop fractions, and the coordinates must fit in 16 bits.
    o->bounds = {static_cast<int16_t>(std::fmin(x1, x2) - 2), static_cast<int16_t>(std::fmin(y1, y2) - 2),
                 static_cast<int16_t>(std::fmax(x1, x2) + 2), static_cast<int16_t>(std::fmax(y1, y2) + 2)};
    return o;
  }
  SketchObject* Circle(double cx, double cy, double r) {
    SketchObject* o = Make<CircleKindData>(kTypeCircle);
    *KindData<CircleKindData>(o) = {cx, cy, r, 0, 0, 0};
    return o;
  }
  // The perimeter is 40, so an edge takes 0.25 of the parameter and t = 0.125 is 5 units along the
  // first edge. The polygon tests take their expected numbers from this.
  SketchObject* Square() {  // (0, 0), (10, 0), (10, 10), (0, 10)
    SketchObject* o = Make<PolygonKindData>(kTypePolygon);
    auto* p = KindData<PolygonKindData>(o);
    p->vertexCount = 4;
    p->vertices = static_cast<PointD*>(Block(4 * sizeof(PointD)));
    // Left zero-filled. The object's change counter of 1 marks these entries as stale, so the row
    // has to work out the edge lengths itself before it uses them.
    p->perimeterCache = static_cast<PerimeterEntry*>(Block(4 * sizeof(PerimeterEntry)));
    const PointD v[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::memcpy(p->vertices, v, sizeof v);
    o->bounds = {-2, -2, 12, 12};
    return o;
  }
  // A quarter arc about (0, 0) of radius 10 from angle 0 to pi / 2: P1 =
  // (10, 0), P2 = (0, 10) (below the centre on screen).
  SketchObject* QuarterArc(int32_t type, int32_t orientation = 1) {
    // Fills in just the defining values. Derived ones such as boundaryLength, f and straightPiece
    // stay zero until a path row call computes them.
    SketchObject* o = Make<ArcKindData>(type);
    auto* a = KindData<ArcKindData>(o);
    a->cx = 0;
    a->cy = 0;
    a->radius = 10;
    a->firstAngle = 0;
    a->secondAngle = kPi / 2;
    a->orientation = orientation;
    a->p1 = {10, 0};
    // Uses the cosine rather than a literal 0 so that P2 agrees exactly with the second angle,
    // which is itself built from the rounded kPi.
    a->p2 = {10 * std::cos(kPi / 2), 10};
    return o;
  }
  // The new point has no stored parameter. Unless one is written or read for it, computePoint
  // derives the parameter from the x and y given here.
  SketchObject* PointOn(SketchObject* path, double x = 0, double y = 0) {
    SketchObject* p = Make<PointKindData>(kTypePoint);
    p->kind = 1;
    p->constructionCode = 15;  // point on a path
    // The parent link is how the streaming code finds the path. A point without it gets
    // kResultNotPathType, as the orphan in StoredParametersOfDocuments shows.
    ListAppendObject(&p->parents, path);
    KindData<PointKindData>(p)->x = x;
    KindData<PointKindData>(p)->y = y;
    return p;
  }
  void* Block(size_t bytes) {
    void* p = EngineAlloc(bytes, kAllocZeroFill);
    blocks_.push_back(p);
    return p;
  }
  // For positions that must exist: an undefined result fails the test but does not stop it. Cases
  // that expect an undefined point call positionAt directly.
  static PointD At(SketchObject* path, double t) {
    PointD p;
    int32_t defined = 0;
    PathRowOf(path)->positionAt(path, t, &p, &defined);
    EXPECT_EQ(defined, 1);
    return p;
  }
  // Returns the parameter range that travel reports, while the distance and the direction come
  // back through the pointers. On closed paths the direction is that of the shorter way round, so
  // forward can be false even when from is less than to.
  static ParameterRange Travel(SketchObject* path, double from, double to, double* length, bool* forward) {
    ParameterRange range;
    EXPECT_EQ(PathRowOf(path)->travel(path, from, to, &range, length, forward), 1);
    return range;
  }

  // Constructed before the test body makes any object and destroyed after the destructor body has
  // run, so the page exists while handles are registered and released.
  TestPage page_;
  std::vector<SketchObject*> own_;
  // Memory without a handle, such as vertices and samples. It is kept apart from own_ because the
  // destructor reads a handle from each entry there.
  std::vector<void*> blocks_;
};

// Copies p first, so a call such as At(...) runs once although two coordinates are checked. A
// braced PointD argument needs its own parentheses, because the preprocessor would split it at the
// commas.
#define EXPECT_POINT(p, ex, ey)       \
  do {                                \
    PointD p_ = (p);                  \
    EXPECT_NEAR(p_.x, ex, 1e-9);      \
    EXPECT_NEAR(p_.y, ey, 1e-9);      \
  } while (0)

TEST_F(PathTest, RowsByTypeAndTheirStoredSizes) {
  struct Case {
    int32_t type;
    int row;  // -1 none
  };
  // Rows 0 to 6 are segment, ray, line, polygon, circle, locus and arc, and several types can
  // share one row. The types marked -1 include a negative number, which must give null instead of
  // indexing a table.
  const Case cases[] = {{14, 0}, {13, 1}, {39, 1}, {12, 2}, {33, 2}, {41, 2}, {15, 3}, {47, 3}, {16, 4},
                        {22, 4}, {37, 5}, {55, 5}, {24, 6}, {25, 6}, {26, 6}, {27, 6}, {4, -1}, {38, -1},
                        {1, -1}, {76, -1}, {-3, -1}, {75, -1}};
  for (const Case& c : cases) {
    const PathRow* row = PathRowForType(c.type);
    if (c.row < 0) {
      EXPECT_EQ(row, nullptr) << "type " << c.type;
    } else {
      EXPECT_EQ(row, &PathTypeTable[c.row]) << "type " << c.type;
    }
  }
  // Sizes in 4-byte words. Two words hold the single double t. Four hold 16 bytes: the cosine and
  // sine on a circle, or the fraction, edge number and reserved word on a polygon.
  const int32_t words[] = {2, 2, 2, 4, 4, 2, 2};
  for (int r = 0; r < kPathRowCount; ++r) EXPECT_EQ(PathTypeTable[r].parameterWords, words[r]);
  EXPECT_EQ(PathRowOf(nullptr), nullptr);
  // A path type on a record of another kind (a damaged document) has no row: its data are not there.
  SketchObject* point = Make<PointKindData>(kTypeLine);
  EXPECT_EQ(PathRowOf(point), nullptr);
  SketchObject* circle = Circle(0, 0, 5);
  circle->type = kTypeSegment;
  EXPECT_EQ(PathRowOf(circle), nullptr);
  // The lookup tests type and kind together, but a row may accept more than one kind: a circle
  // interior's record serves the circle row too.
  circle->kind = kKindCircleInterior;
  circle->type = kTypeCircle;
  EXPECT_EQ(PathRowOf(circle), &PathTypeTable[kPathCircle]);
}

TEST_F(PathTest, PointsOnPathsStreamThroughTheirPathRow) {
  InstallConstructionKinds();
  EXPECT_EQ(GetConstructionOps(15)->data, StreamPointPathParameter);
  // The construction table is global, so the installed entries are taken out again before another
  // test runs.
  ResetConstructionOps();
}

TEST_F(PathTest, EndKinds) {
  SketchObject* locus = Make<LocusKindData>(kTypePointLocus);
  struct Case {
    SketchObject* path;
    int32_t ends;
  };
  // The expected codes are 0 for a path without ends, 1 for two ends, 2 for a ray and 3 for a
  // line. A sector gives 0 where the plain arc gives 1, because its two radii close the boundary.
  // The locus still has the zero-filled range mode here.
  const Case cases[] = {
      {Straight(kTypeSegment, 0, 0, 1, 0), 1}, {Straight(kTypeRay, 0, 0, 1, 0), 2},
      {Straight(kTypeLine, 0, 0, 1, 0), 3},    {Square(), 0},
      {Circle(0, 0, 1), 0},                    {locus, 0},
      {QuarterArc(kTypeArc), 1},               {QuarterArc(kTypeArcSector), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PathRowOf(c.path)->endKind(c.path), c.ends) << c.path->type;
  KindData<LocusKindData>(locus)->rangeMode = kLocusBounded;
  EXPECT_EQ(PathRowOf(locus)->endKind(locus), 1);
}

TEST_F(PathTest, StraightPositionsAndProjections) {
  SketchObject* line = Straight(kTypeLine, 0, 0, 10, 0);
  SketchObject* segment = Straight(kTypeSegment, 0, 0, 10, 0);
  SketchObject* ray = Straight(kTypeRay, 0, 0, 10, 0);
  EXPECT_POINT(At(line, 1.5), 15, 0);  // beyond the second defining point
  PointD p;
  double t = 0;
  PathParameter stored;
  // The parameter is the foot of the perpendicular in units of the defining vector: (3 * 10 + 4 *
  // 0) / 100 = 0.3. It comes back both as t and in the form that is stored with a point.
  PathRowOf(segment)->project(segment, {3, 4}, &p, &t, &stored);
  EXPECT_POINT(p, 3, 0);
  EXPECT_DOUBLE_EQ(t, 0.3);
  EXPECT_DOUBLE_EQ(stored.t, 0.3);
  PathRowOf(segment)->project(segment, {15, 1}, &p, &t, &stored);
  EXPECT_EQ(t, 1);  // never outside 0..1 on a segment
  PathRowOf(ray)->project(ray, {-5, 1}, &p, &t, &stored);
  EXPECT_EQ(t, 0);  // never below 0 on a ray
  PathRowOf(ray)->project(ray, {25, 1}, &p, &t, &stored);
  EXPECT_DOUBLE_EQ(t, 2.5);
  PathRowOf(line)->project(line, {-5, 1}, &p, &t, &stored);
  EXPECT_DOUBLE_EQ(t, -0.5);
  EXPECT_POINT(p, -5, 0);
}

TEST_F(PathTest, StraightVisibleRanges) {
  const Rect16 r = {-100, -50, 100, 50};
  ParameterRange range;
  SketchObject* line = Straight(kTypeLine, 0, 0, 10, 0);
  // The defining vector is 10 long, so x from -100 to 100 corresponds to t from -10 to 10. The ray
  // below has the same upper limit, but its lower one is cut to 0.
  PathRowOf(line)->visibleRange(line, &r, &range);
  EXPECT_DOUBLE_EQ(range.low, -10);
  EXPECT_DOUBLE_EQ(range.high, 10);
  SketchObject* ray = Straight(kTypeRay, 0, 0, 10, 0);
  PathRowOf(ray)->visibleRange(ray, &r, &range);
  EXPECT_EQ(range.low, 0);
  EXPECT_DOUBLE_EQ(range.high, 10);
  SketchObject* segment = Straight(kTypeSegment, 0, 0, 10, 0);
  PathRowOf(segment)->visibleRange(segment, &r, &range);
  EXPECT_EQ(range.low, 0);
  EXPECT_EQ(range.high, 1);
  // A horizontal line on the bottom edge is visible, one on the top edge is not.
  SketchObject* bottom = Straight(kTypeLine, 0, 50, 10, 50);
  PathRowOf(bottom)->visibleRange(bottom, &r, &range);
  EXPECT_DOUBLE_EQ(range.high - range.low, 20);
  SketchObject* top = Straight(kTypeLine, 0, -50, 10, -50);
  PathRowOf(top)->visibleRange(top, &r, &range);
  // A line that misses the rectangle still gets a usable range, -1 to 2, which reaches one length
  // beyond both defining points. A ray gets 0 to 2 in that case, and also when there is no
  // rectangle.
  EXPECT_EQ(range.low, -1);
  EXPECT_EQ(range.high, 2);
  PathRowOf(ray)->visibleRange(ray, nullptr, &range);  // no rectangle
  EXPECT_EQ(range.low, 0);
  EXPECT_EQ(range.high, 2);
  SketchObject* away = Straight(kTypeRay, 0, 0, -10, 0);  // pointing away from a rectangle on its right
  const Rect16 right = {50, -10, 100, 10};
  // The rectangle's x from 50 to 100 corresponds to t from -5 down to -10 on this ray. That is
  // wholly behind its start, so the fallback range applies.
  PathRowOf(away)->visibleRange(away, &right, &range);
  EXPECT_EQ(range.low, 0);
  EXPECT_EQ(range.high, 2);
}

TEST_F(PathTest, TravelOnStraightPaths) {
  double length = 0;
  bool forward = true;
  // The distance is |0.2 - 0.8| * 50 = 30. The range that comes back is the whole segment, not the
  // part travelled.
  ParameterRange range = Travel(Straight(kTypeSegment, 0, 0, 30, 40), 0.8, 0.2, &length, &forward);  // length 50
  EXPECT_FALSE(forward);
  EXPECT_DOUBLE_EQ(length, 30);
  EXPECT_EQ(range.low, 0);
  EXPECT_EQ(range.high, 1);
  range = Travel(Straight(kTypeRay, 0, 0, 3, 4), 3, 1, &length, &forward);
  EXPECT_FALSE(forward);
  EXPECT_DOUBLE_EQ(length, 10);
  EXPECT_EQ(range.low, 0);
  // A ray's range runs from its start to the larger of the two parameters, here 3, even though the
  // travel goes from 3 down to 1. The line below gets just the stretch between its two parameters.
  EXPECT_EQ(range.high, 3);
  range = Travel(Straight(kTypeLine, 0, 0, 3, 4), -1, 2, &length, &forward);
  EXPECT_TRUE(forward);
  EXPECT_DOUBLE_EQ(length, 15);  // 3 x |d|
  EXPECT_EQ(range.low, -1);
  EXPECT_EQ(range.high, 2);
}

// Sample callback that appends four numbers per sample: t, x, y and the defined flag. Sample i
// therefore starts at index 4 * i, which the tests use to pick out single values.
void Collect(void* argument, double t, PointD position, int32_t defined) {
  auto* out = static_cast<std::vector<double>*>(argument);
  out->push_back(t);
  out->push_back(position.x);
  out->push_back(position.y);
  out->push_back(defined);
}

TEST_F(PathTest, StraightSamplesAndNewPoints) {
  SketchObject* segment = Straight(kTypeSegment, 0, 0, 10, 20);
  std::vector<double> got;
  // A path with ends includes both of them, so three samples are 1 / (3 - 1) apart: 0, 0.5 and 1.
  PathRowOf(segment)->sample(segment, 3, {0, 1}, Collect, &got);
  EXPECT_EQ(got, (std::vector<double>{0, 0, 0, 1, 0.5, 5, 10, 1, 1, 10, 20, 1}));
  SetRandomSeed(1);  // the first draw is 16838
  PathParameter stored;
  PointD p;
  PathRowOf(segment)->newPoint(segment, false, nullptr, &stored, &p);
  // About 0.514. Without the flag the draw is used as it is, although it lies in the middle band
  // that the loop below rules out.
  EXPECT_DOUBLE_EQ(stored.t, 16838.0 / 32767);
  const Rect16 everywhere = {-1000, -1000, 1000, 1000};
  // With the flag set, a new point keeps away from the ends and from the middle of the segment.
  // Repeated draws check these limits instead of one particular value, and the returned position
  // must match the stored parameter.
  for (int i = 0; i < 50; ++i) {
    PathRowOf(segment)->newPoint(segment, true, &everywhere, &stored, &p);
    EXPECT_GE(stored.t, 0.1);
    EXPECT_LE(stored.t, 0.9);
    EXPECT_FALSE(stored.t > 0.4 && stored.t < 0.6);
    EXPECT_POINT(p, 10 * stored.t, 20 * stored.t);
  }
  SketchObject* line = Straight(kTypeLine, 0, 0, 10, 0);
  const Rect16 r = {-100, -50, 100, 50};
  for (int i = 0; i < 20; ++i) {
    PathRowOf(line)->newPoint(line, true, &r, &stored, &p);
    // On an endless line the rectangle sets the limits: x from -100 to 100 over a vector of length
    // 10 gives -10 to 10.
    EXPECT_GE(stored.t, -10);
    EXPECT_LE(stored.t, 10);
  }
}

TEST_F(PathTest, PointsComputeFromTheirStoredParameter) {
  SketchObject* line = Straight(kTypeLine, 0, 0, 10, 0);
  SketchObject* point = PointOn(line);
  PathParameter stored{};
  stored.t = 1.5;
  ASSERT_TRUE(WritePointParameter(point, 2, stored));
  // Cleared first, so that the check below proves computePoint sets the flag itself.
  point->defined = 0;
  PathRowOf(line)->computePoint(line, point);
  EXPECT_EQ(point->defined, 1);
  EXPECT_EQ(KindData<PointKindData>(point)->x, 15);
  // A point that lost its parameter takes the one of its last position.
  SketchObject* segment = Straight(kTypeSegment, 0, 0, 10, 0);
  SketchObject* lost = PointOn(segment, 4, 3);
  // No parameter was written for this point, so (4, 3) is projected onto the segment. That moves
  // it to (4, 0), and t = 0.4 is stored with the point for later calls.
  PathRowOf(segment)->computePoint(segment, lost);
  EXPECT_EQ(KindData<PointKindData>(lost)->x, 4);
  EXPECT_EQ(KindData<PointKindData>(lost)->y, 0);
  ASSERT_TRUE(ReadPointParameter(lost, 2, &stored));
  EXPECT_DOUBLE_EQ(stored.t, 0.4);
}

TEST_F(PathTest, CircleRow) {
  SketchObject* c = Circle(100, 100, 10);
  EXPECT_POINT(At(c, kPi / 2), 100, 90);  // counter-clockwise on screen: up
  PointD p;
  double t = -1;
  PathParameter stored;
  PathRowOf(c)->project(c, {100, 50}, &p, &t, &stored);
  EXPECT_NEAR(t, kPi / 2, 1e-12);
  EXPECT_POINT(p, 100, 90);
  EXPECT_NEAR(stored.circle.cosine, 0, 1e-12);
  EXPECT_NEAR(stored.circle.sine, 1, 1e-12);
  // So close to the centre the direction means little, so the row uses angle 0, the rightmost
  // point, with exact cosine and sine.
  PathRowOf(c)->project(c, {100.01, 100}, &p, &t, &stored);  // within 0.02 of the centre
  EXPECT_EQ(t, 0);
  EXPECT_POINT(p, 110, 100);
  EXPECT_EQ(stored.circle.cosine, 1);
  EXPECT_EQ(stored.circle.sine, 0);
  PathRowOf(c)->project(c, {100, 120}, &p, &t, &stored);  // below: 3 pi / 2, brought into 0..2 pi
  EXPECT_NEAR(t, 3 * kPi / 2, 1e-9);

  SketchObject* point = PointOn(c);
  // The position follows straight from the stored pair, with y subtracted because it grows
  // downwards: (100 + 10 * 0.6, 100 - 10 * 0.8) = (106, 92).
  stored.circle = {0.6, 0.8};
  ASSERT_TRUE(WritePointParameter(point, 4, stored));
  PathRowOf(c)->computePoint(c, point);
  EXPECT_POINT((PointD{KindData<PointKindData>(point)->x, KindData<PointKindData>(point)->y}), 106, 92);

  std::vector<double> got;
  // The samples cover the full circle although the range passed is empty. They are a quarter turn
  // apart, and the start is not repeated at the end.
  PathRowOf(c)->sample(c, 4, {0, 0}, Collect, &got);
  ASSERT_EQ(got.size(), 16u);
  const double expected[4][2] = {{110, 100}, {100, 90}, {90, 100}, {100, 110}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[4 * i], i * kTwoPi / 4, 1e-12);
    EXPECT_NEAR(got[4 * i + 1], expected[i][0], 1e-9);
    EXPECT_NEAR(got[4 * i + 2], expected[i][1], 1e-9);
  }
  double length = 0;
  bool forward = true;
  // Going forwards would be 6.1 radians, going back across angle 0 is 2 pi - 6.1, about 0.183, or
  // 1.83 units at radius 10.
  ParameterRange range = Travel(c, 0.1, 6.2, &length, &forward);
  EXPECT_FALSE(forward);  // the shorter way is backwards
  EXPECT_NEAR(length, (kTwoPi - 6.1) * 10, 1e-9);
  EXPECT_EQ(range.low, 0);
  EXPECT_EQ(range.high, kTwoPi);
  PathRowOf(c)->rangeLength(c, {0, kPi}, &length);
  EXPECT_DOUBLE_EQ(length, kPi * 10);
}

TEST_F(PathTest, PolygonRow) {
  SketchObject* square = Square();
  EXPECT_POINT(At(square, 0.5), 10, 10);
  EXPECT_POINT(At(square, 0.125), 5, 0);
  PointD p;
  double t = 0;
  PathParameter stored;
  PathRowOf(square)->project(square, {5, -3}, &p, &t, &stored);
  EXPECT_POINT(p, 5, 0);
  EXPECT_EQ(stored.polygon.edge, 0);
  EXPECT_DOUBLE_EQ(stored.polygon.u, 0.5);
  EXPECT_DOUBLE_EQ(t, 0.125);
  // The nearest edge is the right one, from (10, 0) to (10, 10), and the point lies 0.7 of the way
  // along it. One whole edge comes before it, so t = 0.25 + 0.25 * 0.7 = 0.425.
  PathRowOf(square)->project(square, {12, 7}, &p, &t, &stored);
  EXPECT_EQ(stored.polygon.edge, 1);
  EXPECT_DOUBLE_EQ(t, 0.25 + 0.25 * 0.7);

  // 0.625 of the perimeter is 25 units: two whole edges of 10, then half of edge 2. That edge runs
  // from (10, 10) to (0, 10), which gives the point (5, 10) below.
  PathRowOf(square)->setParameter(square, 0.625, &stored);
  EXPECT_EQ(stored.polygon.edge, 2);
  EXPECT_DOUBLE_EQ(stored.polygon.u, 0.5);
  SketchObject* point = PointOn(square);
  ASSERT_TRUE(WritePointParameter(point, 4, stored));
  PathRowOf(square)->computePoint(square, point);
  EXPECT_POINT((PointD{KindData<PointKindData>(point)->x, KindData<PointKindData>(point)->y}), 5, 10);

  std::vector<double> got;
  PathRowOf(square)->sample(square, 6, {0, 1}, Collect, &got);
  // Even steps of 1 / 6 would miss the corners at 0.25 and 0.75. Instead all four corners are
  // among the samples, and the two others lie one step after a corner: 1 / 6 and 1 / 4 + 1 / 6 = 5
  // / 12.
  const double ts[] = {0, 1.0 / 6, 0.25, 5.0 / 12, 0.5, 0.75};
  ASSERT_EQ(got.size(), 24u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[4 * i], ts[i], 1e-12) << i;

  double length = 0;
  bool forward = false;
  PathRowOf(square)->rangeLength(square, {0, 1}, &length);
  EXPECT_DOUBLE_EQ(length, 40);
  Travel(square, 0.1, 0.9, &length, &forward);
  EXPECT_FALSE(forward);  // round the back: 8 rather than 32
  EXPECT_NEAR(length, 8, 1e-12);

  square->defined = 0;
  PathRowOf(square)->setParameter(square, 0.3, &stored);
  // On the defined square 0.3 would be 12 units along, edge 1 with a fraction of 0.2. An undefined
  // polygon is not measured, so the fraction differs.
  EXPECT_EQ(stored.polygon.u, 0.79);
  EXPECT_EQ(stored.polygon.edge, 1);
}

// A stored value block: the leading word (stored construction code 15, the
// path's stored type), then the parameter's bytes.
std::vector<uint8_t> StoredBlock(int32_t storedType, const void* data, size_t bytes) {
  // Both halves of the leading word are 16 bits with the low byte first, so a stored type of 1000
  // becomes the bytes 0xE8, 0x03.
  std::vector<uint8_t> record = {15, 0, static_cast<uint8_t>(storedType), static_cast<uint8_t>(storedType >> 8)};
  const auto* p = static_cast<const uint8_t*>(data);
  record.insert(record.end(), p, p + bytes);
  return record;
}

ResultCode ReadStored(SketchObject* point, std::vector<uint8_t>& record) {
  TransferContext context;
  context.source = StoredEnd(record.data(), static_cast<int32_t>(record.size()));
  context.target = LiveEnd(point);
  ResultCode code = StreamPointPathParameter(&context);
  // The stream puts the value list into the context, not into the point, so it has to be handed
  // over here. After a rejected read there is no list and the point's values stay as they were.
  if (context.target.valueList) point->values = context.target.valueList;
  return code;
}

std::vector<uint8_t> WriteStored(SketchObject* point, ResultCode* code) {
  TransferContext context;
  // Works in two passes over one context: measuring without a buffer gives the record's length,
  // then copying fills a record of exactly that size.
  context.operation = kTransferMeasure;
  context.source = LiveEnd(point);
  context.target = StoredEnd(nullptr, -1);
  *code = StreamPointPathParameter(&context);
  // The target starts with a length of -1. Without the lower limit of 0, a measurement that fails
  // and leaves a negative length would turn into an enormous size_t.
  std::vector<uint8_t> record(static_cast<size_t>(std::max(context.target.length, 0)));
  if (*code != kResultOk) return record;
  context.operation = kTransferCopy;
  context.target = StoredEnd(record.data(), static_cast<int32_t>(record.size()));
  *code = StreamPointPathParameter(&context);
  return record;
}

TEST_F(PathTest, StoredParametersOfDocuments) {
  SketchObject* square = Square();
  SketchObject* point = PointOn(square);
  // Stored types: the polygon interior is 15, a circle 28, a point 4 (no path), 1000 unknown.
  struct {
    double u;
    // Laid out like the stored polygon parameter: 8 bytes of fraction, 4 of edge number and 4
    // reserved, 16 in all.
    int32_t edge, reserved;
  } polygon = {0.25, 99, 0x55555555};  // an edge the square does not have
  std::vector<uint8_t> record = StoredBlock(15, &polygon, sizeof polygon);
  EXPECT_EQ(ReadStored(point, record), kResultOk);
  PathParameter stored;
  ASSERT_TRUE(ReadPointParameter(point, 4, &stored));
  EXPECT_EQ(stored.polygon.edge, 3);  // clamped into the polygon
  EXPECT_EQ(stored.polygon.u, 0.25);
  EXPECT_EQ(stored.polygon.reserved, 0);  // only u and k are copied
  ResultCode code;
  std::vector<uint8_t> written = WriteStored(point, &code);
  EXPECT_EQ(code, kResultOk);
  // 4 bytes of leading word and 16 of parameter. The fraction fills bytes 4 to 11, so the edge
  // starts at byte 12 and the reserved word at byte 16.
  ASSERT_EQ(written.size(), 20u);
  EXPECT_EQ(written[2], 15);           // the path's stored type in the leading word
  EXPECT_EQ(written[4 + 8], 3);        // the edge
  EXPECT_EQ(written[4 + 12], 0);       // the reserved bytes are zero

  // A fraction outside the edge keeps the point on it: cut to 0 to 1.
  for (double u : {-1.79e308, 7.5}) {
    // A new point for each value, so that a parameter left over from the previous round cannot
    // satisfy the check.
    SketchObject* far = PointOn(square);
    polygon = {u, 1, 0};
    std::vector<uint8_t> outside = StoredBlock(15, &polygon, sizeof polygon);
    EXPECT_EQ(ReadStored(far, outside), kResultOk);
    ASSERT_TRUE(ReadPointParameter(far, 4, &stored));
    EXPECT_EQ(stored.polygon.u, u < 0 ? 0.0 : 1.0) << u;
  }

  // A parameter stored for another kind of path (a circle's, here) is not
  // taken for the polygon's.
  SketchObject* misread = PointOn(square);
  const double cosSin[2] = {0.6, 0.8};
  // A circle's parameter is 16 bytes long, just like a polygon's, so its length cannot tell them
  // apart. The stored type in the leading word has to.
  std::vector<uint8_t> circleParameter = StoredBlock(28, cosSin, sizeof cosSin);
  EXPECT_EQ(ReadStored(misread, circleParameter), kResultNotPathType);
  EXPECT_EQ(misread->values, 0u);

  SketchObject* fresh = PointOn(square);
  polygon = {0.25, 99, 0x55555555};
  std::vector<uint8_t> pathless = StoredBlock(4, &polygon, sizeof polygon);
  EXPECT_EQ(ReadStored(fresh, pathless), kResultNotPathType);
  std::vector<uint8_t> unknown = StoredBlock(1000, &polygon, sizeof polygon);
  EXPECT_EQ(ReadStored(fresh, unknown), kResultNotPathType);
  EXPECT_EQ(fresh->values, 0u);  // the point keeps no parameter
  // ... and gets one from its position before it is computed.
  KindData<PointKindData>(fresh)->x = 10;
  KindData<PointKindData>(fresh)->y = 4;
  // (10, 4) lies on edge 1, which starts at (10, 0), so the derived parameter is edge 1 with a
  // fraction of 0.4.
  PathRowOf(square)->computePoint(square, fresh);
  ASSERT_TRUE(ReadPointParameter(fresh, 4, &stored));
  EXPECT_EQ(stored.polygon.edge, 1);
  EXPECT_DOUBLE_EQ(stored.polygon.u, 0.4);
  SketchObject* orphan = Make<PointKindData>(kTypePoint);  // no parent at all
  WriteStored(orphan, &code);
  EXPECT_EQ(code, kResultNotPathType);

  SketchObject* circle = Circle(0, 0, 5);
  SketchObject* onCircle = PointOn(circle);
  const double cs[2] = {0.6, -0.8};
  // Stored type numbers are not always the live ones: a circle is 28 in a document but
  // kTypeCircle, 22, in memory.
  std::vector<uint8_t> circleRecord = StoredBlock(28, cs, sizeof cs);
  EXPECT_EQ(ReadStored(onCircle, circleRecord), kResultOk);
  written = WriteStored(onCircle, &code);
  EXPECT_EQ(code, kResultOk);
  EXPECT_EQ(written, circleRecord);
  PathRowOf(circle)->computePoint(circle, onCircle);
  EXPECT_POINT((PointD{KindData<PointKindData>(onCircle)->x, KindData<PointKindData>(onCircle)->y}), 3, 4);
}

// A parameter read for the point's own kind of path, but outside the path,
// is kept on it: stored types 14 segment, 13 ray, 28 circle, 67 arc.
TEST_F(PathTest, StoredParametersStayOnTheirPath) {
  struct Case {
    SketchObject* path;
    int32_t storedType;
    double read[2];
    double kept[2];
  };
  // Fractions are cut to the nearest end, and NaN becomes 0. A circle's pair is scaled to length
  // 1, so (3, 4) is divided by 5. A pair of zeros has no direction and becomes angle 0.
  const Case cases[] = {
      {Straight(kTypeSegment, 0, 0, 10, 0), 14, {7.5, 0}, {1, 0}},
      {Straight(kTypeSegment, 0, 0, 10, 0), 14, {NAN, 0}, {0, 0}},
      {Straight(kTypeRay, 0, 0, 10, 0), 13, {-3, 0}, {0, 0}},
      {Circle(0, 0, 5), 28, {3, 4}, {0.6, 0.8}},
      {Circle(0, 0, 5), 28, {0, 0}, {1, 0}},
      // (cos 0.36, sin 0.36) is a unit direction whose length rounds to
      // 1 - 2^-53: kept bit for bit, so that a document reads and saves the same.
      {Circle(0, 0, 5), 28, {0.9358968236779348, 0.35227423327508994}, {0.9358968236779348, 0.35227423327508994}},
      {QuarterArc(kTypeArc), 67, {-0.5, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SketchObject* point = PointOn(c.path);
    const int32_t words = PathRowOf(c.path)->parameterWords;
    // Takes one double for a two-word path and both for a four-word path, so the second number in
    // the table is mere filler for segments, rays and arcs.
    std::vector<uint8_t> record = StoredBlock(c.storedType, c.read, 4 * static_cast<size_t>(words));
    ASSERT_EQ(ReadStored(point, record), kResultOk) << c.storedType;
    PathParameter stored;
    ASSERT_TRUE(ReadPointParameter(point, words, &stored));
    double got[2];
    std::memcpy(got, &stored, sizeof got);
    EXPECT_EQ(got[0], c.kept[0]) << c.storedType << " " << c.read[0];
    // A two-word parameter fills just the first double. The second is not part of what was read,
    // so it is not compared.
    if (words == 4) {
      EXPECT_EQ(got[1], c.kept[1]) << c.storedType;
    }
  }
}

TEST_F(PathTest, ArcRow) {
  SketchObject* arc = QuarterArc(kTypeArc);
  EXPECT_POINT(At(arc, 0), 10, 0);
  EXPECT_POINT(At(arc, 1), 0, 10);
  EXPECT_POINT(At(arc, 0.5), 10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4));
  double length = 0;
  PathRowOf(arc)->rangeLength(arc, {0, 1}, &length);
  EXPECT_NEAR(length, 5 * kPi, 1e-12);

  SketchObject* sector = QuarterArc(kTypeArcSector);
  const ArcKindData* s = KindData<ArcKindData>(sector);
  EXPECT_POINT(At(sector, 0), 0, 0);  // the straight part starts at the centre
  // The length is two radii of 10 and a quarter circle of 5 pi, about 35.7. It has to be read
  // after the At call above, which makes the row compute the derived fields; before that they are
  // zero.
  EXPECT_NEAR(s->boundaryLength, 20 + 5 * kPi, 1e-12);
  // The fraction of the boundary taken by one radius, about 0.28. The path runs from the centre to
  // P1 until t = f, follows the arc until 1 - f, and returns to the centre.
  EXPECT_NEAR(s->f, 10 / (20 + 5 * kPi), 1e-15);
  EXPECT_POINT(At(sector, s->f), 10, 0);
  EXPECT_POINT(At(sector, s->f / 2), 5, 0);
  EXPECT_POINT(At(sector, 0.5), 10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4));
  EXPECT_POINT(At(sector, 1), 0, 0);

  SketchObject* reversed = QuarterArc(kTypeArc, -1);
  EXPECT_POINT(At(reversed, 0), 0, 10);  // t = 1 - u

  PointD p;
  double t = -1;
  PathParameter stored;
  PathRowOf(arc)->project(arc, {20, 20}, &p, &t, &stored);
  EXPECT_NEAR(t, 0.5, 1e-12);
  PathRowOf(arc)->project(arc, {-5, 1}, &p, &t, &stored);  // past P2 by angle: the nearer end
  EXPECT_EQ(t, 1);
  EXPECT_POINT(p, 0, 10);
  // The centre has no direction and is equally far from the whole arc, so the row settles for the
  // start.
  PathRowOf(arc)->project(arc, {0, 0}, &p, &t, &stored);  // at the centre: P1
  EXPECT_EQ(t, 0);

  SketchObject* segment = QuarterArc(kTypeArcSegment);
  // The chord's midpoint (5, 5) is about 1.41 away, while the arc is 10 - sqrt(32), about 4.34,
  // away.
  PathRowOf(segment)->project(segment, {4, 4}, &p, &t, &stored);  // the chord is nearer than the arc
  EXPECT_POINT(p, 5, 5);
  EXPECT_NEAR(t, 0, 1e-12);  // the chord's midpoint starts the boundary
  // Half the chord from (10, 0) to (0, 10). The boundary starts at the chord's midpoint, so one
  // such half comes before the arc and one after it.
  EXPECT_NEAR(KindData<ArcKindData>(segment)->straightPiece, std::sqrt(200.0) / 2, 1e-12);

  bool forward = true;
  ParameterRange range = Travel(arc, 0.8, 0.2, &length, &forward);
  EXPECT_FALSE(forward);
  EXPECT_NEAR(length, 0.6 * 5 * kPi, 1e-12);
  EXPECT_EQ(range.low, 0);
  EXPECT_EQ(range.high, 1);
  // Forwards across the join is 0.1 + 0.1 = 0.2 of the boundary, against 0.8 going back.
  Travel(sector, 0.9, 0.1, &length, &forward);  // round the closed boundary
  EXPECT_TRUE(forward);
  EXPECT_NEAR(length, 0.2 * (20 + 5 * kPi), 1e-9);

  std::vector<double> got;
  PathRowOf(arc)->sample(arc, 3, {0, 1}, Collect, &got);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[4], 0.5);
  EXPECT_EQ(got[8], 1);
  // Collect appends, so the samples of the plain arc have to go before index 12 can mean the
  // sector's fourth sample.
  got.clear();
  PathRowOf(sector)->sample(sector, 4, {0, 1}, Collect, &got);
  EXPECT_EQ(got[12], 0.75);  // closed: steps of 1 / n

  // With everything zero except the radius, the path is a straight piece from (0, 0) to (10, 0).
  // Positions are then proportional along it, and its length is 10 instead of an arc length.
  SketchObject* collinear = Make<ArcKindData>(kTypeArc);
  *KindData<ArcKindData>(collinear) = {};
  KindData<ArcKindData>(collinear)->radius = 10;  // x2; y2 in the first angle
  EXPECT_POINT(At(collinear, 0.3), 3, 0);
  PathRowOf(collinear)->rangeLength(collinear, {0, 1}, &length);
  EXPECT_EQ(length, 10);
}

// A locus of the points (p, 2p) for driver parameters 0..10, with eleven
// joined samples at the integers.
void LineEvaluator(SketchObject*, const double* parameters, int32_t count, PointD* points, int32_t* defined) {
  for (int32_t i = 0; i < count; ++i) {
    points[i] = {parameters[i], 2 * parameters[i]};
    // The flag alone marks a parameter outside the driver range; a position is written in either
    // case.
    defined[i] = parameters[i] >= 0 && parameters[i] <= 10;
  }
}

// Adds a locus whose sampled points and evaluator describe the same line y = 2x. Results computed
// exactly and results taken from the samples can thus be checked against each other.
class LocusPathTest : public PathTest {
 protected:
  SketchObject* Locus(int32_t mode) {
    SketchObject* o = Make<LocusKindData>(kTypePointLocus);
    auto* l = KindData<LocusKindData>(o);
    l->rangeStart = 0;
    l->rangeEnd = 10;
    l->rangeMode = mode;
    l->sampleCount = 11;
    // Samples are raw bytes placed 24 apart, so the stride, the block size and the copy offset
    // below have to change together.
    l->stride = 24;
    l->samples = static_cast<uint8_t*>(Block(11 * 24));
    for (int i = 0; i <= 10; ++i) {
      // Screen x and y, the driver parameter and the state. Sample 0 has nothing before it to
      // join, while the later ones are joined to their predecessor, which gives ten segments of
      // length sqrt(5).
      LocusPointSample s = {static_cast<int16_t>(i), static_cast<int16_t>(2 * i), static_cast<double>(i),
                            i == 0 ? kSampleDefined : kSampleJoined};
      std::memcpy(l->samples + 24 * i, &s, sizeof s);
    }
    o->bounds = {-2, -2, 12, 22};
    SetLocusEvaluator(LineEvaluator);
    return o;
  }
};

TEST_F(LocusPathTest, PositionsProjectionAndSamples) {
  SketchObject* locus = Locus(kLocusBounded);
  EXPECT_POINT(At(locus, 0.5), 5, 10);
  PointD p;
  double t = -1;
  PathParameter stored;
  // The position is taken to the screen grid, (3, 7): nearest sample 3, then
  // 0.4 of the way along the joined segment to sample 4.
  PathRowOf(locus)->project(locus, {3.4, 6.9}, &p, &t, &stored);
  // Sample 3 plus 0.4 is driver parameter 3.4, and over the range 0 to 10 that is t = 0.34. The
  // position then comes from the evaluator at 3.4, which is why y is 6.8 and not a whole number.
  EXPECT_NEAR(t, 0.34, 1e-12);
  EXPECT_POINT(p, 3.4, 6.8);
  EXPECT_EQ(stored.t, t);
  std::vector<double> got;
  PathRowOf(locus)->sample(locus, 3, {0, 1}, Collect, &got);
  EXPECT_EQ(got, (std::vector<double>{0, 0, 0, 1, 0.5, 5, 10, 1, 1, 10, 20, 1}));
  SketchObject* point = PointOn(locus);
  stored.t = 0.25;
  ASSERT_TRUE(WritePointParameter(point, 2, stored));
  PathRowOf(locus)->computePoint(locus, point);
  EXPECT_EQ(KindData<PointKindData>(point)->x, 2.5);
  EXPECT_EQ(point->defined, 1);
}

TEST_F(LocusPathTest, RangeLengthsAndTravel) {
  const double step = std::sqrt(5.0);  // one joined sample segment
  SketchObject* open = Locus(kLocusBounded);
  double length = 0;
  // Whole segments are counted when the range spans several, including the one that ends at its
  // first sample. The result is four segments, though the parameters lie just three samples apart.
  PathRowOf(open)->rangeLength(open, {0.2, 0.5}, &length);
  EXPECT_NEAR(length, 4 * step, 1e-12);  // the segments ending at samples 2 to 5
  // Driver parameters 2.2 and 2.8 both fall between samples 2 and 3, so the length is 0.6 of that
  // one segment.
  PathRowOf(open)->rangeLength(open, {0.22, 0.28}, &length);
  EXPECT_NEAR(length, step * 0.6, 1e-12);  // inside one segment: its share
  bool forward = true;
  ParameterRange range = Travel(open, 0.5, 0.2, &length, &forward);
  EXPECT_FALSE(forward);
  EXPECT_NEAR(length, 4 * step, 1e-12);
  EXPECT_EQ(range.low, 0);
  EXPECT_EQ(range.high, 1);

  SketchObject* closed = Locus(kLocusClosed);
  Travel(closed, 0.1, 0.9, &length, &forward);
  EXPECT_FALSE(forward);  // the way round the back is shorter
  // Counted as above, the direct way takes the nine segments ending at samples 1 to 9. Of the ten
  // segments that leaves one for the way round.
  EXPECT_NEAR(length, step, 1e-12);
  Travel(closed, 0.9, 0.1, &length, &forward);
  EXPECT_TRUE(forward);
  EXPECT_NEAR(length, step, 1e-12);
}

TEST_F(LocusPathTest, WithoutAnEvaluatorPointsAreUndefined) {
  SketchObject* locus = Locus(kLocusBounded);
  SetLocusEvaluator(nullptr);
  PointD p;
  // Starts at 1 so that the check shows the row really writes 0 when no evaluator is installed.
  int32_t defined = 1;
  PathRowOf(locus)->positionAt(locus, 0.5, &p, &defined);
  EXPECT_EQ(defined, 0);
  double t = 0;
  PathParameter stored;
  PathRowOf(locus)->project(locus, {7.2, 14}, &p, &t, &stored);  // falls back to the sample's screen point
  EXPECT_POINT(p, 7, 14);
  locus->defined = 0;
  // The random generator is shared state, so it is seeded again to make the next draw the known
  // first one.
  SetRandomSeed(1);
  PathRowOf(locus)->newPoint(locus, true, nullptr, &stored, &p);
  // The plain first draw, about 0.514, although the flag is set: on an undefined locus it is used
  // without further limits.
  EXPECT_DOUBLE_EQ(stored.t, 16838.0 / 32767);
}

}  // namespace
