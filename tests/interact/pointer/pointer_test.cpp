// Pointer handling scripted as the view drives it: clicks, Shift, the
// marquee, drags of free and constrained objects, intersections, right
// clicks, Alt-scrolling and double clicks, with the recording services.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/commands/status_line.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_delete.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "interact/pointer/pointer_internal.h"
#include "interact/toolbox/toolbox.h"
#include "tests/interact/positions.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"

namespace {

class PointerTest : public ::testing::Test {
 protected:
  using Objects = std::vector<SketchObject*>;
  // Turns a null status into an empty text, since a std::string must not be built from a null
  // pointer.
  static std::string StatusText() {
    const char* text = nullptr;
    GetStatusText(&text);
    return text ? text : "";
  }

  // Declared before the harness because members are destroyed in reverse order: this one goes
  // after the harness and whatever the harness frees.
  NoObjectLeft noObjectLeft_;
  SketchHarness s;
};


TEST_F(PointerTest, AClickSelectsAndKeepsTheOthersAndASecondClickDeselects) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SelectObject(b);
  // Compared again at the end: two clicks that change the selection must add no undo record.
  int32_t depth = s.UndoDepth();
  s.Click(100, 100);
  EXPECT_EQ(s.Selection(), (Objects{b, a}));
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);
  s.Click(100, 100);
  EXPECT_EQ(s.Selection(), (Objects{b}));
  EXPECT_EQ(s.UndoDepth(), depth);
}

TEST_F(PointerTest, APressBecomesADragPastSixPixelsOrTheClickDeadline) {
  SketchObject* p = s.Point(100, 100);
  s.Press(100, 100);
  s.Move(106, 94);  // 6 pixels: still a click
  EXPECT_EQ(s.PointerStateNow(), kPointerPressed);
  s.AdvanceClock(501);
  s.Move(107, 94);  // past the deadline any move drags
  EXPECT_EQ(s.PointerStateNow(), kPointerDragging);
  s.Wait(16);
  s.Release(107, 94);
  EXPECT_AT(p, 107, 94);
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);
}

TEST_F(PointerTest, AClickOnAnObjectAboveASelectedOneStepsToItUnlessShiftIsHeld) {
  SketchObject* first = s.Point(100, 100);
  SketchObject* second = s.Point(100, 100);
  // Both points lie on the same spot, so the hit test is asked which one is on top instead of
  // assuming that creation order decides it.
  SketchObject* top = HitTestObjects({100, 100}, nullptr, 0, nullptr);
  SketchObject* below = top == first ? second : first;
  SelectObject(below);
  s.Click(100, 100);
  EXPECT_EQ(s.Selection(), (Objects{top}));
  DeselectAll();
  // Restores the start of the first half, with just the lower point selected, so that Shift is the
  // sole difference between the two clicks.
  SelectObject(below);
  s.Click(100, 100, kPointerShift);
  EXPECT_EQ(s.Selection(), (Objects{below, top}));
}

TEST_F(PointerTest, DraggingAnUnselectedObjectDragsItAloneAndLeavesItSelected) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SelectObject(b);
  s.Drag({100, 100}, {140, 130});
  EXPECT_AT(a, 140, 130);
  // Selected when the press came, yet it stays put: pressing the unselected point replaces the
  // selection before anything is dragged.
  EXPECT_AT(b, 300, 100);
  EXPECT_EQ(s.Selection(), (Objects{a}));
}

TEST_F(PointerTest, DraggingAFreePointMovesItsDependentsAndOneUndoPutsAllBack) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  // Builds a chain of dependents: segment, midpoint, circle around the midpoint through b, and a
  // point on that circle. Dragging a moves all of them except b, so one drag exercises several
  // levels of recomputing.
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  SketchObject* circle = s.Build(kCodeCircleByPoint, {middle, b});
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {0, 1});
  PointD onBefore = SketchHarness::PositionOf(on);
  int32_t depth = s.UndoDepth();
  s.Drag({100, 100}, {60, 140}, 6);
  EXPECT_AT(a, 60, 140);
  // Halfway between the dragged end (60, 140) and the fixed end (200, 100): x is 260 / 2 and y is
  // 240 / 2.
  EXPECT_AT(middle, 130, 120);
  PointD onAfter = SketchHarness::PositionOf(on);
  // The radius has changed with the drag: from the new centre (130, 120) to b at (200, 100) it is
  // 70 across and 20 up. The point must lie at that new distance, not at the old one.
  EXPECT_NEAR(std::hypot(onAfter.x - 130, onAfter.y - 120), std::hypot(70.0, 20.0), 1e-9);  // still on its circle
  // The drag is made in six steps, but they add up to a single undo record.
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  EXPECT_EQ(PageLastDone(s.page())->storedCode, kUndoActionTranslate);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_AT(a, 100, 100);
  EXPECT_AT(middle, 150, 100);
  // Compared exactly, unlike the check after the drag: undo has to give back the very same
  // doubles, without rounding error from a recomputation.
  EXPECT_EQ(SketchHarness::PositionOf(on).x, onBefore.x);
  EXPECT_EQ(SketchHarness::PositionOf(on).y, onBefore.y);
}

