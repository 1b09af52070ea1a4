// Menu entries, stale groups and their refresh, the change test of item
// updates, the row rules and running commands.
#include "core/commands/command_state.h"

#include <gtest/gtest.h>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/base/screen_rects.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_states.h"
#include "core/commands/command_table.h"
#include "core/commands/engine_startup.h"
#include "core/commands/selection_summary.h"
#include "core/model/sketch.h"
#include "interact/motion/motion.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_page.h"

namespace {

// A state function and handler the tests steer.
struct Steered {
  // With handler left at 0, running an entry ends in the function SetUp registers under
  // kHandlerConstructByRecipe, so these defaults describe an enabled command that can run.
  int32_t text = 21, marks = 0, state = 1, handler = 0;
  uint32_t parameter = 0;
  int calls = 0;
  int ran = 0;
  uint32_t ranWith = 0;
};
Steered g_steer;

// The first two arguments are ignored, so rows served by this function all report what g_steer
// holds at the moment of the call.
int32_t SteeredState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  ++g_steer.calls;
  *text = g_steer.text;
  *marks = g_steer.marks;
  *handler = g_steer.handler;
  *parameter = g_steer.parameter;
  return g_steer.state;
}

// The result 5 lets a test tell a command that ran from a refused one, for which
// ExecuteMenuCommand gives 0.
int32_t SteeredHandler(uint32_t parameter) {
  ++g_steer.ran;
  g_steer.ranWith = parameter;
  return 5;
}

// Walks the whole idle list, so tasks queued by anyone count, not just the command refresh.
int QueuedTasks() {
  int n = 0;
  for (const IdleTask* t = FirstIdleTask(); t; t = t->next) ++n;
  return n;
}

// The command tables, the entry pool, the mode and g_steer are global, so the fixture sets them up
// before a test and puts them back after it.
class CommandState : public ::testing::Test {
 protected:
  void SetUp() override {
    g_steer = {};
    ClearStaleCommandGroups();  // groups other tests marked and never refreshed
    // The pool must exist before Bind is called: without one AddMenuEntry gives -1.
    ASSERT_TRUE(ReserveMenuEntries(16));
    // This answers for rows run by the state program. Rows with a built-in state, such as kRowQuit
    // with text 39, keep their own answer.
    RegisterCommandStateFunction(kStateProgram, SteeredState);
    RegisterCommandHandler(kHandlerConstructByRecipe, SteeredHandler);
  }
  void TearDown() override {
    FreeMenuEntries();
    ResetCommandTables();
    SetCommandMode(0);
    g_runningModes = 0;
    ClearExitRequest();
  }
  /* Binds an entry to the row and refreshes every stale group. */
  int32_t Bind(int32_t row) {
    MenuItemSpec item{0, nullptr, 0};
    int32_t index = AddMenuEntry(&item, row);
    // Adding an entry leaves its group stale, and the flush computes the state at once. What a
    // state depends on must therefore be set before Bind, or the test has to call
    // UpdateMenuItemState itself.
    FlushCommandState();
    return index;
  }
  RecordingUi ui_;
};

// Stale groups are kept as a bit mask, bit n for group n, and one idle task serves them all. A
// second mark of group 1 sets a bit already set and queues nothing more.
TEST_F(CommandState, MarkingAGroupTwiceQueuesOneRefresh) {
  MarkCommandStateStale(1);
  MarkCommandStateStale(1);
  EXPECT_EQ(QueuedTasks(), 1);
  EXPECT_EQ(FirstIdleTask()->priority, kCommandRefreshPriority);
  MarkCommandStateStale(5);
  MarkCommandStateStale(16);  // no such group
  EXPECT_EQ(StaleCommandGroups(), 1u << 1 | 1u << 5);
  // One pass refreshes one group and returns 1 while another waits. Group 1 goes first and leaves
  // 1u << 5; the next pass clears that bit and returns 0, as does a pass with nothing stale.
  EXPECT_EQ(RefreshCommandState(nullptr, 0), 1);
  EXPECT_EQ(StaleCommandGroups(), 1u << 5);
  EXPECT_EQ(RefreshCommandState(nullptr, 0), 0);
  EXPECT_EQ(StaleCommandGroups(), 0u);
  EXPECT_EQ(RefreshCommandState(nullptr, 0), 0);

  MarkCommandStateStale(3);
  MarkCommandStateStale(9);
  MarkCommandStateStale(12);
  // A flush takes all three groups in one call and also removes the queued task, so no idle pass
  // is left to find an empty mask.
  FlushCommandState();
  EXPECT_EQ(StaleCommandGroups(), 0u);
  EXPECT_EQ(QueuedTasks(), 0);
}

