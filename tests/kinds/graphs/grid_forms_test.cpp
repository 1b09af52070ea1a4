// Re-forming, showing and hiding a coordinate system, and editing a plotted
// point: every first-axis case against every target form, tested and
// performed, each performed step undone and redone to the exact positions,
// codes and hidden states; a redo that does not select again.
#include <gtest/gtest.h>

#include "core/model/construction_codes.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "core/model/object_visibility.h"
#include "kinds/graphs/grid_forms.h"
#include "tests/kinds/graphs/graph_fixture.h"

namespace {

// Where the two axes take their units from, which decides what a change of form must alter. A
// second unit point may switch between following the first axis and keeping its own distance, two
// distance axes change the form alone, and a unit circle cannot become rectangular.
enum SystemShape {
  kUnitPoints,        // 62 and 62, the second unit point on the first (58)
  kUnitPointsOwn,     // 62 and 62, rectangular: the second unit point's own distance (59)
  kDistanceFirst,     // 63 and 62, the second unit point on the first axis (60)
  kTwoDistances,      // 63 and 63
  kUnitCircle,        // 64 and 64
};

class GridFormTest : public GraphTest {
 protected:
  // Builds a fresh system of the shape by selecting what it stands on and passing the flags that
  // give the selection its role. The old selection is dropped first so that it cannot mix with the
  // new one.
  SketchObject* Make(SystemShape shape) {
    DeselectAll();
    switch (shape) {
      case kUnitPoints: return CreateCoordinateSystem(0, 0, 1, kGridSquare, nullptr, nullptr);
      case kUnitPointsOwn: return CreateCoordinateSystem(0, 0, 1, kGridRectangular, nullptr, nullptr);
      case kDistanceFirst:
        SelectObject(Segment(0, 0, 40, 0));
        return CreateCoordinateSystem(kSourceUnitDistance, 0, 1, kGridSquare, nullptr, nullptr);
      // Square is asked for, but distances of 40 and 25 make the system rectangular from the
      // start.
      case kTwoDistances:
        SelectObject(Segment(0, 0, 40, 0));
        SelectObject(Segment(0, 0, 0, 25));
        return CreateCoordinateSystem(kSourceUnitDistance | kSourceSecondDistance, 0, 1, kGridSquare, nullptr,
                                      nullptr);
      case kUnitCircle:
        SelectObject(Build(kCodeCircleByPoint, {Point(100, 100), Point(130, 100)}));
        return CreateCoordinateSystem(kSourceUnitCircle, 0, 1, kGridSquare, nullptr, nullptr);
    }
    return nullptr;
  }
  // Gives null when the second axis stands on a distance or a unit circle, which the callers read
  // as having no second unit point.
  static SketchObject* SecondUnitPoint(SketchObject* system) {
    SketchObject* axis = ParentAt(system, 1);
    return axis->constructionCode == kCodeAxisFromUnitPoint ? ParentAt(axis, 1) : nullptr;
  }
};

TEST_F(GridFormTest, EveryFirstAxisAgainstEveryFormTestedPerformedUndoneAndRedone) {
  struct Case {
    SystemShape shape;
    int32_t form;
    int32_t possible;
    int32_t pointCode;  // the second unit point's code afterwards; -1 without one
    int32_t pointHidden;
  };
  // Polar leaves the second unit point as it finds it: hidden when it follows the first axis,
  // shown when it has its own distance. Square ties it to the first axis and hides it; rectangular
  // frees it and shows it.
  const Case cases[] = {
      {kUnitPoints, kGridPolar, 1, kCodeSecondUnitPoint1, kHiddenBySystem},
      {kUnitPoints, kGridSquare, 1, kCodeSecondUnitPoint1, kHiddenBySystem},       // the current form
      {kUnitPoints, kGridRectangular, 1, kCodeSecondUnitPoint2, kShown},
      {kUnitPointsOwn, kGridSquare, 1, kCodeSecondUnitPoint1, kHiddenBySystem},
      {kUnitPointsOwn, kGridPolar, 1, kCodeSecondUnitPoint2, kShown},
      {kDistanceFirst, kGridRectangular, 1, kCodeSecondUnitPoint4, kShown},
      {kDistanceFirst, kGridPolar, 1, kCodeSecondUnitPoint3, kHiddenBySystem},
      {kTwoDistances, kGridSquare, 1, -1, 0},                                      // only the form
      {kTwoDistances, kGridPolar, 1, -1, 0},
      {kUnitCircle, kGridPolar, 1, -1, 0},
      {kUnitCircle, kGridRectangular, 0, -1, 0},                                    // refused
  };
  for (const Case& c : cases) {
    ClearPage();
    SketchObject* system = Make(c.shape);
    ASSERT_NE(system, nullptr);
    // Two distance axes: the first form is rectangular, so square really changes it.
    const int32_t formBefore = SystemData(system).gridForm;
    // With true as the last argument the call answers whether the change is possible; the calls
    // below with false carry it out.
    EXPECT_EQ(ChangeGridForm(system, c.form, true), c.possible) << c.shape << " to " << c.form;
    if (!c.possible) {
      const auto before = SnapshotPage();
      EXPECT_EQ(ChangeGridForm(system, c.form, false), 0);
      EXPECT_EQ(SnapshotPage(), before);
      continue;
    }
    // Asking for the form a shown system already has succeeds but must not add an undo step.
    if (c.form == formBefore) {
      const int32_t depth = Steps();
      EXPECT_EQ(ChangeGridForm(system, c.form, false), 1);
      EXPECT_EQ(Steps(), depth) << "a shown system in its form: nothing happens";
      continue;
    }
    ExpectUndoneAndRedone([&] {
      EXPECT_EQ(ChangeGridForm(system, c.form, false), 1);
      // The action codes follow the order of the forms. This is read inside the step, before the
      // helper undoes it.
      EXPECT_EQ(LastStep().first, 12 + c.form) << "Show Polar, Square or Rectangular Grid";
    });
    EXPECT_EQ(SystemData(system).gridForm, c.form);
    // The helper finished with Redo, so code and hidden state are checked as the redo restored
    // them.
    if (SketchObject* point = SecondUnitPoint(system)) {
      EXPECT_EQ(point->constructionCode, c.pointCode) << c.shape << " to " << c.form;
      EXPECT_EQ(point->hidden, c.pointHidden) << c.shape << " to " << c.form;
      EXPECT_TRUE(point->defined);
    } else {
      EXPECT_EQ(c.pointCode, -1);
    }
    // The parent the second distance axis stands on is never re-made.
    if (c.shape == kTwoDistances) {
      // Parent 1 of this axis is the user's own segment, not a point made for the system, so it
      // must keep its construction.
      EXPECT_EQ(ParentAt(ParentAt(system, 1), 1)->constructionCode, kCodeSegment);
    }
  }
}

TEST_F(GridFormTest, TheSquareFormOfAUnitPointAxisNeedsAUnitPointSecondAxis) {
  SketchObject* system = Make(kUnitPoints);
  // Make offers no unit point axis paired with a distance axis, so the pair is built by hand on
  // the same origin.
  SketchObject* distanceAxis = Build(kCodeAxisFromUnitDistance, {ParentAt(ParentAt(system, 0), 0), Segment(0, 0, 0, 30)},
                                     {}, reinterpret_cast<void*>(0));
  SketchObject* mixed = Build(kCodeCoordinateSystem, {ParentAt(system, 0), distanceAxis}, {},
                              reinterpret_cast<void*>(kGridRectangular));
  // Square needs a second unit point that can follow the first, and this second axis has none;
  // polar needs no such point.
  EXPECT_EQ(ChangeGridForm(mixed, kGridSquare, true), 0);
  EXPECT_EQ(ChangeGridForm(mixed, kGridPolar, true), 1);
}

TEST_F(GridFormTest, AStretchedSecondUnitPointKeepsItsPlaceThroughUndoAndRedo) {
  SketchObject* system = Make(kUnitPoints);
  // The point now has its own distance, so it can be moved without the first unit point.
  ASSERT_EQ(ChangeGridForm(system, kGridRectangular, false), 1);
  SketchObject* point = SecondUnitPoint(system);
  EXPECT_TRUE(IsSelected(point)) << "the point made rectangular is selected";
  SetPointValue(point, 200, 100, 1, nullptr, 0);  // dragged up: its own distance is now 50
  // Parents first: the axis is worked out from the moved point, and the system from the axis.
  for (SketchObject* o : {point, ParentAt(system, 1), system}) RecomputeObject(o, nullptr, true);
  ASSERT_EQ(At(point).y, 100);
  ExpectUndoneAndRedone([&] { ASSERT_EQ(ChangeGridForm(system, kGridSquare, false), 1); });
  // The origin is at y 150 and the first unit is 10, so the point returns from 100 to 140.
  EXPECT_EQ(At(point).y, 140) << "square again: one unit of the first unit point";
  ASSERT_EQ(Undo(), kResultOk);
  // The construction code alone could not bring this back: a following point would sit at 140, so
  // the undo step has to carry the dragged place too.
  EXPECT_EQ(At(point).y, 100) << "undone: the stretched place comes back";
  EXPECT_EQ(point->constructionCode, kCodeSecondUnitPoint2);
  // Redoing the first change never selects again.
  ClearPage();
  system = Make(kUnitPoints);
  ASSERT_EQ(ChangeGridForm(system, kGridRectangular, false), 1);
  ASSERT_EQ(Undo(), kResultOk);
  // The change itself selected the point, so the selection is emptied to make sure that anything
  // selected afterwards comes from Redo.
  DeselectAll();
  ASSERT_EQ(Redo(), kResultOk);
  EXPECT_FALSE(IsSelected(SecondUnitPoint(system)));
}

TEST_F(GridFormTest, TheCurrentFormOfAHiddenSystemShowsIt) {
  SketchObject* system = Make(kUnitPoints);
  SetObjectHidden(system, kHiddenByUser, false);
  // Unlike a shown system in its current form, a hidden one does change here, so one undo step is
  // expected.
  ExpectUndoneAndRedone([&] { EXPECT_EQ(ChangeGridForm(system, kGridSquare, false), 1); });
  EXPECT_EQ(system->hidden, kShown);
}

TEST_F(GridFormTest, HidingTheSystemTakesItsOwnPointsUnlessOthersStandOnThem) {
  SketchObject* system = Make(kUnitPoints);
  SketchObject* xAxis = ParentAt(system, 0);
  SketchObject* origin = ParentAt(xAxis, 0);
  SketchObject* unit = ParentAt(xAxis, 1);
  ExpectUndoneAndRedone([&] {
    EXPECT_TRUE(SetCoordSystemShown(system, false));
    EXPECT_EQ(LastStep().first, kUndoActionHide);
  });
  for (SketchObject* o : {system, xAxis, ParentAt(system, 1), origin, unit}) EXPECT_EQ(o->hidden, kHiddenByUser);
  // This state is kept apart from kHiddenByUser, which marks the parts hidden by this command.
  EXPECT_EQ(SecondUnitPoint(system)->hidden, kHiddenBySystem) << "hidden by the system: left as it is";
  EXPECT_FALSE(SetCoordSystemShown(system, false)) << "nothing differs: no step";
  ExpectUndoneAndRedone([&] { EXPECT_TRUE(SetCoordSystemShown(system, true)); });
  EXPECT_EQ(origin->hidden, kShown);
  // A segment on the origin keeps the origin shown when the system hides.
  Build(kCodeSegment, {origin, Point(5, 5)});
  ASSERT_TRUE(SetCoordSystemShown(system, false));
  EXPECT_EQ(origin->hidden, kShown);
  EXPECT_EQ(unit->hidden, kHiddenByUser);
}

TEST_F(GridFormTest, EditingAPlottedPointSwapsItsCodeAndValuesExactly) {
  SketchObject* system = Make(kUnitPoints);
  SketchObject* point = Build(kCodePlotStoredRectangular, {system}, {2, 3});
  // Two units of 10 to the right of the origin at 200.
  ASSERT_EQ(At(point).x, 220);
  ExpectUndoneAndRedone([&] {
    // The angle is given in radians although the page shows degrees. Distance 1 at a quarter turn
    // lies one unit straight above the origin, at (200, 140).
    EXPECT_EQ(EditPlottedPoint(point, kCodePlotStoredPolar, 1, 3.14159265358979 / 2), kResultOk);
    EXPECT_EQ(LastStep().first, 17) << "Edit Coordinates";
  });
  EXPECT_EQ(point->constructionCode, kCodePlotStoredPolar);
  // The rounded quarter turn has a cosine that is not quite zero, so the place is compared within
  // a tolerance.
  EXPECT_NEAR(At(point).x, 200, 1e-9);
  EXPECT_NEAR(At(point).y, 140, 1e-9);
  // A free point is not a plotted one, so the edit is refused.
  EXPECT_NE(EditPlottedPoint(Point(1, 1), kCodePlotStoredPolar, 1, 1), kResultOk);
}

}  // namespace
