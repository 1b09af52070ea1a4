// Constructing with the current tool, scripted through the pointer entries
// on the harness: the point, segment and compass tools, snapping of the
// direction with Shift, parents that are not distinct, Select All, and the
// undo step of each construction.
#include "interact/tools/construction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/base/engine_memory.h"
#include "core/commands/command_table.h"
#include "core/commands/status_line.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "interact/toolbox/toolbox.h"
#include "tests/interact/positions.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"

namespace {

// Scripts pointer input on a harness page and then reads the outcome off the page itself: which
// objects exist, what is selected and how far the undo depth moved. Tests that check for an undo
// step take the depth first and compare against it, because objects built as a setting may or may
// not count.
class ConstructionTest : public ::testing::Test {
 protected:
  using Objects = std::vector<SketchObject*>;

  /* The objects of the page with the code, oldest first; the previews of a run left out. */
  Objects WithCode(int32_t code) {
    // Walks the page's own order list through orderNext. Skipping kDrawPreview matters while a run
    // is under way: its half-built object has the same construction code as a finished one.
    Objects out;
    for (SketchObject* o = s.page()->firstObject; o; o = o->orderNext) {
      if (o->constructionCode == code && !(o->drawFlags & kDrawPreview)) out.push_back(o);
    }
    return out;
  }
  static std::string StatusText() {
    // The pointer starts as null and becomes an empty string, since a std::string must not be
    // built from null.
    const char* text = nullptr;
    GetStatusText(&text);
    return text ? text : "";
  }
  /* Press at from, moves of 10 pixels toward to, release at to. */
  void PressDragRelease(PointerPoint from, PointerPoint to, int32_t flags = 0) {
    s.Press(from.x, from.y, flags);
    // The longer axis sets the number of moves: (100, 100) to (200, 100) gives 10 moves, at x =
    // 110, 120 up to 200. The last one lands exactly on the target. A distance under 10 pixels
    // gives no move at all, only the press and the release.
    int32_t steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 10;
    for (int32_t i = 1; i <= steps; ++i) {
      // Multiplying before dividing keeps the integer division from rounding each step to zero.
      s.Move(static_cast<int16_t>(from.x + (to.x - from.x) * i / steps),
             static_cast<int16_t>(from.y + (to.y - from.y) * i / steps), flags);
    }
    s.Release(to.x, to.y, flags);
  }
  int32_t Alerts() { return static_cast<int32_t>(s.ui().CallsNamed("ShowMessageDialog").size()); }

  // Declared before the harness, so it is destroyed after it, once the page and its objects have
  // gone.
  NoObjectLeft noObjectLeft_;
  SketchHarness s;
};

TEST_F(ConstructionTest, ThePointToolMakesAFreePointAsOneUndoStep) {
  SelectTool(kToolPoint);
  int32_t depth = s.UndoDepth();
  s.Click(120, 80);
  ASSERT_EQ(s.CountOfKind(kKindPoint), 1);
  SketchObject* p = s.page()->firstObject;
  EXPECT_EQ(p->constructionCode, kCodeIndependent);
  EXPECT_AT(p, 120, 80);
  EXPECT_EQ(s.Selection(), (Objects{p}));
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  EXPECT_EQ(PageLastDone(s.page())->typeWord, 2 * 4 - 2) << "named by the type built";
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);
  // Undoing the single record must take the point away again; otherwise the click was not one
  // complete step.
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 0);
}

