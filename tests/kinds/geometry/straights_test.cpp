// Straight objects and axes: the constructions with hand-computed defining
// points, the drawn extent and bounds, the hit band, tick spacing, the axis
// services, streams, mapping and the straight row of the locus elements.
#include "kinds/geometry/straights.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/base/screen_rects.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/data/locus_elements.h"
#include "tests/kinds/kind_fixture.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The metrics are global, so they are saved on construction and put back on destruction. The fixed
// number sizes, 40 by 12, are what the expected label intervals and axis bounds are worked out
// from.
class StraightTest : public KindTest {
 protected:
  StraightTest() : saved_(g_displayMetrics) {
    g_displayMetrics.NumberTextWidth = 40;
    g_displayMetrics.NumberTextHeight = 12;
  }
  ~StraightTest() override { g_displayMetrics = saved_; }

  SketchObject* Through(int32_t code, double x1, double y1, double x2, double y2) {
    return Make(code, {Free(x1, y1), Free(x2, y2)});
  }
  // The two drawn ends as four plain numbers, in 16-bit screen coordinates and not the doubles of
  // the defining points.
  struct Ends {
    int16_t x1, y1, x2, y2;
  };
  static Ends Drawn(const SketchObject* o) {
    const Point16* d = Straight(o).drawn;
    return {d[0].x, d[0].y, d[1].x, d[1].y};
  }
  // Goes through the kind's own table entry, as the straight and the axis kinds each have one.
  static int Hit(SketchObject* o, double x, double y) { return GetObjectKind(o->kind)->hitTest(o, {x, y}); }
  static const AxisKindData& Axis(const SketchObject* o) { return *KindData<AxisKindData>(o); }

  DisplayMetrics saved_;
};

// Compares the four defining coordinates. The object expression is evaluated once, into l_, so a
// call that makes an object can be passed without making four of them; the do-while lets the macro
// stand as one statement.
#define EXPECT_LINE(o, ex1, ey1, ex2, ey2)          \
  do {                                              \
    const LineRecord& l_ = KindTest::Line(o);       \
    EXPECT_NEAR(l_.x1, (ex1), 1e-9);                \
    EXPECT_NEAR(l_.y1, (ey1), 1e-9);                \
    EXPECT_NEAR(l_.x2, (ex2), 1e-9);                \
    EXPECT_NEAR(l_.y2, (ey2), 1e-9);                \
  } while (0)

TEST_F(StraightTest, LinesAndRaysAreClippedAndSegmentBoundsGrowByTwo) {
  SketchObject* line = Through(kCodeLine, 0, 0, 1, 0);
  EXPECT_EQ(Drawn(line).x1, 20000);  // where the ray from the first point through the second leaves the clip
  EXPECT_EQ(Drawn(line).x2, -20000);
  EXPECT_EQ(Drawn(line).y1, 0);
  // The drawn ends at 20000 and -20000 grown by two on every side. definingBounds is neither
  // clipped nor grown and covers just the two points.
  EXPECT_EQ(line->bounds, (Rect16{-20002, -2, 20002, 2}));
  EXPECT_EQ(line->definingBounds, (Rect16{0, 0, 1, 0}));

  SketchObject* ray = Through(kCodeRay, 0, 0, 1, 0);
  EXPECT_EQ(Drawn(ray).x1, 0);
  EXPECT_EQ(Drawn(ray).x2, 20000);

  // The drawn ends are rounded to whole pixels: 10.4 to 10, -3.6 to -4 and 20.5 to 21. The bounds
  // grow from these, so the left is 10 - 2 = 8 and the right 21 + 2 = 23.
  SketchObject* segment = Through(kCodeSegment, 10.4, -3.6, 20.5, 7);
  EXPECT_EQ(Drawn(segment).x1, 10);
  EXPECT_EQ(Drawn(segment).y1, -4);
  EXPECT_EQ(Drawn(segment).x2, 21);
  EXPECT_EQ(Drawn(segment).y2, 7);
  EXPECT_EQ(segment->bounds, (Rect16{8, -6, 23, 9}));
  const LineRecord& l = Line(segment);
  // dx, dy and the slope come from the unrounded points: 20.5 - 10.4 = 10.1, where the drawn ends
  // would give 11.
  EXPECT_DOUBLE_EQ(l.dx, 10.1);
  EXPECT_DOUBLE_EQ(l.slope, 10.6 / 10.1);
  // 16 is the four pixel band squared, times the squared length. A squared cross product compared
  // with this term tells whether the distance is below 4 with no root or division.
  EXPECT_DOUBLE_EQ(Straight(segment).hitTerm, 16 * (l.dx * l.dx + l.dy * l.dy));

  // With dx = 0 the slope is stored as infinity. The second point lies below the first, so the
  // first drawn end is the one at the bottom of the clip.
  SketchObject* vertical = Through(kCodeLine, 5, 5, 5, 9);
  EXPECT_EQ(Line(vertical).slope, kInf);
  EXPECT_EQ(Drawn(vertical).y1, 20000);
  EXPECT_EQ(Drawn(vertical).y2, -20000);
}

