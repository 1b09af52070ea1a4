// The Toolbox model: checking and installing layouts, positions and their
// tools, the active tool, and the current custom tool.
#include "interact/toolbox/toolbox.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/engine_memory.h"
#include "core/commands/status_line.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "interact/pointer/pointer.h"
#include "interact/tools/construction.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/tool_list.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"

namespace {

using Items = std::vector<ToolboxItem>;

// The default item is an index into the flat list, with the header itself as 0: in Header(2),
// Group(2), Tool(1), Tool(4) it names Tool(1).
constexpr ToolboxItem Header(int16_t defaultItem) { return {kToolboxHeader, defaultItem, -1, -1}; }
// The number says how many entries belong to the group; they follow it in the list, and an entry
// may itself be a group with its own entries after it.
constexpr ToolboxItem Group(int16_t entries) { return {kToolboxGroup, entries, 0, 0}; }
constexpr ToolboxItem Tool(int16_t id) { return {kToolboxTool, id, 0, 0}; }
constexpr ToolboxItem Custom(int16_t index) { return {kToolboxCustomTool, index, 0, 0}; }

}  // namespace

// Stands outside the unnamed namespace because GoogleTest finds it through argument-dependent
// lookup in the namespace of the type. Failed position checks then print as "(4, 2)" instead of
// raw bytes.
void PrintTo(ToolboxPosition p, std::ostream* os) { *os << "(" << p.group << ", " << p.item << ")"; }

namespace {

// Gives each test a harness and a way to install layouts without losing track of who frees them.
class ToolboxTest : public ::testing::Test {
 protected:
  // Takes the test's layout out of the shared Toolbox state and frees it. The body runs before the
  // members are destroyed, so the harness still exists at this point.
  ~ToolboxTest() override {
    ToolboxLayout* previous = nullptr;
    InstallToolboxLayout(nullptr, &previous);
    EngineFree(previous);
  }

  /* Installs a layout, freeing the one it replaces; a refused layout is freed at once. */
  ResultCode Install(ToolboxLayout* layout) {
    ToolboxLayout* previous = nullptr;
    ResultCode r = InstallToolboxLayout(layout, &previous);
    // A partly usable layout counts as installed: the Toolbox keeps it and hands back the one
    // before. With any other result the new layout is still the caller's, so freeing it in the
    // first case or keeping it in the second would be wrong.
    if (r == kResultOk || r == kResultToolboxPartlyUsable) {
      EngineFree(previous);
    } else {
      EXPECT_EQ(previous, nullptr) << "a refused layout hands nothing back";
      EngineFree(layout);
    }
    return r;
  }

