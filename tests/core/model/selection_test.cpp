// The selection: its order, snapshots, chains, the counter and the
// last-selected slots.
#include <gtest/gtest.h>

#include <vector>

#include "core/base/engine_memory.h"
#include "core/commands/command_state.h"
#include "core/model/selection.h"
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
  ASSERT_TRUE(SnapshotChainReversed(c_, &count, &list, 0));
  EXPECT_EQ(Items(list), (std::vector<uint32_t>{a_->handle, b_->handle, c_->handle}));
  ListFree(&list);
}

TEST_F(SelectionTest, AnEmptySnapshotWithoutSpareRoomMakesNoList) {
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
  ClearStaleCommandGroups();
  SelectObject(b_);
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

}  // namespace