TEST_F(CommandState, AnItemIsToldOnlyWhatChanged) {
  int32_t index = Bind(0);
  ASSERT_GE(index, 0);
  auto updates = ui_.CallsNamed("UpdateCommandItemUI");
  ASSERT_EQ(updates.size(), 1u);  // the first state: marks were never computed
  // The numbers are the text, the new marks, the marks before, the state and whether the text
  // changed. Here 21 and 0 are new, the old marks are the never-computed value, the state is 1 and
  // the text counts as changed.
  EXPECT_EQ(updates[0].numbers, (std::vector<int64_t>{21, 0, kMarksNeverComputed, 1, 1}));

  ui_.ClearCalls();
  UpdateMenuItemState(index);  // nothing changed, marks 0
  EXPECT_TRUE(ui_.CallsNamed("UpdateCommandItemUI").empty());

  // Text 21 and marks 0 stay as they were, so the old marks now read 0 and the last number, the
  // text flag, is 0 as well.
  g_steer.state = 0;
  UpdateMenuItemState(index);  // only the state
  updates = ui_.CallsNamed("UpdateCommandItemUI");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].numbers, (std::vector<int64_t>{21, 0, 0, 0, 0}));

  ui_.ClearCalls();
  g_steer.text = 22;
  UpdateMenuItemState(index);  // the text
  updates = ui_.CallsNamed("UpdateCommandItemUI");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].numbers.back(), 1);

  ui_.ClearCalls();
  // The first update changes the marks from 0 to 1. The second changes nothing and is still passed
  // on, which makes two calls.
  g_steer.marks = 1;
  UpdateMenuItemState(index);
  UpdateMenuItemState(index);  // marks nonzero: told every time
  EXPECT_EQ(ui_.CallsNamed("UpdateCommandItemUI").size(), 2u);

  int32_t text, marks, state;
  uint32_t parameter;
  // The entry holds the result of the last update: text 22 and marks 1 from the steps just above,
  // and state 0 from the earlier one.
  ASSERT_TRUE(GetMenuEntryState(index, &text, &marks, &state, &parameter));
  EXPECT_EQ(text, 22);
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(state, 0);
}

TEST_F(CommandState, ARowWithoutItsCodeIsDisabledWithItsDefaultText) {
  ResetCommandTables();  // no program interpreter, no recipe handler
  int32_t index = Bind(9);
  int32_t text, marks, state;
  uint32_t parameter;
  GetMenuEntryState(index, &text, &marks, &state, &parameter);
  EXPECT_EQ(text, 13);  // "内部(&L)"
  EXPECT_EQ(state, 0);
  EXPECT_EQ(ExecuteMenuCommand(index), 0);

  // A state that names an empty handler slot is disabled too, with the row's own text.
  RegisterCommandStateFunction(kStateProgram, SteeredState);
  // Nothing is registered in slot 40 after the reset. The state function still reports text 83 and
  // state 1, but the entry ends up with 13 and 0.
  g_steer.handler = 40;
  g_steer.text = 83;
  UpdateMenuItemState(index);
  GetMenuEntryState(index, &text, &marks, &state, &parameter);
  EXPECT_EQ(text, 13);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(ExecuteMenuCommand(index), 0);
}

TEST_F(CommandState, ExecutingRunsTheHandlerWithTheEntrysParameter) {
  // Set before Bind, whose flush stores the parameter in the entry; running the command then hands
  // it to the handler.
  g_steer.parameter = 0x1234;
  int32_t index = Bind(3);
  EXPECT_EQ(ExecuteMenuCommand(index), 5);
  EXPECT_EQ(g_steer.ran, 1);
  EXPECT_EQ(g_steer.ranWith, 0x1234u);
  EXPECT_EQ(ExecuteMenuCommand(index + 100), 0);  // no such entry

  // Quit through its generic row.
  int32_t quit = Bind(kRowQuit);
  int32_t text, marks, state;
  uint32_t parameter;
  GetMenuEntryState(quit, &text, &marks, &state, &parameter);
  EXPECT_EQ(text, 39);
  EXPECT_EQ(parameter, 15u);
  // Running Quit does not end the process. It leaves an exit request, which TakeExitRequest then
  // hands over with code 1.
  ExecuteMenuCommand(quit);
  int32_t code = 0, value = 0;
  EXPECT_TRUE(TakeExitRequest(&code, &value));
  EXPECT_EQ(code, 1);
}