// The segment's extent, as it was first written: the drawn ends are the
// defining points on the screen, the bounds their rectangle grown by two on
// every side, each side clamped to 16 bits.
struct SegmentExtent {
  Point16 drawn[2];
  Rect16 bounds, defining;
};
// Rounding is taken from ScreenPoint, the same function for both ends, so what this form fixes is
// the order, the growth and the clamping, not the rounding itself.
SegmentExtent ReferenceSegmentExtent(PointD a, PointD b) {
  // The argument is 32 bits wide because r.left - 2 is computed as an int; narrowing it before the
  // clamp could wrap a coordinate near the 16-bit limit to the other side.
  auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
  const Point16 sa = ScreenPoint(a), sb = ScreenPoint(b);
  const Rect16 r{std::min(sa.x, sb.x), std::min(sa.y, sb.y), std::max(sa.x, sb.x), std::max(sa.y, sb.y)};
  return {{sa, sb}, {clamp16(r.left - 2), clamp16(r.top - 2), clamp16(r.right + 2), clamp16(r.bottom + 2)}, r};
}

TEST_F(StraightTest, SegmentExtentsMatchTheClampedFormEverywhere) {
  // Ends near the origin, about the screen limits of 30 000 and far beyond them.
  std::mt19937 random(42);
  // The scales are taken in turn, 800 cases each. 29999.4 keeps the ends just within the limit and
  // 30000.6 lets a few pass it, which is where the rounding and the clamping meet.
  const double scales[] = {10, 1000, 29999.4, 30000.6, 1e9};
  SketchObject* a = Free(0, 0);
  SketchObject* b = Free(1, 1);
  // One segment serves every case: its parents are moved and it is computed again, so anything an
  // earlier case left in the record and a later one failed to overwrite would show.
  SketchObject* segment = Make(kCodeSegment, {a, b});
  for (int i = 0; i < 4000; ++i) {
    const double scale = scales[i % 5];
    std::uniform_real_distribution<double> along(-scale, scale);
    // Braced initialisers are evaluated from left to right, so x is drawn before y, and the fixed
    // seed makes a failing index repeatable.
    const PointD pa{along(random), along(random)}, pb{along(random), along(random)};
    MoveTo(a, pa.x, pa.y);
    MoveTo(b, pb.x, pb.y);
    ASSERT_EQ(Compute(segment), 1);
    const SegmentExtent want = ReferenceSegmentExtent(pa, pb);
    const Ends got = Drawn(segment);
    ASSERT_EQ(got.x1, want.drawn[0].x) << i;
    ASSERT_EQ(got.y1, want.drawn[0].y) << i;
    ASSERT_EQ(got.x2, want.drawn[1].x) << i;
    ASSERT_EQ(got.y2, want.drawn[1].y) << i;
    ASSERT_EQ(segment->bounds, want.bounds) << i;
    ASSERT_EQ(segment->definingBounds, want.defining) << i;
  }
}