  // Declared before the harness and therefore destroyed after it, once the harness has gone.
  NoObjectLeft noObjectLeft_;
  SketchHarness s;
};

TEST_F(ToolboxTest, TheBuiltInLayoutSelectsTheTranslateArrowAndCountsItsEntries) {
  ASSERT_EQ(Install(NewDefaultToolboxLayout()), kResultOk);
  // Group 0 is the root; another group carries the number of the root entry that opens it. (1, 1)
  // is thus the first tool of the group behind root entry 1.
  EXPECT_EQ(GetToolboxSelection(), (ToolboxPosition{1, 1}));
  EXPECT_EQ(ActiveTool(), kToolTranslateArrow);
  // Asked for index 0, the call gives the number of usable root entries instead of a tool id; past
  // the last entry, as with 7 below, it gives 0.
  EXPECT_EQ(ToolboxItemToolId(0), 6);
  EXPECT_EQ(ToolboxItemToolId(1), 3);  // the arrows group's usable count
  EXPECT_EQ(ToolboxItemToolId(2), kToolPoint);
  EXPECT_EQ(ToolboxItemToolId(7), 0);
  ToolboxItemInfo info{};
  // Root entry 4 stands for its whole group and shows the segment tool. It is not current, since
  // the selection is in group 1.
  ASSERT_TRUE(DescribeToolboxItem(0, 4, &info));
  EXPECT_EQ(info.toolId, kToolSegment);
  EXPECT_TRUE(info.opensGroup);
  EXPECT_FALSE(info.current);
  ASSERT_TRUE(DescribeToolboxItem(1, 1, &info));
  EXPECT_TRUE(info.current);
  EXPECT_TRUE(info.insideGroup);
  EXPECT_FALSE(DescribeToolboxItem(2, 1, &info));  // the point tool opens no group
}

TEST_F(ToolboxTest, GroupEntriesRememberTheirToolAndToolsAreFoundByPosition) {
  ASSERT_EQ(Install(NewDefaultToolboxLayout()), kResultOk);
  SelectToolboxItem(0, 4);
  EXPECT_EQ(ActiveTool(), kToolSegment);
  EXPECT_EQ(GetToolboxSelection(), (ToolboxPosition{4, 1}));
  // The ray becomes the remembered tool of group 4. Going to root entry 1 and back to entry 4 must
  // then bring up (4, 2), not the segment at (4, 1).
  SelectToolboxItem(4, 2);
  EXPECT_EQ(ActiveTool(), kToolRay);
  SelectToolboxItem(0, 1);
  SelectToolboxItem(0, 4);
  EXPECT_EQ(ActiveTool(), kToolRay);
  EXPECT_EQ(GetToolboxSelection(), (ToolboxPosition{4, 2}));
  EXPECT_EQ(FindToolboxTool(kToolRay), (ToolboxPosition{4, 2}));
  EXPECT_EQ(FindToolboxTool(kToolText), (ToolboxPosition{0, 5}));
  EXPECT_EQ(FindToolboxTool(kToolCustomEntry), (ToolboxPosition{0, 6}));
  EXPECT_EQ(FindToolboxTool(9), kNoToolboxPosition);
  std::vector<RecordedCall> told = s.ui().CallsNamed("SyncToolboxVariant");
  ASSERT_FALSE(told.empty());
  // The window side is told group first, then item, and the last call has to match the selection.
  EXPECT_EQ(told.back().numbers, (std::vector<int64_t>{4, 2}));
  SelectDefaultTool();
  EXPECT_EQ(GetToolboxSelection(), (ToolboxPosition{1, 1}));
  // Clears the position but not the tool: no entry is selected while the translate arrow is
  // active.
  SelectToolboxItem(-1, -1);
  EXPECT_EQ(GetToolboxSelection(), kNoToolboxPosition);
  EXPECT_EQ(ActiveTool(), kToolTranslateArrow);
}

TEST_F(ToolboxTest, MalformedLayoutsAndLayoutsWithoutAToolLeaveThePreviousOne) {
  ASSERT_EQ(Install(NewDefaultToolboxLayout()), kResultOk);
  // The point tool is not the default, so a refused install that reset the selection would show up
  // as the translate arrow.
  SelectToolboxItem(0, 2);
  const ToolboxLayout* installed = InstalledToolboxLayout();
  struct Case {
    const char* what;
    Items items;
    ResultCode result;
  } cases[] = {
      {"no header", {Group(2), Tool(1), Tool(4)}, kResultToolboxMalformed},
      {"a default item past the end", {Header(9), Group(2), Tool(1), Tool(4)}, kResultToolboxMalformed},
      {"a group of one entry", {Header(2), Group(1), Tool(1)}, kResultToolboxMalformed},
      {"a group of 101 entries", {Header(2), Group(101), Tool(1), Tool(4)}, kResultToolboxMalformed},
      {"entries running past the end", {Header(2), Group(2), Tool(1), Group(3), Tool(4)}, kResultToolboxMalformed},
      {"an unknown kind", {Header(2), Group(2), Tool(1), {7, 1, 0, 0}}, kResultToolboxMalformed},
      {"only custom entries", {Header(2), Group(2), Custom(0), Custom(1)}, kResultToolboxNoTool},
      {"only unknown tools", {Header(2), Group(2), Tool(9), Tool(12)}, kResultToolboxNoTool},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Install(NewToolboxLayout(c.items)), c.result) << c.what;
    // Compares addresses: the very same layout must still be in place, not an equal one.
    EXPECT_EQ(InstalledToolboxLayout(), installed) << c.what;
    EXPECT_EQ(ActiveTool(), kToolPoint) << c.what;
  }
  // Builds a chain in which each group's first entry is the next group. With two groups it would
  // read Group(2), Group(2), Tool(1), Tool(4), Tool(4). The counts always work out, one tool more
  // than there are groups, so the depth is the only thing to refuse.
  Items deep = {Header(2)};
  for (int i = 0; i <= kToolboxMaxDepth; ++i) deep.push_back(Group(2));
  deep.push_back(Tool(1));
  for (int i = 0; i <= kToolboxMaxDepth; ++i) deep.push_back(Tool(4));
  EXPECT_EQ(Install(NewToolboxLayout(deep)), kResultToolboxMalformed) << "groups nested too deep";
}

TEST_F(ToolboxTest, APartlyUsableLayoutIsInstalledAndItsUnknownToolPassedOver) {
  ASSERT_EQ(Install(NewToolboxLayout(Items{Header(2), Group(3), Tool(1), Tool(9), Tool(4)})),
            kResultToolboxPartlyUsable);
  // Three entries are listed, but 9 is no known tool, so two count as usable.
  EXPECT_EQ(ToolboxItemToolId(0), 2);
  EXPECT_EQ(ActiveTool(), kToolTranslateArrow);
  // Item 2 lands on Tool(4), the third entry listed, because the unknown tool before it is passed
  // over.
  SelectToolboxItem(0, 2);
  EXPECT_EQ(ActiveTool(), kToolPoint);
  EXPECT_EQ(FindToolboxTool(9), kNoToolboxPosition);
  SelectToolboxItem(0, 1);
  ASSERT_EQ(ActiveTool(), kToolTranslateArrow);
  // The first argument is the direction, true for forward; the second keeps the step inside the
  // current group.
  EXPECT_TRUE(StepToolboxSelection(true, false));
  EXPECT_EQ(ActiveTool(), kToolPoint) << "the unknown tool is stepped over";
  EXPECT_TRUE(StepToolboxSelection(true, false));
  EXPECT_EQ(ActiveTool(), kToolTranslateArrow) << "wrapping at the end";
  EXPECT_FALSE(StepToolboxSelection(true, true)) << "a root entry has no group to step in";
}