TEST_F(PointerTest, DraggingAPointOnACircleKeepsItOnTheCircle) {
  SketchObject* centre = s.Point(300, 300);
  SketchObject* circle = s.Build(kCodeCircleByPoint, {centre, s.Point(400, 300)});
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {1, 0});
  EXPECT_AT(on, 400, 300);
  // The pointer ends 150 above the centre while the radius is 100, so the point stops on the
  // circle in the pointer's direction, at (300, 200).
  s.Drag({400, 300}, {300, 150});
  PointD p = SketchHarness::PositionOf(on);
  EXPECT_NEAR(p.x, 300, 1e-9);
  EXPECT_NEAR(p.y, 200, 1e-9);
  EXPECT_AT(centre, 300, 300);
}

TEST_F(PointerTest, ClickingTheCrossingOfTwoSegmentsConstructsTheIntersection) {
  s.Build(kCodeSegment, {s.Point(100, 100), s.Point(300, 300)});
  s.Build(kCodeSegment, {s.Point(100, 300), s.Point(300, 100)});
  int32_t points = s.CountOfKind(kKindPoint);
  // The diagonals cross at (200, 200). The pointer is one pixel off both ways, so the position
  // checked below shows that the point is put on the crossing and not under the pointer.
  s.Move(201, 199);
  EXPECT_EQ(StatusText(), "Click to construct the intersection");
  EXPECT_EQ(GetPointerCursor(), kCursorOverObject);
  s.Press(201, 199);
  // Checked before the release: the press itself constructs the point, selects it and stays a
  // normal press.
  EXPECT_EQ(s.CountOfKind(kKindPoint), points + 1);
  EXPECT_EQ(s.CountOfCode(kCodeIntersectStraights), 1);
  SketchObject* made = s.page()->lastObject;
  EXPECT_EQ(made->constructionCode, kCodeIntersectStraights);
  EXPECT_AT(made, 200, 200);
  EXPECT_EQ(s.Selection(), (Objects{made}));
  EXPECT_EQ(s.PointerStateNow(), kPointerPressed);
  s.Release(201, 199);
}

TEST_F(PointerTest, AnIntersectionWithACircleTakesTheNearerPointAndItsCode) {
  SketchObject* centre = s.Point(300, 300);
  // Radius 100 around (300, 300): the horizontal segment meets the circle at (400, 300) and (200,
  // 300), and each probe below is one pixel away from one of them.
  SketchObject* circle = s.Build(kCodeCircleByPoint, {centre, s.Point(300, 200)});
  SketchObject* line = s.Build(kCodeSegment, {s.Point(100, 300), s.Point(500, 300)});
  uint8_t hit = 0;
  ASSERT_NE(HitTestObjects({399, 301}, nullptr, 0, &hit), nullptr);
  ASSERT_TRUE(hit & kHitIntersection);
  SketchObject *first = nullptr, *second = nullptr;
  int32_t code = 0;
  PointD at{};
  ASSERT_TRUE(GetFoundIntersection(&first, &second, &code, &at));
  // The circle was built before the segment, so this order comes from the kind of path and not
  // from the order of creation.
  EXPECT_EQ(first, line);  // the straight path first
  EXPECT_EQ(second, circle);
  EXPECT_NEAR(at.x, 400, 1e-9);
  int32_t otherCode = 0;
  ASSERT_NE(HitTestObjects({201, 299}, nullptr, 0, &hit), nullptr);
  ASSERT_TRUE(GetFoundIntersection(&first, &second, &otherCode, &at));
  EXPECT_NEAR(at.x, 200, 1e-9);
  EXPECT_NE(code, otherCode);
  // Which crossing gets which code is left open; what counts is that the two crossings get the two
  // different codes, since the code tells them apart.
  EXPECT_TRUE((code == kCodeIntersectStraightCircle1 && otherCode == kCodeIntersectStraightCircle2) ||
              (code == kCodeIntersectStraightCircle2 && otherCode == kCodeIntersectStraightCircle1));
}