// A compute from two points gives the record the general form gives: the
// defining points stored and UpdateStraightExtent run on them, as every
// straight object's compute did before segments on the screen took a form
// of their own. Whole records are compared from the same starting state,
// for segments, rays and lines, over ends about and at the screen limits,
// far beyond them, coincident and not finite.
TEST_F(StraightTest, ComputesFromPointsGiveTheGeneralFormsRecord) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Values on both sides of the rounding step at 29999.5 and of the limit at 30000, halves of
  // either sign, zero, infinity and NaN; end also negates them at random.
  const double edges[] = {29999.4999, 29999.5, 29999.5000001, 29999.9999, 30000, 30000.0001, 0.5, -0.5, 0, kInf, kNaN};
  const double scales[] = {10, 1000, 29999.4, 30000.6, 1e9};
  std::mt19937 random(2780);
  SketchObject* a = Free(0, 0);
  SketchObject* b = Free(1, 1);
  SketchObject* straights[] = {Make(kCodeSegment, {a, b}), Make(kCodeRay, {a, b}), Make(kCodeLine, {a, b})};
  const size_t size = static_cast<size_t>(GetObjectKind(kKindStraight)->recordSize);
  std::vector<unsigned char> start(size), general(size);
  // The choice depends on i alone, so in every seventh case all four coordinates come from the
  // table, and in the others all four are drawn from one scale.
  auto end = [&](int i) {
    std::uniform_real_distribution<double> along(-scales[i % 5], scales[i % 5]);
    if (i % 7 != 0) return along(random);
    const double e = edges[std::uniform_int_distribution<size_t>(0, std::size(edges) - 1)(random)];
    return random() % 2 ? e : -e;
  };
  for (int i = 0; i < 6000; ++i) {
    PointD pa{end(i), end(i)}, pb{end(i), end(i)};
    if (i % 11 == 0) pb = pa;                  // coincident
    // Runs after the line above, so it wins where both apply. At the scale of 1e9 the added 1e-9
    // is lost in the double and the points coincide after all.
    if (i % 13 == 0) pb = {pa.x, pa.y + 1e-9};  // all but coincident
    MoveTo(a, pa.x, pa.y);
    MoveTo(b, pb.x, pb.y);
    for (SketchObject* o : straights) {
      // Both forms must begin with the same bytes: fields that neither writes, and any padding,
      // then stay equal and the whole record can be compared.
      std::memcpy(start.data(), o, size);
      const int32_t got = Compute(o);
      // The general form, from the same record.
      std::memcpy(general.data(), o, size);
      // From here the buffer named general holds what Compute made, while the object is set back
      // to its start and takes the result of the general form.
      std::memcpy(o, start.data(), size);
      // Only finite points reach the extent. dx, dy and slope are handed on with their old values,
      // so UpdateStraightExtent has to work them out; it may also clear defined again when the
      // points coincide.
      if (std::isfinite(pa.x) && std::isfinite(pa.y) && std::isfinite(pb.x) && std::isfinite(pb.y)) {
        *KindData<LineRecord>(o) = {pa.x, pa.y, pb.x, pb.y, Line(o).dx, Line(o).dy, Line(o).slope};
        o->defined = 1;
        UpdateStraightExtent(o);
      } else {
        // With a non-finite coordinate nothing but the flag changes, so Compute must leave the old
        // line, drawn ends and bounds as they were.
        o->defined = 0;
      }
      ASSERT_EQ(got, o->defined) << i;
      // A comparison of bytes also covers fields this test does not name, and unlike == on doubles
      // it treats equal NaN patterns as equal.
      ASSERT_EQ(std::memcmp(general.data(), o, size), 0) << i << " code " << o->constructionCode << " (" << pa.x
                                                         << ", " << pa.y << ") (" << pb.x << ", " << pb.y << ")";
    }
  }
}

// A segment's compute decides by its type whether it takes the one-pass form
// (a type whose path is a segment) or the clipped one (any other type, and a
// number outside the type table): for every type and numbers about the
// table's ends, over ends on the screen, about its limits and beyond them,
// the record is the one the general form makes from the same start.
TEST_F(StraightTest, EveryTypeOfASegmentGivesTheGeneralFormsRecord) {
  SketchObject* a = Free(0, 0);
  SketchObject* b = Free(1, 1);
  SketchObject* segment = Make(kCodeSegment, {a, b});
  const size_t size = static_cast<size_t>(GetObjectKind(kKindStraight)->recordSize);
  std::vector<unsigned char> start(size), got(size);
  const int32_t ownType = segment->type;
  // In order: ends well on the screen, ends just within its limits, one end far beyond them, and
  // ends that differ from a rounding half by little or nothing.
  const PointD ends[][2] = {{{3.5, -2.25}, {640.75, 480.5}}, {{-29999.4, 12}, {29999.49, -7}},
                            {{-12, 29999.6}, {40000, 1e6}},  {{0.4999999, 0.5}, {-0.5, -0.5000001}}};
  // Begins two below the table's first number and ends three past its last, so a type outside the
  // table must be handled without being used as an index.
  for (int32_t type = -2; type < kTypeCount + 3; ++type) {
    for (const auto& e : ends) {
      MoveTo(a, e[0].x, e[0].y);
      MoveTo(b, e[1].x, e[1].y);
      // Set before the start is saved, so that the restored record has the same type and both
      // forms decide on equal terms.
      segment->type = type;
      std::memcpy(start.data(), segment, size);
      ASSERT_EQ(Compute(segment), 1) << type;
      std::memcpy(got.data(), segment, size);
      std::memcpy(segment, start.data(), size);
      *KindData<LineRecord>(segment) = {e[0].x, e[0].y, e[1].x, e[1].y, Line(segment).dx, Line(segment).dy,
                                        Line(segment).slope};
      segment->defined = 1;
      UpdateStraightExtent(segment);
      ASSERT_EQ(std::memcmp(got.data(), segment, size), 0) << "type " << type << " (" << e[0].x << ", " << e[0].y
                                                           << ")";
    }
  }
  // The segment gets its real type back before the fixture takes it apart.
  segment->type = ownType;
}

