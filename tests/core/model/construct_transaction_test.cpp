// Construction transactions: several creations as one undo step, and the
// complete rollback when a creation or the step fails.
#include <gtest/gtest.h>

#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_visibility.h"
#include "core/model/page_order.h"
#include "core/model/selection.h"
#include "core/undo/undo.h"
#include "tests/support/page_fixture.h"
#include "tests/support/undo_inspect.h"

namespace {

// What a transaction makes: per index a creation (or a failure).
struct Plan {
  std::vector<SketchObject* (*)(void*)> steps;
  std::vector<int32_t> undone;  // indexes the undo callback saw, in order
  SketchObject* a = nullptr;
  SketchObject* b = nullptr;
  SketchObject* made0 = nullptr;
};

SketchObject* Create(int32_t index, void* data, int32_t* status) {
  auto* plan = static_cast<Plan*>(data);
  SketchObject* o = plan->steps[index](data);
  if (index == 0) plan->made0 = o;
  *status = kCreationNew;
  return o;
}

void Undo(int32_t index, void* data, SketchObject* object, int32_t status) {
  static_cast<Plan*>(data)->undone.push_back(index);
  DeleteCreatedObject(index, data, object, status);
}

SketchObject* SegmentAB(void* data) {
  auto* plan = static_cast<Plan*>(data);
  return CreateObjectByCode(kCodeSegment, nullptr, MakeList({plan->a, plan->b}), 0, true, false, nullptr);
}
SketchObject* MidpointOfFirst(void* data) {
  auto* plan = static_cast<Plan*>(data);
  return CreateObjectByCode(kCodeMidpoint, nullptr, MakeList({plan->made0}), 0, true, false, nullptr);
}
SketchObject* Fail(void*) { return nullptr; }

class ConstructTransactionTest : public PageFixture {
 protected:
  void SetUp() override {
    plan_.a = FreePoint(0, 0);
    plan_.b = FreePoint(100, 0);
  }
  Plan plan_;
};

TEST_F(ConstructTransactionTest, CreationsBecomeOneStepAndTheSelection) {
  plan_.steps = {SegmentAB, MidpointOfFirst};
  SelectObject(plan_.a);
  int depth = UndoDepth(page());
  SketchObject* last = ConstructTransaction(true, false, 2, Create, Undo, &plan_, 2 * 14 - 2);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->constructionCode, kCodeMidpoint);
  EXPECT_TRUE(last->defined);  // new objects are recomputed at once
  ASSERT_EQ(UndoDepth(page()), depth + 1);
  const UndoRecord* step = page()->lastDoneUndo;
  EXPECT_EQ(step->storedCode, kUndoActionConstruct);
  EXPECT_EQ(step->typeWord, 26);
  auto entries = UndoEntriesOf(step);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, kUndoEntryCreated);
  EXPECT_EQ(entries[0].payload, (std::vector<uint32_t>{plan_.made0->handle, last->handle}));
  // The selection it replaced goes with the step, to be given back by Undo.
  EXPECT_EQ(entries[1].type, kUndoEntrySelectionBefore);
  EXPECT_EQ(entries[1].payload, (std::vector<uint32_t>{plan_.a->handle}));
  // The selection is the new objects (kinds that draw a selection: none here).
  EXPECT_FALSE(IsSelected(plan_.a));
  ExpectConsistent();
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(Selection(), (std::vector<SketchObject*>{plan_.a}));
}

TEST_F(ConstructTransactionTest, AFailedCreationTakesBackTheMadeOnesAndLeavesNoStep) {
  plan_.steps = {SegmentAB, Fail, MidpointOfFirst};
  uint32_t objects = OrderCount();
  int depth = UndoDepth(page());
  EXPECT_EQ(ConstructTransaction(false, false, 3, Create, Undo, &plan_, -1), nullptr);
  EXPECT_EQ(plan_.undone, std::vector<int32_t>{0});
  EXPECT_EQ(OrderCount(), objects);
  EXPECT_EQ(UndoDepth(page()), depth);
  ExpectConsistent();
}

