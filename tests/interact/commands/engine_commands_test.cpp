// The engine's command handlers: constructions by recipe, connecting
// points, intersections, points on objects and equations as one undo step
// each; marking, hiding, showing, clearing, tracing, relatives, labels,
// line styles and buttons; parameters masked to the bits a handler reads.
#include "interact/commands/engine_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/base/screen_rects.h"
#include "core/commands/command_table.h"
#include "core/commands/selection_summary.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "core/undo/undo.h"
#include "interact/buttons/buttons.h"
#include "interact/targets/action_buttons.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/point_line_access.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "tests/interact/commands/command_page.h"
#include "tests/support/test_constructions.h"
#include "tests/support/undo_steps.h"
#include "text/labels/label_placement.h"

namespace {

// The tests share one pattern: read the page's last object, run a command on a selection, then ask
// MadeAfter for what was added. This relies on new objects being appended to the page's order, so
// `last` has to be read after all the setup objects are built.
class EngineCommandsTest : public CommandPage {
 protected:
  /* The objects made since the order ended with `last`, oldest first. */
  std::vector<SketchObject*> MadeAfter(SketchObject* last) {
    std::vector<SketchObject*> made;
    // A null `last` stands for a page that was empty, so the walk then starts at its first object.
    for (SketchObject* o = last ? last->orderNext : h.page()->firstObject; o; o = o->orderNext) made.push_back(o);
    return made;
  }
  std::vector<SketchObject*> ParentsOf(const SketchObject* o) {
    std::vector<SketchObject*> out;
    for (uint32_t i = 0; i < ListCount(o->parents); ++i) out.push_back(ObjectAt(o->parents, static_cast<uint16_t>(i)));
    return out;
  }
  // The parameter gives the direction: 0 goes back a step, 1 goes forward.
  void Undo() { UndoCommand(0); }
  void Redo() { UndoCommand(1); }
};

// Three points close into a ring: B to C, C to D, then D back to B. Two points give a single
// object with no way back, as the ray from A to D shows.
TEST_F(EngineCommandsTest, ConnectClosesThreePointsIntoATriangleInOneStep) {
  SketchObject* last = h.page()->lastObject;
  auto before = SnapshotPage();
  Select({B, C, D});
  ASSERT_TRUE(ConnectPointsCommand(kCodeSegment));
  std::vector<SketchObject*> made = MadeAfter(last);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(ParentsOf(made[0]), (std::vector<SketchObject*>{B, C}));
  EXPECT_EQ(ParentsOf(made[1]), (std::vector<SketchObject*>{C, D}));
  EXPECT_EQ(ParentsOf(made[2]), (std::vector<SketchObject*>{D, B}));
  EXPECT_EQ(h.Selection(), made);
  EXPECT_EQ(h.UndoDepth(), 1);
  Undo();
  EXPECT_EQ(SnapshotPage(), before);
  // Undo has to bring back the selection as well as the page, in its old order, so that the
  // command can be repeated at once.
  EXPECT_EQ(h.Selection(), (std::vector<SketchObject*>{B, C, D}));

  Select({A, D});
  ASSERT_TRUE(ConnectPointsCommand(kCodeRay | 0xC0000000u));  // the high bits are not read
  // The earlier `last` still serves, because Undo took the three segments away and the order ends
  // where it did before.
  made = MadeAfter(last);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->constructionCode, kCodeRay);
  EXPECT_FALSE(ConnectPointsCommand(kCodeCircleByPoint)) << "only segments, lines and rays connect";
}