TEST_F(StraightTest, CoincidentOrNonFiniteDefiningPointsAreUndefined) {
  SketchObject* a = Free(3, 3);
  SketchObject* segment = Make(kCodeSegment, {a, Free(3, 3)});
  EXPECT_EQ(segment->defined, 0);
  // The pointer is exactly on both defining points, yet an undefined segment is not hit.
  EXPECT_EQ(Hit(segment, 3, 3), 0);
  MoveTo(a, std::nan(""), 3);
  EXPECT_EQ(Compute(segment), 0);
  // Being undefined does not last: once the points are finite and apart again, the next compute
  // defines the segment.
  MoveTo(a, 0, 3);
  EXPECT_EQ(Compute(segment), 1);
}

TEST_F(StraightTest, PerpendicularParallelAndBisector) {
  SketchObject* base = Through(kCodeSegment, 0, 0, 10, 0);
  SketchObject* p = Free(5, 5);
  // Both results are centred on p and here as long as the base. Half the base vector is (5, 0):
  // turned, it gives y from 0 to 10 at x = 5, and unturned, x from 0 to 10 at y = 5.
  EXPECT_LINE(Make(kCodePerpendicular, {p, base}), 5, 0, 5, 10);
  EXPECT_LINE(Make(kCodeParallel, {p, base}), 0, 5, 10, 5);

  SketchObject* b = Free(0, 0);
  // The direction comes from the two arms together, and opposite arms cancel, so there is none to
  // take.
  EXPECT_EQ(Make(kCodeAngleBisector, {Free(1, 0), b, Free(-1, 0)})->defined, 0);  // a straight angle
  EXPECT_EQ(Make(kCodeAngleBisector, {Free(0, 0), b, Free(0, -1)})->defined, 0);  // an arm of length 0
  // The arms point right and up, so the bisector runs along (1, -1). The second defining point
  // lies h to the right of B and h above it, and the ray leaves the clip at its corner.
  SketchObject* bisector = Make(kCodeAngleBisector, {Free(1, 0), b, Free(0, -1)});
  const double h = std::sqrt(9000.0) / 2;
  EXPECT_LINE(bisector, 0, 0, h, -h);
  EXPECT_EQ(Drawn(bisector).x1, 0);  // a ray from B
  EXPECT_EQ(Drawn(bisector).x2, 20000);
  EXPECT_EQ(Drawn(bisector).y2, -20000);
}

TEST_F(StraightTest, TheHitBandIsFourPixelsWhateverTheDirection) {
  struct Case {
    double x1, y1, x2, y2;  // a segment
    double px, py;
    int hit;
  };
  // For the diagonal the distance is |x - y| over the root of 2: (52, 48) gives 4 / 1.414 = 2.83
  // and (53, 47) gives 6 / 1.414 = 4.24.
  const Case cases[] = {
      {0, 0, 100, 0, 50, 3, 1},       // 3 pixels off a horizontal segment
      {0, 0, 100, 0, 50, -3, 1},
      {0, 0, 100, 0, 50, 4, 0},       // 4 is outside the band
      {0, 0, 0, 100, 3, 50, 1},       // vertical
      {0, 0, 0, 100, -4, 50, 0},
      {0, 0, 100, 100, 52, 48, 1},    // diagonal, 2.8 off
      {0, 0, 100, 100, 53, 47, 0},    // 4.2 off
      {0, 0, 100, 0, 103, 0, 1},      // past the end, within 4
      {0, 0, 100, 0, 105, 0, 0},
  };
  for (const Case& c : cases) {
    SketchObject* s = Through(kCodeSegment, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Hit(s, c.px, c.py), c.hit) << c.px << ", " << c.py << " from " << c.x2 << ", " << c.y2;
  }
  SketchObject* line = Through(kCodeLine, 0, 0, 1, 0);
  // The defining points are one pixel apart, so a hit at 15000 shows that the whole infinite line
  // counts. The ray is refused behind its first point, at a distance of 5.
  EXPECT_EQ(Hit(line, 15000, 3), 1);
  EXPECT_EQ(Hit(line, -15000, -3), 1);
  SketchObject* ray = Through(kCodeRay, 0, 0, 1, 0);
  EXPECT_EQ(Hit(ray, -5, 0), 0);
}

TEST_F(StraightTest, MarqueeMeetsTheDrawnSegment) {
  SketchObject* s = Through(kCodeSegment, 0, 0, 100, 100);
  // The diagonal passes through the first rectangle from (40, 40) to (45, 45). The second is
  // within the segment's bounds but off the diagonal, so overlapping bounds are not enough.
  const Rect16 crossing{40, 40, 60, 45}, beside{60, 0, 100, 30};
  EXPECT_TRUE(GetObjectKind(kKindStraight)->inRectangle(&crossing, s));
  EXPECT_FALSE(GetObjectKind(kKindStraight)->inRectangle(&beside, s));
}