TEST_F(CommandState, TextEditingEndsOnlyForCommandsThatRun) {
  int32_t segment = Bind(3), undo = Bind(kRowUndo);
  ASSERT_GE(undo, 0);
  g_runningModes = kModeTextEditing;
  // SteeredHandler sits in the undo slot so that a run would show in g_steer.ran, which is still
  // expected to be 0 further down.
  RegisterCommandHandler(kHandlerUndo, SteeredHandler);
  ExecuteMenuCommand(undo);  // keeps text editing (flag 0x20); disabled without a record, so nothing runs
  EXPECT_EQ(g_runningModes, kModeTextEditing);
  {
    // Memory is low: the segment command is refused, and text editing stays on.
    FreeMemoryReserve();
    // The reserve goes first and then allocations fail for the length of the scope. Both are
    // needed for the row rule to see low memory.
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(CommandRowAllowed(3));
    EXPECT_EQ(ExecuteMenuCommand(segment), 0);
    EXPECT_EQ(g_runningModes, kModeTextEditing);
    EXPECT_EQ(g_steer.ran, 0);
  }
  // This has to come after the scope has ended, since the reserve is itself allocated. The same
  // command then returns 5 and clears the text editing mode.
  InstallMemoryReserve();
  EXPECT_EQ(ExecuteMenuCommand(segment), 5);
  EXPECT_EQ(g_runningModes, 0);
}

TEST_F(CommandState, LowMemoryLetsOnlyItsRowsRun) {
  FreeMemoryReserve();
  {
    ScopedAllocFaults faults({.exhausted = true});
    // These four rows pass without a message, so the dialog count is still 0 when the delete row
    // is tried.
    for (int32_t row : {kRowQuit, kRowSave, kRowUndo, kRowRedo}) EXPECT_TRUE(CommandRowAllowed(row)) << row;
    EXPECT_TRUE(ui_.CallsNamed("ShowMessageDialog").empty());
    // Asking about a refused row has a side effect: it shows the memory alert. One question gives
    // exactly one dialog.
    EXPECT_FALSE(CommandRowAllowed(kRowDelete));
    auto alerts = ui_.CallsNamed("ShowMessageDialog");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text[0], "Memory");
  }
  InstallMemoryReserve();
  EXPECT_TRUE(CommandRowAllowed(kRowDelete));
  // Rows run from 0 to 111, so 112 is refused even with memory available.
  EXPECT_FALSE(CommandRowAllowed(112));
}

TEST_F(CommandState, ShiftMarksItsGroupsStaleWhenItChanges) {
  // Empties the mask first, so that the bits compared below come from the mode change alone.
  FlushCommandState();
  SetCommandMode(1);
  EXPECT_EQ(CommandMode(), 1);
  EXPECT_EQ(StaleCommandGroups(), 1u << 3 | 1u << 6 | 1u << 7 | 1u << 12 | 1u << 14);
  FlushCommandState();
  // The mode is already 1, so setting it again is no change and marks nothing.
  SetCommandMode(1);
  EXPECT_EQ(StaleCommandGroups(), 0u);
}

TEST_F(CommandState, EntriesComeFromAPoolOfAtMost8192) {
  // The pool made by SetUp has to go first, so that the test can see the calls fail without one
  // and then choose its own size.
  FreeMenuEntries();
  EXPECT_EQ(AddMenuEntry(nullptr, 0), -1);  // no pool
  EXPECT_FALSE(ReserveMenuEntries(kMaxMenuEntries + 1));
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(ReserveMenuEntries(4));
  }
  ASSERT_TRUE(ReserveMenuEntries(2));
  int32_t a = AddMenuEntry(nullptr, 17), b = AddMenuEntry(nullptr, 87);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(AddMenuEntry(nullptr, 22), -1);  // full
  EXPECT_EQ(AddMenuEntry(nullptr, 112), -1);
  int32_t found = -1;
  EXPECT_TRUE(FindMenuEntry(87, &found));
  EXPECT_EQ(found, b);
  EXPECT_FALSE(FindMenuEntry(22, &found));
  EXPECT_EQ(MenuEntryRow(a), 17);
  // Removal frees the slot without moving the others, so b keeps its index and slot 0 is the next
  // one handed out.
  RemoveMenuEntry(a);
  EXPECT_EQ(MenuEntryRow(a), -1);
  EXPECT_TRUE(FindMenuEntry(87, &found));  // the group's other entry stays
  EXPECT_EQ(AddMenuEntry(nullptr, 22), a);   // the freed entry is taken again
  // Growing keeps the entries bound.
  ASSERT_TRUE(ReserveMenuEntries(kMaxMenuEntries - 2));
  EXPECT_EQ(MenuEntryRow(b), 87);
  // The remainder keeps the row within 0 to 111. Rows repeat about 73 times over the 8190 entries,
  // so several entries may share a row.
  for (int i = 2; i < kMaxMenuEntries; ++i) ASSERT_GE(AddMenuEntry(nullptr, i % 112), 0) << i;
  EXPECT_EQ(AddMenuEntry(nullptr, 0), -1);
  EXPECT_FALSE(ReserveMenuEntries(1));
  FlushCommandState();
}

