// Undo and redo of what happens to a page's objects: creation, deletion with
// the deletion rules, hiding and showing, selections and the motion state;
// and a property test of random steps undone and redone whole.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_order.h"
#include "core/model/selection.h"
#include "core/model/transfer_context.h"
#include "core/undo/undo.h"
#include "kinds/geometry/points.h"
#include "tests/support/page_fixture.h"
#include "tests/support/undo_steps.h"

namespace {

// Each test starts on the activated current page and ends with a consistency check of the page,
// whatever steps it took.
class UndoObjects : public PageFixture {
 protected:
  void SetUp() override {
    ActivateCurrentPage();
    InstallPointGeometryStream();
  }
  void TearDown() override { ExpectConsistent(); }
};

TEST_F(UndoObjects, UndoWithoutARecordClearsOnlyTheSelection) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* s = Construct(kCodeSegment, {a, b});
  SelectObject(s);
  std::vector<SketchObject*> order = Order();
  // The two calls take opposite arguments: ReplayUndoRecord(1) undoes and (0) redoes, while
  // UndoCommand(0) undoes and (1) redoes.
  EXPECT_EQ(ReplayUndoRecord(1), kResultDataMissing);
  EXPECT_EQ(UndoCommand(0), kResultDataMissing);
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(Order(), order);
  EXPECT_EQ(PositionOf(b).x, 10);
}

TEST_F(UndoObjects, DeletingAUnitPointTakesItsLoneOriginAlong) {
  SketchObject* keep = FreePoint(5, 5);
  SketchObject* origin = FreePoint(0, 0);
  SketchObject* unit = Construct(kCodeUnitPointX, {origin});
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(ConstructionDeletionRule(kCodeUnitPointX), kDeleteAxisUnitPoint);
  // Only the unit point is named. Its origin has no other child, so the deletion rule takes it
  // too, while the unrelated point stays.
  ASSERT_EQ(DeleteWithUndo({unit}), kResultOk);
  EXPECT_EQ(Order(), std::vector<SketchObject*>{keep});
  ExpectConsistent();

  EXPECT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(Order(), (std::vector<SketchObject*>{keep, origin, unit}));  // at the end, parent first
  EXPECT_EQ(Selection(), (std::vector<SketchObject*>{origin, unit}));    // most recent first
  ExpectConsistent();
  char text[256] = "撤销 ^A^B ^C(&U)";
  ReplayUndoRecord(0);
  EXPECT_EQ(Order(), std::vector<SketchObject*>{keep});
  // 50 asks for the text of the step that would be undone. The replay before it redid the
  // deletion, so that is the last step done again.
  UndoMenuText(text, sizeof text, 50);
  EXPECT_STREQ(text, "撤销 删除 点(&U)");
}

TEST_F(UndoObjects, AParentWithOtherChildrenStays) {
  SketchObject* origin = FreePoint(0, 0);
  SketchObject* unitX = Construct(kCodeUnitPointX, {origin});
  SketchObject* unitY = Construct(kCodeUnitPointY, {origin});
  // unitY still depends on the origin, so the rule that removed a lone origin does not apply here.
  ASSERT_EQ(DeleteWithUndo({unitX}), kResultOk);
  EXPECT_EQ(Order(), (std::vector<SketchObject*>{origin, unitY}));
  ASSERT_EQ(DeleteWithUndo({origin}), kResultOk);  // its dependents go with it
  EXPECT_TRUE(Order().empty());
  EXPECT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(Order(), (std::vector<SketchObject*>{origin, unitY}));
  EXPECT_EQ(UndoCommand(0), kResultOk);
  // Objects put back go to the end of the order, so unitX now follows unitY although it was built
  // first.
  EXPECT_EQ(Order(), (std::vector<SketchObject*>{origin, unitY, unitX}));
}