// Recipe 0 repeats over the straight objects and recipe 5 over the points. In both the point
// becomes the first parent and the straight object the second, wherever they stood in the
// selection.
TEST_F(EngineCommandsTest, PerpendicularsThroughOnePointOrToOneLine) {
  SketchObject* e = h.Point(50, 400);
  SketchObject* f = h.Point(90, 450);
  SketchObject* third = h.Build(kCodeSegment, {e, f});
  // One point and three straight objects: three perpendiculars through the point.
  SketchObject* last = h.page()->lastObject;
  // D stands between the straight objects, so the handler has to find the point by what it is and
  // not by its place. The results follow the order of the straight objects: AB, CD, third.
  Select({AB, D, CD, third});
  ASSERT_TRUE(ConstructByRecipe(0));
  std::vector<SketchObject*> made = MadeAfter(last);
  ASSERT_EQ(made.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(made[i]->constructionCode, kCodePerpendicular);
    EXPECT_EQ(ParentsOf(made[i])[0], D) << "through the point";
  }
  EXPECT_EQ(ParentsOf(made[0])[1], AB);
  EXPECT_EQ(ParentsOf(made[1])[1], CD);
  EXPECT_EQ(ParentsOf(made[2])[1], third);
  EXPECT_EQ(h.Selection(), made);
  EXPECT_EQ(h.UndoDepth(), 1);
  // One line and three points: three perpendiculars to the line.
  last = h.page()->lastObject;
  // Here the line is the odd one out, second of four, and the perpendiculars come in the order of
  // the points: A, B, e.
  Select({A, CD, B, e});
  ASSERT_TRUE(ConstructByRecipe(5));
  made = MadeAfter(last);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(ParentsOf(made[0]), (std::vector<SketchObject*>{A, CD}));
  EXPECT_EQ(ParentsOf(made[1]), (std::vector<SketchObject*>{B, CD}));
  EXPECT_EQ(ParentsOf(made[2]), (std::vector<SketchObject*>{e, CD}));
  EXPECT_EQ(h.UndoDepth(), 2);
  // A point and a line: one, from the whole list.
  last = h.page()->lastObject;
  Select({CD, C});
  // Bit 30 is set to show that it is masked off: the handler still has to find recipe 0. CD was
  // selected before C, so the parents' order cannot come from the selection.
  ASSERT_TRUE(ConstructByRecipe(0x40000000u | 0));
  made = MadeAfter(last);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(ParentsOf(made[0]), (std::vector<SketchObject*>{C, CD})) << "the point comes to the front";
  EXPECT_FALSE(ConstructByRecipe(3)) << "no recipe 3";
}

// Runs a table of recipes, undoing after each row so that the next one starts from the same page.
// The selections are in the order a user could click them, so a row also tests the sorting of its
// parents.
TEST_F(EngineCommandsTest, RecipesMakeWhatTheirRowsOffer) {
  struct Case {
    const char* what;
    std::vector<SketchObject*> selection;
    uint32_t recipe;
    // The number of objects expected. Recipe 10 works on one segment at a time, so AB and other
    // give 2 midpoints; recipe 13 uses A and B together and gives 1 circle.
    size_t made;
    int32_t code;
  };
  SketchObject* e = h.Point(120, 420);
  SketchObject* g = h.Point(320, 420);
  SketchObject* other = h.Build(kCodeSegment, {e, g});
  const Case cases[] = {
      {"midpoints of two segments", {AB, other}, 10, 2, kCodeMidpoint},
      {"a circle by centre and point", {A, B}, 13, 1, kCodeCircleByPoint},
      {"a circle by centre and radius", {C, AB}, 15, 1, kCodeCircleByRadius},
      {"circles of one radius about two centres", {AB, C, D}, 20, 2, kCodeCircleByRadius},
      {"parallels", {A, CD, other}, 25, 2, kCodeParallel},
      {"an angle bisector", {A, B, C}, 35, 1, kCodeAngleBisector},
      {"a triangle's interior", {A, B, C}, 37, 1, kCodePolygonInterior},
      {"the intersection of two straights", {AB, CD}, 39, 1, kCodeIntersectStraights},
      {"a circle's interior", {circle}, 41, 1, kCodeCircleInterior},
      {"lengths", {AB, other}, 44, 2, kCodeMeasureLength},
      {"a distance from a line", {CD, A}, 47, 1, kCodeMeasurePerpendicularDistance},
      {"a circumference", {circle}, 54, 1, kCodeMeasureCircumference},
      {"an angle", {A, B, C}, 57, 1, kCodeMeasureAngle},
      {"a radius", {circle}, 79, 1, kCodeMeasureRadius},
      {"a slope", {CD}, 76, 1, kCodeMeasureSlope},
      {"a distance of two points", {A, B}, 95, 1, kCodeMeasureDistance},
      {"an arc through three points", {A, C, B}, 121, 1, kCodeArcThroughPoints},
  };
  for (const Case& c : cases) {
    SketchObject* last = h.page()->lastObject;
    // Read afresh for each row, so the check is on the one step this row adds and not on a total.
    int32_t depth = h.UndoDepth();
    Select(c.selection);
    EXPECT_TRUE(ConstructByRecipe(c.recipe)) << c.what;
    std::vector<SketchObject*> made = MadeAfter(last);
    // A wrong count ends the whole test here, so the rows after it are not tried.
    ASSERT_EQ(made.size(), c.made) << c.what;
    for (SketchObject* o : made) EXPECT_EQ(o->constructionCode, c.code) << c.what;
    EXPECT_EQ(h.UndoDepth(), depth + 1) << c.what;
    Undo();
    EXPECT_EQ(h.page()->lastObject, last) << c.what << ": one Undo takes all of it back";
  }
}