TEST_F(ConstructTransactionTest, AFirstParentMadeInTheSameTransactionIsCreatedAndHidden) {
  // Object 1's first parent is object 0: it joins both the created and the
  // hidden lists, which are kept apart.
  plan_.steps = {SegmentAB, MidpointOfFirst};
  SketchObject* last = ConstructTransaction(false, true, 2, Create, Undo, &plan_, -1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(plan_.made0->hidden, kHiddenBySystem);
  EXPECT_EQ(plan_.a->hidden, kHiddenBySystem);  // the segment's first parent
  auto entries = UndoEntriesOf(page()->lastDoneUndo);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, kUndoEntryCreated);
  EXPECT_EQ(entries[0].payload, (std::vector<uint32_t>{plan_.made0->handle, last->handle}));
  EXPECT_EQ(entries[1].type, kUndoEntryHidden);
  EXPECT_EQ(entries[1].payload, (std::vector<uint32_t>{plan_.a->handle, plan_.made0->handle}));
  EXPECT_EQ(page()->hiddenCount, 0);  // system hiding is not counted
  ExpectConsistent();
}

TEST_F(ConstructTransactionTest, MemoryFailingAnywhereTakesEverythingBack) {
  // Every budget of successful allocations, up to the one that lets the
  // whole transaction through: each failure, the step's last among them,
  // leaves the page as it was.
  plan_.steps = {SegmentAB, MidpointOfFirst};
  SelectObject(plan_.b);
  uint32_t objects = OrderCount();
  int depth = UndoDepth(page());
  bool done = false;
  for (int64_t budget = 0; budget < 200 && !done; ++budget) {
    SketchObject* last;
    {
      ScopedAllocFaults faults({.succeedFirst = budget});
      last = ConstructTransaction(true, true, 2, Create, Undo, &plan_, -1);
    }
    if (last) {
      done = true;
      EXPECT_EQ(UndoDepth(page()), depth + 1);
      break;
    }
    EXPECT_EQ(OrderCount(), objects) << budget;
    EXPECT_EQ(UndoDepth(page()), depth) << budget;
    EXPECT_EQ(plan_.a->hidden, kShown) << budget;  // hidden parents shown again
    EXPECT_EQ(CheckPageInvariants(page()), "") << budget;
  }
  EXPECT_TRUE(done);
}

TEST_F(ConstructTransactionTest, OnlyReshownObjectsMakeAShowStepAndReusedOnesNone) {
  SketchObject* ab = Construct(kCodeSegment, {plan_.a, plan_.b});
  plan_.steps = {SegmentAB};
  int depth = UndoDepth(page());
  auto reuse = [](int32_t, void* data, int32_t* status) -> SketchObject* {
    auto* plan = static_cast<Plan*>(data);
    return CreateObjectByCode(kCodeSegment, nullptr, MakeList({plan->b, plan->a}), 0, true, false, status);
  };
  EXPECT_EQ(ConstructTransaction(false, false, 1, reuse, nullptr, &plan_, -1), ab);
  EXPECT_EQ(UndoDepth(page()), depth);
  SetObjectHidden(ab, kHiddenByUser, false);
  EXPECT_EQ(ConstructTransaction(false, false, 1, reuse, nullptr, &plan_, -1), ab);
  ASSERT_EQ(UndoDepth(page()), depth + 1);
  EXPECT_EQ(page()->lastDoneUndo->storedCode, kUndoActionShow);
  EXPECT_EQ(UndoEntriesOf(page()->lastDoneUndo)[0].type, kUndoEntryShown);
  // With -999 nothing is recorded.
  SetObjectHidden(ab, kHiddenByUser, false);
  EXPECT_EQ(ConstructTransaction(false, false, 1, reuse, nullptr, &plan_, kNoUndoStep), ab);
  EXPECT_EQ(UndoDepth(page()), depth + 1);
}

TEST_F(ConstructTransactionTest, HidingTheFirstParentsOfReusedObjectsIsAStepOfItsOwn) {
  // Everything is reused, but the segment's first parent is hidden: that
  // change gets a construction step, undone and redone like any other.
  SketchObject* ab = Construct(kCodeSegment, {plan_.a, plan_.b});
  plan_.steps = {SegmentAB};
  int depth = UndoDepth(page());
  auto reuse = [](int32_t, void* data, int32_t* status) -> SketchObject* {
    auto* plan = static_cast<Plan*>(data);
    return CreateObjectByCode(kCodeSegment, nullptr, MakeList({plan->a, plan->b}), 0, true, false, status);
  };
  EXPECT_EQ(ConstructTransaction(false, true, 1, reuse, nullptr, &plan_, -1), ab);
  EXPECT_EQ(plan_.a->hidden, kHiddenBySystem);
  ASSERT_EQ(UndoDepth(page()), depth + 1);
  EXPECT_EQ(page()->lastDoneUndo->storedCode, kUndoActionConstruct);
  auto entries = UndoEntriesOf(page()->lastDoneUndo);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, kUndoEntryHidden);
  EXPECT_EQ(entries[0].payload, std::vector<uint32_t>{plan_.a->handle});
  EXPECT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(plan_.a->hidden, kShown);
  EXPECT_EQ(UndoCommand(1), kResultOk);
  EXPECT_EQ(plan_.a->hidden, kHiddenBySystem);
  EXPECT_EQ(page()->hiddenCount, 0);
  ExpectConsistent();
}