TEST_F(UndoObjects, AListChangeNamesItsObjectsType) {
  SketchObject* p = FreePoint(0, 0);
  // RecordListChange walks the objects through scratchLink, so the last one must hold null.
  p->scratchLink = nullptr;
  UndoSpec spec{kUndoActionConstruct, kUndoTypeFromSelection, 0, nullptr};
  ASSERT_EQ(RecordListChange(&spec, p, false), kResultOk);
  char text[256] = "撤销 ^A^B ^C(&U)";
  UndoMenuText(text, sizeof text, 50);
  EXPECT_STREQ(text, "撤销 构造 点(&U)");
  // The type word is twice the type, less 2 for one object and less 1 for several: type 4 gives 6
  // for one point and 7 for points.
  EXPECT_EQ(PageLastDone(page())->typeWord, 2 * 4 - 2);  // a point
  SketchObject* q = FreePoint(1, 1);
  SketchObject* r = FreePoint(2, 2);
  p->scratchLink = q;
  q->scratchLink = r;
  r->scratchLink = nullptr;
  ASSERT_EQ(RecordListChange(&spec, p, false), kResultOk);
  EXPECT_EQ(PageLastDone(page())->typeWord, 2 * 4 - 1);  // points
  // A step named by the selection's type: one point, then points and a segment.
  SelectObject(q);
  uint32_t* cursor;
  UndoRecord* record = NewUndoRecord(&spec, 0, 0, &cursor);
  EXPECT_EQ(record->typeWord, 2 * 4 - 2);
  // The record was never pushed, so no page owns it and the test frees it itself.
  EngineFree(record);
  SelectObject(Construct(kCodeSegment, {q, r}));
  record = NewUndoRecord(&spec, 0, 0, &cursor);
  EXPECT_EQ(record->typeWord, 2 * 2 - 1);  // a point and a segment: the nearest common type is 2
  EngineFree(record);
}

TEST_F(UndoObjects, CreationIsUndoneAndRedone) {
  // The last argument records the creation, so this test has four steps to undo: a, b, s and m.
  SketchObject* a = FreePoint(0, 0, true);
  SketchObject* b = FreePoint(10, 0, true);
  SketchObject* s = Construct(kCodeSegment, {a, b}, {}, true);
  SketchObject* m = Construct(kCodeMidpoint, {s}, {}, true);
  ASSERT_NE(m, nullptr);
  SelectObject(m);
  EXPECT_EQ(UndoCommand(0), kResultOk);  // the midpoint goes; its parent is selected
  EXPECT_EQ(Order(), (std::vector<SketchObject*>{a, b, s}));
  EXPECT_EQ(Selection(), std::vector<SketchObject*>{s});
  EXPECT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(Order(), (std::vector<SketchObject*>{a, b}));
  EXPECT_EQ(UndoCommand(1), kResultOk);
  EXPECT_EQ(UndoCommand(1), kResultOk);
  EXPECT_EQ(Order(), (std::vector<SketchObject*>{a, b, s, m}));
  EXPECT_EQ(PositionOf(m).x, 5);
  // A new step after two undos frees the undone creations.
  int64_t blocks = EngineLiveBlocks();
  UndoCommand(0);
  UndoCommand(0);
  FreePoint(1, 1, true);
  // The undone segment and midpoint are freed when the new point is recorded. That releases more
  // blocks than the one new point and its record take.
  EXPECT_LT(EngineLiveBlocks(), blocks);
  // Left are a, b and the new point.
  EXPECT_EQ(Order().size(), 3u);
}

TEST_F(UndoObjects, HidingIsUndoneWithTheShownSelected) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SelectObject(a);
  SelectObject(b);
  ASSERT_EQ(HideSelectionWithUndo(), kResultOk);
  EXPECT_EQ(a->hidden, kHiddenByUser);
  EXPECT_EQ(page()->hiddenCount, 2);
  EXPECT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(a->hidden, kShown);
  EXPECT_EQ(b->hidden, kShown);
  // Undoing the hiding selects the objects it shows again, here both points.
  EXPECT_EQ(Selection().size(), 2u);
  EXPECT_EQ(UndoCommand(1), kResultOk);
  EXPECT_EQ(b->hidden, kHiddenByUser);
  EXPECT_EQ(page()->hiddenCount, 2);
}

TEST_F(UndoObjects, ADragIsUndoneAndRedoneWithItsDependents) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* s = Construct(kCodeSegment, {a, b});
  SketchObject* m = Construct(kCodeMidpoint, {s});
  ASSERT_EQ(DragWithUndo({a}, 20, 40), kResultOk);
  // The midpoint is recomputed from its parents: with a at (20, 40) and b at (10, 0) it lies at
  // (15, 20).
  EXPECT_EQ(PositionOf(m).x, 15);
  EXPECT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(PositionOf(a).x, 0);
  EXPECT_EQ(PositionOf(m).x, 5);
  EXPECT_EQ(UndoCommand(1), kResultOk);
  EXPECT_EQ(PositionOf(a).y, 40);
  EXPECT_EQ(PositionOf(m).y, 20);
}

// An entry that always fails, after the objects were put back.
ResultCode Refuse(int32_t, uint32_t*, uint32_t, uint32_t*, uint32_t) { return kResultOutOfMemory; }

