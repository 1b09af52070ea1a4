// Coordinate systems and their grids: the spacings of square, rectangular
// and polar grids over units from 1 to 10^6 pixels and units that make a
// system undefined, hitting the grid on both sides of a grid point, on the
// rings and on the rays, snapping to each form, the compute of construction
// 65 from its axes, the grid form's stream and the system an object defines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/model/marks.h"
#include "core/model/transfer_context.h"
#include "core/services/command_refresh.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/coords/grid_geometry.h"
#include "tests/kinds/kind_model_fixture.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class GridTest : public KindModelTest {
 protected:
  /* A system object with the origin, units and form, its spacings computed. */
  SketchObject* System(double ox, double oy, double xUnit, double yUnit, int32_t form) {
    SketchObject* o = page_.MakeBareObject(kKindCoordinateSystem, 34);
    *KindData<CoordSystemKindData>(o) = {ox, oy, xUnit, yUnit, 0, 0, form, 0, 0};
    o->defined = 1;
    GridTickSpacing(o);
    return o;
  }
  static const CoordSystemKindData& Data(const SketchObject* s) { return *KindData<CoordSystemKindData>(s); }

  /* A system built as the Graph commands build one: origin, unit point, axes, system. */
  SketchObject* BuiltSystem(double ox, double oy, double unit, int32_t form) {
    origin_ = Point(ox, oy);
    SketchObject* unitPoint = Build(kCodeUnitPointX, {origin_}, {unit});
    xAxis_ = Build(kCodeAxisFromUnitPoint, {origin_, unitPoint}, {}, reinterpret_cast<void*>(1));
    SketchObject* second = Build(kCodeSecondUnitPoint1, {unitPoint});
    yAxis_ = Build(kCodeAxisFromUnitPoint, {origin_, second});
    return Build(kCodeCoordinateSystem, {xAxis_, yAxis_}, {}, reinterpret_cast<void*>(intptr_t{form}));
  }

  SketchObject* origin_ = nullptr;
  SketchObject* xAxis_ = nullptr;
  SketchObject* yAxis_ = nullptr;
};

TEST_F(GridTest, SquareAndRectangularSpacingsKeepEachUnitBetween35And87AndAHalf) {
  struct Case {
    double unit, spacing;
  };
  const Case cases[] = {
      {1, 50},        // 2, 5, 10, 20, 50
      {10, 50},       // 20, 50
      {15, 75},       // 30, then 2.5 times
      {35, 35},       // already the minimum
      {87.5, 87.5},   // already 2.5 times it
      {100, 50},      // halved
      {1000, 50},     // 500, 200, 100, 50
      {1e6, 50},      // down the cycle from far above
  };
  for (const Case& c : cases) {
    for (int32_t form : {kGridSquare, kGridRectangular}) {
      const SketchObject* s = System(0, 0, c.unit, c.unit * 2, form);
      EXPECT_DOUBLE_EQ(Data(s).gridXSpacing, c.spacing) << "unit " << c.unit;
      EXPECT_GE(Data(s).gridYSpacing, 35.0);
      EXPECT_LE(Data(s).gridYSpacing, 87.5);
      EXPECT_EQ(s->bounds.left, -20000);
      EXPECT_EQ(s->bounds.bottom, 20000);
    }
  }
}

TEST_F(GridTest, PolarSpacingsScaleBothUnitsTogetherIntoTheCellArea) {
  struct Case {
    double x, y, spacingX, spacingY;
  };
  const Case cases[] = {
      {30, 30, 30, 30},      // 900 halves to 225 (n 0 to 2), then doubles at n 2
      {25, 25, 25, 25},      // 625 halves to 156.25, then doubles
      {10, 10, 50, 50},      // the first loop does not run: 2, then 2.5
      {1, 1, 50, 50},        // 2, 2.5, 2, 2, 2.5
      {100, 100, 50, 50},    // 0.5, 0.4 to 400, then 2.5 at n 1
      {10, 40, 20, 80},      // doubled once: 1600, both at least 15
  };
  for (const Case& c : cases) {
    const SketchObject* s = System(0, 0, c.x, c.y, kGridPolar);
    EXPECT_DOUBLE_EQ(Data(s).gridXSpacing, c.spacingX) << "units " << c.x << " x " << c.y;
    EXPECT_DOUBLE_EQ(Data(s).gridYSpacing, c.spacingY) << "units " << c.x << " x " << c.y;
  }
}