TEST_F(ConstructionTest, ThePointToolPutsPointsOnPathsAndIntersectionsAndTakesExistingPoints) {
  SketchObject* a = s.Point(100, 100);
  s.Build(kCodeSegment, {a, s.Point(300, 100)});
  // These lines follow y = x - 200 and y = 800 - x, so they cross at (500, 300). The later click
  // at (502, 299) misses that by a pixel or two and must still land on the crossing.
  s.Build(kCodeLine, {s.Point(400, 200), s.Point(600, 400)});
  s.Build(kCodeLine, {s.Point(400, 400), s.Point(600, 200)});
  SelectTool(kToolPoint);
  // One pixel below the segment, which lies at y = 100; the new point has to sit on the segment
  // and not where the pointer was.
  s.Click(200, 101);
  ASSERT_EQ(WithCode(kCodePointOnPath).size(), 1u);
  SketchObject* on = WithCode(kCodePointOnPath)[0];
  EXPECT_NEAR(SketchHarness::PositionOf(on).y, 100, 1e-9);
  EXPECT_EQ(s.Selection(), (Objects{on}));
  s.Click(502, 299);
  ASSERT_EQ(WithCode(kCodeIntersectStraights).size(), 1u);
  EXPECT_AT(WithCode(kCodeIntersectStraights)[0], 500, 300);
  // Both counts are taken just before the click on an existing point, which may only select that
  // point: no new object and no undo step.
  int32_t points = s.CountOfKind(kKindPoint), depth = s.UndoDepth();
  s.Click(100, 100);
  EXPECT_EQ(s.CountOfKind(kKindPoint), points);
  EXPECT_EQ(s.UndoDepth(), depth);
  EXPECT_EQ(s.Selection(), (Objects{a}));
  EXPECT_EQ(ActiveTool(), kToolPoint);
}

TEST_F(ConstructionTest, TheSegmentToolJoinsTwoPointsPressedAndReleasedOn) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  SelectTool(kToolSegment);
  int32_t depth = s.UndoDepth();
  // Moves without a press only change the prompt. (400, 300) is empty page, while (102, 101) is
  // close enough to the first point to count as being on it.
  s.Move(400, 300);
  EXPECT_EQ(StatusText(), "Construct 线段...");
  s.Move(102, 101);
  EXPECT_EQ(StatusText(), "...from Point...");
  PressDragRelease({100, 100}, {200, 100});
  ASSERT_EQ(WithCode(kCodeSegment).size(), 1u);
  SketchObject* segment = WithCode(kCodeSegment)[0];
  EXPECT_EQ(ObjectAt(segment->parents, 0), a);
  EXPECT_EQ(ObjectAt(segment->parents, 1), b);
  // Two points and one segment make 3. CountOfKind includes previews, so a leftover of the run
  // would show up here.
  EXPECT_EQ(s.CountOfKind(kKindPoint) + s.CountOfKind(kKindStraight), 3);
  EXPECT_EQ(s.Selection(), (Objects{segment}));
  EXPECT_EQ(ActiveTool(), kToolSegment);
  EXPECT_EQ(s.PointerStateNow(), kPointerIdle);
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_TRUE(WithCode(kCodeSegment).empty());
  EXPECT_EQ(s.CountOfKind(kKindPoint), 2);
}

TEST_F(ConstructionTest, AClickWithoutMovingWaitsForTheSecondPoint) {
  s.Point(100, 100);
  SelectTool(kToolSegment);
  int32_t depth = s.UndoDepth();
  // Pressed and released on the spot, so the release does not count as the second point. The run
  // stays open and nothing is recorded until a click far enough away completes it.
  s.Click(100, 100);
  EXPECT_TRUE(WithCode(kCodeSegment).empty());
  EXPECT_EQ(s.UndoDepth(), depth);
  EXPECT_EQ(s.PointerStateNow(), kPointerConstructing);
  EXPECT_TRUE(ConstructionRunning());
  s.Click(100, 103);  // still within the click's 7 pixels
  EXPECT_TRUE(WithCode(kCodeSegment).empty());
  s.Click(150, 180);
  EXPECT_EQ(WithCode(kCodeSegment).size(), 1u);
}