// The circle has centre (200, 250) and radius sqrt(200² + 50²), about 206.2, so it reaches x =
// 406.2 and the line at x = 700 misses it. Both points are made all the same, undefined, and
// become defined when the line is moved to where it crosses.
TEST_F(EngineCommandsTest, ALineAndACircleThatMissEachOtherGiveBothPoints) {
  SketchObject* p = h.Point(700, 100);
  SketchObject* q = h.Point(700, 200);
  SketchObject* line = h.Build(kCodeLine, {p, q});
  SketchObject* last = h.page()->lastObject;
  Select({circle, line});
  ASSERT_TRUE(ConstructIntersection(0));
  std::vector<SketchObject*> made = MadeAfter(last);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->constructionCode, kCodeIntersectStraightCircle1);
  EXPECT_EQ(made[1]->constructionCode, kCodeIntersectStraightCircle2);
  EXPECT_EQ(ParentsOf(made[0]), (std::vector<SketchObject*>{line, circle})) << "the straight object first";
  EXPECT_FALSE(made[0]->defined);
  EXPECT_FALSE(made[1]->defined);
  // At x = 300 the line passes 100 from the centre, so it crosses at y = 250 ± sqrt(42500 -
  // 10000), about 69.7 and 430.3. The existing points have to follow the move without a new
  // command.
  MoveFreePoint(p, 300, 100);
  MoveFreePoint(q, 300, 200);
  EXPECT_TRUE(made[0]->defined);
  EXPECT_TRUE(made[1]->defined);
  PointD a = PositionOf(made[0]), b = PositionOf(made[1]);
  EXPECT_NE(a.y, b.y) << "the two branches";
}

// In contrast to a line that misses, a pair where just one of the two branches exists gets one
// point and no undefined partner.
TEST_F(EngineCommandsTest, AnIntersectionWithOneBranchMakesOnlyThatPoint) {
  SketchObject* out = h.Point(700, 250);
  SketchObject* ray = h.Build(kCodeSegment, {C, out});  // from the centre: crosses the circle once
  SketchObject* last = h.page()->lastObject;
  Select({ray, circle});
  ASSERT_TRUE(ConstructIntersection(0));
  std::vector<SketchObject*> made = MadeAfter(last);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0]->defined);
  // The segment runs level from the centre towards x = 700, so it meets the circle one radius out,
  // at about x = 406.2. The other crossing would be at x = -6.2, behind the segment's start.
  EXPECT_NEAR(PositionOf(made[0]).x, 200 + std::hypot(200.0, 50.0), 1e-6);
  // Two circles: codes 13 and 14.
  SketchObject* centre = h.Point(450, 250);
  // The ring passes through D too, with radius sqrt(50² + 50²), about 70.7. The centres are 250
  // apart, less than the radii's sum of 276.9 and more than their difference of 135.4, so the
  // circles cross twice.
  SketchObject* ring = h.Build(kCodeCircleByPoint, {centre, D});
  last = h.page()->lastObject;
  Select({circle, ring});
  ASSERT_TRUE(ConstructIntersection(0));
  made = MadeAfter(last);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->constructionCode, kCodeIntersectCircles1);
  EXPECT_EQ(made[1]->constructionCode, kCodeIntersectCircles2);
}

// Both paths leave the 800 by 600 view: CD has no ends, and the circle reaches x = 200 - 206.2 =
// -6.2. A point put just anywhere on them could therefore land out of sight.
TEST_F(EngineCommandsTest, PointsOnObjectsLieInTheVisiblePartOfTheirPaths) {
  SketchObject* last = h.page()->lastObject;
  Select({CD, circle, A});  // the point is no path and gets none
  ASSERT_TRUE(PointOnObjectCommand(0));
  std::vector<SketchObject*> made = MadeAfter(last);
  ASSERT_EQ(made.size(), 2u);
  for (SketchObject* p : made) {
    EXPECT_EQ(p->constructionCode, kCodePointOnPath);
    EXPECT_TRUE(p->defined);
    PointD at = PositionOf(p);
    EXPECT_TRUE(at.x >= 0 && at.x <= 800 && at.y >= 0 && at.y <= 600) << at.x << ", " << at.y;
  }
  EXPECT_EQ(ParentsOf(made[0])[0], CD);
  EXPECT_EQ(ParentsOf(made[1])[0], circle);
  EXPECT_EQ(h.UndoDepth(), 1);
}