TEST_F(CommandState, ContextMenuMarksComeFromTheRowOrTheParameter) {
  int32_t del = Bind(kRowDelete), save = Bind(kRowSave), animate = Bind(kRowAnimate);
  // The states are written directly, so the marks can be tested without the rows' own state
  // functions. The first number after the index is the state, which the last step sets to 0.
  SetMenuEntryState(del, 1, 67, 0, 21, 0);
  SetMenuEntryState(save, 1, 42, 0, 8, 17);
  SetMenuEntryState(animate, 1, 62, 1, 18, 0x40000000u | 16384);
  EXPECT_TRUE(MenuEntryHasMark(del, true, false));
  EXPECT_FALSE(MenuEntryHasMark(del, false, true));
  EXPECT_FALSE(MenuEntryHasMark(save, true, false));  // 0x05: the background menu's only
  EXPECT_TRUE(MenuEntryHasMark(save, false, true));
  EXPECT_TRUE(MenuEntryHasMark(animate, true, false));
  EXPECT_FALSE(MenuEntryHasMark(animate, false, true));
  SetMenuEntryState(del, 0, 67, 0, 21, 0);
  EXPECT_FALSE(MenuEntryHasMark(del, true, true));  // disabled
}

TEST_F(CommandState, BuiltInStatesOfTheBarsAndTheGenericRows) {
  // The answer and the handler are in place before Bind, because its flush asks whether the
  // toolbox is visible and whether the slot is filled.
  ui_.SetStandingAnswer("IsToolboxVisible", 1);
  RegisterCommandHandler(kHandlerToolbox, SteeredHandler);
  int32_t toolbox = Bind(kRowToolbox), textBar = Bind(kRowTextBar), save = Bind(kRowSaveAs);
  int32_t text, marks, state;
  uint32_t parameter;
  GetMenuEntryState(toolbox, &text, &marks, &state, &parameter);
  EXPECT_EQ(std::vector<int64_t>({text, state, parameter}), std::vector<int64_t>({135, 1, 0}));
  EXPECT_EQ(GetMenuEntry(toolbox)->handler, kHandlerToolbox);
  GetMenuEntryState(textBar, &text, &marks, &state, &parameter);
  EXPECT_EQ(std::vector<int64_t>({text, state, parameter}), std::vector<int64_t>({185, 0, 0}));   // no handler yet
  GetMenuEntryState(save, &text, &marks, &state, &parameter);
  EXPECT_EQ(text, 43);
  EXPECT_EQ(state, 0);  // no current page, and no Save As handler
}

TEST_F(CommandState, GridAndTracesFollowThePage) {
  RegisterCommandHandler(kHandlerGrid, SteeredHandler);
  RegisterCommandHandler(kHandlerEraseTraces, SteeredHandler);
  int32_t grid = Bind(kRowGrid), traces = Bind(kRowEraseTraces);
  int32_t text, marks, state;
  uint32_t parameter;
  GetMenuEntryState(grid, &text, &marks, &state, &parameter);
  EXPECT_EQ(std::vector<int64_t>({text, state, parameter}), std::vector<int64_t>({99, 0, 0}));  // no page

  TestPage page;
  SketchObject* system = page.MakeBareObject(8, 32);
  // A coordinate system that is present and visible turns the grid text from 99 to 100 and its
  // parameter from 0 to 1. Writing page fields directly marks no group stale, hence the explicit
  // updates.
  page.page()->marks.slot[kSlotCoordinateSystem] = {system, kMarkStateSet};
  EmptyRect(&page.page()->traceArea);
  UpdateMenuItemState(grid);
  UpdateMenuItemState(traces);
  GetMenuEntryState(grid, &text, &marks, &state, &parameter);
  EXPECT_EQ(std::vector<int64_t>({text, state, parameter}), std::vector<int64_t>({100, 1, 1}));
  GetMenuEntryState(traces, &text, &marks, &state, &parameter);
  EXPECT_EQ(std::vector<int64_t>({text, state}), std::vector<int64_t>({120, 0}));

  // Hiding the system, filling the trace area and setting the mode all come before the updates.
  // The grid then reads 101 with parameter 2, and the trace command becomes enabled.
  system->hidden = 1;
  page.page()->traceArea = {0, 0, 10, 10};
  SetCommandMode(1);
  UpdateMenuItemState(grid);
  UpdateMenuItemState(traces);
  GetMenuEntryState(grid, &text, &marks, &state, &parameter);
  EXPECT_EQ(std::vector<int64_t>({text, state, parameter}), std::vector<int64_t>({101, 1, 2}));
  GetMenuEntryState(traces, &text, &marks, &state, &parameter);
  EXPECT_EQ(state, 1);
}

