// The construction kinds on a real page: objects made by their construction
// codes and recomputed by the object code follow a dragged point, keep their
// last geometry while undefined and come back with their parents, take their
// creation arguments, and snap to the marked coordinate system's grid.
#include <cmath>

#include "core/model/marks.h"
#include "core/model/sketch.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/geometry/straights.h"
#include "tests/kinds/kind_model_fixture.h"
#include "text/labels/auto_labels.h"

namespace {

#define EXPECT_AT(p, ex, ey)                     \
  do {                                           \
    PointD p_ = KindModelTest::At(p);            \
    EXPECT_NEAR(p_.x, (ex), 1e-9) << #p;         \
    EXPECT_NEAR(p_.y, (ey), 1e-9) << #p;         \
  } while (0)

TEST_F(KindModelTest, AFigureFollowsADraggedPoint) {
  SketchObject* a = Point(0, 0);
  SketchObject* b = Point(3, 5);
  SketchObject* ab = Build(kCodeSegment, {a, b});
  SketchObject* mid = Build(kCodeMidpoint, {ab});
  EXPECT_EQ(ab->kind, kKindStraight);
  EXPECT_EQ(mid->kind, kKindPoint);
  EXPECT_AT(mid, 1.5, 2.5);
  EXPECT_EQ(mid->bounds.left, 2 - g_displayMetrics.PointMetric);

  SketchObject* centre = Point(0, 0);
  SketchObject* rim = Point(5, 0);
  SketchObject* circle = Build(kCodeCircleByPoint, {centre, rim});
  SketchObject* other = Build(kCodeCircleByPoint, {Point(6, 0), Point(11, 0)});
  SketchObject* upper = Build(kCodeIntersectCircles1, {circle, other});
  SketchObject* lower = Build(kCodeIntersectCircles2, {circle, other});
  EXPECT_AT(upper, 3, -4);
  EXPECT_AT(lower, 3, 4);

  Drag(b, 13, 25);
  EXPECT_AT(mid, 6.5, 12.5);
  Drag(centre, 0, 6);  // circle about (0, 6) of radius sqrt(25 + 36)
  EXPECT_NEAR(std::hypot(At(upper).x, At(upper).y - 6), Circle(circle).radius, 1e-9);
  EXPECT_NEAR(std::hypot(At(upper).x - 6, At(upper).y), 5, 1e-9);

  // Apart: the intersections are undefined, keep their last positions, and
  // come back when the circles meet again.
  const PointD before = At(upper);
  Drag(rim, 0, 6.5);  // a circle of radius 0.5 about (0, 6), far from the other
  EXPECT_EQ(upper->defined, 0);
  EXPECT_EQ(lower->defined, 0);
  EXPECT_AT(upper, before.x, before.y);
  Drag(centre, 0, 0);
  Drag(rim, 5, 0);
  EXPECT_EQ(upper->defined, 1);
  EXPECT_AT(upper, 3, -4);
}

TEST_F(KindModelTest, AnIntersectionLeavingTheSegmentFollowsTheOtherPoint) {
  SketchObject* centre = Point(0, 0);
  SketchObject* circle = Build(kCodeCircleByPoint, {centre, Point(5, 0)});
  SketchObject* start = Point(-10, 0);
  SketchObject* end = Point(10, 0);
  SketchObject* segment = Build(kCodeSegment, {start, end});
  SketchObject* first = Build(kCodeIntersectStraightCircle1, {segment, circle});
  SketchObject* second = Build(kCodeIntersectStraightCircle2, {segment, circle});
  EXPECT_AT(first, -5, 0);
  EXPECT_AT(second, 5, 0);
  Drag(start, 1, 0);  // the segment now crosses the circle once: both give that point
  EXPECT_AT(first, 5, 0);
  EXPECT_AT(second, 5, 0);
  Drag(start, -10, 0);
  EXPECT_AT(first, -5, 0);
}

TEST_F(KindModelTest, AxesTakeTheirDirectionFromTheCreationArgumentAndFollowTheirUnitPoint) {
  SketchObject* origin = Point(100, 100);
  SketchObject* unit = Build(kCodeUnitPointX, {origin}, {40});
  EXPECT_AT(unit, 140, 100);
  SketchObject* x = Build(kCodeAxisFromUnitPoint, {origin, unit}, {}, reinterpret_cast<void*>(1));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(KindData<AxisKindData>(x)->horizontal, 1);
  EXPECT_EQ(KindData<AxisKindData>(x)->pixelsPerUnit, 40);
  SketchObject* up = Build(kCodeSecondUnitPoint1, {unit});
  SketchObject* y = Build(kCodeAxisFromUnitPoint, {origin, up}, {}, nullptr);
  EXPECT_EQ(KindData<AxisKindData>(y)->horizontal, 0);
  EXPECT_EQ(KindData<AxisKindData>(y)->pixelsPerUnit, 40);
  // Made by the object code, the axes keep their names past the first automatic label.
  EXPECT_EQ(LabelText(x), "x");
  EXPECT_EQ(LabelText(y), "y");
  EXPECT_EQ(x->label.origin, kLabelLetter);

  // Dragging the unit point re-derives its distance and rescales both axes.
  SetPointValue(unit, 160, 130, 1, nullptr, 0);
  SketchObject* chain = unit;
  CollectDependents(&chain, true);
  RecomputeAndRedrawList(chain, true, nullptr);
  EXPECT_AT(unit, 160, 100);
  EXPECT_DOUBLE_EQ(ValueItem(unit, 0), 60);
  EXPECT_EQ(KindData<AxisKindData>(x)->pixelsPerUnit, 60);
  EXPECT_AT(up, 100, 40);
  EXPECT_EQ(KindData<AxisKindData>(y)->pixelsPerUnit, 60);
  SketchObject* point = nullptr;
  ASSERT_TRUE(AxisUnitPoint(x, &point));
  EXPECT_EQ(point, unit);
}

TEST_F(KindModelTest, FreePointsSnapToTheMarkedSystemsGrid) {
  SketchObject* system = page_.MakeBareObject(kKindCoordinateSystem, 34);
  *KindData<CoordSystemKindData>(system) = {0, 0, 300, 300, 300, 300, kGridSquare, 0, 1};
  SketchObject* p = Point(340, 260);
  SnapFreePointToGrid(p, kGridSnapTolerance);
  EXPECT_AT(p, 340, 260);  // no system is marked
  page()->marks.slot[kSlotCoordinateSystem] = {system, kMarkStateSet};
  SnapFreePointToGrid(p, kGridSnapTolerance);
  EXPECT_AT(p, 300, 300);
  SketchObject* q = Point(150, 0);
  SnapFreePointToGrid(q, kGridSnapTolerance);
  EXPECT_AT(q, 150, 0);
  page()->marks.slot[kSlotCoordinateSystem] = {nullptr, kMarkStateEmpty};
}

}  // namespace
