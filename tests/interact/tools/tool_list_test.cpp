/*
 * Exercises a growable list of tool pages: creating, appending, acquiring and releasing, flag
 * bits, naming, removing, swapping and following the current custom tool. The fixture records the
 * engine's live block count before a test and compares it afterwards, so a test has to free its
 * list as well as the tools it kept out of the list or took back from it. Tools come from a small
 * factory, and ownership passes to the list on a successful append. Bad indexes and null lists are
 * passed on purpose, to pin down that they are refused or ignored.
 */
#include "interact/tools/tool_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/sketch.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/custom_tools.h"

namespace {

class ToolListTest : public ::testing::Test {
 protected:
  void SetUp() override { liveBefore_ = EngineLiveBlocks(); }
  void TearDown() override { EXPECT_EQ(EngineLiveBlocks(), liveBefore_) << "a tool list leaked"; }

  /* A tool page named for the test; the list it is appended to frees it. */
  static Sketch* Tool(const char* name = nullptr) {
    // Without a name argument the sketch stays unnamed, which the naming test relies on to get the
    // placeholder name.
    Sketch* tool = NewSketch(0, nullptr);
    if (tool && name) SetSketchName(tool, name, 255);
    return tool;
  }

  static std::vector<std::string> Names(const ToolList* list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < ToolCount(list); ++i) {
      char name[64];
      // The return value is ignored because an entry without a tool makes the call return false
      // and still fills in a placeholder text.
      GetToolName(list, i, name, sizeof name);
      names.emplace_back(name);
    }
    return names;
  }

 private:
  // The count is a baseline, not zero, because blocks allocated before the test may still be live.
  int64_t liveBefore_ = 0;
};

TEST_F(ToolListTest, AListMadeForNoToolsHasRoomForFiveAndGrowsByFive) {
  ToolList* list = NewToolList(0, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->capacity, kToolListGrowth);
  EXPECT_EQ(ToolCount(list), 0);
  EXPECT_EQ(ToolCount(nullptr), 0);
  // Five entries fill the first allocation, so the sixth append forces one growth step, from 5 to
  // 10.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(AppendToolEntry(list, Tool(), 0, i));
  EXPECT_EQ(ToolCount(list), 6);
  EXPECT_EQ(list->capacity, 10);
  EXPECT_FALSE(AppendToolEntry(nullptr, nullptr, 0, 0));
  FreeToolList(list);
  FreeToolList(nullptr);
}

TEST_F(ToolListTest, AcquiringCountsUsesAndAnEntryWithoutAToolIsNotAvailable) {
  ToolList* list = nullptr;
  Sketch* first = Tool();
  ASSERT_TRUE(AppendTool(&list, first, 0, 0));
  ASSERT_TRUE(AppendTool(&list, nullptr, 0, 0));  // a tool whose file is missing

  Sketch* tool = nullptr;
  EXPECT_EQ(AcquireTool(list, 0, &tool), kResultOk);
  EXPECT_EQ(tool, first);
  EXPECT_EQ(AcquireTool(list, 0, &tool), kResultOk);
  EXPECT_EQ(list->entries[0].useCount, 2);
  ReleaseTool(list, 0);
  ReleaseTool(list, 0);
  ReleaseTool(list, 0);  // never below 0
  EXPECT_EQ(list->entries[0].useCount, 0);

  for (int32_t index : {1, 2, -1}) {
    // The output is set to a real tool before each call, so the null check proves that a failed
    // acquire clears it. Index 1 has no tool, 2 is past the end and -1 is before the start.
    tool = first;
    EXPECT_EQ(AcquireTool(list, index, &tool), kResultToolMissing) << index;
    EXPECT_EQ(tool, nullptr);
  }
  EXPECT_EQ(list->entries[1].useCount, 0);
  FreeToolList(list);
}

TEST_F(ToolListTest, FlagsAreSetClearedAndTestedByBits) {
  ToolList* list = nullptr;
  ASSERT_TRUE(AppendTool(&list, Tool(), kToolChanged | kToolChangedToo | 0x20, 0));
  EXPECT_TRUE(TestToolFlags(list, 0, kToolChangedMask));
  ClearToolFlags(list, 0, kToolChanged);
  // Two bits of the mask were set and one is now cleared. The test is still true, so one matching
  // bit is enough.
  EXPECT_TRUE(TestToolFlags(list, 0, kToolChangedMask));
  ClearToolFlags(list, 0, kToolChangedMask);
  EXPECT_FALSE(TestToolFlags(list, 0, kToolChangedMask));
  EXPECT_EQ(list->entries[0].flags, 0x20);
  SetToolFlags(list, 0, kToolWorkingRenamed);
  // Setting adds to what is there: 0x20 stays and the new bit 0x80 joins it, giving 0xA0.
  EXPECT_EQ(list->entries[0].flags, 0xA0);
  EXPECT_FALSE(TestToolFlags(list, 1, 0xFF));
  ClearToolFlags(list, 7, 0xFF);  // outside the list: nothing
  SetToolFlags(list, -1, 0xFF);
  FreeToolList(list);
}