TEST(ConstructionShiftTest, ShiftSnapsTheSecondPointToFifteenDegreeDirections) {
  struct Case {
    PointerPoint click;
    PointerPoint endpoint;
  } cases[] = {
      {{200, 120}, {200, 127}},  // 20 %: 100 x 0.268
      {{200, 150}, {200, 158}},  // 50 %: 100 x 0.577
      {{200, 190}, {200, 200}},  // 90 %: the whole
      {{200, 110}, {200, 100}},  // 10 %: nothing
      {{80, 200}, {73, 200}},    // the larger offset vertical, signs kept
  };
  // The larger offset from the anchor (100, 100) is kept and the smaller one is replaced by a
  // share of it. For the click (80, 200) the larger is 100 down; 20 % snaps to 100 x 0.268,
  // rounded to 27, and to the left that gives x = 73.
  for (const Case& c : cases) {
    SketchHarness h;
    SketchObject* a = h.Point(100, 100);
    SelectTool(kToolSegment);
    h.Click(100, 100);
    h.Click(c.click.x, c.click.y, kPointerShift);
    // The segment comes last in the page's order, after the endpoint it needs as a parent.
    SketchObject* last = h.page()->lastObject;
    ASSERT_EQ(last->constructionCode, kCodeSegment) << c.click.x << "," << c.click.y;
    EXPECT_EQ(ObjectAt(last->parents, 0), a);
    PointD end = SketchHarness::PositionOf(ObjectAt(last->parents, 1));
    EXPECT_EQ(end.x, c.endpoint.x) << c.click.y;
    EXPECT_EQ(end.y, c.endpoint.y) << c.click.y;
    SelectTool(kToolTranslateArrow);
  }
}

TEST(ConstructionShiftTest, TheConstraintKeepsThePointerWhenThereIsNoOffset) {
  EXPECT_EQ(ConstrainFromAnchor({5, 5}, {5, 5}).x, 5);
  // 30 % of the larger offset snaps to 0.268 as well, so 100 gives 27, and the minus sign of the
  // original offset is kept.
  PointerPoint p = ConstrainFromAnchor({0, 0}, {-100, -30});
  EXPECT_EQ(p.x, -100);
  EXPECT_EQ(p.y, -27);
}

TEST_F(ConstructionTest, APointJoinedToItselfAbortsWithoutAnAlertAndKeepsTheTool) {
  s.Point(100, 100);
  SelectTool(kToolSegment);
  int32_t depth = s.UndoDepth();
  s.Press(100, 100);
  // Going 10 pixels away turns the press into a drag, so the release back on the point counts as
  // the second parent. A plain click there would leave the run waiting instead.
  s.Move(110, 100);
  s.Move(100, 100);
  s.Release(100, 100);
  EXPECT_TRUE(WithCode(kCodeSegment).empty());
  EXPECT_EQ(Alerts(), 0);
  EXPECT_EQ(ActiveTool(), kToolSegment);
  EXPECT_FALSE(ConstructionRunning());
  EXPECT_EQ(s.CountOfKind(kKindPoint), 1);
  EXPECT_EQ(s.UndoDepth(), depth);
}

TEST_F(ConstructionTest, ATriangleOfSegmentsReusesItsCornersOneUndoStepEach) {
  SelectTool(kToolSegment);
  int32_t depth = s.UndoDepth();
  s.Click(100, 100);
  s.Click(300, 100);
  // Each corner is clicked twice, once to end a side and once to begin the next; the second click
  // must find the point that is already there.
  s.Move(310, 150);
  s.Click(300, 100);
  s.Click(200, 260);
  s.Move(150, 300);
  s.Click(200, 260);
  s.Click(100, 100);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 3);
  ASSERT_EQ(WithCode(kCodeSegment).size(), 3u);
  EXPECT_EQ(s.UndoDepth(), depth + 3);
  Objects segments = WithCode(kCodeSegment);
  EXPECT_EQ(ObjectAt(segments[0]->parents, 1), ObjectAt(segments[1]->parents, 0));
  EXPECT_EQ(ObjectAt(segments[1]->parents, 1), ObjectAt(segments[2]->parents, 0));
  EXPECT_EQ(ObjectAt(segments[2]->parents, 1), ObjectAt(segments[0]->parents, 0));
  // The third side used two existing corners, so undoing it leaves 3 points. The second side had
  // made the corner at (200, 260) in its own step, so undoing that leaves 2.
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(WithCode(kCodeSegment).size(), 2u);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 3) << "the third side made no point";
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 2);
}

