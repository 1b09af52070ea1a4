// Building coordinate systems: the objects made and their order, the first
// unit from the page's distance unit, fitting the units to values in the
// view, the parents the selection gives, the undo step (its own, named, or
// joining a transaction in progress) and memory running out at every step.
#include <gtest/gtest.h>

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "tests/kinds/graphs/graph_fixture.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr int32_t kTypeOriginPoint = 36;

// The fixture's page has a 400 x 300 view at the origin, so a system made without a chosen origin
// stands at (200, 150). The tests reach its parts through parents: the system's parents 0 and 1
// are the first and second axis, and an axis made from a unit point has the origin as parent 0 and
// the unit point as parent 1.
class BuildSystemTest : public GraphTest {
 protected:
  static const AxisKindData& Axis(const SketchObject* a) { return *KindData<AxisKindData>(a); }
};

TEST_F(BuildSystemTest, OnAPixelPageTheSystemHasATenPixelUnitAtTheViewCentre) {
  ExpectUndoneAndRedone([&] {
    SketchObject* system = CreateCoordinateSystem(0, 0, 1, kGridSquare, nullptr, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(Marked(), system);
    EXPECT_EQ(LastStep(), (std::pair<int32_t, int32_t>{kUndoActionConstruct, kCoordSystemTypeWord}));
  });
  // The helper above ends with a redo, so these checks read the objects Redo brought back; the
  // list is fetched afresh instead of keeping pointers from inside the lambda.
  const std::vector<SketchObject*> order = OrderOf(page());
  ASSERT_EQ(order.size(), 6u);
  // Parents come before the objects that stand on them: origin, first unit point, x axis, second
  // unit point, y axis, and the system last.
  const int32_t codes[] = {kCodeIndependent, kCodeUnitPointX, kCodeAxisFromUnitPoint,
                           kCodeSecondUnitPoint1, kCodeAxisFromUnitPoint, kCodeCoordinateSystem};
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i]->constructionCode, codes[i]) << i;
  SketchObject* origin = order[0];
  EXPECT_EQ(origin->type, kTypeOriginPoint);
  EXPECT_EQ(At(origin).x, 200);
  EXPECT_EQ(At(origin).y, 150);
  EXPECT_EQ(At(order[1]).x, 210);  // one unit right
  EXPECT_EQ(order[3]->hidden, kHiddenBySystem);
  // One unit up, 150 - 10, because y grows downwards on the page.
  EXPECT_EQ(At(order[3]).y, 140);
  EXPECT_EQ(Axis(order[2]).horizontal, 1);
  EXPECT_EQ(Axis(order[4]).horizontal, 0);
  EXPECT_EQ(LabelText(order[2]), "x");
  EXPECT_EQ(LabelText(order[4]), "y");
  const SketchObject* system = order[5];
  EXPECT_EQ(SystemData(system).gridForm, kGridSquare);
  EXPECT_EQ(SystemData(system).xUnit, 10);
  EXPECT_EQ(SystemData(system).yUnit, 10);
  EXPECT_EQ(system->lineStyle, kLineNormal);
  EXPECT_TRUE(system->defined);
}

TEST_F(BuildSystemTest, TheFirstUnitIsOneDistanceUnitRaisedByTensToAtLeastTen) {
  // The fixture set the preferences, the page and the current units to pixels, so all three have
  // to change together.
  g_prefs.document.distanceUnit = page()->prefs.distanceUnit = kUnitCentimetres;
  SetCurrentPageUnits({kUnitCentimetres, kAngleDegrees});
  SketchObject* system = CreateCoordinateSystem(0, 0, 1, kGridSquare, nullptr, nullptr);
  ASSERT_NE(system, nullptr);
  // A centimetre already spans at least ten pixels and stays as it is; the pixel page of the test
  // above shows the raising, from 1 to 10.
  EXPECT_DOUBLE_EQ(SystemData(system).xUnit, PixelsPerUnit(kUnitCentimetres));
}

TEST_F(BuildSystemTest, FitValuesEnlargeTheViewAndATenfoldRatioMakesTheGridRectangular) {
  struct Case {
    double x, y;
    int32_t form;
    double xUnit, yUnit;
  };
  // The value is given a tenth of room in the half view: 1000 needs 1100 units in 200 pixels,
  // about 0.18 each. The y unit could stay 10, a 55-fold difference, so the grid turns
  // rectangular. For 100 the x unit is about 1.82, only 5.5 times smaller, and both axes take it.
  // For 5 the half view already holds 20 by 15 units.
  const Case cases[] = {
      {1000, 1, kGridRectangular, 200.0 / 1100, 10},
      {100, 1, kGridSquare, 200.0 / 110, 200.0 / 110},
      {5, 5, kGridSquare, 10, 10},  // inside the view: the units stay
  };
  for (const Case& c : cases) {
    SketchObject* system = CreateCoordinateSystem(0, 0, 1, kGridSquare, &c.x, &c.y);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(SystemData(system).gridForm, c.form) << c.x;
    EXPECT_NEAR(SystemData(system).xUnit, c.xUnit, 1e-12) << c.x;
    EXPECT_NEAR(SystemData(system).yUnit, c.yUnit, 1e-12) << c.x;
    // The rectangular grid's second unit point has its own distance and shows.
    SketchObject* second = ParentAt(ParentAt(system, 1), 1);
    EXPECT_EQ(second->constructionCode, c.form == kGridRectangular ? kCodeSecondUnitPoint2 : kCodeSecondUnitPoint1);
    EXPECT_EQ(second->hidden, c.form == kGridRectangular ? kShown : kHiddenBySystem);
  }
  // A polar grid is never fitted.
  const double x = 1000, y = 1;
  // The same 1000 that shrank the unit above leaves it at 10 here.
  EXPECT_EQ(SystemData(CreateCoordinateSystem(0, 0, 1, kGridPolar, &x, &y)).xUnit, 10);
}