TEST_F(StraightTest, TickSpacingByTheOneTwoFiveCycle) {
  struct Case {
    double ppu;
    double spacing;
    int32_t position;
  };
  // The position tells whether the spacing is 1, 2 or 5 times a power of ten of the given value: 8
  // is 40 times 2 / 10, position 1, and 5 is 100 times 5 / 100, position 2.
  const Case cases[] = {
      {40, 8, 1},      // 40 -> 20 -> 8
      {1, 5, 2},       // 1 -> 2 -> 5
      {3.5, 3.5, 0},   // already within [3.5, 8.75]
      {8.75, 8.75, 0},
      {100, 5, 2},     // 100 -> 50 -> 20 -> 10 -> 5
      {0.1, 5, 2},     // 0.1 -> 0.2 -> 0.5 -> 1 -> 2 -> 5
  };
  for (const Case& c : cases) {
    // The upper end, 8.75, is 2.5 times 3.5. The largest step of the cycle divides by 2.5, so a
    // step down from above 8.75 cannot fall below 3.5.
    TickCycle t = TickSpacingCycle(c.ppu, 3.5);
    EXPECT_NEAR(t.spacing, c.spacing, 1e-12) << c.ppu;
    EXPECT_EQ(t.position, c.position) << c.ppu;
  }
  // The loops end for spacings no finite number of steps could bring in.
  for (double v : {kInf, 1e308, 4.9e-324, 0.0, -1.0, std::nan("")}) {
    // For infinity, NaN, 0 and -1 it is enough that the call returns; the two checks below hold
    // the finite positive values to their side of the range.
    TickCycle t = TickSpacingCycle(v, 3.5);
    if (std::isfinite(v) && v > 1) EXPECT_LE(t.spacing, 8.75) << v;
    if (std::isfinite(v) && v > 0 && v < 1) EXPECT_GE(t.spacing, 3.5) << v;
  }

  SketchObject* origin = Free(100, 100);
  SketchObject* horizontal = MakeAxis(kCodeAxisFromUnitPoint, true, {origin, Free(140, 100)});
  // A tick of 8 pixels is 0.2 units, so a group of 5 ticks makes one unit, and 25 ticks between
  // numbers are 200 pixels, or 5 units.
  EXPECT_DOUBLE_EQ(Axis(horizontal).tickSpacing, 8);
  EXPECT_EQ(Axis(horizontal).tickGroup, 5);
  EXPECT_EQ(Axis(horizontal).labelInterval, 25);  // numbers every 5 units
  SketchObject* vertical = MakeAxis(kCodeAxisFromUnitPoint, false, {origin, Free(100, 60)});
  EXPECT_EQ(Axis(vertical).labelInterval, 10);  // every 2 units
  SketchObject* small = MakeAxis(kCodeAxisFromUnitPoint, true, {origin, Free(101, 100)});
  // One pixel per unit with ticks 5 pixels apart: each tick is 5 units, a group of 2 makes 10, and
  // the numbers stand 20 ticks, or 100 units, apart.
  EXPECT_DOUBLE_EQ(Axis(small).tickSpacing, 5);
  EXPECT_EQ(Axis(small).tickGroup, 2);
  EXPECT_EQ(Axis(small).labelInterval, 20);
}