TEST_F(PointerTest, AMarqueeSelectsWhatItMeetsAndShiftAddsToTheSelection) {
  SketchObject* p1 = s.Point(50, 50);
  SketchObject* p2 = s.Point(150, 150);
  SketchObject* p3 = s.Point(400, 400);
  s.Drag({10, 10}, {200, 200});
  EXPECT_EQ(s.Selection(), (Objects{p1, p2}));
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);
  s.Drag({390, 390}, {420, 420}, 4, kPointerShift);
  EXPECT_EQ(s.Selection().size(), 3u);
  EXPECT_TRUE(IsSelected(p3));
  s.Drag({10, 10}, {16, 16}, 4, kPointerShift);  // under 8 by 8: nothing more, nothing less
  EXPECT_EQ(s.Selection().size(), 3u);
  // The same 6 by 6 drag without Shift acts like a click on empty space and clears the selection.
  s.Drag({10, 10}, {16, 16});
  EXPECT_TRUE(s.Selection().empty());
}

TEST_F(PointerTest, ARightClickSelectsWhatItHitsAndOpensTheContextMenu) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SelectObject(a);
  s.Press(300, 100, kPointerRight);
  EXPECT_EQ(s.Selection(), (Objects{b}));
  auto menus = s.ui().CallsNamed("TrackMenuBarPopup");
  ASSERT_EQ(menus.size(), 1u);
  // The pair of numbers swaps between the two presses: 0, 1 after hitting an object and 1, 0 on
  // the empty page, where the selection is left as it was.
  EXPECT_EQ(menus[0].numbers, (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);

  s.Press(500, 500, kPointerRight);
  EXPECT_EQ(s.Selection(), (Objects{b}));
  menus = s.ui().CallsNamed("TrackMenuBarPopup");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1].numbers, (std::vector<int64_t>{1, 0}));
  // Starts at 1 so that the 0 below has to come from the call: a right press must not leave the
  // button recorded as down.
  int32_t down = 1;
  GetPointerState(&down);
  EXPECT_EQ(down, 0);
}

TEST_F(PointerTest, AnAltDragScrollsWithoutTouchingTheSelection) {
  SketchObject* a = s.Point(100, 100);
  SelectObject(a);
  // Pressed right on a selected point, where a press without Alt would go on to select or drag;
  // Alt takes precedence over the hit.
  s.Press(100, 100, kPointerAlt);
  EXPECT_EQ(s.PointerStateNow(), kPointerScrolling);
  EXPECT_EQ(GetPointerCursor(), kCursorScrolling);
  s.Move(150, 120, kPointerAlt);
  auto scrolls = s.ui().CallsNamed("ScrollSketchTo");
  ASSERT_FALSE(scrolls.empty());
  // The pointer went 50 right and 20 down, so the scroll position goes the opposite way and the
  // page follows the pointer.
  EXPECT_EQ(scrolls.back().numbers, (std::vector<int64_t>{-50, -20}));
  s.Release(150, 120, kPointerAlt);
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);
  EXPECT_EQ(s.Selection(), (Objects{a}));
  EXPECT_AT(a, 100, 100);
}

TEST_F(PointerTest, DoubleClickingAPointMarksItAsTheCentreAndLeavesItDeselected) {
  SketchObject* a = s.Point(100, 100);
  s.Click(100, 100);
  EXPECT_TRUE(IsSelected(a));
  // The first click has selected the point, so deselection at the end is the work of the double
  // click.
  s.DoubleClick(100, 100);
  s.Release(100, 100);
  EXPECT_TRUE(ObjectInMarkSet(kSlotCentre, a));
  EXPECT_FALSE(IsSelected(a));
}

TEST_F(PointerTest, DoubleClickingASegmentMarksItAsTheMirror) {
  SketchObject* segment = s.Build(kCodeSegment, {s.Point(100, 100), s.Point(300, 100)});
  s.Click(200, 100);
  s.DoubleClick(200, 100);
  s.Release(200, 100);
  EXPECT_TRUE(ObjectInMarkSet(kSlotMirror, segment));
}

TEST_F(PointerTest, ADragThatCannotBePlannedShowsItsAlert) {
  s.Point(100, 100);
  s.Press(100, 100);
  {
    // Memory runs out for this move alone. The press before it is normal, and the move is long
    // enough to start a drag, so it is the planning of the drag that fails.
    ScopedAllocFaults faults({.exhausted = true});
    s.Move(140, 140);
  }
  // Idle already, with the button still down; the release at the end finds no drag to finish.
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);
  auto alerts = s.ui().CallsNamed("ShowMessageDialog");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].numbers[0], 136);
  s.Release(140, 140);
}