TEST_F(GridTest, HugeAndUnusableUnitsEndTheSpacingLoops) {
  // Units around 1e160 overflow their product to infinity; every loop still ends.
  for (double unit : {1e160, 1e300, std::numeric_limits<double>::max()}) {
    const SketchObject* s = System(0, 0, unit, unit, kGridPolar);
    EXPECT_TRUE(std::isfinite(Data(s).gridXSpacing)) << unit;
    EXPECT_LE(Data(s).gridXSpacing * Data(s).gridYSpacing, 500.0 * 6.25) << unit;
  }
  for (double unit : {0.0, -5.0, kInf, kNaN}) {
    for (int32_t form : {kGridPolar, kGridSquare}) {
      SketchObject* s = System(0, 0, unit, 20, form);
      EXPECT_FALSE(GridUnitsUsable(Data(s))) << unit;
      EXPECT_EQ(HitGrid(s, {0, 0}), 0);
      EXPECT_EQ(HitGrid(s, {20, 20}), 0);
      const PointD p = SnapToGrid({13, 17}, s);
      EXPECT_EQ(p.x, 13);
      EXPECT_EQ(p.y, 17);
    }
  }
}

TEST_F(GridTest, SquareGridHitsWithinTwoPixelsOnEitherSideOfAGridPoint) {
  SketchObject* s = System(100, 200, 50, 50, kGridSquare);  // spacing 50
  ASSERT_EQ(Data(s).gridXSpacing, 50);
  struct Case {
    double dx, dy;
    int hit;
  };
  const Case cases[] = {
      {50, 0, 1},     {52, 0, 1},  {48, 0, 1},  {53, 0, 0},  {47, 0, 0},   // beside x = 50, both sides
      {0, 50, 1},     {0, 52, 1},  {0, 48, 1},  {0, 53, 0},  {0, 47, 0},   // beside y = 50
      {-100, 98, 1},  {-102, 102, 1}, {-103, 100, 0},                      // left of and below the origin
      {52, 48, 1},    {25, 0, 0},  {2, -2, 1},  {3, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitGrid(s, {100 + c.dx, 200 + c.dy}), c.hit) << c.dx << ", " << c.dy;
  }
  s->defined = 0;
  EXPECT_EQ(HitGrid(s, {150, 200}), 0);
}

TEST_F(GridTest, PolarGridHitsOnTheRingsAlongTheRaysAndNeverAtTheOrigin) {
  SketchObject* s = System(300, 300, 30, 30, kGridPolar);  // rings every 30
  ASSERT_EQ(Data(s).gridYSpacing, 30);
  auto at = [](double r, double degrees) {
    const double a = degrees * 3.14159265358979 / 180;
    return PointD{std::round(300 + r * std::cos(a)), std::round(300 - r * std::sin(a))};
  };
  EXPECT_EQ(HitGrid(s, {300, 300}), 0);
  EXPECT_EQ(HitGrid(s, {301, 301}), 0);
  for (double degrees : {0.0, 15.0, 30.0, 45.0, 60.0, 75.0, 90.0, 135.0, 210.0, 345.0}) {
    EXPECT_EQ(HitGrid(s, at(30, degrees)), 1) << degrees << " degrees, ring 1";
    EXPECT_EQ(HitGrid(s, at(90, degrees)), 1) << degrees << " degrees, ring 3";
    EXPECT_EQ(HitGrid(s, at(33, degrees)), 0) << degrees << " degrees, 3 outside ring 1";
    EXPECT_EQ(HitGrid(s, at(27, degrees)), 0) << degrees << " degrees, 3 inside ring 1";
  }
  EXPECT_EQ(HitGrid(s, at(31, 30)), 1);  // just outside
  EXPECT_EQ(HitGrid(s, at(30, 22.5)), 0);  // on the ring, between two rays
  // Unequal spacings: the horizontal offset counts in vertical units.
  SketchObject* wide = System(0, 0, 60, 30, kGridPolar);
  const double sx = Data(wide).gridXSpacing, sy = Data(wide).gridYSpacing;
  EXPECT_EQ(HitGrid(wide, {sx, 0}), 1);
  EXPECT_EQ(HitGrid(wide, {0, -sy}), 1);
  EXPECT_EQ(HitGrid(wide, {sx / 2, 0}), 0);
}