TEST_F(ConstructionTest, TheCompassDrawsACircleByItsCentreAndAPoint) {
  SelectTool(kToolCompass);
  s.Click(300, 300);
  s.Move(350, 300);
  // CountOfKind counts the preview, which WithCode would leave out.
  EXPECT_EQ(s.CountOfKind(kKindCircle), 1) << "the circle is previewed";
  s.Click(400, 300);
  ASSERT_EQ(WithCode(kCodeCircleByPoint).size(), 1u);
  SketchObject* circle = WithCode(kCodeCircleByPoint)[0];
  EXPECT_EQ(circle->drawFlags & kDrawPreview, 0);
  EXPECT_AT(ObjectAt(circle->parents, 0), 300, 300);
  EXPECT_AT(ObjectAt(circle->parents, 1), 400, 300);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 2);
  EXPECT_EQ(s.Selection(), (Objects{circle}));
}

TEST_F(ConstructionTest, EndingTheRunHalfwayTakesAwayWhatItMadeForTheObject) {
  SketchObject* a = s.Point(100, 100);
  SelectTool(kToolRay);
  s.Click(200, 200);
  s.Move(300, 200);
  EXPECT_EQ(s.CountOfKind(kKindStraight), 1);
  // Taken in the middle of the run, when the point at (200, 200) and the previewed ray exist but
  // no step has been recorded; stopping must remove both and leave this depth unchanged.
  int32_t depth = s.UndoDepth();
  StopModes(0);
  EXPECT_FALSE(ConstructionRunning());
  EXPECT_EQ(s.CountOfKind(kKindStraight), 0);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 1);
  EXPECT_EQ(s.page()->firstObject, a);
  EXPECT_EQ(s.UndoDepth(), depth);
  EXPECT_EQ(ActiveTool(), kToolRay) << "the tool stays";
  s.Click(100, 100);
  s.Click(300, 300);
  EXPECT_EQ(WithCode(kCodeRay).size(), 1u) << "the next move begins a new run";
}

TEST_F(ConstructionTest, AStepThatCannotBeRecordedIsTakenBack) {
  SelectTool(kToolPoint);
  s.Move(50, 50);
  {
    // Memory runs out only for the press. The release comes after the scope, with allocation
    // working again, and must not bring the point back.
    ScopedAllocFaults faults({.exhausted = true});
    s.Press(50, 50);
  }
  s.Release(50, 50);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 0);
  EXPECT_EQ(s.UndoDepth(), 0);
}

TEST_F(ConstructionTest, SelectAllFollowsTheToolAndSelectsItsType) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  s.Build(kCodeSegment, {a, b});
  SketchObject* hidden = s.Point(300, 300);
  hidden->hidden = kHiddenByUser;
  SelectTool(kToolPoint);
  int32_t text = 0, marks = 0, handler = 0;
  uint32_t parameter = 0;
  EXPECT_EQ(SelectAllCommandState(0, 0, &text, &marks, &handler, &parameter), 1);
  EXPECT_EQ(text, 86);
  // The parameter follows the tool, 4 here and 1 with the arrow below, and is what the handler
  // receives. With 4 it selects the two visible points and leaves out the segment and the hidden
  // point.
  EXPECT_EQ(parameter, 4u);
  EXPECT_EQ(handler, 23);
  ASSERT_NE(GetCommandHandler(handler), nullptr);
  GetCommandHandler(handler)(parameter);
  EXPECT_EQ(s.Selection(), (Objects{a, b}));
  SelectTool(kToolTranslateArrow);
  SelectAllCommandState(0, 0, &text, &marks, &handler, &parameter);
  EXPECT_EQ(text, 85);
  EXPECT_EQ(parameter, 1u);
  Sketch* front = FrontPage();
  {
    // With no current page the command reports 0, meaning unavailable.
    ScopedCurrentPage none(nullptr);
    ActivateCurrentPage();
    EXPECT_EQ(SelectAllCommandState(0, 0, &text, &marks, &handler, &parameter), 0);
  }
  // Makes the harness's page current and active again before the fixture is torn down.
  ScopedCurrentPage back(front);
  ActivateCurrentPage();
}

}  // namespace