TEST_F(PointerTest, HoverHintsFollowWhatIsUnderThePointer) {
  SketchObject* a = s.Point(100, 100);
  s.Move(100, 100);
  EXPECT_EQ(GetPointerCursor(), kCursorOverObject);
  // A result of 0 from rfind searching at position 0 means "starts with"; the rest of the hint is
  // left unchecked.
  EXPECT_EQ(StatusText().rfind("Drag or Select ", 0), 0u) << StatusText();
  SelectObject(a);
  // One pixel further on purpose: a move that repeats the last point would be dropped and the old
  // hint would stay.
  s.Move(101, 100);
  EXPECT_EQ(StatusText().rfind("Drag or Deselect ", 0), 0u) << StatusText();
  s.Move(500, 500);
  EXPECT_EQ(GetPointerCursor(), kCursorArrow);
  EXPECT_EQ(StatusText().rfind("Selected: 1 ", 0), 0u) << StatusText();
  // Same point as the move before, but the changed flags are enough for it to be handled.
  s.Move(500, 500, kPointerAlt);
  EXPECT_EQ(GetPointerCursor(), kCursorAltHeld);
  EXPECT_EQ(StatusText(), "Click to begin scrolling the window");
  SelectTool(kToolText);
  s.Move(100, 100);
  EXPECT_EQ(GetPointerCursor(), kCursorTextOverLabel);
  EXPECT_EQ(StatusText(), "Click to show or hide the label");
}

TEST_F(PointerTest, ARepeatedMoveIsDroppedUntilTheLastPointIsForgotten) {
  SketchObject* a = s.Point(100, 100);
  s.Move(100, 100);
  EXPECT_EQ(StatusText().rfind("Drag or Select ", 0), 0u) << StatusText();
  SelectObject(a);
  s.Move(100, 100);  // the same flags, point, tool and frame: nothing is looked at again
  EXPECT_EQ(StatusText().rfind("Drag or Select ", 0), 0u) << StatusText();
  // The selection is not part of what a move is compared with, so after a change made elsewhere
  // the old hint stays until the last point is forgotten.
  ForgetLastPointer();
  s.Move(100, 100);
  EXPECT_EQ(StatusText().rfind("Drag or Deselect ", 0), 0u) << StatusText();
}

TEST_F(PointerTest, TheTextToolShowsAndHidesALabelWithASingleClick) {
  SketchObject* a = s.Point(100, 100);
  SelectTool(kToolText);
  s.Click(100, 100);
  EXPECT_EQ(a->label.shown, 1);
  s.Click(100, 100);
  EXPECT_EQ(a->label.shown, 0);
  s.Click(400, 400);  // empty space: no caption without a frame
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);
}

TEST_F(PointerTest, ACaptionFrameNeverGivesANegativeHeight) {
  CaptionPlacement placement;
  ASSERT_TRUE(CaptionInFrame({10, 10, 110, 13}, &placement));  // 100 wide, 3 high
  // The text starts one pixel inside the frame, and the wrap width is the frame's 100 less 11. Six
  // pixels go from the height: 50 gives 44 in the second frame, while 3 would give -3 here and is
  // held at 0.
  EXPECT_EQ(placement.x, 11);
  EXPECT_EQ(placement.y, 11);
  EXPECT_EQ(placement.wrapWidth, 89);
  EXPECT_EQ(placement.height, 0);
  ASSERT_TRUE(CaptionInFrame({10, 10, 30, 60}, &placement));  // narrower than 21: the default width
  EXPECT_EQ(placement.wrapWidth, 0);
  EXPECT_EQ(placement.height, 44);
  Rect16 empty;
  EmptyRect(&empty);
  EXPECT_FALSE(CaptionInFrame(empty, &placement));
}

TEST_F(PointerTest, DeletingThePressedObjectLeavesNoReferenceBehind) {
  SketchObject* a = s.Point(100, 100);
  s.Press(100, 100);
  EXPECT_EQ(PointerRecord().pressed, a);
  // Leaves the pointer's own records as the holders that matter here. Both must drop the object
  // when it is deleted, or the release below would work on freed memory.
  DeselectAll();
  ASSERT_TRUE(DeleteObject(a, true, true));
  EXPECT_EQ(PointerRecord().pressed, nullptr);
  EXPECT_EQ(LastClickContext().object, nullptr);
  s.Release(100, 100);
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);
}

TEST_F(PointerTest, ALostReleaseIsDeliveredBeforeTheNextPress) {
  SketchObject* a = s.Point(100, 100);
  s.Press(100, 100);
  s.AdvanceClock(600);
  s.Move(150, 150);
  EXPECT_EQ(s.PointerStateNow(), kPointerDragging);
  // The new press first finishes the old drag where it stood, so the point keeps (150, 150) and no
  // drag is left running.
  s.Press(150, 150);  // the release never came
  EXPECT_FALSE(CurrentDragMove().dragging);
  EXPECT_AT(a, 150, 150);
  s.Release(150, 150);
}

}  // namespace