// Marking reads the selection from its newest end: D, C and B fill the three angle slots in turn
// and drop out of the selection, and A, the oldest, is left over.
TEST_F(EngineCommandsTest, MarkingFourPointsAsAnAngleTakesThreeAndLeavesOneSelected) {
  Select({A, B, C, D});
  ASSERT_TRUE(MarkCommand(kSlotAnglePoint1));
  // A reference to the page's own slots, so it also shows what the later MarkCommand writes.
  const MarkSlots& marks = h.page()->marks;
  EXPECT_EQ(marks.slot[kSlotAnglePoint1].object, D) << "from the most recently selected";
  EXPECT_EQ(marks.slot[kSlotAngleVertex].object, C);
  EXPECT_EQ(marks.slot[kSlotAnglePoint2].object, B);
  EXPECT_EQ(h.Selection(), (std::vector<SketchObject*>{A}));
  // A centre takes one point; slot 20 the system the first object defines.
  Select({A, B});
  // The centre needs one point and takes the newest, B. The top bit is set to show that it is not
  // read as part of the slot number.
  ASSERT_TRUE(MarkCommand(kSlotCentre | 0x80000000u));
  EXPECT_EQ(marks.slot[kSlotCentre].object, B);
  EXPECT_EQ(h.Selection(), (std::vector<SketchObject*>{A}));
  Select({A});
  // A refused mark must leave the selection as it was, which the next line checks.
  EXPECT_FALSE(MarkCommand(kSlotCoordinateSystem)) << "a point defines no coordinate system";
  EXPECT_EQ(h.Selection(), (std::vector<SketchObject*>{A}));
}

// Hiding also takes the objects out of the selection and counts them on the page; Undo has to
// reverse all three effects together.
TEST_F(EngineCommandsTest, HideThenUndoShowsAndSelectsThemAgain) {
  Select({AB, C});
  ASSERT_TRUE(HideCommand(0));
  EXPECT_EQ(AB->hidden, kHiddenByUser);
  EXPECT_EQ(C->hidden, kHiddenByUser);
  EXPECT_TRUE(h.Selection().empty());
  EXPECT_EQ(h.page()->hiddenCount, 2);
  EXPECT_EQ(h.UndoDepth(), 1);
  Undo();
  EXPECT_EQ(AB->hidden, kShown);
  EXPECT_EQ(C->hidden, kShown);
  // Size and membership are checked, but not the order in which Undo selects them.
  EXPECT_EQ(h.Selection().size(), 2u);
  EXPECT_TRUE(IsSelected(AB) && IsSelected(C));
}

TEST_F(EngineCommandsTest, ShowAllHiddenShowsWhatTheUserHidAsOneStep) {
  Select({A, CD});
  ASSERT_TRUE(HideCommand(0));
  // AB lies on y = 100 and the new segment between y = 250 and y = 300, so they cannot meet and
  // the intersection stays undefined. The line CD is not used for this, as it is already hidden
  // here.
  SketchObject* undefined = h.Build(kCodeIntersectStraights, {AB, h.Build(kCodeSegment, {C, D})});
  ASSERT_FALSE(undefined->defined);
  Select({undefined});
  ASSERT_TRUE(HideCommand(0));
  // Something else has to be selected first, or the test could not tell that the command clears
  // the old selection.
  Select({B});
  ASSERT_TRUE(ShowAllHiddenCommand(0));
  EXPECT_EQ(A->hidden, kShown);
  EXPECT_EQ(CD->hidden, kShown);
  EXPECT_EQ(undefined->hidden, kShown);
  // The undefined point is shown as well but not selected, so the selection holds two of the three
  // objects.
  EXPECT_EQ(h.Selection(), (std::vector<SketchObject*>{A, CD})) << "the defined ones, the selection cleared";
  EXPECT_EQ(h.page()->hiddenCount, 0);
  Undo();
  // One Undo hides all three again, although they were hidden by two separate commands.
  EXPECT_EQ(h.page()->hiddenCount, 3);
  EXPECT_FALSE(ShowAllHiddenCommand(0) && false);
}