TEST_F(StraightTest, AxesFromUnitPointsDistancesAndUnitCircles) {
  SketchObject* origin = Free(100, 200);
  SketchObject* x = MakeAxis(kCodeAxisFromUnitPoint, true, {origin, Free(150, 200)});
  EXPECT_EQ(Axis(x).pixelsPerUnit, 50);
  // The defining points lie 100 pixels on either side of the origin. The y axis below, with a unit
  // of 30 in place of 50, has the same reach, so it does not depend on the unit.
  EXPECT_LINE(x, 0, 200, 200, 200);
  // The thick pen may reach further than the usual two pixels, so the wider of the two is used.
  // Below the x axis the bounds add the number height of 12 and the gap as well.
  const int32_t grow = std::max(2, g_displayMetrics.ThickPenWidth);
  EXPECT_EQ(x->bounds, (Rect16{static_cast<int16_t>(-20000 - grow), static_cast<int16_t>(200 - grow),
                               static_cast<int16_t>(20000 + grow),
                               static_cast<int16_t>(200 + grow + 12 + g_displayMetrics.LabelGap)}));
  // The unit point is above the origin, which counts as positive on a vertical axis: 200 - 170 =
  // 30. For the horizontal axis a unit point to the left gives -10 and no axis.
  SketchObject* y = MakeAxis(kCodeAxisFromUnitPoint, false, {origin, Free(100, 170)});
  EXPECT_EQ(Axis(y).pixelsPerUnit, 30);
  EXPECT_LINE(y, 100, 100, 100, 300);
  EXPECT_EQ(y->bounds.left, 100 - grow - 40 - g_displayMetrics.LabelGap);  // room for the numbers
  EXPECT_EQ(MakeAxis(kCodeAxisFromUnitPoint, true, {origin, Free(90, 200)})->defined, 0);  // 0 or less

  SketchObject* segment = Through(kCodeSegment, 0, 0, 3, 4);
  // The segment's length is the unit: the root of 3 * 3 + 4 * 4 is 5 pixels.
  EXPECT_EQ(Axis(MakeAxis(kCodeAxisFromUnitDistance, true, {origin, segment})).pixelsPerUnit, 5);
  // A value without a segment is read in the page's distance unit, so the unit is set first; 2
  // centimetres become twice the pixels of one.
  SetCurrentPageUnits({kUnitCentimetres, kAngleDegrees});
  SketchObject* byValue = MakeAxis(kCodeAxisFromUnitDistance, true, {origin, Value(2)});
  EXPECT_DOUBLE_EQ(Axis(byValue).pixelsPerUnit, 2 * PixelsPerUnit(kUnitCentimetres));
  // A value finite in centimetres but infinite in pixels, infinity itself, an undefined value, 0.
  for (SketchObject* v : {Value(1e308), Value(kInf), Value(1, false), Value(0), Value(-2)}) {
    EXPECT_EQ(MakeAxis(kCodeAxisFromUnitDistance, true, {origin, v})->defined, 0);
  }

  SketchObject* circle = Make(kCodeCircleByPoint, {Free(10, 10), Free(10, 30)});
  SketchObject* unitAxis = MakeAxis(kCodeAxisOfUnitCircle, false, {circle});
  // The radius, 30 - 10 = 20, is the unit, and the circle's centre is the origin.
  EXPECT_EQ(Axis(unitAxis).pixelsPerUnit, 20);
  EXPECT_EQ(Axis(unitAxis).originX, 10);
}

TEST_F(StraightTest, AxisLabelsUnitPointsAndTickNumbers) {
  SketchObject* origin = Free(100, 100);
  // The unit point lies 40 pixels from the origin, which sets the 40 pixels per unit the tick
  // numbers below are worked out from.
  SketchObject* unit = Make(kCodeUnitPointX, {origin}, {40});
  SketchObject* x = MakeAxis(kCodeAxisFromUnitPoint, true, {origin, unit});
  EXPECT_STREQ(x->label.inlineText, "x");
  SketchObject* y = MakeAxis(kCodeAxisFromUnitPoint, false, {origin, Make(kCodeUnitPointY, {origin}, {40})});
  EXPECT_STREQ(y->label.inlineText, "y");
  SketchObject* named = page_.MakeBareObject(kKindAxis, kTypeAxis);
  named->label.origin = 7;  // given by the user
  GetObjectKind(kKindAxis)->initData(named, reinterpret_cast<void*>(1));
  EXPECT_STREQ(named->label.inlineText, "");
  // A null object is accepted and reported as success.
  EXPECT_EQ(GetObjectKind(kKindAxis)->initData(nullptr, reinterpret_cast<void*>(1)), 1);

  SketchObject* point = nullptr;
  ASSERT_TRUE(AxisUnitPoint(x, &point));
  EXPECT_EQ(point, unit);
  SketchObject* fromDistance = MakeAxis(kCodeAxisFromUnitDistance, true, {origin, Value(3)});
  // An axis made from a distance has no unit point among its parents, and the function says so by
  // its result.
  EXPECT_FALSE(AxisUnitPoint(fromDistance, &point));
  SketchObject* axisOfAxis = MakeAxis(kCodeAxisFromUnitPoint, false, {origin, Make(kCodeSecondUnitPoint3, {x})});
  EXPECT_FALSE(AxisUnitPoint(axisOfAxis, &point));  // a unit point of construction 60

  // 40 pixels per unit, spacing 8, numbers every 25 ticks: 200 pixels.
  g_displayMetrics.NumberTextWidth = 12;  // a quarter of it is 3
  // The offset returned is the pointer's own distance from the origin, not the number's: at 298 it
  // is 198, while the number 5 stands at 200, two pixels away.
  double value = 0, offset = 0;
  EXPECT_TRUE(HitAxisTickNumber(x, {298, 100}, &value, &offset));
  EXPECT_EQ(offset, 198);
  EXPECT_DOUBLE_EQ(value, 5);
  EXPECT_FALSE(HitAxisTickNumber(x, {297, 100}, &value, &offset));  // 3 is not below 3
  // Numbers repeat on the negative side: -99 is 199 pixels left of the origin, one away from the
  // number at -200.
  EXPECT_TRUE(HitAxisTickNumber(x, {-99, 100}, &value, &offset));
  EXPECT_DOUBLE_EQ(value, -5);
  EXPECT_FALSE(HitAxisTickNumber(x, {101, 100}, &value, &offset));  // k = 0 has no number
  // Vertical: 40 pixels per unit, numbers every 10 ticks of 8: 80 pixels.
  g_displayMetrics.NumberTextHeight = 10;  // half of 10 + 2 is 6
  // 185 is 85 from the origin and 5 from the number at 80, below the limit of 6; 186 is exactly 6
  // away and fails.
  EXPECT_TRUE(HitAxisTickNumber(y, {95, 185}, &value, &offset));
  EXPECT_DOUBLE_EQ(value, 2);
  EXPECT_FALSE(HitAxisTickNumber(y, {95, 186}, &value, &offset));
  // At 180 the pointer is level with a number, so only its x, too far from the numbers, can make
  // this fail.
  EXPECT_FALSE(HitAxisTickNumber(y, {static_cast<double>(y->bounds.left + 4), 180}, &value, &offset));
}