TEST_F(UndoObjects, AFailedReplayTakesBackTheObjectsItPutBack) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* s = Construct(kCodeSegment, {a, b});
  SketchObject* m = Construct(kCodeMidpoint, {s});
  DeselectAll();
  SketchObject *head = nullptr, *tail = nullptr;
  ASSERT_EQ(CollectDeletion(s, &head, &tail), kResultOk);
  // The chain runs from dependents to parents: the midpoint comes first and the segment asked for
  // comes last.
  EXPECT_EQ(head, m);
  EXPECT_EQ(tail, s);
  UndoSpec spec{kUndoActionDelete, 27, 0, nullptr};
  uint32_t* cursor;
  // Two entries with 8 payload bytes: one holds the two 4-byte object handles, the other is empty.
  UndoRecord* record = NewUndoRecord(&spec, 2, 8, &cursor);
  AppendUndoObjectChain(&cursor, 2, head, kUndoEntryDeleted);
  // Entries are applied in stored order, so the refusing entry has to come second. The objects are
  // then already back when it fails, and the roll-back has something to undo.
  AppendUndoWord(&cursor, kUndoEntryLocusRange, 0);
  ASSERT_EQ(PushUndoRecord(record, false), kResultOk);
  UndoEntryOps refuse{Refuse, nullptr};
  RegisterUndoEntryOps(kUndoEntryLocusRange, &refuse);
  // Taken after the deletion, so the failed undo must lead back to a page without s and m.
  std::map<ObjectHandle, std::string> before = SnapshotPage();
  EXPECT_EQ(ReplayUndoRecord(1), kResultOutOfMemory);
  EXPECT_EQ(SnapshotPage(), before);
  EXPECT_FALSE(InOrder(s));
  EXPECT_EQ(ListCount(a->children), 0u);
  ExpectConsistent();
  RegisterUndoEntryOps(kUndoEntryLocusRange, nullptr);
  // The failure left the record in its place and fit for replay. With the refusing owner gone, the
  // same record now goes through and puts the segment before its midpoint.
  EXPECT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(Order(), (std::vector<SketchObject*>{a, b, s, m}));
}

TEST_F(UndoObjects, AnObjectWhoseParentIsGoneIsNotPutBack) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* s = Construct(kCodeSegment, {a, b});
  ASSERT_EQ(DeleteWithUndo({s}), kResultOk);
  DetachObject(b, kDetachDeleted);  // taken off by a step that recorded nothing
  std::map<ObjectHandle, std::string> before = SnapshotPage();
  // The segment needs both parents. The point a is found and linked, b is missing, and the whole
  // replay is refused.
  EXPECT_EQ(ReplayUndoRecord(1), kResultDataMissing);
  EXPECT_EQ(SnapshotPage(), before);
  EXPECT_EQ(ListCount(a->children), 0u);  // the link to the first parent was taken back
  ASSERT_EQ(ReinsertObject(b), kResultOk);
  // The refused record was not used up, so it works once its missing parent is back.
  EXPECT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_TRUE(InOrder(s));
}

TEST_F(UndoObjects, RandomStepsUndoneAndRedoneGiveBackEveryState) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // states[0] is the page before any step and states[k] the page after the k-th recorded one.
    std::vector<std::map<ObjectHandle, std::string>> states = {SnapshotPage()};
    for (int step = 0; step < 60; ++step) {
      // Steps that record nothing add no state, which keeps one state for each undo record. If
      // such a step changed the page all the same, a later comparison would fail.
      if (RandomStepWithUndo(random)) states.push_back(SnapshotPage());
      ExpectConsistent();
    }
    for (size_t k = states.size() - 1; k > 0; --k) {
      ASSERT_EQ(UndoCommand(0), kResultOk) << k;
      ASSERT_EQ(SnapshotPage(), states[k - 1]) << "undoing step " << k;
      ExpectConsistent();
    }
    // With as many undos as recorded steps, nothing may be left over.
    EXPECT_EQ(UndoCommand(0), kResultDataMissing);
    for (size_t k = 1; k < states.size(); ++k) {
      ASSERT_EQ(UndoCommand(1), kResultOk) << k;
      ASSERT_EQ(SnapshotPage(), states[k]) << "redoing step " << k;
      ExpectConsistent();
    }
    // The next seed needs an empty history as well, or its own check for nothing left to undo
    // would find this seed's records.
    ClearPage();
  }
}

}  // namespace
