#include "interact/tools/tool_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/sketch.h"

namespace {

class ToolListTest : public ::testing::Test {
 protected:
  void SetUp() override { liveBefore_ = EngineLiveBlocks(); }
  void TearDown() override { EXPECT_EQ(EngineLiveBlocks(), liveBefore_) << "a tool list leaked"; }

  Sketch tools_[20] = {};

 private:
  int64_t liveBefore_ = 0;
};

TEST_F(ToolListTest, AListMadeForNoToolsHasRoomForFive) {
  ToolList* list = NewToolList(0, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->capacity, kToolListGrowth);
  EXPECT_EQ(ToolCount(list), 0);
  EXPECT_EQ(ToolCount(nullptr), 0);
  FreeToolList(list);
  FreeToolList(nullptr);
}

TEST_F(ToolListTest, AcquiringCountsUsesAndAnEntryWithoutAToolIsNotAvailable) {
  ToolList* list = nullptr;
  ASSERT_TRUE(AppendTool(&list, &tools_[0], 0, 0));
  ASSERT_TRUE(AppendTool(&list, nullptr, 0, 0));  // a tool whose file is missing

  Sketch* tool = nullptr;
  EXPECT_EQ(AcquireTool(list, 0, &tool), kResultOk);
  EXPECT_EQ(tool, &tools_[0]);
  EXPECT_EQ(AcquireTool(list, 0, &tool), kResultOk);
  EXPECT_EQ(list->entries[0].useCount, 2);
  ReleaseTool(list, 0);
  ReleaseTool(list, 0);
  ReleaseTool(list, 0);  // never below 0
  EXPECT_EQ(list->entries[0].useCount, 0);

  for (int32_t index : {1, 2, -1}) {
    tool = &tools_[5];
    EXPECT_EQ(AcquireTool(list, index, &tool), kResultToolMissing) << index;
    EXPECT_EQ(tool, nullptr);
  }
  EXPECT_EQ(list->entries[1].useCount, 0);
  FreeToolList(list);
}

TEST_F(ToolListTest, ChangedFlagsAreClearedAndTestedByBits) {
  ToolList* list = nullptr;
  ASSERT_TRUE(AppendTool(&list, &tools_[0], kToolChanged | kToolChangedToo | 0x20, 0));
  EXPECT_TRUE(TestToolFlags(list, 0, kToolChangedMask));
  ClearToolFlags(list, 0, kToolChanged);
  EXPECT_TRUE(TestToolFlags(list, 0, kToolChangedMask));
  ClearToolFlags(list, 0, kToolChangedMask);
  EXPECT_FALSE(TestToolFlags(list, 0, kToolChangedMask));
  EXPECT_EQ(list->entries[0].flags, 0x20);
  EXPECT_FALSE(TestToolFlags(list, 1, 0xFF));
  ClearToolFlags(list, 7, 0xFF);  // outside the list: nothing
  FreeToolList(list);
}

TEST_F(ToolListTest, AppendingKeepsTheListWhereItsOwnersHoldIt) {
  ToolList* list = nullptr;
  ASSERT_TRUE(AppendTool(&list, &tools_[0], 0, 100));
  ToolList* const held = list;  // as the document and the Tool Folder hold it
  for (int i = 1; i < 17; ++i) ASSERT_TRUE(AppendTool(&list, &tools_[i], 0, 100 + i));
  EXPECT_EQ(list, held);
  EXPECT_EQ(ToolCount(held), 17);
  EXPECT_EQ(held->capacity, 20);  // grown by 5 at a time
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(held->entries[i].tool, &tools_[i]);
    EXPECT_EQ(held->entries[i].value, 100 + i);
  }
  FreeToolList(list);
}

TEST_F(ToolListTest, NoMemoryLeavesTheListAsItWas) {
  ToolList* list = nullptr;
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(AppendTool(&list, &tools_[0], 0, 0));
    EXPECT_EQ(list, nullptr);
  }
  {
    ScopedAllocFaults faults({.succeedFirst = 1});  // the record, not its entries
    EXPECT_EQ(NewToolList(3, nullptr), nullptr);
  }
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(AppendTool(&list, &tools_[i], 0, i));
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(AppendTool(&list, &tools_[5], 0, 5));
  }
  EXPECT_EQ(ToolCount(list), 5);
  EXPECT_EQ(list->entries[4].tool, &tools_[4]);
  FreeToolList(list);
}

}  // namespace