TEST_F(StraightTest, GeometryAndAxisStreams) {
  const ObjectKind* kind = GetObjectKind(kKindStraight);
  // The end at 1e10 is far off the screen, so the record must carry the full double and not the
  // clipped drawn end.
  SketchObject* s = Through(kCodeSegment, 1.5, -2.25, 1e10, 7);
  uint8_t record[32];
  TransferContext out;
  out.source = LiveEnd(s);
  out.target = StoredEnd(record, sizeof record);
  ASSERT_EQ(kind->streamGeometry(&out), kResultOk);
  // A bare object has no parents to be computed from: all it knows of its geometry comes from the
  // 32 bytes of the record, four doubles.
  SketchObject* t = page_.MakeBareObject(kKindStraight, kTypeSegment);
  TransferContext in;
  in.source = StoredEnd(record, sizeof record);
  in.target = LiveEnd(t);
  ASSERT_EQ(kind->streamGeometry(&in), kResultOk);
  // The comparison includes dx, dy and slope, which the record has no room for, so reading must
  // derive them.
  EXPECT_EQ(std::memcmp(&Line(s), &Line(t), sizeof(LineRecord)), 0);  // the extent recomputed after the read
  EXPECT_EQ(t->bounds, s->bounds);
  uint8_t again[32];
  TransferContext back;
  back.source = LiveEnd(t);
  back.target = StoredEnd(again, sizeof again);
  ASSERT_EQ(kind->streamGeometry(&back), kResultOk);
  EXPECT_EQ(std::memcmp(record, again, sizeof record), 0);
  TransferContext shortIn;
  shortIn.source = StoredEnd(record, 31);
  shortIn.target = LiveEnd(t);
  EXPECT_EQ(kind->streamGeometry(&shortIn), kResultDamaged);
  EXPECT_EQ(GetObjectKind(kKindAxis)->streamGeometry, nullptr);  // axes are recomputed after loading

  // The axis flag: 2 bytes stored, any nonzero value reads as 1.
  const ObjectKind* axisKind = GetObjectKind(kKindAxis);
  SketchObject* axis = page_.MakeBareObject(kKindAxis, kTypeAxis);
  // The low byte is 0 and the high byte is not, so a reader that looked at the first byte alone
  // would take the flag for 0.
  const uint8_t stored[2] = {0x00, 0x80};
  TransferContext flagIn;
  flagIn.source = StoredEnd(stored, 2);
  flagIn.target = LiveEnd(axis);
  ASSERT_EQ(axisKind->streamKindData(&flagIn), kResultOk);
  EXPECT_EQ(Axis(axis).horizontal, 1);
  // Filled with 9 so that both bytes must really be written; the flag goes out as 1 with the low
  // byte first.
  uint8_t written[2] = {9, 9};
  TransferContext flagOut;
  flagOut.source = LiveEnd(axis);
  flagOut.target = StoredEnd(written, 2);
  ASSERT_EQ(axisKind->streamKindData(&flagOut), kResultOk);
  EXPECT_EQ(written[0], 1);
  EXPECT_EQ(written[1], 0);
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(axis);
  measure.target = StoredEnd(nullptr, 0);
  ASSERT_EQ(axisKind->streamKindData(&measure), kResultOk);
  EXPECT_EQ(measure.target.length, 2);
  TransferContext flagShort;
  flagShort.source = StoredEnd(stored, 1);
  flagShort.target = LiveEnd(axis);
  EXPECT_EQ(axisKind->streamKindData(&flagShort), kResultDamaged);
}

