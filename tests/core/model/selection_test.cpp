// The selection: its order, snapshots, chains, the counter and the
// last-selected slots.
#include <gtest/gtest.h>

#include <vector>

#include "core/base/engine_memory.h"
#include "core/commands/command_state.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "tests/support/test_constructions.h"
#include "tests/support/page_fixture.h"

namespace {

class SelectionTest : public PageFixture {
 protected:
  void SetUp() override {
    a_ = FreePoint(0, 0);
    b_ = FreePoint(10, 0);
    c_ = FreePoint(20, 0);
  }
  std::vector<uint32_t> Items(HandleList list) {
    auto span = ListSpan(list);
    return {span.begin(), span.end()};
  }
  SketchObject *a_, *b_, *c_;
};

TEST_F(SelectionTest, SnapshotsAreOldestFirstAndChainsNewestFirst) {
  SelectObject(a_);
  SelectObject(b_);
  EXPECT_EQ(SelectObject(c_), 10);  // the category
  uint32_t count = 0;
  HandleList list = 0;
  // The last argument asks for spare room: three selected objects plus 2 give the capacity of 5
  // checked below, while the count stays 3.
  ASSERT_TRUE(SnapshotSelection(&count, &list, 2));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(Items(list), (std::vector<uint32_t>{a_->handle, b_->handle, c_->handle}));
  uint32_t capacity = 0;
  ListCount(list, &capacity);
  EXPECT_EQ(capacity, 5u);
  ListFree(&list);
  EXPECT_EQ(ChainSelection(), c_);
  EXPECT_EQ(c_->scratchLink, b_);
  EXPECT_EQ(b_->scratchLink, a_);
  EXPECT_EQ(a_->scratchLink, nullptr);
  // Walks the chain c_, b_, a_ through scratchLink and fills the list from the other end, so it
  // comes out oldest first like the direct snapshot.
  ASSERT_TRUE(SnapshotChainReversed(c_, &count, &list, 0));
  EXPECT_EQ(Items(list), (std::vector<uint32_t>{a_->handle, b_->handle, c_->handle}));
  ListFree(&list);
}

TEST_F(SelectionTest, AnEmptySnapshotWithoutSpareRoomMakesNoList) {
  // Both outputs start nonzero, so the zeros below prove that the call writes them even when it
  // makes no list.
  uint32_t count = 7;
  HandleList list = 99;
  EXPECT_TRUE(SnapshotSelection(&count, &list, 0));
  EXPECT_EQ(list, 0u);
  EXPECT_EQ(count, 0u);
  SelectObject(a_);
  ScopedAllocFaults faults({.exhausted = true});
  // The pool has room for a small list; only a list beyond it fails.
  EXPECT_FALSE(SnapshotSelection(&count, &list, 60000));
  EXPECT_EQ(list, 0u);
}

// The counter is read once a_ is selected. Repeating that selection or deselecting an unselected
// object leaves it alone; selecting b_ and c_ and deselecting b_ add 3. DeselectAll adds 1 however
// many objects it drops, here two, and nothing when the selection is already empty.
TEST_F(SelectionTest, TheCounterRisesOnChangesOnly) {
  SelectObject(a_);
  int32_t counter = page()->selectionCounter;
  SelectObject(a_);
  EXPECT_EQ(page()->selectionCounter, counter);
  DeselectObject(b_);  // not selected: nothing happens
  EXPECT_EQ(page()->selectionCounter, counter);
  EXPECT_EQ(page()->selectionHead, a_);
  SelectObject(b_);
  SelectObject(c_);
  DeselectObject(b_);  // from the middle
  EXPECT_EQ(page()->selectionCounter, counter + 3);
  // selectionLink runs from newer to older, c_ to b_ to a_, so taking out b_ must join c_ to a_.
  // The removed object's link must then read as not linked, or it would still pass for selected.
  EXPECT_EQ(c_->selectionLink, a_);
  EXPECT_TRUE(IsNotLinked(b_->selectionLink));
  DeselectAll();
  EXPECT_EQ(page()->selectionCounter, counter + 4);
  EXPECT_EQ(page()->selectionHead, nullptr);
  EXPECT_EQ(page()->lastSelected[10], nullptr);
  DeselectAll();
  EXPECT_EQ(page()->selectionCounter, counter + 4);
  ExpectConsistent();
}

TEST_F(SelectionTest, SelectionGroupsGoStaleOnTheFrontPageOnly) {
  SelectObject(a_);
  EXPECT_EQ(StaleCommandGroups(), 0u);
  ActivateCurrentPage();
  // Activation marks command groups stale itself, so they are cleared first; what remains
  // afterwards comes from selecting b_ alone.
  ClearStaleCommandGroups();
  SelectObject(b_);
  // Bit n stands for group n, so the expected mask names groups 1, 7, 8 and 14.
  EXPECT_EQ(StaleCommandGroups(), (1u << 1) | (1u << 7) | (1u << 8) | (1u << 14));
  EXPECT_EQ(page()->lastSelected[10], b_);
}

TEST_F(SelectionTest, AListIsChainedInItsOrder) {
  HandleList list = MakeList({c_, a_, b_});
  EXPECT_EQ(ChainList(list), c_);
  EXPECT_EQ(c_->scratchLink, a_);
  EXPECT_EQ(a_->scratchLink, b_);
  EXPECT_EQ(b_->scratchLink, nullptr);
  EXPECT_EQ(ChainList(0), nullptr);
  ListFree(&list);
}

/* Select All as SelectObject of each object in order that passes its tests: the reference. */
uint32_t SelectAllOneByOne(int32_t type) {
  uint32_t selected = 0;
  for (SketchObject* o = CurrentPage()->firstObject; o; o = o->orderNext) {
    // Objects already selected are passed over, so the result counts new selections only and a
    // second call with the same type returns 0.
    if (IsSelected(o) || !o->defined || o->hidden != kShown || !o->selectable || !TypeIsA(o->type, type)) continue;
    // Type 33 objects can also pass the test for type 12, but a request for 12 leaves them out.
    // Requests for other types do not exclude them.
    if (type == 12 && TypeIsA(o->type, 33)) continue;
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (!kind || ObjectCategory(o) == 0) continue;
    SelectObject(o);
    ++selected;
  }
  return selected;
}

// Everything observable that one way of selecting leaves behind, so that two ways can be compared
// as a whole. The counter is kept as a rise because the two passes start from different counter
// values.
struct SelectAllOutcome {
  uint32_t count;
  std::vector<SketchObject*> selection;
  std::vector<SketchObject*> last;
  int32_t counterRise;
  uint32_t staleGroups;
  Rect16 invalid;
  bool operator==(const SelectAllOutcome& o) const {
    return count == o.count && selection == o.selection && last == o.last && counterRise == o.counterRise &&
           staleGroups == o.staleGroups && invalid.left == o.invalid.left && invalid.top == o.invalid.top &&
           invalid.right == o.invalid.right && invalid.bottom == o.invalid.bottom;
  }
};

TEST_F(SelectionTest, SelectAllEndsAsSelectingEachObjectInTurn) {
  // Points, segments and midpoints; one point hidden, one not selectable,
  // one selected beforehand, and a second selection of the same type.
  std::vector<SketchObject*> points{a_, b_, c_};
  // Each new point is joined to the one before it, so the segments form a path starting at c_.
  // Every third step adds a midpoint and every fifth a line, 14 and 8 in all, which mixes several
  // types in the object order.
  for (int i = 0; i < 40; ++i) {
    SketchObject* p = FreePoint(30 + 7 * i, (i * 37) % 90);
    SketchObject* s = Construct(kCodeSegment, {points.back(), p});
    if (i % 3 == 0) Construct(kCodeMidpoint, {s});
    if (i % 5 == 0) Construct(kCodeLine, {points.front(), p});
    points.push_back(p);
  }
  ASSERT_EQ(SetObjectHidden(points[5], kHiddenByUser, false), kResultOk);
  points[9]->selectable = 0;
  // The page has to be in front, because selecting on another page marks no command groups and
  // staleGroups would compare equal without testing anything.
  ActivateCurrentPage();
  // The object following points[3] in order is the segment built from it in the first step, so the
  // type number is read from there.
  const int32_t segment = points[3]->orderNext->type;
  for (int32_t type : {4, 12, segment, 1}) {
    SCOPED_TRACE(type);
    SelectAllOutcome outcome[2];
    // Pass 0 runs the reference loop and pass 1 the function under test, both from the same
    // starting selection.
    for (int pass = 0; pass < 2; ++pass) {
      DeselectAll();
      SelectObject(points[20]);
      // The stale groups and the invalid area are cleared after the deselection and the
      // preselection, which would otherwise leave their own marks in the outcome.
      ClearStaleCommandGroups();
      EmptyRect(&page()->invalidRect);
      const int32_t counter = page()->selectionCounter;
      SelectAllOutcome& o = outcome[pass];
      o.count = pass == 0 ? SelectAllOneByOne(type) : SelectAllOfType(type);
      // The repeated call should add 0. If it counted selected objects again, the sum would differ
      // from the reference.
      o.count += pass == 0 ? SelectAllOneByOne(type) : SelectAllOfType(type);  // nothing more to select
      o.selection = Selection();
      o.last.assign(page()->lastSelected, page()->lastSelected + kCategoryRingCount);
      o.counterRise = page()->selectionCounter - counter;
      o.staleGroups = StaleCommandGroups();
      o.invalid = page()->invalidRect;
    }
    // Two empty results would also be equal, so the reference must have selected something.
    EXPECT_GT(outcome[0].count, 0u);
    EXPECT_TRUE(outcome[1] == outcome[0]) << outcome[1].count << " against " << outcome[0].count;
  }
  ExpectConsistent();
}

}  // namespace
