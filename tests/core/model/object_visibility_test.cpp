// Hiding, showing and deleting objects: the hidden count on every
// transition, the undo steps, and deletion's order and preconditions.
#include <gtest/gtest.h>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/commands/command_state.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_visibility.h"
#include "core/model/page_order.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/undo/undo.h"
#include "kinds/geometry/points.h"
#include "tests/support/page_fixture.h"
#include "tests/support/undo_inspect.h"
#include "text/labels/auto_labels.h"

namespace {

// Builds small pages through the fixture, hides, shows or deletes their objects, and compares the
// page's bookkeeping with expected values: hidden count, undo records, marks, rings, selection and
// live allocations. The last argument of SetObjectHidden and ChangeObjectHidden asks for an undo
// step, so tests that look only at state pass false. Several tests end with ExpectConsistent,
// which checks the page as a whole.
class ObjectVisibilityTest : public PageFixture {};

TEST_F(ObjectVisibilityTest, TheHiddenCountFollowsEveryTransitionIntoOrOutOfStateOne) {
  SketchObject* p = FreePoint(0, 0);
  struct Step {
    int32_t state;
    int32_t count;
  };
  // Each row starts from the state the row before it left. Only kHiddenByUser adds to the count:
  // setting it twice keeps 1, going on to kHiddenBySystem gives 0, and the unnamed states 2 and 3
  // give 0 as well.
  const Step steps[] = {{kHiddenByUser, 1}, {kHiddenByUser, 1}, {kHiddenBySystem, 0}, {kShown, 0},
                        {kHiddenBySystem, 0}, {kHiddenByUser, 1}, {kShown, 0}, {2, 0}, {kHiddenByUser, 1}, {3, 0}};
  for (const Step& s : steps) {
    ASSERT_EQ(SetObjectHidden(p, s.state, false), kResultOk);
    EXPECT_EQ(page()->hiddenCount, s.count) << "state " << s.state;
    ExpectConsistent();
  }
  // An object leaving the order takes its count with it, and brings it back.
  SetObjectHidden(p, kHiddenByUser, false);
  RemoveFromOrder(p);
  EXPECT_EQ(page()->hiddenCount, 0);
  SetObjectHidden(p, kShown, false);  // outside the order: only the state
  // Hidden while off the page, so the count stays 0 now and InsertInOrder has to add the 1 from
  // the stored state.
  SetObjectHidden(p, kHiddenByUser, false);
  EXPECT_EQ(page()->hiddenCount, 0);
  InsertInOrder(p, NotLinked());
  EXPECT_EQ(page()->hiddenCount, 1);
  ExpectConsistent();
}

TEST_F(ObjectVisibilityTest, HidingTwiceWithChangeCountsOnceAndRecordsOneStep) {
  SketchObject* p = FreePoint(0, 0);
  int depth = UndoDepth(page());
  EXPECT_EQ(ChangeObjectHidden(p, kHiddenByUser, true), kResultOk);
  EXPECT_EQ(ChangeObjectHidden(p, kHiddenByUser, true), kResultOk);
  EXPECT_EQ(page()->hiddenCount, 1);
  ASSERT_EQ(UndoDepth(page()), depth + 1);
  EXPECT_EQ(page()->lastDoneUndo->storedCode, kUndoActionHide);
  // The expected word is computed from the object's type; a type of 5 would give 8.
  EXPECT_EQ(page()->lastDoneUndo->typeWord, 2 * p->type - 2);
  auto entries = UndoEntriesOf(page()->lastDoneUndo);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, kUndoEntryHidden);
  EXPECT_EQ(entries[0].payload, std::vector<uint32_t>{p->handle});
  EXPECT_EQ(ChangeObjectHidden(p, kShown, true), kResultOk);
  EXPECT_EQ(page()->lastDoneUndo->storedCode, kUndoActionShow);
  EXPECT_EQ(UndoEntriesOf(page()->lastDoneUndo)[0].type, kUndoEntryShown);
}

TEST_F(ObjectVisibilityTest, AStepThatCannotBeMadeChangesNothing) {
  SketchObject* p = FreePoint(0, 0);
  // Allocations fail from here on, so the undo step cannot be recorded. Hiding anyway would leave
  // a change that undo could not take back.
  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_EQ(SetObjectHidden(p, kHiddenByUser, true), kResultOutOfMemory);
  EXPECT_EQ(p->hidden, kShown);
  EXPECT_EQ(page()->hiddenCount, 0);
}