TEST_F(GridTest, SnappingRoundsToTheGridOfEachFormAndLeavesTheOrigin) {
  const SketchObject* square = System(100, 100, 20, 20, kGridSquare);
  const SketchObject* rectangular = System(100, 100, 20, 10, kGridRectangular);
  const SketchObject* polar = System(100, 100, 10, 10, kGridPolar);
  struct Case {
    const SketchObject* system;
    PointD in, out;
  };
  const Case cases[] = {
      {square, {129, 91}, {120, 100}},
      {square, {131, 89}, {140, 80}},
      {rectangular, {129, 94}, {120, 90}},
      {polar, {100 + 7, 100}, {110, 100}},                     // radius 0.7 rounds to 1, angle 0
      {polar, {100, 100 - 21}, {100, 80}},                     // straight up, radius 2
      {polar, {100 + 334, 100 - 472}, {0, 0}},                 // (33.4, 47.2) units: checked below
      {square, {100, 100}, {100, 100}},
      {polar, {100, 100}, {100, 100}},
  };
  for (const Case& c : cases) {
    const PointD p = SnapToGrid(c.in, c.system);
    if (c.out.x == 0 && c.out.y == 0) {
      const double r = std::hypot(p.x - 100, p.y - 100) / 10;
      const double degrees = std::atan2(100 - p.y, p.x - 100) * 180 / 3.14159265358979;
      EXPECT_NEAR(r, 58, 1e-9);
      EXPECT_NEAR(degrees, 60, 1e-9);  // 54.7 degrees to the nearest multiple of 15
      continue;
    }
    EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.in.x << ", " << c.in.y;
    EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.in.x << ", " << c.in.y;
  }
}

// Where no grid point can be reached the position comes back bit for bit:
// a coordinate not finite, units against which it is infinitely far, and a
// polar radius whose square overflows.
TEST_F(GridTest, SnappingLeavesAPositionWithNoGridPointInReachAsItIs) {
  const SketchObject* square = System(0, 0, 20, 20, kGridSquare);
  const SketchObject* tiny = System(0, 0, 1e-10, 1e-10, kGridSquare);
  const SketchObject* polar = System(0, 0, 1e-150, 1e-150, kGridPolar);
  struct Case {
    const SketchObject* system;
    PointD in;
  };
  const Case cases[] = {
      {square, {kNaN, 31}},      // the coordinate itself
      {square, {29, -kInf}},
      {tiny, {1e300, 7}},        // u = 1e310, past every double
      {polar, {1e50, -3e49}},    // u and v finite, u * u + v * v infinite
  };
  for (const Case& c : cases) {
    const PointD p = SnapToGrid(c.in, c.system);
    EXPECT_EQ(std::memcmp(&p, &c.in, sizeof p), 0) << c.in.x << ", " << c.in.y;
  }
}

TEST_F(GridTest, TheSystemTakesItsOriginAndUnitsFromTheAxesWhicheverIsHorizontal) {
  SketchObject* system = BuiltSystem(200, 150, 40, kGridSquare);
  ASSERT_TRUE(system->defined);
  const CoordSystemKindData& d = Data(system);
  EXPECT_EQ(d.originX, 200);
  EXPECT_EQ(d.originY, 150);
  EXPECT_EQ(d.xUnit, 40);
  EXPECT_EQ(d.yUnit, 40);
  EXPECT_EQ(d.gridForm, kGridSquare);
  EXPECT_DOUBLE_EQ(d.gridXSpacing, 40);
  SketchObject* swapped = Build(kCodeCoordinateSystem, {yAxis_, xAxis_}, {}, reinterpret_cast<void*>(kGridPolar));
  ASSERT_NE(swapped, system);
  EXPECT_EQ(Data(swapped).xUnit, 40);
  EXPECT_EQ(Data(swapped).gridForm, kGridPolar);
}

TEST_F(GridTest, TheMarkedSystemRefreshesItsMenusOnlyWhenItsDefinedFlagChanges) {
  SketchObject* system = BuiltSystem(200, 150, 40, kGridSquare);
  MarkObject(kSlotCoordinateSystem, system, 0);
  ClearStaleCommandGroups();
  RecomputeObject(system, nullptr, true);
  EXPECT_EQ(StaleCommandGroups() & (1u << 11 | 1u << 1 | 1u << 12), 0u);
  // The origin's axis undefined (its unit point on the origin): the system goes with it, and the menus follow.
  xAxis_->defined = 0;
  RecomputeObject(system, nullptr, true);
  EXPECT_FALSE(system->defined);
  EXPECT_EQ(StaleCommandGroups() & (1u << 11 | 1u << 1 | 1u << 12), 1u << 11 | 1u << 1 | 1u << 12);
  ClearStaleCommandGroups();
  RecomputeObject(xAxis_, nullptr, true);
  RecomputeObject(system, nullptr, true);
  EXPECT_TRUE(system->defined);
  EXPECT_NE(StaleCommandGroups() & 1u << 11, 0u);
}