TEST_F(ConstructTransactionTest, AnObjectShownAgainIsNotHiddenAgainAsAFirstParent) {
  // The hidden segment is reused (shown again) and is the first parent of
  // the new midpoint. Showing and hiding it in one step could not be undone
  // (the step's hide entry would show it again), so it stays shown; its own
  // first parent is hidden.
  SketchObject* ab = Construct(kCodeSegment, {plan_.a, plan_.b});
  SetObjectHidden(ab, kHiddenByUser, false);
  auto create = [](int32_t index, void* data, int32_t* status) -> SketchObject* {
    auto* plan = static_cast<Plan*>(data);
    if (index == 0) {
      plan->made0 = CreateObjectByCode(kCodeSegment, nullptr, MakeList({plan->a, plan->b}), 0, true, false, status);
      return plan->made0;
    }
    return CreateObjectByCode(kCodeMidpoint, nullptr, MakeList({plan->made0}), 0, true, false, status);
  };
  SketchObject* m = ConstructTransaction(false, true, 2, create, nullptr, &plan_, -1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(plan_.made0, ab);
  EXPECT_EQ(ab->hidden, kShown);
  EXPECT_EQ(plan_.a->hidden, kHiddenBySystem);
  auto entries = UndoEntriesOf(page()->lastDoneUndo);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].type, kUndoEntryShown);
  EXPECT_EQ(entries[1].payload, std::vector<uint32_t>{ab->handle});
  EXPECT_EQ(entries[2].type, kUndoEntryHidden);
  EXPECT_EQ(entries[2].payload, std::vector<uint32_t>{plan_.a->handle});
  EXPECT_EQ(UndoCommand(0), kResultOk);  // as before the step
  EXPECT_EQ(ab->hidden, kHiddenByUser);
  EXPECT_EQ(plan_.a->hidden, kShown);
  EXPECT_FALSE(InOrder(m));
  EXPECT_EQ(UndoCommand(1), kResultOk);  // as after it
  EXPECT_EQ(ab->hidden, kShown);
  EXPECT_EQ(plan_.a->hidden, kHiddenBySystem);
  EXPECT_TRUE(InOrder(m));
  ExpectConsistent();
}

SketchObject* MidpointWithCentre(int32_t index, void* data, int32_t* status) {
  auto* plan = static_cast<Plan*>(data);
  if (index == 1) return nullptr;
  if (!GetMarkedCenter(kCentreForRotation)) return nullptr;
  return CreateObjectByCode(kCodeMidpoint, nullptr, MakeList({plan->made0}), 0, true, false, status);
}

TEST_F(ConstructTransactionTest, ACentreMadeInsideATransactionJoinsItsStepAndItsRollback) {
  Sketch* empty = NewSketch(0, nullptr);
  {
    ScopedCurrentPage current(empty);
    Plan plan;
    // A segment without parents: no point on the page, so the centre is made.
    plan.made0 = CreateObjectByCode(kCodeSegment, nullptr, 0, 0, true, false, nullptr);
    SketchObject* last = ConstructTransaction(false, false, 1, MidpointWithCentre, nullptr, &plan, -1);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(UndoDepth(empty), 1);
    SketchObject* centre = empty->marks.slot[kSlotCentre].object;
    ASSERT_NE(centre, nullptr);
    auto step = UndoEntriesOf(empty->lastDoneUndo);
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(step[0].type, kUndoEntryCreated);
    EXPECT_EQ(step[0].payload, (std::vector<uint32_t>{last->handle, centre->handle}));

    // Failing after the centre was made takes it back too.
    DeleteObject(centre, true, true);
    uint32_t count = OrderCount();
    EXPECT_EQ(ConstructTransaction(false, false, 2, MidpointWithCentre, nullptr, &plan, -1), nullptr);
    EXPECT_EQ(OrderCount(), count);
    EXPECT_EQ(empty->marks.slot[kSlotCentre].object, nullptr);
    EXPECT_EQ(UndoDepth(empty), 1);
    EXPECT_EQ(CheckPageInvariants(empty), "");
  }
  DisposeSketch(empty);
}

}  // namespace