TEST_F(ObjectVisibilityTest, ShowingRecomputesAndInvalidatesBothAreas) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(100, 0);
  SketchObject* s = Construct(kCodeSegment, {a, b});
  SketchObject* m = Construct(kCodeMidpoint, {s});
  SetObjectHidden(m, kHiddenByUser, false);
  // Only the segment is recomputed after b moves to (100, 100). Its middle is now (50, 50), and
  // the hidden midpoint is left for SetObjectHidden to bring up to date.
  SetPointValue(b, 100, 100, 1, nullptr, 0);
  RecomputeObject(s, nullptr, false);
  EmptyRect(&page()->invalidRect);
  ActivateCurrentPage();
  ClearStaleCommandGroups();
  SetObjectHidden(m, kShown, false);
  EXPECT_DOUBLE_EQ(PositionOf(m).y, 50);
  // A point's bounds start 3 above its position, and 50 - 3 = 47.
  EXPECT_EQ(page()->invalidRect.top, 47);  // the new area (the hidden one had none)
  EXPECT_TRUE(StaleCommandGroups() & (1u << 12));
  // A tool given is not recomputed when shown.
  SetObjectHidden(m, kHiddenByUser, false);
  SetPointValue(b, 100, 0, 1, nullptr, 0);
  RecomputeObject(s, nullptr, false);
  // With b back at y 0 a recompute would put the midpoint at y 0, so the old 50 shows that none
  // ran.
  m->givenIndex = 0;
  SetObjectHidden(m, kShown, false);
  EXPECT_DOUBLE_EQ(PositionOf(m).y, 50);
  m->givenIndex = -1;
}

TEST_F(ObjectVisibilityTest, DeletingUnlinksEverythingAndReleasesTheHandle) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* s = Construct(kCodeSegment, {a, b});
  StoreLabelText(s, "a long label");
  SetObjectHidden(s, kHiddenByUser, false);
  MarkObject(kSlotMirror, s, 0);
  MarkObject(kSetRelabel, s, 0);
  // Copied before the deletion, since s must not be read once its record is released.
  ObjectHandle handle = s->handle;
  int64_t blocks = EngineLiveBlocks();
  ASSERT_TRUE(DeleteObject(s, true, true));
  EXPECT_EQ(ObjectFromHandle(handle), nullptr);
  EXPECT_EQ(EngineLiveBlocks(), blocks - 2);  // the record and its label
  EXPECT_EQ(ListCount(a->children), 0u);
  EXPECT_EQ(page()->hiddenCount, 0);
  EXPECT_EQ(page()->marks.slot[kSlotMirror].object, nullptr);
  EXPECT_EQ(MarkCount(kSetRelabel), 0);
  // The segment was the sole member of ring 6, so the ring's head becomes null.
  EXPECT_EQ(page()->categoryRings[6], nullptr);
  ExpectConsistent();
}

TEST_F(ObjectVisibilityTest, DeletingAParentWithDependentsIsRefused) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* s = Construct(kCodeSegment, {a, FreePoint(10, 0)});
#ifdef NDEBUG
  EXPECT_FALSE(DeleteObject(a, true, true));
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Debug builds end the process with a message naming the dependents instead of returning false.
  // The death test makes the call in a child process, so the page here stays intact for the checks
  // below.
  EXPECT_DEATH(DeleteObject(a, true, true), "dependents");
#endif
  EXPECT_EQ(FirstParent(s), a);
  ExpectConsistent();
}

TEST_F(ObjectVisibilityTest, DeletingASelectedObjectDeselectsItFirst) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(1, 0);
  SelectObject(a);
  SelectObject(b);
#ifdef NDEBUG
  // Release builds take b off the selection during the deletion, which leaves a at the head; debug
  // builds demand that the caller deselects first.
  EXPECT_TRUE(DeleteObject(b, true, true));
  EXPECT_EQ(page()->selectionHead, a);
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(DeleteObject(b, true, true), "deselect");
#endif
  ExpectConsistent();
}

TEST_F(ObjectVisibilityTest, APageWithSelectedMarkedHiddenObjectsIsDisposedOf) {
  for (int i = 0; i < 8; ++i) FreePoint(i, i);  // the handle table has room for what follows
  int64_t blocks = EngineLiveBlocks();
  uint32_t handles = LiveObjectHandles();
  Sketch* other = NewSketch(0, nullptr);
  {
    ScopedCurrentPage current(other);
    SketchObject* a = FreePoint(0, 0);
    SketchObject* b = FreePoint(5, 5);
    // The final true records undo steps, so the disposal has those to free besides the objects,
    // marks, selection and label.
    SketchObject* s = Construct(kCodeSegment, {a, b}, {}, true);
    Construct(kCodeMidpoint, {s}, {}, true);
    SelectObject(s);
    SelectObject(a);
    MarkObject(kSlotCentre, a, 0);
    MarkObject(kSetIteration, b, 0);
    SetObjectHidden(b, kHiddenByUser, true);
    StoreLabelText(b, "a point with a long name");
  }
  DisposeSketch(other);
  EXPECT_EQ(EngineLiveBlocks(), blocks);
  EXPECT_EQ(LiveObjectHandles(), handles);
  EXPECT_EQ(CurrentPage(), page());
}

}  // namespace