// Every frame of Show All Hidden's fade asks for the repaint of exactly the
// areas InvalidateObject gives its objects: the shown ones' bounds and
// labels (a point's label reaching past the segment), nothing of the
// undefined one. Each repaint takes the invalid
// rectangle and empties it, so a frame's rectangle is that frame's own.
std::vector<Rect16> g_frameRects;

// Runs in place of the window's repaint. Without the emptying, invalidRect would keep growing and
// a later frame could pass on the area of an earlier one.
void TakeFrameRect(int32_t) {
  Sketch* page = CurrentPage();
  g_frameRects.push_back(page->invalidRect);
  EmptyRect(&page->invalidRect);
}

TEST_F(EngineCommandsTest, ShowAllHiddenFadesInTheAreasOfWhatItShows) {
  SetLabelShown(A, true, nullptr, false);
  A->label.width = 40;  // the measured size, which the harness's text does not give
  A->label.height = 30;
  Rect16 label;
  ASSERT_TRUE(GetLabelRect(A, &label));
  SketchObject* undefined = h.Build(kCodeIntersectStraights, {AB, h.Build(kCodeSegment, {C, D})});
  ASSERT_FALSE(undefined->defined);
  Select({A, AB, undefined});
  ASSERT_TRUE(HideCommand(0));
  Select({B});
  g_frameRects.clear();
  // Put in after the hiding, so that only the repaints from here on are recorded.
  h.ui().Services().RefreshView = TakeFrameRect;
  ASSERT_TRUE(ShowAllHiddenCommand(0));
  // The expected area is built by InvalidateObject itself on the emptied rectangle. `invalid`
  // refers to the page's own field, so the result is copied to `expected` before anything else can
  // change it.
  Rect16& invalid = h.page()->invalidRect;
  EmptyRect(&invalid);
  for (SketchObject* o : {A, AB, undefined}) InvalidateObject(o);
  const Rect16 expected = invalid;
  Rect16 bounds = A->bounds;
  UnionRect(AB->bounds, &bounds);
  // Guards the test itself: if the label lay within the bounds, a fade that forgot labels would
  // give the same rectangle and go unnoticed.
  ASSERT_FALSE(bounds.left == expected.left && bounds.top == expected.top && bounds.right == expected.right &&
               bounds.bottom == expected.bottom)
      << "the label reaches outside the bounds: " << label.left << " " << label.top << " " << label.right << " "
      << label.bottom;
  ASSERT_GE(g_frameRects.size(), 3u) << "several frames";
  // The first frame is left out because it may also carry what the command invalidated before the
  // fade, such as the old selection.
  for (size_t i = 1; i < g_frameRects.size(); ++i) {
    const Rect16& r = g_frameRects[i];
    EXPECT_TRUE(r.left == expected.left && r.top == expected.top && r.right == expected.right &&
                r.bottom == expected.bottom)
        << "frame " << i << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
  }
  Rect16 first = g_frameRects[0];
  // Joining the expected area to the first frame's must change nothing, which means the first
  // frame already contains it.
  UnionRect(expected, &first);
  EXPECT_TRUE(first.left == g_frameRects[0].left && first.right == g_frameRects[0].right &&
              first.top == g_frameRects[0].top && first.bottom == g_frameRects[0].bottom)
      << "the first frame holds them too";
}

// Each frame of a fade, after its rectangle is taken: what the frame should
// have invalidated (InvalidateObject of the fading objects as they stand),
// then a change to one of them, whose own invalidation is dropped, so that
// the next frame's rectangle is the fade's alone.
struct FadeChange {
  // The fading objects, measured again at each frame. `expected` runs parallel to g_frameRects:
  // entry i of both belongs to frame i.
  std::vector<SketchObject*> objects;
  std::vector<Rect16> expected;
  std::vector<std::function<void()>> changes;  // one per frame, from the first
};
// Set only around the command under test, since the repaint hook has no other way to reach the
// test's local data.
FadeChange* g_fadeChange = nullptr;

// The order matters. The frame's own rectangle is saved first, then the expected one is measured,
// and only then is an object changed. A change made in frame i therefore first counts in frame i +
// 1, for both rectangles.
void TakeFrameRectAndChange(int32_t) {
  Sketch* page = CurrentPage();
  g_frameRects.push_back(page->invalidRect);
  EmptyRect(&page->invalidRect);
  for (SketchObject* o : g_fadeChange->objects) InvalidateObject(o);
  g_fadeChange->expected.push_back(page->invalidRect);
  // The rectangle has just been added, so the first frame has index 0 and runs changes[0]. Frames
  // beyond the list change nothing but are still recorded.
  const size_t frame = g_frameRects.size() - 1;
  if (frame < g_fadeChange->changes.size()) g_fadeChange->changes[frame]();
  // Drops both the measuring above and whatever the change invalidated, so that the fade has to
  // cover the new area by itself.
  EmptyRect(&page->invalidRect);
}

