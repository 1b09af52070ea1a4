// The finders of marked objects: the centre, the mirror and the coordinate
// system, what stands in for them, and the undo steps of what they show or
// make.
#include <gtest/gtest.h>

#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_order.h"
#include "core/model/sketch_object.h"
#include "core/undo/undo.h"
#include "kinds/coords/coordinate_systems.h"
#include "tests/support/page_fixture.h"
#include "tests/support/undo_inspect.h"

namespace {

// Checks how a finder answers when a mark is asked for: with the object already marked, or else
// with the best candidate on the page, which it then marks itself. A test builds its objects,
// calls the finder and reads back the slot, the hidden state and the undo depth. A filled slot
// decides the next answer, so the tests clear it before they ask for a new search. The window set
// on the page matters as well, since candidates are ranked by their distance from its centre.
class MarkFindersTest : public PageFixture {
 protected:
  /* A view whose visible area is the rectangle. */
  void SetWindow(Rect16 window) {
    // The standing answer 1 serves every UpdateVisibleRect call of the test, so the rectangle
    // written next is the one the finders measure from.
    ui_.SetStandingAnswer("UpdateVisibleRect", 1);
    page()->window = window;
  }
  SketchObject* Line(double x1, double y1, double x2, double y2) {
    // The two endpoints are free points of their own, so a page with a line also has points that a
    // search for a centre could find.
    return Construct(kCodeSegment, {FreePoint(x1, y1), FreePoint(x2, y2)});
  }
};

TEST_F(MarkFindersTest, NoStraightObjectNoMirror) {
  // A lone point gives the search something to pass over: it is no mirror, so the answer is null
  // and the slot stays empty.
  FreePoint(0, 0);
  EXPECT_EQ(GetMarkedMirror(), nullptr);
  EXPECT_EQ(page()->marks.slot[kSlotMirror].object, nullptr);
}

TEST_F(MarkFindersTest, TheNearestShownLineToTheWindowCentreBecomesTheMirror) {
  SetWindow({0, 0, 200, 200});  // centre (100, 100)
  // Lies 90 from the centre (|100 - 10|), the farthest of the three, so it must lose in both
  // searches.
  SketchObject* far = Line(0, 10, 200, 10);
  SketchObject* near = Line(0, 0, 200, 200);  // through the centre: distance 0... almost
  // Lies 5 from the centre (|100 - 95|): second to the diagonal, and first once that is hidden.
  SketchObject* vertical = Line(95, 0, 95, 300);
  EXPECT_EQ(GetMarkedMirror(), near);
  EXPECT_EQ(page()->marks.slot[kSlotMirror].object, near);
  EXPECT_EQ(ui_.CallsNamed("AnimateMark").size(), 1u);
  EXPECT_EQ(GetMarkedMirror(), near);  // marked now
  // A vertical line is measured horizontally.
  ClearMarks(kSlotMirror);
  SetObjectHidden(near, kHiddenByUser, false);
  EXPECT_EQ(GetMarkedMirror(), vertical);
  (void)far;
}

TEST_F(MarkFindersTest, AHiddenLineIsShownWithOneStepAndMarked) {
  SketchObject* line = Line(0, 0, 10, 300);
  SetObjectHidden(line, kHiddenByUser, false);
  SketchObject* system = Line(0, 50, 300, 50);
  SetObjectHidden(system, kHiddenBySystem, false);  // not a candidate
  // Read after the setup, so that only steps made by the finder itself count.
  int depth = UndoDepth(page());
  EXPECT_EQ(GetMarkedMirror(), line);
  EXPECT_EQ(line->hidden, kShown);
  // One step covers the whole call: showing the line is recorded, marking it adds no record of its
  // own.
  ASSERT_EQ(UndoDepth(page()), depth + 1);
  EXPECT_EQ(page()->lastDoneUndo->storedCode, kUndoActionShow);
  EXPECT_EQ(page()->marks.slot[kSlotMirror].object, line);
  ExpectConsistent();
}

TEST_F(MarkFindersTest, TheCentreIsTheMarkedOneOrTheNearestPoint) {
  SetWindow({0, 0, 100, 100});  // centre (50, 50)
  // This point is 51 from the centre and the next one about 64 (45 in both directions), so only
  // the window test can make the farther one win.
  FreePoint(50, 101);  // nearer, but outside the window
  SketchObject* inside = FreePoint(95, 95);
  EXPECT_EQ(GetMarkedCenter(kCentreForRotation), inside);  // shown points in the window first
  EXPECT_EQ(page()->marks.slot[kSlotCentre].object, inside);
  EXPECT_EQ(GetMarkedCenter(kCentreForDilation), inside);  // marked now
  // Then any point, hidden ones too; a hidden one is shown with a step.
  ClearMarks(kSlotCentre);
  SketchObject* hidden = FreePoint(60, 60);
  SetObjectHidden(hidden, kHiddenByUser, false);
  // With this one hidden no shown point is left inside the window, which sends the search on to
  // its second pass. There (60, 60), about 14 from the centre, beats the shown point 51 away:
  // distance counts, not visibility.
  SetObjectHidden(inside, kHiddenByUser, false);
  int depth = UndoDepth(page());
  EXPECT_EQ(GetMarkedCenter(kCentreForRotation), hidden);
  EXPECT_EQ(hidden->hidden, kShown);
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  ExpectConsistent();
}

TEST_F(MarkFindersTest, WithoutPointsANewFreePointIsMadeAtTheCentreAsOneStep) {
  // Sides of unequal length give the centre (150, 50), so exchanged coordinates would show.
  SetWindow({0, 0, 300, 100});
  uint32_t objects = OrderCount();
  int depth = UndoDepth(page());
  SketchObject* centre = GetMarkedCenter(kCentreForRotation);
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->constructionCode, kCodeIndependent);
  EXPECT_DOUBLE_EQ(PositionOf(centre).x, 150);
  EXPECT_DOUBLE_EQ(PositionOf(centre).y, 50);
  EXPECT_EQ(OrderCount(), objects + 1);
  // Making the point and marking it leave a single construction step, so one undo takes the point
  // away.
  ASSERT_EQ(UndoDepth(page()), depth + 1);
  EXPECT_EQ(page()->lastDoneUndo->storedCode, kUndoActionConstruct);
  EXPECT_EQ(page()->marks.slot[kSlotCentre].object, centre);
}