TEST_F(BuildSystemTest, TheSelectionGivesTheOriginTheUnitDistancesOrTheUnitCircle) {
  SketchObject* p = Point(50, 60);
  SketchObject* unit = Segment(0, 0, 30, 40);  // 50 long
  SketchObject* second = Segment(0, 0, 0, 20);
  // The two points are 25 apart, which gives the radius and so the unit of both axes.
  SketchObject* circle = Build(kCodeCircleByPoint, {Point(300, 200), Point(300, 225)});
  struct Case {
    std::vector<SketchObject*> selection;
    int32_t flags;
    int32_t firstAxis, secondAxis, form;
    double xUnit, yUnit;
  };
  // One distance sets both units, since the second unit point follows the first axis. Two
  // distances give each axis its own unit, 50 and 20, and the grid becomes rectangular although
  // square was asked for.
  const Case cases[] = {
      {{p}, kSourceOrigin, kCodeAxisFromUnitPoint, kCodeAxisFromUnitPoint, kGridSquare, 10, 10},
      {{unit}, kSourceUnitDistance, kCodeAxisFromUnitDistance, kCodeAxisFromUnitPoint, kGridSquare, 50, 50},
      {{p, unit}, kSourceOrigin | kSourceUnitDistance, kCodeAxisFromUnitDistance, kCodeAxisFromUnitPoint,
       kGridSquare, 50, 50},
      {{unit, second}, kSourceUnitDistance | kSourceSecondDistance, kCodeAxisFromUnitDistance,
       kCodeAxisFromUnitDistance, kGridRectangular, 50, 20},
      {{circle}, kSourceUnitCircle, kCodeAxisOfUnitCircle, kCodeAxisOfUnitCircle, kGridSquare, 25, 25},
  };
  for (const Case& c : cases) {
    // The fixture selects objects as they are made, and earlier rounds add more, so each case
    // starts from an empty selection.
    DeselectAll();
    for (SketchObject* o : c.selection) SelectObject(o);
    SketchObject* system = CreateCoordinateSystem(c.flags, 0, 1, kGridSquare, nullptr, nullptr);
    ASSERT_NE(system, nullptr) << c.flags;
    EXPECT_EQ(ParentAt(system, 0)->constructionCode, c.firstAxis) << c.flags;
    EXPECT_EQ(ParentAt(system, 1)->constructionCode, c.secondAxis) << c.flags;
    EXPECT_EQ(SystemData(system).gridForm, c.form) << c.flags;
    EXPECT_DOUBLE_EQ(SystemData(system).xUnit, c.xUnit) << c.flags;
    EXPECT_DOUBLE_EQ(SystemData(system).yUnit, c.yUnit) << c.flags;
    if (c.flags & kSourceOrigin) {
      EXPECT_EQ(ParentAt(ParentAt(system, 0), 0), p);
    }
  }
}

TEST_F(BuildSystemTest, ASystemMadeInsideATransactionJoinsItsStepAndOneOutsideGetsItsOwn) {
  // Outside any transaction, unnamed: a step of its own all the same.
  ExpectUndoneAndRedone([&] { ASSERT_NE(CreateCoordinateSystem(0, 0, 0, kGridSquare, nullptr, nullptr), nullptr); });
  // Without a marked system left over, the finder below has to make one, and the count at the end
  // sees just that one.
  ClearPage();
  // Inside one, as a recipe's finder makes it: one step for the system and what the transaction makes.
  SketchObject* p = Point(10, 10);
  ExpectUndoneAndRedone([&] {
    struct Data {
      SketchObject* point;
    } data{p};
    // The lambda captures nothing and gets the point through the user pointer.
    auto create = [](int32_t, void* user, int32_t* status) -> SketchObject* {
      bool created = false;
      SketchObject* system = GetMarkedCoordinateSystem(kGridSquare, true, &created, nullptr, nullptr);
      // Finding an existing system also counts as failure, because the test is about one made
      // inside the transaction.
      if (!system || !created) return nullptr;
      HandleList parents = 0;
      ListAppendObject(&parents, static_cast<Data*>(user)->point);
      ListAppendObject(&parents, system);
      return CreateObjectByCode(kCodeCoordinatesText, nullptr, parents, 0, true, false, status);
    };
    // The helper demands exactly one more undo step, so a system recording a step of its own in
    // here would fail the test.
    ASSERT_NE(ConstructTransaction(false, false, 1, create, nullptr, &data, kUndoTypeFromSelection), nullptr);
  });
  EXPECT_EQ(OfCode(kCodeCoordinateSystem).size(), 1u);
}

TEST_F(BuildSystemTest, MemoryRunningOutAtAnyStepLeavesThePageAsItWas) {
  const auto before = SnapshotPage();
  bool made = false;
  // Each round lets one more allocation succeed, so the failure moves through the whole build
  // until a round completes; 400 merely bounds the search.
  for (int64_t allowed = 0; allowed < 400 && !made; ++allowed) {
    {
      // The inner block ends the faults before the snapshots and checks run.
      ScopedAllocFaults faults({.succeedFirst = allowed});
      made = CreateCoordinateSystem(0, 0, 1, kGridSquare, nullptr, nullptr) != nullptr;
    }
    if (!made) {
      EXPECT_EQ(SnapshotPage(), before) << "after " << allowed << " allocations";
      EXPECT_EQ(Steps(), 0);
    }
  }
  EXPECT_TRUE(made);
  // Six objects are those of the one successful round, so the failed rounds left none behind.
  EXPECT_EQ(OrderOf(page()).size(), 6u);
}

}  // namespace