TEST_F(ToolListTest, AppendingKeepsTheListWhereItsOwnersHoldIt) {
  ToolList* list = nullptr;
  std::vector<Sketch*> tools;
  for (int i = 0; i < 17; ++i) tools.push_back(Tool());
  ASSERT_TRUE(AppendTool(&list, tools[0], 0, 100));
  ToolList* const held = list;  // as the document and the Tool Folder hold it
  for (int i = 1; i < 17; ++i) ASSERT_TRUE(AppendTool(&list, tools[i], 0, 100 + i));
  EXPECT_EQ(list, held);
  EXPECT_EQ(ToolCount(held), 17);
  EXPECT_EQ(held->capacity, 20);  // grown by 5 at a time
  // Seventeen entries need growth from 5 to 10, 15 and 20, so tools and values must survive three
  // moves to larger storage.
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(held->entries[i].tool, tools[i]);
    EXPECT_EQ(held->entries[i].value, 100 + i);
  }
  FreeToolList(list);
}

TEST_F(ToolListTest, NoMemoryLeavesTheListAsItWas) {
  ToolList* list = nullptr;
  // The spare tool is made before faults are switched on. Neither append accepts it, so the test
  // still owns it and disposes of it at the end.
  Sketch* spare = Tool();
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(AppendTool(&list, spare, 0, 0));
    EXPECT_EQ(list, nullptr);
  }
  {
    ScopedAllocFaults faults({.succeedFirst = 1});  // the record, not its entries
    EXPECT_EQ(NewToolList(3, nullptr), nullptr);
  }
  // Five entries use up the initial capacity, so the next append has to allocate and meets the
  // fault.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(AppendTool(&list, Tool(), 0, i));
  Sketch* fifth = list->entries[4].tool;
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(AppendTool(&list, spare, 0, 5));
  }
  EXPECT_EQ(ToolCount(list), 5);
  EXPECT_EQ(list->entries[4].tool, fifth);
  FreeToolList(list);
  DisposeSketch(spare);
}

TEST_F(ToolListTest, NamesRenamingRemovingAndSwappingKeepTheEntriesInOrder) {
  ToolList* list = NewToolList(0, nullptr);
  ASSERT_TRUE(AppendToolEntry(list, Tool("A"), 0, 0));
  ASSERT_TRUE(AppendToolEntry(list, Tool(), 0, 1));         // unnamed
  ASSERT_TRUE(AppendToolEntry(list, nullptr, 0, 2));        // not available
  ASSERT_TRUE(AppendToolEntry(list, Tool("D"), 0, 3));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "结构", "(不可用)", "D"}));
  char name[16];
  // False means no tool is available, yet the buffer holds the placeholder, for an empty entry as
  // well as for an index past the end.
  EXPECT_FALSE(GetToolName(list, 2, name, sizeof name));
  EXPECT_FALSE(GetToolName(list, 9, name, sizeof name));
  EXPECT_STREQ(name, "(不可用)");

  EXPECT_EQ(RenameTool(list, 1, "B"), kResultOk);
  EXPECT_EQ(RenameTool(list, 2, "C"), kResultToolMissing);
  RemoveTool(list, 2, true);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_EQ(list->entries[2].value, 3) << "later entries move down";
  SwapTools(list, 0, 2);
  SwapTools(list, 0, 5);  // outside: nothing
  EXPECT_EQ(Names(list), (std::vector<std::string>{"D", "B", "A"}));

  // The pointer is saved first, because removing with false leaves the tool alive but takes it out
  // of the list.
  Sketch* kept = list->entries[1].tool;
  RemoveTool(list, 1, false);  // the caller's now
  EXPECT_EQ(Names(list), (std::vector<std::string>{"D", "A"}));
  DisposeSketch(kept);
  EXPECT_EQ(GetToolListOwner(list), nullptr);
  SketchDocument* owner = reinterpret_cast<SketchDocument*>(list);  // any address stands for a document here
  SetToolListOwner(list, owner);
  EXPECT_EQ(GetToolListOwner(list), owner);
  FreeToolList(list);
}

TEST_F(ToolListTest, TheCurrentCustomToolFollowsItsEntry) {
  ToolList* list = NewToolList(0, nullptr);
  for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(AppendToolEntry(list, Tool(n), 0, 0));
  ASSERT_TRUE(SelectCustomTool(list, 2));
  ToolList* current = nullptr;
  int32_t index = -1;
  // The current tool C starts at index 2. Removing A moves it to 1, and swapping entries 0 and 1
  // brings it to 0.
  RemoveTool(list, 0, true);
  ASSERT_TRUE(GetCurrentCustomTool(&current, &index));
  EXPECT_EQ(index, 1);
  SwapTools(list, 0, 1);
  ASSERT_TRUE(GetCurrentCustomTool(&current, &index));
  EXPECT_EQ(index, 0);
  EXPECT_STREQ(list->entries[index].tool->name, "C");
  RemoveTool(list, 0, true);  // the current tool itself goes
  EXPECT_FALSE(GetCurrentCustomTool(&current, &index));
  EXPECT_EQ(GetCurrentToolSketch(nullptr), nullptr) << "the Script View forgot the freed tool";
  // The choice of tool lives outside the list, so the toolbox is put on a built-in tool before the
  // list is freed.
  SelectTool(kToolTranslateArrow);
  FreeToolList(list);
}

}  // namespace