TEST_F(MarkFindersTest, MarkedGroupsStandInForTheCentre) {
  SketchObject* p1 = FreePoint(10, 0);
  SketchObject* v = FreePoint(0, 0);
  SketchObject* p2 = FreePoint(0, 10);
  SketchObject* q1 = FreePoint(1, 1);
  SketchObject* q2 = FreePoint(2, 2);
  SketchObject* q3 = FreePoint(3, 3);
  // The end slot of each group is marked last, because that is what completes the group.
  MarkObject(kSlotAnglePoint1, p1, 0);
  MarkObject(kSlotAngleVertex, v, 0);
  MarkObject(kSlotAnglePoint2, p2, 0);
  MarkObject(kSlotRatioPoint1, q1, 0);
  MarkObject(kSlotRatioPoint2, q2, 0);
  MarkObject(kSlotRatioPoint3, q3, 0);
  // A head resolves to one member of its group: the vertex for the angle, the third point for the
  // ratio.
  EXPECT_EQ(GetMarkedSlotObject(kSlotAngleHead, false), v);
  EXPECT_EQ(GetMarkedSlotObject(kSlotPointRatioHead, false), q3);
  // Both groups are set, so the purpose passed in decides which of them is asked first.
  EXPECT_EQ(GetMarkedCenter(kCentreForRotation), v);  // the angle's vertex first
  ClearMarks(kSlotCentre);
  EXPECT_EQ(GetMarkedCenter(kCentreForDilation), q3);  // the ratio's point first
  ClearMarks(kSlotCentre);
  // A hidden stand-in is taken on the second pass.
  SetObjectHidden(v, kHiddenByUser, false);
  // The flag tells whether hidden objects may be returned; the marks themselves are untouched by
  // hiding the vertex, as the next call shows.
  EXPECT_EQ(GetMarkedSlotObject(kSlotAngleHead, false), nullptr);
  EXPECT_EQ(GetMarkedSlotObject(kSlotAngleHead, true), v);
}

