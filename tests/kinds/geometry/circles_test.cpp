// Circles and circle interiors: constructions, screen geometry, hit and
// marquee tests (in 64 bits), the stream, mapping, scaled drawing, points on
// circles and the circle row of the locus elements.
#include "kinds/geometry/circles.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/base/random_numbers.h"
#include "core/model/transfer_context.h"
#include "core/services/output_state.h"
#include "kinds/data/locus_elements.h"
#include "tests/kinds/kind_fixture.h"

namespace {

// Checks circles and circle interiors, which share one data record, from construction through to
// locus elements. Disc writes the centre and radius straight into a bare object and derives its
// screen geometry, while Make runs a real construction from parent objects. The tests then call
// the circle functions directly or through the tables of kinds, paths and locus elements. Page
// units, the random seed, the circle kind's draw entry and the output state are global, so the
// order of statements around them matters.
constexpr double kInf = std::numeric_limits<double>::infinity();

class CircleTest : public KindTest {
 protected:
  /* A circle of the kind with centre and radius as its compute would leave it. */
  SketchObject* Disc(int32_t kind, double cx, double cy, double r) {
    // The two kinds carry different type codes although their data has the same layout.
    SketchObject* c = page_.MakeBareObject(kind, kind == kKindCircle ? kTypeCircle : 16);
    *KindData<CircleKindData>(c) = {cx, cy, r, 0, 0, 0};
    // Hit tests and bounds depend on values derived from the three doubles, so this has to follow
    // any direct write to the data.
    UpdateCircleScreenGeometry(c);
    return c;
  }
};

TEST_F(CircleTest, ByPointsByRadiusAndInteriors) {
  SketchObject* centre = Free(10, 20);
  SketchObject* c = Make(kCodeCircleByPoint, {centre, Free(13, 24)});
  // Offsets of 3 and 4 give a radius of 5.
  EXPECT_EQ(Circle(c).radius, 5);
  EXPECT_EQ(Circle(c).sx, 10);
  // Right and bottom are one past the last pixel: 10 + 5 + 1 = 16 and 20 + 5 + 1 = 26.
  EXPECT_EQ(c->bounds, (Rect16{5, 15, 16, 26}));
  EXPECT_EQ(Make(kCodeCircleByPoint, {centre, Free(10, 20)})->defined, 0);

  // A segment parent gives its length in pixels, here the hypotenuse of 6 and 8, with no
  // conversion of units.
  SketchObject* byValue = Make(kCodeCircleByRadius, {centre, Make(kCodeSegment, {Free(0, 0), Free(6, 8)})});
  EXPECT_EQ(Circle(byValue).radius, 10);
  SetCurrentPageUnits({kUnitCentimetres, kAngleDegrees});
  // A bare number is taken in the page's unit, so the unit must be set before this circle is made.
  EXPECT_DOUBLE_EQ(Circle(Make(kCodeCircleByRadius, {centre, Value(2)})).radius, 2 * PixelsPerUnit(kUnitCentimetres));
  // Zero, negative, undefined, infinite and excessively large values must each leave the circle
  // undefined; 1e308 is still a finite double.
  for (SketchObject* v : {Value(0), Value(-1), Value(1, false), Value(kInf), Value(-kInf), Value(1e308)}) {
    EXPECT_EQ(Make(kCodeCircleByRadius, {centre, v})->defined, 0);
  }

  SketchObject* disc = Make(kCodeCircleInterior, {c});
  EXPECT_EQ(disc->kind, kKindCircleInterior);
  EXPECT_EQ(Circle(disc).cx, 10);
  EXPECT_EQ(Circle(disc).radius, 5);
}

TEST_F(CircleTest, ScreenGeometryClampsAndRefusesNonFiniteValues) {
  SketchObject* huge = Disc(kKindCircle, 29000, -29000, 45000);
  EXPECT_EQ(Circle(huge).sr, 30000);
  // With the radius held at 30000 the edges would be -1000, -59000, 59001 and 1001; the two that
  // do not fit are cut to the 16-bit limits.
  EXPECT_EQ(huge->bounds, (Rect16{-1000, -32768, 32767, 1001}));  // kept within 16 bits
  SketchObject* c = Disc(kKindCircle, 0, 0, 5);
  const Rect16 bounds = c->bounds;
  KindData<CircleKindData>(c)->radius = std::nan("");
  UpdateCircleScreenGeometry(c);
  EXPECT_EQ(c->defined, 0);
  // A refused update clears the defined flag but leaves the last good bounds as they were.
  EXPECT_EQ(c->bounds, bounds);
}

TEST_F(CircleTest, HitBandsOfCirclesAndInteriors) {
  SketchObject* c = Disc(kKindCircle, 100, 100, 3);
  SketchObject* disc = Disc(kKindCircleInterior, 100, 100, 3);
  struct Case {
    double x, y;
    int circle, interior;
  };
  // The curve's band reaches four pixels outward: distance 7 hits and 8 misses for radius 3. Going
  // four inward would give -1 and take in the centre, which the first case forbids.
  const Case cases[] = {
      {100, 100, 0, 1},  // the centre: inside the inner bound of the curve's band
      {101, 100, 1, 1},
      {107, 100, 1, 0},  // 7 pixels: on the band, outside the disc
      {108, 100, 0, 0},
      {103, 100, 1, 0},  // the disc's edge is not inside (strictly)
      {102, 102, 1, 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(HitCircle(c, {k.x, k.y}), k.circle) << k.x << ", " << k.y;
    EXPECT_EQ(HitCircleInterior(disc, {k.x, k.y}), k.interior) << k.x << ", " << k.y;
    // The kind table must give the same answer as the direct call.
    EXPECT_EQ(GetObjectKind(kKindCircle)->hitTest(c, {k.x, k.y}), k.circle);
  }
  // Screen offsets reach 60000 and their squares pass 32 bits.
  SketchObject* big = Disc(kKindCircle, -29990, -29990, 29990);
  EXPECT_EQ(HitCircle(big, {0, -29990}), 1);
  EXPECT_EQ(HitCircle(big, {29990, 29990}), 0);
  // The offsets 59979 and 39963 have squares adding up to 5194521810. Less 2^32 that is 899554514,
  // just above 29990^2 = 899400100, so a wrapped sum would look like a hit.
  EXPECT_EQ(HitCircle(big, {29989, 9973}), 0);  // 72073 pixels away; its squared distance wraps into the band in 32 bits
  EXPECT_EQ(HitCircle(big, {-29990, 2}), 1);
  SketchObject* bigDisc = Disc(kKindCircleInterior, -29990, -29990, 29990);
  EXPECT_EQ(HitCircleInterior(bigDisc, {29990, 29990}), 0);
  // One pixel inside the edge, at distance 29989, so the strict comparison still accepts it.
  EXPECT_EQ(HitCircleInterior(bigDisc, {-29990, -1}), 1);
}

TEST_F(CircleTest, AMarqueeInsideTheDiscSelectsTheInteriorButNotTheCircle) {
  SketchObject* c = Disc(kKindCircle, 0, 0, 200);
  SketchObject* disc = Disc(kKindCircleInterior, 0, 0, 200);
  const ObjectKind* ck = GetObjectKind(kKindCircle);
  const ObjectKind* dk = GetObjectKind(kKindCircleInterior);
  // The farthest corner of the first is 70.7 from the centre, well short of the curve at 200. The
  // last two both overlap the circle's bounding square, so comparing bounds alone could not tell
  // them apart.
  const Rect16 inside{-50, -50, 50, 50}, crossing{150, -10, 250, 10}, apart{300, 300, 400, 400},
      nearCorner{141, 141, 200, 200}, besideCorner{150, 150, 200, 200};
  EXPECT_FALSE(ck->inRectangle(&inside, c));
  EXPECT_TRUE(dk->inRectangle(&inside, disc));
  EXPECT_TRUE(ck->inRectangle(&crossing, c));
  EXPECT_TRUE(dk->inRectangle(&crossing, disc));
  EXPECT_FALSE(ck->inRectangle(&apart, c));
  EXPECT_FALSE(dk->inRectangle(&apart, disc));
  EXPECT_TRUE(dk->inRectangle(&nearCorner, disc));     // the nearest corner: 141^2 + 141^2 < 200^2
  EXPECT_FALSE(dk->inRectangle(&besideCorner, disc));  // 150^2 + 150^2 > 200^2
}

TEST_F(CircleTest, PointsOnCircles) {
  SketchObject* c = Disc(kKindCircle, 50, 60, 10);
  const PathRow* row = PathRowOf(c);
  ASSERT_EQ(row, &PathTypeTable[kPathCircle]);
  PointD p;
  double t = -1;
  PathParameter stored;
  // The centre has no direction of its own, so the projection falls back to the rightmost point,
  // with cosine 1 and sine 0.
  row->project(c, {50, 60}, &p, &t, &stored);  // exactly the centre
  EXPECT_EQ(p.x, 60);
  EXPECT_EQ(p.y, 60);
  EXPECT_EQ(stored.circle.cosine, 1);
  EXPECT_EQ(stored.circle.sine, 0);
  // Straight above the centre on screen is a quarter turn, so angles grow counter-clockwise and y
  // is the centre's y minus radius times sine.
  row->project(c, {50, 50}, &p, &t, &stored);
  EXPECT_NEAR(t, kEngineHalfPi, 1e-12);
  EXPECT_NEAR(p.x, 50, 1e-12);
  EXPECT_NEAR(p.y, 50, 1e-12);

  // New point with seed 1 and no preference for the visible part: 16838 x 2 pi / 32767.
  SetRandomSeed(1);
  // The seed has to be set directly before this call, since any draw in between would change the
  // angle.
  row->newPoint(c, false, nullptr, &stored, &p);
  const double a = 16838 * kEngineTwoPi / 32767;
  EXPECT_NEAR(a, 3.2287446, 1e-7);
  EXPECT_EQ(stored.circle.cosine, std::cos(a));
  EXPECT_EQ(stored.circle.sine, std::sin(a));
  EXPECT_NEAR(p.x, 50 - 0.99620 * 10, 1e-4);
  // The sine is about -0.08704, and subtracting it from the downward y moves the point below the
  // centre, to about 60.87.
  EXPECT_NEAR(p.y, 60 + 0.08704 * 10, 1e-4);

  // A point on a circle made by its construction follows the circle.
  SketchObject* centre = Free(0, 0);
  SketchObject* circle = Make(kCodeCircleByPoint, {centre, Free(0, 10)});
  // The stored parameter is a cosine and sine pair, not an angle; (0, -1) is the lowest point on
  // screen.
  SketchObject* on = Make(kCodePointOnPath, {circle}, {0, -1});
  EXPECT_NEAR(At(on).y, 10, 1e-12);
  // The point on the rim stays at (0, 10), so the radius changes to sqrt(50) = 7.07. The circle
  // must be computed before the point that depends on it.
  MoveTo(centre, 5, 5);
  Compute(circle);
  Compute(on);
  EXPECT_NEAR(At(on).x, 5, 1e-12);
  EXPECT_NEAR(At(on).y, 5 + Circle(circle).radius, 1e-12);
}

TEST_F(CircleTest, StreamMapAndScaledDrawing) {
  const ObjectKind* kind = GetObjectKind(kKindCircle);
  // These values are exact in binary, so the comparisons after the round trip can demand equality.
  SketchObject* c = Disc(kKindCircle, 1.5, -7.25, 3.125);
  uint8_t record[24];
  TransferContext out;
  out.source = LiveEnd(c);
  out.target = StoredEnd(record, sizeof record);
  ASSERT_EQ(kind->streamGeometry(&out), kResultOk);
  // The circle's record is read into an interior, which works because both kinds stream the same
  // three doubles.
  SketchObject* d = page_.MakeBareObject(kKindCircleInterior, 16);
  TransferContext in;
  in.source = StoredEnd(record, sizeof record);
  in.target = LiveEnd(d);
  ASSERT_EQ(GetObjectKind(kKindCircleInterior)->streamGeometry(&in), kResultOk);
  EXPECT_EQ(Circle(d).cx, 1.5);
  EXPECT_EQ(Circle(d).cy, -7.25);
  EXPECT_EQ(Circle(d).radius, 3.125);
  // The 24 bytes hold no bounds, so reading must have derived them again from the centre and
  // radius.
  EXPECT_EQ(d->bounds, c->bounds);
  uint8_t again[24];
  TransferContext back;
  back.source = LiveEnd(d);
  back.target = StoredEnd(again, sizeof again);
  ASSERT_EQ(kind->streamGeometry(&back), kResultOk);
  EXPECT_EQ(std::memcmp(record, again, sizeof record), 0);
  TransferContext shortIn;
  shortIn.source = StoredEnd(record, 23);
  shortIn.target = LiveEnd(d);
  EXPECT_EQ(kind->streamGeometry(&shortIn), kResultDamaged);

  // A dilation by -2 about the origin keeps a positive radius.
  auto dilate = [](const void* from, void* to, int32_t count, const void*) {
    // A count of 0 marks a single length and not points. The scaled length comes out as -6.25
    // here, and the mapping has to remove the sign.
    if (count == 0) {
      *static_cast<double*>(to) = -2 * *static_cast<const double*>(from);
      return;
    }
    const PointD* p = static_cast<const PointD*>(from);
    *static_cast<PointD*>(to) = {-2 * p->x, -2 * p->y};
  };
  SketchObject* image = page_.MakeBareObject(kKindCircle, kTypeCircle);
  ASSERT_EQ(kind->mapGeometry(c, image, nullptr, dilate), 1);
  EXPECT_EQ(Circle(image).cx, -3);
  EXPECT_EQ(Circle(image).cy, 14.5);
  EXPECT_DOUBLE_EQ(Circle(image).radius, 6.25);
  EXPECT_EQ(Circle(image).sr, 6);

  // Static so that the lambda can write to it without a capture and still be stored as a plain
  // draw function.
  static CircleKindData seen;
  MutableObjectKind(kKindCircle)->draw = [](DrawPort*, SketchObject* o) { seen = KindTest::Circle(o); };
  const CircleKindData before = Circle(c);
  const Rect16 bounds = c->bounds;
  // The output state is global, so it is put back as soon as the one scaled drawing is over.
  OutputState saved = g_outputState;
  g_outputState = {1, 1, 4, 2, 1, 0};
  kind->drawScaled(nullptr, c, nullptr);
  g_outputState = saved;
  // The offsets are added before scaling by 4: (1.5 + 2) * 4 = 14 and (-7.25 + 1) * 4 = -25, while
  // the radius is just 3.125 * 4 = 12.5.
  EXPECT_EQ(seen.cx, 14);
  EXPECT_EQ(seen.cy, -25);
  EXPECT_EQ(seen.radius, 12.5);
  EXPECT_EQ(seen.sr, 13);
  // The scaled values must not outlast the draw call: the object keeps its page geometry and
  // bounds.
  EXPECT_EQ(Circle(c).cx, before.cx);
  EXPECT_EQ(Circle(c).cy, before.cy);
  EXPECT_EQ(Circle(c).radius, before.radius);
  EXPECT_EQ(Circle(c).sr, before.sr);
  EXPECT_EQ(c->bounds, bounds);
}

TEST_F(CircleTest, LocusElementsOfCircles) {
  const LocusElementDescriptor* row = LocusElementDescriptorOf(kGeomCircle);
  ASSERT_NE(row, nullptr);
  // The size does not depend on the traced object, so a null one is accepted here.
  EXPECT_EQ(row->sampleSize(nullptr, 0), 12);
  EXPECT_EQ(row->inRectangle, nullptr);
  SketchObject* c = Disc(kKindCircle, 100, 100, 10);
  SketchObject* disc = Disc(kKindCircleInterior, -100, -100, 10);
  uint8_t header[kLocusElementDataSize];
  CircleElement elements[2];
  LocusElementStore store = row->prepare(c, header, 2, 0);
  int32_t interior;
  // The first four header bytes tell whether the trace is of interiors. They are copied out
  // because the header is a plain byte array.
  std::memcpy(&interior, header, 4);
  EXPECT_EQ(interior, 0);
  store(c, reinterpret_cast<uint8_t*>(&elements[0]), 0);
  // An interior is stored with the circle's store function on purpose: the elements do not record
  // their kind, and the header decides the rule for all of them.
  store(disc, reinterpret_cast<uint8_t*>(&elements[1]), 0);
  EXPECT_EQ(elements[0].bounds, c->bounds);
  LocusElementSpan span{reinterpret_cast<const uint8_t*>(elements), 2, sizeof(CircleElement), header, false};
  // The element's radius is right - centre: 11 for a circle of screen radius 10.
  EXPECT_TRUE(row->hitTest(&span, {111, 100}));
  // At distance 14 the point is 3 beyond the element's radius of 11 and hits; at 15, four beyond,
  // it misses.
  EXPECT_TRUE(row->hitTest(&span, {114, 100}));
  EXPECT_FALSE(row->hitTest(&span, {115, 100}));
  EXPECT_FALSE(row->hitTest(&span, {100, 100}));   // a circle's centre
  EXPECT_FALSE(row->hitTest(&span, {-100, -100}));  // the same rule for every element of a circle's trace
  // Rewrites the header alone. The stored elements stay as they are, yet the same span now answers
  // by the rule for interiors.
  row->prepare(disc, header, 2, 0);
  EXPECT_TRUE(row->hitTest(&span, {-100, -100}));  // an interior's trace hits inside
  EXPECT_TRUE(row->hitTest(&span, {100, 100}));
}

}  // namespace