TEST_F(CommandState, ShowAllHiddenFollowsTheHiddenCount) {
  RegisterCommandHandler(kHandlerShowAllHidden, SteeredHandler);
  int32_t entry = Bind(kRowShowAllHidden);
  TestPage page;
  // No object is hidden here; setting the count alone is enough to enable the row.
  page.page()->hiddenCount = 2;
  UpdateMenuItemState(entry);
  int32_t text, marks, state;
  uint32_t parameter;
  GetMenuEntryState(entry, &text, &marks, &state, &parameter);
  EXPECT_EQ(std::vector<int64_t>({text, state}), std::vector<int64_t>({47, 1}));
  page.page()->hiddenCount = 0;
  UpdateMenuItemState(entry);
  GetMenuEntryState(entry, &text, &marks, &state, &parameter);
  EXPECT_EQ(state, 0);
}

// A selection summary that counts its rebuilds and stamps the page and its
// selection counter as the real one does; a state program that can change the
// selection counter, as a change of the selection between two groups would.
int g_summaries = 0;
bool g_bumpSelection = false;

void CountingSummary() {
  ++g_summaries;
  SelectionSummary& summary = MutableSelectionSummary();
  summary = {};
  summary.page = CurrentPage();
  // Without a page the counter is stamped as 0, so the function can also run when no page is
  // current.
  summary.selectionCounter = summary.page ? summary.page->selectionCounter : 0;
  summary.built = true;
}

int32_t BumpingState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  // The change comes after group 1 has read the summary, so the stamped counter no longer matches
  // the page's when group 7 reads it.
  if (g_bumpSelection && CurrentPage()) ++CurrentPage()->selectionCounter;
  *text = 21;
  *marks = 0;
  *handler = 0;
  *parameter = 0;
  return 1;
}

TEST_F(CommandState, AFlushKeepsTheSummaryOnlyWithinItsOwnCall) {
  RegisterCommandStateFunction(kStateProgram, BumpingState);
  TestPage page;
  ActivateCurrentPage();
  // Groups 1 and 7 read the summary; group 2 lies between them.
  Bind(kRowPointOnObject);
  Bind(kRowSaveAs);
  Bind(kRowSplitMerge);
  RegisterSelectionSummary(CountingSummary);
  // Drops a summary built during the binds above, so that the first case has to build its own.
  InvalidateSelectionSummary();
  struct Case {
    const char* what;
    bool flush;          // a flush, or one idle pass a group
    bool bumpSelection;  // group 1's program changes the selection counter
    int summaries;
  };
  const Case cases[] = {
      {"one flush, one summary", true, false, 1},
      {"the next flush builds its own", true, false, 1},
      {"a selection changed inside the flush", true, true, 2},
      {"each idle pass builds its own", false, false, 2},
  };
  // In a plain flush group 1 builds the summary and group 7 reuses it, which gives 1. If the
  // counter moves in between, group 7 builds again, giving 2. Separate idle passes also give 2, as
  // nothing is kept from one pass to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_summaries = 0;
    g_bumpSelection = c.bumpSelection;
    MarkCommandStateStale(1);
    MarkCommandStateStale(2);
    MarkCommandStateStale(7);
    if (c.flush) {
      FlushCommandState();
    } else {
      while (RefreshCommandState(nullptr, kIdleModePass) != 0) {
      }
    }
    EXPECT_EQ(g_summaries, c.summaries);
    EXPECT_EQ(StaleCommandGroups(), 0u);
  }
  g_bumpSelection = false;
  RegisterSelectionSummary(nullptr);
  InvalidateSelectionSummary();
  // The test page is destroyed when the test returns, so it must stop being the current page
  // before that.
  SetCurrentPage(nullptr);
  ActivateCurrentPage();
}

}  // namespace