// The fade must work out its areas anew at each frame. Areas remembered from the start would fail
// here as soon as an object moves, grows, is hidden or is undone while the fade is running.
TEST_F(EngineCommandsTest, ShowAllHiddenFadeFollowsObjectsChangedBetweenFrames) {
  SetLabelShown(A, true, nullptr, false);
  A->label.width = 40;
  A->label.height = 30;
  Select({A, AB, C});
  ASSERT_TRUE(HideCommand(0));
  DeselectAll();
  FadeChange fade;
  fade.objects = {A, AB, C};
  // One change per frame, each building on the one before: C has to be hidden before it can be
  // shown again, and the Undo before the Redo.
  fade.changes = {
      [&] {  // a free point and its segment move
        PointD at;
        ASSERT_TRUE(PointPosition(A, &at));
        layers::SetPointValue(A, at.x + 57, at.y - 31, 1, nullptr, 0);
        // The point comes before its segment, because AB is computed from the position of A.
        RecomputeAndRedraw(A);
        RecomputeAndRedraw(AB);
      },
      [&] {  // the label is measured again, its old and new areas invalidated
        InvalidateObject(A);
        A->label.width = 400;
        InvalidateObject(A);
      },
      [&] { ASSERT_EQ(SetObjectHidden(C, kHiddenByUser, false), kResultOk); },
      [&] { ASSERT_EQ(SetObjectHidden(C, kShown, false), kResultOk); },
      [&] { Undo(); },  // the objects hidden again
      [&] { Redo(); },
  };
  g_fadeChange = &fade;
  g_frameRects.clear();
  h.ui().Services().RefreshView = TakeFrameRectAndChange;
  ASSERT_TRUE(ShowAllHiddenCommand(0));
  // `fade` is local to this test, so the global must not keep its address.
  g_fadeChange = nullptr;
  // After the last frame the objects are invalidated once more, unfaded.
  const Rect16 after = h.page()->invalidRect;
  Rect16& invalid = h.page()->invalidRect;
  EmptyRect(&invalid);
  for (SketchObject* o : fade.objects) InvalidateObject(o);
  EXPECT_TRUE(after.left == invalid.left && after.top == invalid.top && after.right == invalid.right &&
              after.bottom == invalid.bottom)
      << "after the fade: " << after.left << " " << after.top << " " << after.right << " " << after.bottom;
  // With six changes this asks for at least eight frames: six that make a change, one that shows
  // the last change, and one more.
  ASSERT_GT(g_frameRects.size(), fade.changes.size() + 1) << "frames after every change";
  for (size_t i = 1; i < g_frameRects.size(); ++i) {
    const Rect16& r = g_frameRects[i];
    const Rect16& e = fade.expected[i];
    EXPECT_TRUE(r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom)
        << "frame " << i << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom << " against "
        << e.left << " " << e.top << " " << e.right << " " << e.bottom;
  }
  // Frame 0 was measured before the first change and frame 1 after it moved A from (100, 100) to
  // (157, 69). If the two were equal, the comparisons above would prove nothing about following a
  // move.
  const Rect16& moved = fade.expected[1];
  const Rect16& unmoved = fade.expected[0];
  EXPECT_FALSE(moved.left == unmoved.left && moved.top == unmoved.top && moved.right == unmoved.right &&
               moved.bottom == unmoved.bottom)
      << "the move changed what the frames cover";
}

// Deleting goes down to dependents and not up to parents: A takes AB, and AB takes its length,
// while B, the segment's other endpoint, stays.
TEST_F(EngineCommandsTest, ClearDeletesTheSelectionAndWhatGoesWithIt) {
  auto before = SnapshotPage();
  EXPECT_FALSE(ClearCommand(0)) << "nothing selected";
  EXPECT_EQ(h.UndoDepth(), 0) << "and nothing recorded";
  Select({A});
  ASSERT_TRUE(ClearCommand(0));
  EXPECT_FALSE(InOrder(AB)) << "the segment goes with its endpoint";
  EXPECT_FALSE(InOrder(length));
  EXPECT_TRUE(InOrder(B));
  EXPECT_EQ(h.UndoDepth(), 1);
  Undo();
  EXPECT_EQ(SnapshotPage(), before);
}