TEST_F(GridTest, UnitsThatAreNotFiniteLeaveTheSystemUndefined) {
  SketchObject* system = BuiltSystem(0, 0, 40, kGridSquare);
  ASSERT_TRUE(system->defined);
  KindData<AxisKindData>(xAxis_)->pixelsPerUnit = kInf;
  EXPECT_EQ(ComputeConstruction(system, std::vector<SketchObject*>{xAxis_, yAxis_}.data()), 0);
  EXPECT_FALSE(system->defined);
}

TEST_F(GridTest, TheGridFormIsStoredInTwoBytesAndAFormBeyondTheLastIsReported) {
  SketchObject* system = BuiltSystem(0, 0, 40, kGridRectangular);
  const ObjectKind* kind = GetObjectKind(kKindCoordinateSystem);
  auto store = [&](int32_t variant, std::vector<uint8_t>* out) {
    TransferContext measure;
    measure.operation = kTransferMeasure;
    measure.source = LiveEnd(system);
    measure.target = StoredEnd(nullptr, 0, variant, variant);
    ResultCode r = kind->streamKindData(&measure);
    out->assign(static_cast<size_t>(std::max(measure.target.length, 0)), 0xEE);
    if (IsFatalError(r) || r == kResultObjectsLeftOut) return r;
    TransferContext copy;
    copy.source = LiveEnd(system);
    copy.target = StoredEnd(out->data(), static_cast<int32_t>(out->size()), variant, variant);
    return kind->streamKindData(&copy);
  };
  std::vector<uint8_t> record;
  EXPECT_EQ(store(kLayoutNative, &record), kResultOk);
  EXPECT_EQ(record, (std::vector<uint8_t>{2, 0}));
  SketchObject* read = page_.MakeBareObject(kKindCoordinateSystem, 34);
  TransferContext in;
  in.source = StoredEnd(record.data(), 2);
  in.target = LiveEnd(read);
  EXPECT_EQ(kind->streamKindData(&in), kResultOk);
  EXPECT_EQ(Data(read).gridForm, kGridRectangular);

  KindData<CoordSystemKindData>(system)->gridForm = 3;
  EXPECT_EQ(store(kLayoutHandheld, &record), kResultObjectsLeftOut);
  std::vector<uint8_t> image(4);
  TransferContext toImage;
  toImage.source = LiveEnd(system);
  toImage.target = ImageEnd(image.data(), 4);
  EXPECT_EQ(kind->streamKindData(&toImage), kResultUnknownObjects);
  const uint8_t shortRecord[1] = {1};
  in.source = StoredEnd(shortRecord, 1);
  EXPECT_EQ(kind->streamKindData(&in), kResultDamaged);
}

CoordSystemKindData g_drawn;
void RecordDrawnGrid(DrawPort*, SketchObject* system) { g_drawn = *KindData<CoordSystemKindData>(system); }

TEST_F(GridTest, PrintingDrawsTheGridAtTheOutputScaleAndPutsEveryFieldBack) {
  MutableObjectKind(kKindCoordinateSystem)->draw = RecordDrawnGrid;
  SketchObject* s = System(100, 50, 20, 20, kGridSquare);
  const CoordSystemKindData before = Data(s);
  const Rect16 bounds = s->bounds;
  g_outputState = {1, 1, 2.0, 10, 5, 0};
  GetObjectKind(kKindCoordinateSystem)->drawScaled(nullptr, s, nullptr);
  g_outputState = kScreenOutputState;
  EXPECT_EQ(g_drawn.originX, 220);
  EXPECT_EQ(g_drawn.originY, 110);
  EXPECT_EQ(g_drawn.xUnit, 40);
  EXPECT_EQ(g_drawn.gridXSpacing, 40);  // spaced again at the output scale
  EXPECT_EQ(std::memcmp(&Data(s), &before, sizeof before), 0);
  EXPECT_EQ(s->bounds.left, bounds.left);
}

TEST_F(GridTest, AnObjectDefinesTheSingleSystemAmongItsOrItsAxesChildren) {
  SketchObject* system = BuiltSystem(0, 0, 40, kGridSquare);
  EXPECT_EQ(CoordSystemOfObject(system), system);
  EXPECT_EQ(CoordSystemOfObject(xAxis_), system);
  EXPECT_EQ(CoordSystemOfObject(origin_), system);  // through its axes, met twice
  EXPECT_EQ(CoordSystemOfObject(Point(5, 5)), nullptr);
  Build(kCodeCoordinateSystem, {yAxis_, xAxis_}, {}, reinterpret_cast<void*>(kGridPolar));
  EXPECT_EQ(CoordSystemOfObject(origin_), nullptr);  // two systems
}

}  // namespace