TEST_F(StraightTest, MapsAndScaledDrawing) {
  SketchObject* s = Through(kCodeRay, 1, 2, 3, 4);
  SketchObject* image = page_.MakeBareObject(kKindStraight, kTypeRay);
  // A mapping gets the points as an array with a count and writes the images to a second array.
  // The last argument is for its own parameters, and this one needs none.
  auto mirror = [](const void* from, void* to, int32_t count, const void*) {
    auto* p = static_cast<PointD*>(to);
    const auto* q = static_cast<const PointD*>(from);
    for (int32_t i = 0; i < count; ++i) p[i] = {q[i].x, -q[i].y};
  };
  ASSERT_EQ(GetObjectKind(kKindStraight)->mapGeometry(s, image, nullptr, mirror), 1);
  EXPECT_LINE(image, 1, -2, 3, -4);
  // Mapping moves the defining points and then computes the drawn extent afresh, which is why the
  // image has its own drawn ends and bounds without a Compute.
  EXPECT_EQ(Drawn(image).x1, 1);
  EXPECT_EQ(image->bounds.top, -20002);  // the ray runs up to the clip

  // Static because a lambda used as a plain function pointer cannot capture locals. The replaced
  // draw functions record the object as it stands at the moment of drawing.
  static LineRecord seen;
  static AxisKindData seenAxis;
  MutableObjectKind(kKindStraight)->draw = [](DrawPort*, SketchObject* o) { seen = KindTest::Line(o); };
  MutableObjectKind(kKindAxis)->draw = [](DrawPort*, SketchObject* o) { seenAxis = *KindData<AxisKindData>(o); };
  OutputState saved = g_outputState;
  // The results below show the scale of 2 and the shift of 10 in x applied before it: x = 1
  // becomes (1 + 10) * 2 = 22, and y = 4 becomes 8.
  g_outputState = {1, 1, 2, 10, 0, 0};
  const StraightKindData before = Straight(s);
  const Rect16 bounds = s->bounds;
  GetObjectKind(kKindStraight)->drawScaled(nullptr, s, nullptr);
  SketchObject* axis = MakeAxis(kCodeAxisFromUnitPoint, true, {Free(0, 0), Free(40, 0)});
  const AxisKindData axisBefore = Axis(axis);
  GetObjectKind(kKindAxis)->drawScaled(nullptr, axis, nullptr);
  g_outputState = saved;
  EXPECT_EQ(seen.x1, 22);
  EXPECT_EQ(seen.y2, 8);
  // Scaled drawing changes the object itself for the length of the draw call, so the record and
  // the bounds must be back to their old bytes afterwards.
  EXPECT_EQ(std::memcmp(&before, &Straight(s), sizeof before), 0);
  EXPECT_EQ(s->bounds, bounds);
  EXPECT_EQ(seenAxis.pixelsPerUnit, 80);  // ticks laid out again at the output scale
  EXPECT_EQ(seenAxis.originX, 20);
  EXPECT_DOUBLE_EQ(seenAxis.tickSpacing, 8);  // 80 -> 40 -> 16 -> 8
  EXPECT_EQ(std::memcmp(&axisBefore, &Axis(axis), sizeof axisBefore), 0);
}

TEST_F(StraightTest, LocusElementsOfStraightObjects) {
  const LocusElementDescriptor* row = LocusElementDescriptorOf(kGeomStraight);
  ASSERT_NE(row, nullptr);
  // The size is the same for every straight object, so it can be asked for without one.
  EXPECT_EQ(row->sampleSize(nullptr, 0), 12);
  SketchObject* s = Through(kCodeSegment, 0, 0, 100, 0);
  uint8_t header[kLocusElementDataSize];
  // The type goes into the header once, for all samples, so the elements need only their ends and
  // a defined flag.
  LocusElementStore store = row->prepare(s, header, 2, 0);
  int32_t type;
  std::memcpy(&type, header, 4);
  EXPECT_EQ(type, kTypeSegment);
  StraightElement elements[2];
  store(s, reinterpret_cast<uint8_t*>(&elements[0]), 0);
  // An undefined sample keeps its place in the array with the flag 0, so the elements stay evenly
  // spaced.
  s->defined = 0;
  store(s, reinterpret_cast<uint8_t*>(&elements[1]), 0);
  EXPECT_EQ(elements[0].x2, 100);
  EXPECT_EQ(elements[0].defined, 1);
  EXPECT_EQ(elements[1].defined, 0);
  LocusElementSpan span{reinterpret_cast<const uint8_t*>(elements), 2, sizeof(StraightElement), header, false};
  // The same band as for the object itself: 3 pixels off is a hit and 4 is not. The undefined
  // second element adds nothing.
  EXPECT_TRUE(row->hitTest(&span, {50, 3}));
  EXPECT_FALSE(row->hitTest(&span, {50, 4}));
  const Rect16 crossing{40, -5, 60, 5}, beside{40, 10, 60, 20};
  EXPECT_TRUE(row->inRectangle(&span, &crossing));
  EXPECT_FALSE(row->inRectangle(&span, &beside));
}

}  // namespace