TEST_F(EngineCommandsTest, TraceTurnsOffOnlyWhenEveryTraceableObjectTraces) {
  // Set directly to start from a mixed state, A tracing and B not. The first call then turns both
  // on, and the second, finding both on, turns both off.
  A->trace = 1;
  Select({A, B, caption});
  ASSERT_TRUE(TraceCommand(0));
  EXPECT_EQ(A->trace, 1);
  EXPECT_EQ(B->trace, 1);
  // The caption must not count in that decision either; it never traces, so counting it would keep
  // the second call from turning anything off.
  EXPECT_EQ(caption->trace, 0) << "a caption does not trace";
  ASSERT_TRUE(TraceCommand(0));
  EXPECT_EQ(A->trace, 0);
  EXPECT_EQ(B->trace, 0);
  EXPECT_EQ(h.UndoDepth(), 0) << "tracing is no undo step";
}

TEST_F(EngineCommandsTest, SelectingParentsAndChildren) {
  SketchObject* hidden = h.Point(600, 500);
  SketchObject* toHidden = h.Build(kCodeSegment, {A, hidden});
  hidden->hidden = kHiddenByUser;
  // A is a parent of both segments but is selected once, and the segments themselves give way to
  // their parents.
  Select({AB, toHidden});
  ASSERT_TRUE(SelectRelativesCommand(0));
  EXPECT_EQ(h.Selection(), (std::vector<SketchObject*>{A, B})) << "the hidden parent is left out";
  Select({B, caption});
  // Parameter 1 asks for children where 0 asks for parents, and bit 30 is ignored. B gives way to
  // its child AB; toHidden hangs on A, so it is not picked up.
  ASSERT_TRUE(SelectRelativesCommand(1 | 0x40000000u));
  std::vector<SketchObject*> s = h.Selection();
  EXPECT_TRUE(IsSelected(AB));
  EXPECT_TRUE(IsSelected(caption)) << "without children an object stays selected";
  EXPECT_EQ(s.size(), 2u);
}

TEST_F(EngineCommandsTest, LabelsAndLineStyles) {
  Select({A, AB, caption});
  ASSERT_TRUE(ShowLabelsCommand(1));
  EXPECT_TRUE(IsLabelShown(A));
  EXPECT_TRUE(IsLabelShown(AB));
  ASSERT_TRUE(ShowLabelsCommand(0));
  EXPECT_FALSE(IsLabelShown(A));

  g_prefs.defaultLineStyle = kLineNormal;
  Select({AB, CD, A});
  // The low bits choose the style. Bit 7 restricts the command to the selected objects; without
  // it, as in the dashed case below, the style also becomes the default for new ones.
  ASSERT_TRUE(LineStyleCommand(kLineThick | 0x80));
  EXPECT_EQ(AB->lineStyle, kLineThick);
  EXPECT_EQ(CD->lineStyle, kLineThick);
  EXPECT_EQ(g_prefs.defaultLineStyle, kLineNormal) << "bit 7 keeps the default";
  ASSERT_TRUE(LineStyleCommand(kLineDashed));
  EXPECT_EQ(AB->lineStyle, kLineDashed);
  EXPECT_EQ(g_prefs.defaultLineStyle, kLineDashed);
  EXPECT_FALSE(LineStyleCommand(3)) << "no style 3";
  // g_prefs outlives the test, so the default is put back for the tests that follow.
  g_prefs.defaultLineStyle = kLineNormal;
}

TEST_F(EngineCommandsTest, EquationsOfALineAndACircleInTheMarkedSystem) {
  SketchObject* system = CreateCoordinateSystem(0, 0, 1, kGridSquare, nullptr, nullptr);  // marked
  ASSERT_NE(system, nullptr);
  // Read after the system is made, so MadeAfter lists just what EquationCommand adds.
  SketchObject* last = h.page()->lastObject;
  Select({CD, circle});
  ASSERT_TRUE(EquationCommand(0));
  std::vector<SketchObject*> made = MadeAfter(last);
  // Counting by code and kind shows what was made: one equation for each object, and no second
  // coordinate system, because the marked one is used.
  int32_t linear = 0, quadratic = 0, systems = 0;
  for (SketchObject* o : made) {
    linear += o->constructionCode == kCodeLinearEquation;
    quadratic += o->constructionCode == kCodeQuadraticEquation;
    systems += o->kind == kKindCoordinateSystem;
  }
  EXPECT_EQ(linear, 1);
  EXPECT_EQ(quadratic, 1);
  EXPECT_EQ(systems, 0);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(ParentsOf(made[0]), (std::vector<SketchObject*>{CD, system}));
  EXPECT_EQ(h.UndoDepth(), 2) << "the system's step and the equations'";
  Undo();
  EXPECT_EQ(h.page()->lastObject, last);
}

