// Arcs and arc interiors: their constructions, lengths, hit and marquee
// tests, stream, images under transformations, the path parameter kept on
// the arc and the locus elements of traced arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/model/transfer_context.h"
#include "core/services/output_state.h"
#include "kinds/data/locus_elements.h"
#include "kinds/data/object_values.h"
#include "kinds/geometry/arcs.h"
#include "kinds/paths/path_table.h"
#include "kinds/transforms/transforms.h"
#include "tests/kinds/kind_model_fixture.h"

namespace {

// Builds arcs, sectors and segments from points through the kind fixture and checks the computed
// geometry against values worked out by hand. After Build has run a construction, a test reads the
// ArcKindData it left, or goes through the tables of kinds, paths and locus elements to reach hit
// tests, streams and path positions. Coordinates are screen pixels with y growing downward, so a
// smaller y is higher up. The dilation test installs a global value reader and clears it again
// before its assertions.
constexpr double kEnginePi = 3.1415926535898;
// Exceeds the true 2 pi by about 1.4e-14, more than the four units in the last place that
// EXPECT_DOUBLE_EQ allows. Putting a more exact pi here would break the comparison of
// complementary sweeps below.
constexpr double kEngineTwoPi = 6.2831853071796;

class ArcKindTest : public KindModelTest {
 protected:
  static const ArcKindData& Arc(const SketchObject* o) { return *KindData<ArcKindData>(o); }
  // Goes through the object's path row, so it serves arcs and interiors alike. The defined flag is
  // dropped: a test that depends on it has to check the object's own flag first.
  static PointD PathAt(SketchObject* o, double t) {
    PointD p{};
    int32_t defined = 0;
    PathRowOf(o)->positionAt(o, t, &p, &defined);
    return p;
  }
  /* A quarter arc of radius r about the origin, from (r, 0) through the lower right to (0, r). */
  SketchObject* Quarter(double r = 10) {
    // Puts the middle point at 45 degrees on the same circle, so the centre comes out at the
    // origin; for r = 10 it is about (7.07, 7.07).
    const double m = r * std::cos(kEnginePi / 4);
    return Build(kCodeArcThroughPoints, {Point(r, 0), Point(m, m), Point(0, r)});
  }
};

// The argument p is expanded twice, so a PathAt call passed here runs once for x and once for y
// and must give the same point both times.
#define EXPECT_NEAR_POINT(p, ex, ey)    \
  do {                                  \
    EXPECT_NEAR((p).x, (ex), 1e-9);     \
    EXPECT_NEAR((p).y, (ey), 1e-9);     \
  } while (0)

TEST_F(ArcKindTest, ThroughThreePointsBulgesTowardsTheMiddleOneAndStartsAtTheFirst) {
  SketchObject* b = Point(0, 0), *d = Point(200, 0);
  SketchObject* above = Build(kCodeArcThroughPoints, {b, Point(100, -50), d});
  SketchObject* below = Build(kCodeArcThroughPoints, {b, Point(100, 50), d});
  ASSERT_TRUE(above->defined);
  ASSERT_TRUE(below->defined);
  // Half the chord is 100 and the rise 50, so the radius is (100^2 + 50^2) / (2 * 50) = 125 and
  // the centre lies 125 - 50 = 75 from the chord, on the side away from the middle point.
  EXPECT_NEAR(Arc(above).cy, 75, 1e-9);   // the centre below the chord
  EXPECT_NEAR(Arc(below).cy, -75, 1e-9);
  EXPECT_NEAR(Arc(above).radius, 125, 1e-9);
  EXPECT_NE(Arc(above).orientation, Arc(below).orientation);
  EXPECT_NEAR_POINT(PathAt(above, 0), 0, 0);  // the parameter 0 is always at b
  EXPECT_NEAR_POINT(PathAt(below, 0), 0, 0);
  EXPECT_NEAR_POINT(PathAt(above, 0.5), 100, -50);
  EXPECT_NEAR_POINT(PathAt(below, 0.5), 100, 50);
  // The bulge peaks exactly at y = -50; the strict comparison asks for bounds that reach past the
  // curve, not just up to it.
  EXPECT_LT(above->bounds.top, -50);
  EXPECT_GT(below->bounds.bottom, 50);

  // A horizontal chord b-c: its bisector is vertical (no slope stands for it).
  SketchObject* vertical = Build(kCodeArcThroughPoints, {Point(0, 0), Point(10, 0), Point(20, 10)});
  ASSERT_TRUE(vertical->defined);
  // The bisector of the first chord is x = 5, that of the second x + y = 20, and they meet at (5,
  // 15).
  EXPECT_NEAR(Arc(vertical).cx, 5, 1e-9);
  EXPECT_NEAR(Arc(vertical).cy, 15, 1e-9);
}

TEST_F(ArcKindTest, NearlyCollinearPointsMakeASegmentLikeArc) {
  SketchObject* b = Point(0, 0), *d = Point(200, 0);
  SketchObject* flat = Build(kCodeArcThroughPoints, {b, Point(100, 0.0001), d});
  EXPECT_EQ(Arc(flat).orientation, 0);  // cross -0.02, but a radius of about 5e7
  EXPECT_TRUE(flat->defined);
  // With orientation 0 the path runs along the straight chord: a quarter of 200 is 50 and y stays
  // 0. The true curve would be at y = 0.000075 there, well outside the tolerance of 1e-9.
  EXPECT_NEAR_POINT(PathAt(flat, 0.25), 50, 0);
  SketchObject* outside = Build(kCodeArcThroughPoints, {b, Point(300, 0.0001), d});
  EXPECT_FALSE(outside->defined);  // the middle point not between the others
  SketchObject* far = Build(kCodeArcThroughPoints, {b, Point(20000, 1), Point(40000, 0)});
  EXPECT_FALSE(far->defined);  // an endpoint beyond 30000
  // The ends are a hundredth of a pixel apart, so coincidence is judged with a tolerance and not
  // by equality.
  SketchObject* same = Build(kCodeArcThroughPoints, {b, Point(5, 5), Point(0, 0.01)});
  EXPECT_FALSE(same->defined);  // the ends coincide
}

TEST_F(ArcKindTest, ArcsOnACircleBothWaysAreComplementary) {
  SketchObject* centre = Point(0, 0), *c = Point(10, 0), *d = Point(0, -20);
  SketchObject* circle = Build(kCodeCircleByPoint, {centre, c});
  SketchObject* cd = Build(kCodeArcOnCircle, {circle, c, d});
  SketchObject* dc = Build(kCodeArcOnCircle, {circle, d, c});
  ASSERT_TRUE(cd->defined);
  ASSERT_TRUE(dc->defined);
  // One arc takes a quarter and the other three quarters of the same circle: exchanging the two
  // end points selects the rest of the circle, not the same arc run backwards.
  EXPECT_DOUBLE_EQ(Arc(cd).sweep + Arc(dc).sweep, kEngineTwoPi);
  EXPECT_NEAR(Arc(cd).sweep, kEnginePi / 2, 1e-12);  // c counter-clockwise on screen to d: a quarter
  EXPECT_EQ(Arc(cd).firstAngle, -kEnginePi / 2);   // d's direction is vertical: exactly
  // The path starts at c although firstAngle belongs to d, so the parameter follows the order of
  // the parents and not the stored angle.
  EXPECT_NEAR_POINT(PathAt(cd, 0), 10, 0);
  EXPECT_NEAR_POINT(PathAt(cd, 1), 0, -10);  // d projected onto the circle
  // The circle through c about this centre is the same one, so both constructions must reach
  // exactly the same sweep.
  SketchObject* byCentre = Build(kCodeArcByCentre, {centre, c, d});
  EXPECT_EQ(Arc(byCentre).sweep, Arc(cd).sweep);
  // An end point lying on the centre gives no direction to measure an angle from.
  SketchObject* atCentre = Build(kCodeArcByCentre, {centre, c, centre});
  EXPECT_FALSE(atCentre->defined);
}

TEST_F(ArcKindTest, SectorsAndSegmentsMeasureTheirBoundaries) {
  SketchObject* arc = Quarter();
  SketchObject* sector = Build(kCodeArcSector, {arc});
  SketchObject* segment = Build(kCodeArcSegment, {arc});
  UpdateArcLengths(sector);
  UpdateArcLengths(segment);
  // Two radii of 10 plus a quarter of the circumference, 10 * pi / 2 = 15.71, make about 35.71.
  EXPECT_NEAR(Arc(sector).boundaryLength, 20 + 5 * kEnginePi, 1e-9);
  EXPECT_NEAR(Arc(sector).f, 10 / (20 + 5 * kEnginePi), 1e-12);
  // Half of the chord, whose full length is 10 * sqrt(2) = 14.14.
  EXPECT_NEAR(Arc(segment).straightPiece, 5 * std::sqrt(2.0), 1e-9);
  // A sector's bounds hold its centre.
  EXPECT_LE(sector->bounds.left, 0);
  EXPECT_LE(sector->bounds.top, 0);

  // Exactly collinear points still make a defined arc, which behaves as a segment, but it encloses
  // no area for a sector.
  SketchObject* straight = Build(kCodeArcThroughPoints, {Point(0, 0), Point(5, 0), Point(10, 0)});
  ASSERT_TRUE(straight->defined);
  EXPECT_FALSE(Build(kCodeArcSector, {straight})->defined);  // no interior of a collinear arc
}

TEST_F(ArcKindTest, HitsAndMarquees) {
  SketchObject* arc = Quarter(100);
  SketchObject* sector = Build(kCodeArcSector, {arc});
  SketchObject* segment = Build(kCodeArcSegment, {arc});
  const ObjectKind* kind = GetObjectKind(kKindArc);
  EXPECT_TRUE(kind->hitTest(arc, {70, 70}));
  // About 103 from the centre, so 3 pixels outside the curve and still within reach.
  EXPECT_TRUE(kind->hitTest(arc, {103, 1}));
  EXPECT_FALSE(kind->hitTest(arc, {-70, -70}));  // the rest of the circle
  EXPECT_FALSE(kind->hitTest(arc, {30, 30}));
  const ObjectKind* interior = GetObjectKind(kKindArcInterior);
  EXPECT_TRUE(interior->hitTest(sector, {30, 30}));
  EXPECT_FALSE(interior->hitTest(sector, {-30, 30}));
  // The chord is the line x + y = 100. Here the sum is 120 and the distance from the centre 84.9,
  // so the point lies between chord and arc.
  EXPECT_TRUE(interior->hitTest(segment, {60, 60}));
  EXPECT_FALSE(interior->hitTest(segment, {30, 30}));  // the centre's side of the chord
  // Two pixels from the radius that runs down to (0, 100).
  EXPECT_TRUE(HitArcInteriorEdge(sector, {2, 50}));    // on a radius
  EXPECT_TRUE(HitArcInteriorEdge(segment, {50, 50}));  // on the chord
  EXPECT_TRUE(HitArcInteriorEdge(segment, {70, 70}));  // on the arc
  EXPECT_FALSE(HitArcInteriorEdge(sector, {30, 30}));

  // The corners of onArc lie 84.9 to 106.1 from the centre, so the curve crosses it. The farthest
  // corner of inside is 42.4 away and has x + y = 60, which reaches neither the arc nor the chord.
  // The last one holds the end point (100, 0).
  const Rect16 onArc{60, 60, 75, 75}, inside{10, 10, 30, 30}, apart{200, 200, 300, 300}, overEnd{90, -20, 120, 20};
  EXPECT_TRUE(kind->inRectangle(&onArc, arc));
  EXPECT_FALSE(kind->inRectangle(&inside, arc));  // wholly inside the circle
  EXPECT_TRUE(interior->inRectangle(&inside, sector));
  EXPECT_FALSE(interior->inRectangle(&inside, segment));
  EXPECT_FALSE(kind->inRectangle(&apart, arc));
  EXPECT_TRUE(kind->inRectangle(&overEnd, arc));
}

TEST_F(ArcKindTest, TheGeometryRecordIsFortyTwoBytes) {
  SketchObject* arc = Quarter();
  const ObjectKind* kind = GetObjectKind(kKindArc);
  TransferContext measure;
  // Measuring needs no buffer: the target starts as a null record of length 0 and the call leaves
  // the needed size in its length.
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(arc);
  measure.target = StoredEnd(nullptr, 0);
  ASSERT_EQ(kind->streamGeometry(&measure), kResultOk);
  EXPECT_EQ(measure.target.length, 42);
  uint8_t record[50] = {};
  TransferContext out;
  out.source = LiveEnd(arc);
  out.target = StoredEnd(record, 42);
  ASSERT_EQ(kind->streamGeometry(&out), kResultOk);
  int16_t orientation;
  // Five 8-byte doubles come first, so the 2-byte orientation sits at offset 40, which gives 42
  // bytes in all.
  std::memcpy(&orientation, record + 40, 2);
  EXPECT_EQ(orientation, Arc(arc).orientation);

  SketchObject* copy = Build(kCodeArcThroughPoints, {Point(1, 1), Point(2, 5), Point(3, 1)});
  const int16_t seven = 7;  // a damaged orientation is taken as its sign
  std::memcpy(record + 40, &seven, 2);
  // The buffer is 50 bytes long so that the oversized case still reads inside it. The exact size
  // comes first and loads the values checked after the loop.
  for (int32_t size : {42, 41, 50}) {
    TransferContext in;
    in.source = StoredEnd(record, size);
    in.target = LiveEnd(copy);
    ResultCode code = kind->streamGeometry(&in);
    EXPECT_EQ(code, size == 42 ? kResultOk : size == 41 ? kResultDamaged : kResultRecordLong) << size;
  }
  EXPECT_EQ(Arc(copy).orientation, 1);
  // The arc built for copy had a radius of 17 / 8 = 2.125, so finding 10 here shows that the
  // record replaced its geometry.
  EXPECT_EQ(Arc(copy).radius, Arc(arc).radius);

  // Angles far outside a turn, whose difference overflows, leave the arc undefined.
  const double angles[2] = {2e301, -1.7976931348623157e308};
  std::memcpy(record + 24, angles, sizeof angles);
  TransferContext damaged;
  damaged.source = StoredEnd(record, 42);
  damaged.target = LiveEnd(copy);
  // The record has the right length, so the read itself succeeds; the unusable angles show in the
  // object's defined flag instead.
  EXPECT_EQ(kind->streamGeometry(&damaged), kResultOk);
  EXPECT_FALSE(copy->defined);
}

TEST_F(ArcKindTest, ImagesUnderReflectionAndNegativeDilation) {
  SketchObject* b = Point(10, 0);
  SketchObject* arc = Build(kCodeArcThroughPoints,
                            {b, Point(10 * std::cos(kEnginePi / 4), 10 * std::sin(kEnginePi / 4)), Point(0, 10)});
  SketchObject* mirror = Build(kCodeLine, {Point(0, 0), Point(1, 0)});
  SketchObject* reflected = Build(kCodeReflect, {arc, mirror});
  ASSERT_TRUE(reflected->defined);
  // A reflection reverses the sense of turning but keeps the size of the angle, so the orientation
  // changes sign while the sweep stays the same.
  EXPECT_EQ(Arc(reflected).orientation, -Arc(arc).orientation);
  EXPECT_NEAR_POINT(PathAt(reflected, 0), 10, 0);  // still at the image of b
  EXPECT_NEAR_POINT(PathAt(reflected, 1), 0, -10);
  EXPECT_NEAR(Arc(reflected).sweep, Arc(arc).sweep, 1e-12);

  // A dilation by -1 about the arc's own centre is a half turn: the opposite arc.
  SketchObject* centre = Point(0, 0);
  SketchObject* minusOne = page_.MakeBareObject(kKindMeasurement, 46);
  minusOne->defined = 1;
  // Static storage lets the lambda below use the pointer without a capture; a capturing lambda
  // would not convert to a plain function pointer.
  static const SketchObject* valueObject;
  valueObject = minusOne;
  SetObjectValueReader([](const SketchObject* o, double* v) {
    *v = -1;
    return o == valueObject;
  });
  SketchObject* opposite = Build(kCodeDilateByMarkedFactor, {arc, centre, minusOne});
  // Cleared before the ASSERT, which returns from the test on failure and would otherwise leave
  // the reader installed for later tests.
  SetObjectValueReader(nullptr);
  ASSERT_TRUE(opposite->defined);
  EXPECT_NEAR_POINT(PathAt(opposite, 0), -10, 0);
  EXPECT_NEAR_POINT(PathAt(opposite, 0.5), -10 * std::cos(kEnginePi / 4), -10 * std::sin(kEnginePi / 4));
  EXPECT_TRUE(GetObjectKind(kKindArc)->hitTest(opposite, {-7, -7}));
  EXPECT_FALSE(GetObjectKind(kKindArc)->hitTest(opposite, {7, 7}));
}

TEST_F(ArcKindTest, AStoredParameterOutsideTheArcStaysOnIt) {
  SketchObject* arc = Quarter();
  SketchObject* sector = Build(kCodeArcSector, {arc});
  // A NaN compares false with every bound, so a clamp made of less-than and greater-than tests
  // alone would let it through.
  for (double t : {-3.0, 7.5, 1e308, double{NAN}}) {
    SketchObject* on = Build(kCodePointOnPath, {arc}, {t});
    ASSERT_TRUE(on->defined);
    EXPECT_TRUE(std::isfinite(At(on).x) && std::isfinite(At(on).y)) << t;
    EXPECT_NEAR(std::hypot(At(on).x, At(on).y), 10, 1e-9) << t;
    // The sector's path also has straight parts, so its points need not be 10 from the centre and
    // are checked for being finite.
    PointD p = PathAt(sector, t);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << t;
  }
}

TEST_F(ArcKindTest, LocusElementsOfArcs) {
  const LocusElementDescriptor* row = LocusElementDescriptorOf(kGeomArc);
  ASSERT_NE(row, nullptr);
  SketchObject* arc = Quarter();
  SketchObject* segment = Build(kCodeArcSegment, {arc});
  EXPECT_EQ(row->sampleSize(arc, 0), 48);
  for (SketchObject* traced : {arc, segment}) {
    uint8_t header[kLocusElementDataSize];
    // The order matters: prepare fills the header and returns the store function, which then
    // writes the element, and the hit test reads both through the span.
    LocusElementStore store = row->prepare(traced, header, 1, 0);
    std::vector<uint8_t> element(48);
    EXPECT_EQ(store(traced, element.data(), 0), element.data() + 48);
    LocusElementSpan span{element.data(), 1, 48, header, false};
    EXPECT_EQ(row->hitTest(&span, {7, 7}), 1);
    EXPECT_EQ(row->hitTest(&span, {-7, -7}), 0);
    EXPECT_EQ(row->hitTest(&span, {2, 2}), 0);  // inside the arc's circle; the segment's centre side
  }
  {
    uint8_t header[kLocusElementDataSize];
    std::vector<uint8_t> element(48);
    row->prepare(segment, header, 1, 0)(segment, element.data(), 0);
    LocusElementSpan span{element.data(), 1, 48, header, false};
    // The chord is x + y = 10; here the sum is 12 and the distance from the centre 8.49, below the
    // radius of 10.
    EXPECT_EQ(row->hitTest(&span, {6, 6}), 1);  // inside the segment, off the arc's band
    SketchObject* straight = Build(kCodeArcThroughPoints, {Point(0, 0), Point(50, 0), Point(100, 0)});
    // The span keeps pointers to header and element, so preparing and storing again changes what
    // it tests without building a new one.
    row->prepare(straight, header, 1, 0)(straight, element.data(), 0);
    EXPECT_EQ(row->hitTest(&span, {50, 3}), 1);  // a collinear element is its segment
    EXPECT_EQ(row->hitTest(&span, {50, 6}), 0);
  }
}

}  // namespace