TEST_F(ToolboxTest, ShiftSteppingWalksTheGroupOrTheRootAndWraps) {
  ASSERT_EQ(Install(NewDefaultToolboxLayout()), kResultOk);
  SelectToolboxItem(4, 1);
  ASSERT_EQ(ActiveTool(), kToolSegment);
  EXPECT_TRUE(StepToolboxSelection(false, true));
  EXPECT_EQ(GetToolboxSelection(), (ToolboxPosition{4, 3})) << "backward from the first wraps to the last";
  // Leaving the group starts from root entry 4, which opened it, so the next one forward is entry
  // 5, the text tool.
  EXPECT_TRUE(StepToolboxSelection(true, false));
  EXPECT_EQ(GetToolboxSelection().group, 0) << "across the root from the group's own entry";
  EXPECT_EQ(GetToolboxSelection().item, 5);
  SelectToolboxItem(-1, -1);
  // Without a selected position there is nothing to step from, and the call says so.
  EXPECT_FALSE(StepToolboxSelection(true, false));
}

TEST_F(ToolboxTest, AnUnusableDefaultItemFallsBackOnTheFirstUsableTool) {
  // Index 3 counts header 0, group 1, Tool(5) 2, Tool(9) 3, so the default names the unknown tool
  // and the selection goes to Tool(5) instead.
  ASSERT_EQ(Install(NewToolboxLayout(Items{Header(3), Group(3), Tool(5), Tool(9), Tool(6)})),
            kResultToolboxPartlyUsable);
  EXPECT_EQ(GetToolboxSelection(), (ToolboxPosition{0, 1}));
  EXPECT_EQ(ActiveTool(), kToolCompass);
}

TEST_F(ToolboxTest, SelectingAToolSetsTheCursorAndTheStatusLine) {
  // One selected object gives the arrow's status text a "1" to be searched for below; the text
  // tool shows no text even so.
  SelectObject(s.Point(10, 10));
  SelectTool(kToolText);
  EXPECT_EQ(GetPointerCursor(), kCursorText);
  const char* text = nullptr;
  GetStatusText(&text);
  EXPECT_EQ(text, nullptr);
  SelectTool(kToolRotateArrow);
  EXPECT_EQ(GetPointerCursor(), kCursorArrow);
  EXPECT_EQ(ArrowMoveKind(), 1);
  GetStatusText(&text);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::string(text).find("1"), std::string::npos) << text;
  SelectTool(kToolSegment);
  EXPECT_EQ(GetPointerCursor(), kCursorConstruct);
  // Choosing the tool is enough to start the run, before any click.
  EXPECT_TRUE(ConstructionRunning());
  EXPECT_EQ(s.PointerStateNow(), kPointerConstructing);
  SelectTool(kToolTranslateArrow);
  EXPECT_FALSE(ConstructionRunning());
  // The remaining point is the one made at (10, 10) at the start.
  EXPECT_EQ(s.CountOfKind(kKindPoint), 1) << "the preview point went with the run";
}

TEST_F(ToolboxTest, ToolNamesCompareExactly) {
  Sketch tool = {};
  char name[] = "Tool #1";
  tool.name = name;
  ToolList* list = nullptr;
  ASSERT_TRUE(AppendTool(&list, &tool, 0, 0));
  // Another case or a longer name with the same beginning does not count as taken, and a null list
  // takes no name at all.
  EXPECT_TRUE(ToolNameIsUnused(list, "tool #1"));
  EXPECT_FALSE(ToolNameIsUnused(list, "Tool #1"));
  EXPECT_TRUE(ToolNameIsUnused(list, "Tool #12"));
  EXPECT_TRUE(ToolNameIsUnused(nullptr, "Tool #1"));
  tool.name = nullptr;
  list->entries[0].tool = nullptr;  // the test's own page, not the list's to free
  FreeToolList(list);
}

TEST_F(ToolboxTest, ACustomToolWithoutItsFileShowsAlert204) {
  ToolList* list = nullptr;
  // An entry with a null tool stands for one whose page is not there; choosing it must fail with a
  // single message.
  ASSERT_TRUE(AppendTool(&list, nullptr, 0, 0));
  EXPECT_FALSE(SelectCustomTool(list, 0));
  std::vector<RecordedCall> alerts = s.ui().CallsNamed("ShowMessageDialog");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].numbers[0], kResultToolMissing);
  ToolList* current = nullptr;
  // The failed choice must not leave a half-set custom tool behind.
  EXPECT_FALSE(GetCurrentCustomTool(&current, nullptr));
  FreeToolList(list);
}

}  // namespace