TEST_F(MarkFindersTest, TheCoordinateSystemStandsInWithItsOrigin) {
  CreationSpec axisSpec{kCodeIndependent, 0, kShown, kKindAxis, kLineNormal, 33, 0};
  CreationSpec systemSpec{kCodeIndependent, 0, kShown, kKindCoordinateSystem, kLineNormal, 34, 0};
  SketchObject* origin = FreePoint(40, 40);
  int32_t status;
  SketchObject* axis = CreateObjectNoUndo(&axisSpec, nullptr, MakeList({origin}), 0, nullptr, &status, false);
  // The system is built on the axis and the axis on the point, so the lookup has to go through two
  // levels of parents to reach the origin.
  SketchObject* system =
      CreateObjectNoUndo(&systemSpec, nullptr, MakeList({axis, axis}), 0, nullptr, &status, false);
  axis->defined = system->defined = 1;
  // Starts as true so that the false expected below proves that the finder writes it.
  bool created = true;
  EXPECT_EQ(GetMarkedCoordinateSystem(0, false, &created, nullptr, nullptr), system);  // the first visible
  EXPECT_FALSE(created);
  EXPECT_EQ(page()->marks.slot[kSlotCoordinateSystem].object, system);
  EXPECT_EQ(GetMarkedSlotObject(kSlotCoordinateSystem, false), origin);
  EXPECT_EQ(GetMarkedCenter(kCentreForRotation), origin);

  // A hidden system, the last defined one, is shown and reported as made.
  ClearMarks(kSlotCoordinateSystem);
  system->hidden = kHiddenBySystem;
  axis->hidden = kHiddenBySystem;
  EXPECT_EQ(GetMarkedCoordinateSystem(0, false, &created, nullptr, nullptr), system);
  // The flag is also set for a system that existed before and was only shown, so it can't be read
  // as a count of new objects.
  EXPECT_TRUE(created);
  EXPECT_EQ(system->hidden, kShown);
}

TEST_F(MarkFindersTest, ASystemOnAUnitCircleStandsInWithItsCentreOrANewPoint) {
  CreationSpec axisSpec{kCodeIndependent, 0, kShown, kKindAxis, kLineNormal, 33, 0};
  CreationSpec systemSpec{kCodeIndependent, 0, kShown, kKindCoordinateSystem, kLineNormal, 34, 0};
  SketchObject* centre = FreePoint(30, 30);
  SketchObject* circle = Construct(kCodeCircleByPoint, {centre, FreePoint(40, 30)});
  int32_t status;
  // Here the axis rests on a circle instead of a point, and the lookup answers with the circle's
  // centre.
  SketchObject* axis = CreateObjectNoUndo(&axisSpec, nullptr, MakeList({circle}), 0, nullptr, &status, false);
  SketchObject* system = CreateObjectNoUndo(&systemSpec, nullptr, MakeList({axis}), 0, nullptr, &status, false);
  axis->defined = system->defined = 1;
  MarkObject(kSlotCoordinateSystem, system, 0);
  EXPECT_EQ(GetMarkedSlotObject(kSlotCoordinateSystem, false), centre);

  // An origin that is neither: a new free point at the system's origin, with its own step.
  SketchObject* loose = CreateObjectNoUndo(&axisSpec, nullptr, 0, 0, nullptr, &status, false);
  SketchObject* other = CreateObjectNoUndo(&systemSpec, nullptr, MakeList({loose}), 0, nullptr, &status, false);
  other->defined = 1;
  // Written by hand, since nothing on the page defines this origin; the new point must land
  // exactly on (70, 80).
  KindData<CoordSystemKindData>(other)->originX = 70;
  KindData<CoordSystemKindData>(other)->originY = 80;
  MarkObject(kSlotCoordinateSystem, other, 0);
  uint32_t objects = OrderCount();
  int depth = UndoDepth(page());
  SketchObject* made = GetMarkedSlotObject(kSlotCoordinateSystem, false);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->constructionCode, kCodeIndependent);
  EXPECT_DOUBLE_EQ(PositionOf(made).x, 70);
  EXPECT_DOUBLE_EQ(PositionOf(made).y, 80);
  EXPECT_EQ(OrderCount(), objects + 1);
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  // Hidden, it makes nothing unless hidden objects are allowed.
  other->hidden = kHiddenByUser;
  loose->hidden = kHiddenByUser;
  EXPECT_EQ(GetMarkedSlotObject(kSlotCoordinateSystem, false), nullptr);
}

TEST_F(MarkFindersTest, WithoutACoordinateSystemNoneIsFound) {
  // Starts as true to show that the flag is cleared even when the answer is null.
  bool created = true;
  EXPECT_EQ(GetMarkedCoordinateSystem(1, false, &created, nullptr, nullptr), nullptr);
  EXPECT_FALSE(created);
  // Allowing hidden objects doesn't help on an empty page: the lookup returns null instead of
  // making a system.
  EXPECT_EQ(GetMarkedSlotObject(kSlotCoordinateSystem, true), nullptr);
}

}  // namespace