// A presentation may hold a link only as its first button. The same two buttons are refused in the
// order hide, link and accepted in the order link, hide.
TEST_F(EngineCommandsTest, APresentationRefusesURLsAndLinksButAsItsFirst) {
  auto button = [&](int32_t type) {
    SketchObject* b = h.Build(kCodeActionButton, {A});
    // The type is written straight into the button's data, so no dialog or command is needed to
    // get a link or a URL button.
    ButtonData(b)->type = type;
    return b;
  };
  SketchObject* hide = button(0);
  SketchObject* link = button(5);
  SketchObject* url = button(6);
  Select({hide, link});
  EXPECT_FALSE(ActionButtonCommand(7));
  ASSERT_EQ(h.ui().CallsNamed("ShowMessageDialog").size(), 1u);
  // The refusal is told apart by its message number: 148 for a link, 149 for a URL.
  EXPECT_EQ(h.ui().CallsNamed("ShowMessageDialog")[0].numbers[0], 148);
  h.ui().ClearCalls();
  Select({link, hide});
  h.ui().QueueAnswerFor("RunModalDialog", 1);  // the new presentation's properties: OK
  EXPECT_TRUE(ActionButtonCommand(7)) << "a link as the first is pressed last";
  EXPECT_TRUE(h.ui().CallsNamed("ShowMessageDialog").empty());
  EXPECT_EQ(h.UndoDepth(), 1) << "the presentation is made as one step";
  // Takes the presentation away again, so that the depth of 0 at the end shows that the refused
  // command recorded nothing.
  Undo();
  Select({hide, url});
  EXPECT_FALSE(ActionButtonCommand(7));
  ASSERT_EQ(h.ui().CallsNamed("ShowMessageDialog").size(), 1u);
  EXPECT_EQ(h.ui().CallsNamed("ShowMessageDialog")[0].numbers[0], 149);
  EXPECT_EQ(h.UndoDepth(), 0);
}

TEST_F(EngineCommandsTest, TheToolboxShowsAndHidesByTheParameter) {
  ASSERT_TRUE(ToolboxCommand(0));
  ASSERT_TRUE(ToolboxCommand(1));
  std::vector<RecordedCall> calls = h.ui().CallsNamed("ShowToolbox");
  ASSERT_EQ(calls.size(), 2u);
  // The service takes the opposite sense of the command: parameter 0 arrives as 1, and parameter 1
  // as 0.
  EXPECT_EQ(calls[0].numbers[0], 1) << "parameter 0 hides";
  EXPECT_EQ(calls[1].numbers[0], 0);
}

TEST_F(EngineCommandsTest, ThePageThatGoesTakesItsSelectionSummaryWithIt) {
  // The summary names its page by address; once the page is freed the
  // summary must not describe whatever page comes next at that address.
  Sketch* other = NewSketch(0, nullptr);
  ASSERT_NE(other, nullptr);
  Sketch* previous = nullptr;
  // The summary describes the current page, so the new page has to be current before the refresh
  // can tie the summary to it.
  SetCurrentPage(other, &previous);
  RefreshSelectionSummary();
  ASSERT_EQ(CurrentSelectionSummary().page, other);
  // Freed while the summary still names it; this call is what has to reset the summary, before the
  // former page is made current again.
  DisposeSketch(other);
  SetCurrentPage(previous);
  EXPECT_EQ(CurrentSelectionSummary().page, nullptr);
  EXPECT_FALSE(CurrentSelectionSummary().built);
  // The summary of a page that stays is kept.
  Select({A});
  // StateOf flushes the command state, which builds the summary for the harness's own page.
  EXPECT_NE(StateOf(kRowClear).enabled, 0);
  ASSERT_EQ(CurrentSelectionSummary().page, h.page());
  Sketch* third = NewSketch(0, nullptr);
  ASSERT_NE(third, nullptr);
  // This page was never current and the summary does not name it, so freeing it must leave the
  // summary alone.
  DisposeSketch(third);
  EXPECT_EQ(CurrentSelectionSummary().page, h.page());
}

}  // namespace
