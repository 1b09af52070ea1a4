// The whole menu model, scripted: a menu entry is bound to every position
// of the built-in menu description, and one line per command row gives the
// selection to make, the state the row shows after the refresh, and what
// running it does (the objects made and one undo step that gives the page
// back, a change, the window side's call, the question asked, the refusal)
// or, for a row whose code belongs to a part still to come, the part it
// waits for: such a row shows its default text disabled, and the test fails
// once its slots are filled, so that the row's line moves over.
//
// Then a property: any enabled construction row, run on random selections
// of random small pages, is undone exactly and redone the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/idle_tasks.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/commands/engine_startup.h"
#include "core/commands/menu_description.h"
#include "core/storage/record_stream.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/motion_state.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/command_refresh.h"
#include "core/undo/undo.h"
#include "interact/buttons/buttons.h"
#include "interact/targets/action_buttons.h"
#include "interact/commands/engine_commands.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "core/document/document_commands.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/point_line_access.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "interact/targets/action_buttons.h"
#include "tests/interact/commands/command_page.h"
#include "tests/support/test_constructions.h"
#include "tests/support/undo_steps.h"
#include "text/labels/label_placement.h"

namespace {

// The window side's File command slots, as the stub records them: (slot, parameter).
std::vector<std::pair<int32_t, uint32_t>> g_windowCalls;
// The slot number is a template argument because a registered handler only receives the row's
// parameter. Each instantiation is its own function and so can record which slot was called.
// Returning 1 is all it does besides recording.
template <int32_t Slot>
int32_t WindowSide(uint32_t parameter) {
  g_windowCalls.push_back({Slot, parameter});
  return 1;
}

// The value picks the branch that Check takes after running the row. kWaits is also looked at
// before the run, where it replaces the comparison with the line's state by a test for default
// text, disabled state and empty slots. The last three values share one branch, which demands that
// the run left no trace.
enum class Outcome {
  kMakes,     // objects made and selected, one undo step, undone exactly
  kChanges,   // the line's check holds; with a step, undone exactly
  kWindow,    // the window side's slot is called with the row's parameter
  kExit,      // the exit request (1, 1)
  kAsks,      // a dialog or question is asked; answered Cancel, nothing is recorded
  kRefuses,   // the alert is shown; nothing is recorded, the page is unchanged
  kNothing,   // disabled by its own state (or a command that does nothing): running changes nothing
  kAwaits,    // enabled and run, but what it makes needs a part still to come: nothing is made or recorded
  kWaits,     // the owner is not built: default text, disabled, its slots empty
};

// What a waiting row waits for: a handler slot, a state function, or a construction's compute.
struct Slots {
  // These are numbers looked up at run time, not pointers: handler slots through
  // GetCommandHandler, state functions through GetCommandStateFunction, construction codes through
  // GetConstructionOps. Every number listed has to be empty for the line to pass, so one slot that
  // gets filled is enough to fail it.
  std::vector<int32_t> handlers;
  std::vector<int32_t> states;
  std::vector<int32_t> computes;
};

// Lines are written with designated initializers, which must follow the order of declaration, so a
// new member has to be placed where the existing lines can still name theirs in order. Members a
// line leaves out take the default given here or are value-initialized, which is why kWaits lines
// can omit the state.
struct Line {
  int32_t row;
  // The order matters as much as the names: "AB EF" for row 71 marks EF as numerator and AB as
  // denominator, and "A B" for row 14 makes B the start of the vector and A its end. An empty
  // string means nothing is selected.
  std::string selection;       // names, oldest first
  // Compared field by field with what the refresh produced, except for kWaits. For kWindow the
  // handler and parameter here are also the pair that the recorded call must show.
  RowState state;              // enabled, text, marks, handler, parameter
  Outcome outcome;
  int32_t made = 0;            // kMakes: how many; the code of each (-1: any)
  int32_t code = -1;
  std::string parents;         // kMakes: the first made object's parents, "" unchecked
  // Added to the undo depth read just before the run. Row 23 uses -1, because running Undo takes a
  // step off instead of adding one. Only a positive value makes Check undo the command, so a
  // change with 0 steps stays on the page for the lines that follow.
  int32_t undoSteps = 1;       // kChanges: steps recorded (0 or 1)
  // Called once, after the run and before any undo, so it sees the changed page. It may also tidy
  // up: row 57 reads gridSnapping through std::exchange, which puts it back to 0 in the same
  // expression.
  std::function<bool()> check; // kChanges: what the run did
  std::string asked;           // kAsks: the entry; kRefuses: the alert number as text
  const char* waitsFor = "";   // kAwaits, kWaits: the part
  Slots slots;                 // kWaits: what must still be empty
  // Its effects belong to the starting state, since the page snapshot and the undo depth are both
  // taken later. Row 82 uses it to set AB back to the normal line style, which row 81 left dashed
  // without an undo step.
  std::function<void()> setup; // before the selection is made
  // Undo of a hide or a deletion selects what it brings back; the finders
  // of a centre, mirror or coordinate system leave their choice marked.
  bool undoKeepsSelection = true;
  // When false, the marks are left out of both the snapshot before the run and the one after the
  // undo, so a coordinate system marked by the command does not count as a difference.
  bool undoKeepsMarks = true;
};

// All table lines run inside one test on one page, so this fixture is set up once and not per
// line. It adds to the base page the objects that particular rows need and stands in for the
// window side's handlers.
class MenuModelTest : public CommandPage {
 protected:
  // The stream table and the handler slots come first, then the objects, and last the clearing of
  // selection and recorded calls, so that nothing done while building the page is counted against
  // the first line.
  MenuModelTest() {
    StreamTableCreate();  // the clipboard's copies are written through record streams
    g_windowCalls.clear();
    ClearExitRequest();
    InstallDocumentCommandStates();
    // The kWindow lines expect their calls from these stubs. Slot 45 belongs to row 87, which is
    // expected to be disabled: with a stub in place, a call that got through would be recorded and
    // would fail the line.
    RegisterCommandHandler(7, WindowSide<7>);
    RegisterCommandHandler(8, WindowSide<8>);
    RegisterCommandHandler(12, WindowSide<12>);
    RegisterCommandHandler(31, WindowSide<31>);
    RegisterCommandHandler(45, WindowSide<45>);
    RegisterCommandHandler(51, WindowSide<51>);
    RegisterCommandHandler(56, WindowSide<56>);
    RegisterCommandHandler(57, WindowSide<57>);
    RegisterCommandHandler(58, WindowSide<58>);
    // What some rows need beyond the page.
    SketchObject* e = h.Point(120, 420);
    // E and F end a second segment that does not touch the base page's own points. Row 42 measures
    // the ratio of AB to it and row 71 marks that ratio.
    SketchObject* f = h.Point(320, 480);
    names["E"] = e;
    names["EF"] = h.Build(kCodeSegment, {e, f});
    // P, PC and M form a chain: P lies on AB, the segment PC hangs on P, and M is the midpoint of
    // PC. Moving P therefore moves M, which gives row 19 a driver and a dependent point for its
    // locus. P is also the point the motion rows animate.
    names["P"] = h.Build(kCodePointOnPath, {AB}, {0.5});
    names["PC"] = h.Build(kCodeSegment, {names["P"], C});
    names["M"] = h.Build(kCodeMidpoint, {names["PC"]});
    names["Q"] = h.Build(kCodePointOnPath, {circle}, {0.0, 1.0});
    names["arc"] = h.Build(kCodeArcThroughPoints, {A, C, B});
    names["interior"] = h.Build(kCodePolygonInterior, {A, B, C});
    // Rows that need a coordinate system expect to find this one and to list it last among the
    // parents, as in "A system" for row 44. Without it on the page those commands could not give
    // the single new object their lines ask for.
    names["system"] = CreateCoordinateSystem(0, 0, 1, kGridSquare, nullptr, nullptr);
    names["hidden"] = h.Point(600, 550);
    // Gives row 21 something to bring back; its line expects this very object to be shown and
    // selected.
    SetObjectHidden(names["hidden"], kHiddenByUser, false);
    names["button"] = Button(0);
    names["link"] = Button(5);
    names["url"] = Button(6);
    // Flushing after the deselection settles the command state for the finished page, and clearing
    // the calls comes last so that whatever the flush sent to the stub interface is dropped too.
    DeselectAll();
    FlushCommandState();
    h.ui().ClearCalls();
  }
  // Motion, the exit request and the stream table are process-wide state and not part of the page,
  // so they have to be released here or they would reach the next test in the same program.
  ~MenuModelTest() override {
    StopMotion(0);
    ClearExitRequest();
    StreamTableFree();
  }
  // Builds the button directly and then overwrites its type, without going through any button
  // command. This gives row 88 buttons of types 0, 5 and 6 to combine before the table has made
  // any button of its own.
  SketchObject* Button(int32_t type) {
    SketchObject* b = h.Build(kCodeActionButton, {A});
    ButtonData(b)->type = type;
    return b;
  }
  /* Runs idle passes until the queue is empty (the background locus check). */
  void Settle() {
    // The limit of 200 passes keeps a task that stays in the queue from hanging the test; normally
    // the loop ends earlier, when FirstIdleTask returns null.
    for (int i = 0; i < 200 && FirstIdleTask(); ++i) h.Idle();
  }
  // Keeps the order of the parent list, so comparing the result with Named checks the order of the
  // parents as well as which they are.
  std::vector<SketchObject*> ParentsOf(const SketchObject* o) {
    std::vector<SketchObject*> out;
    for (uint32_t i = 0; i < ListCount(o->parents); ++i) out.push_back(ObjectAt(o->parents, static_cast<uint16_t>(i)));
    return out;
  }
  void Check(const Line& line);
};

/*
** What Undo must give back, by handle: each object's construction, parents,
** value block, hidden and defined state and, for points, the position; the
** selection in its order; the marks. (Labels the command showed on parents,
** and caches the kinds fill lazily, are not part of it.)
*/
std::map<ObjectHandle, std::string> PageState(bool withSelection = true, bool withMarks = true) {
  // Text is used as the value so that two states compare with a plain string test and a failure
  // can print both. Key 0 is reserved for the page-wide facts, the selection and the marks, which
  // relies on no object having handle 0.
  std::map<ObjectHandle, std::string> state;
  Sketch* page = CurrentPage();
  // Walks the page's order list, so an object taken out of the page is missing from the map.
  // Handles are the keys, which means an object that came back under another handle would show up
  // as one gone and one new.
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    std::string s = std::to_string(o->constructionCode) + " hidden " + std::to_string(o->hidden) + " defined " +
                    std::to_string(o->defined) + " style " + std::to_string(o->lineStyle) + " trace " +
                    std::to_string(o->trace) + " parents";
    for (uint32_t i = 0; i < ListCount(o->parents); ++i) s += " " + std::to_string(ListItemAt(o->parents, i));
    s += " values";
    for (uint32_t i = 0; i < ListCount(o->values); ++i) s += " " + std::to_string(ListItemAt(o->values, i));
    // PointPosition fails for objects that are not points, and then no position is written.
    // std::to_string keeps six decimals of a double, so a position counts as given back when it
    // agrees to that precision, not bit for bit.
    PointD at{};
    if (PointPosition(o, &at)) s += " at " + std::to_string(at.x) + "," + std::to_string(at.y);
    state[o->handle] = s;
  }
  std::string selection;
  // Each handle is put in front of the text gathered so far, which reverses the links: the object
  // at the head of the selection comes last in the text. IsNotLinked ends the walk at the link
  // value that marks the end.
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    selection = std::to_string(o->handle) + " " + selection;
  }
  // The entry is assigned even when the selection is left out, because the marks are appended to
  // it below. Two states made with the same flags therefore both have key 0 and can be compared.
  state[0] = withSelection ? "selection " + selection : "";
  // With withMarks false the condition fails at once and no mark is written.
  for (int32_t slot = 0; withMarks && slot < kMarkSlotCount; ++slot) {
    // A mark whose object went (out of the page with an undone step) counts as no mark.
    const MarkSlot& m = page->marks.slot[slot];
    // A slot counts as set only when both its state and its object say so. Otherwise it is written
    // as 0/0, so a slot that is marked set but has lost its object compares equal to one that was
    // never set.
    const bool set = m.state == kMarkStateSet && m.object;
    state[0] += " mark" + std::to_string(slot) + "=" + std::to_string(set ? m.object->handle : 0) + "/" +
                std::to_string(set ? m.state : 0);
  }
  return state;
}

/* What differs between two page states (empty when nothing does). */
std::string Differences(const std::map<ObjectHandle, std::string>& a, const std::map<ObjectHandle, std::string>& b) {
  // The result doubles as the failure message: the tests compare it with an empty string, and
  // gtest then prints exactly which objects differ.
  std::string out;
  for (auto [handle, state] : a) {
    auto it = b.find(handle);
    if (it == b.end()) {
      // An object missing from b has no second text to compare, so the loop has to move on before
      // it->second is read.
      out += " gone:" + std::to_string(handle);
      continue;
    }
    if (it->second != state) out += " [" + state + "] became [" + it->second + "]";
  }
  // The first pass only sees keys of a, so objects that exist in b alone need this second pass.
  // Together they report removal, change and addition.
  for (const auto& [handle, state] : b) {
    if (!a.count(handle)) out += " new:" + std::to_string(handle);
  }
  return out;
}

// Streamed into the failure messages, so that one mismatched field prints the whole state and the
// line can be corrected from the output.
std::string Describe(const RowState& s) {
  return "enabled " + std::to_string(s.enabled) + " text " + std::to_string(s.text) + " marks " +
         std::to_string(s.marks) + " handler " + std::to_string(s.handler) + " parameter " +
         std::to_string(s.parameter);
}

// The order is fixed: setup, selection, state refresh, comparison of the state, snapshot, run,
// comparison of the effect, and undo where a step is expected. The page must end up fit for the
// next line, because they all share it.
void MenuModelTest::Check(const Line& line) {
  SCOPED_TRACE("row " + std::to_string(line.row) + " with \"" + line.selection + "\"");
  // Comes before the selection because a setup may change it: row 23 selects C and hides it, and
  // only then is the line's own empty selection made.
  if (line.setup) line.setup();
  Select(Named(line.selection));
  // Some setups write fields directly, such as traceArea for row 65 or lineStyle for row 82, and
  // nothing marks the rows stale for them. Marking every group forces the refresh to work out the
  // state afresh.
  for (int32_t group = 0; group < kCommandGroupCount; ++group) MarkCommandStateStale(group);
  // Several lines demand exactly one call of a kind, so calls made by setup or selection must not
  // be counted.
  h.ui().ClearCalls();
  g_windowCalls.clear();
  RowState s = StateOf(line.row);
  // The first StateOf sets the locus check going, and its answer is not yet final. Once the idle
  // queue is empty the state has to be read again, since s still holds the earlier answer.
  if (line.row == kRowLocus) {
    Settle();  // the background check decides the entry's state
    s = StateOf(line.row);
  }
  const CommandRow* row = GetCommandRow(line.row);
  if (line.outcome == Outcome::kWaits) {
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.text, row->defaultText);
    // Stays true only while every listed slot, state function and compute entry is null. The loop
    // variable h below hides the fixture's h for that one statement.
    bool empty = true;
    for (int32_t h : line.slots.handlers) empty = empty && !GetCommandHandler(h);
    for (int32_t f : line.slots.states) empty = empty && !GetCommandStateFunction(f);
    for (int32_t c : line.slots.computes) empty = empty && !GetConstructionOps(c)->compute;
    // A failure here is the signal that the owning part has arrived: the row then needs a full
    // line with its state and outcome, and the message prints the state it shows now to help write
    // it.
    EXPECT_TRUE(empty) << "its code is built now: give the row its line (" << line.waitsFor << "; it shows "
                       << Describe(s) << ")";
  } else {
    // These are EXPECT and not ASSERT, so all five fields are compared and the run below still
    // takes place even when one is wrong.
    EXPECT_EQ(s.enabled, line.state.enabled) << Describe(s);
    EXPECT_EQ(s.text, line.state.text) << Describe(s);
    EXPECT_EQ(s.marks, line.state.marks) << Describe(s);
    EXPECT_EQ(s.handler, line.state.handler) << Describe(s);
    EXPECT_EQ(s.parameter, line.state.parameter) << Describe(s);
  }
  // Taken after the refresh and the idle passes, so that changes they make to the page are not
  // blamed on the command.
  const auto before = PageState(line.undoKeepsSelection, line.undoKeepsMarks);
  // Uses the same two flags as the snapshot before the run. With different flags, key 0 would
  // differ even on an unchanged page.
  auto after = [&] { return PageState(line.undoKeepsSelection, line.undoKeepsMarks); };
  const std::vector<SketchObject*> selectedBefore = h.Selection();
  // New objects go to the end of the page's order, so whatever follows this object after the run
  // was made by the command.
  SketchObject* last = h.page()->lastObject;
  const int32_t depth = h.UndoDepth();
  // Disabled rows are run as well, which is how the lines for kNothing and kWaits show that
  // running them has no effect.
  Run(line.row);
  // The walk starts after the object that was last before the run. On a page that was empty it
  // starts at the first object, and if the earlier last object is no longer in order its link is
  // not followed at all.
  std::vector<SketchObject*> made;
  // (A command that deletes the last object made nothing after it.)
  for (SketchObject* o = !last ? h.page()->firstObject : InOrder(last) ? last->orderNext : nullptr; o;
       o = o->orderNext) {
    made.push_back(o);
  }
  switch (line.outcome) {
    case Outcome::kMakes: {
      // ASSERT leaves the function on a mismatch, so made[0] below is only read when the expected
      // number was made. Row 2 expects 2: the line CD and the circle give two intersections.
      ASSERT_EQ(static_cast<int32_t>(made.size()), line.made);
      for (SketchObject* o : made) {
        if (line.code >= 0) EXPECT_EQ(o->constructionCode, line.code);
      }
      if (!line.parents.empty()) EXPECT_EQ(ParentsOf(made[0]), Named(line.parents));
      // Undefined or hidden results are made but not selected, so the expected selection is
      // filtered from the new objects and keeps their order of creation.
      std::vector<SketchObject*> shown;  // what the step selects: the new objects that exist
      for (SketchObject* o : made) {
        if (o->defined && o->hidden == kShown) shown.push_back(o);
      }
      EXPECT_EQ(h.Selection(), shown);
      EXPECT_EQ(h.UndoDepth(), depth + 1);
      // The argument 0 undoes and 1 redoes. After this call the objects in made are out of the
      // page, which is why everything about them is checked above.
      UndoCommand(0);
      EXPECT_EQ(Differences(before, after()), "") << "one Undo gives back the page";
      // PageState compares handles; this compares the object pointers in order, so the selection
      // must hold the very same objects as before the run.
      if (line.undoKeepsSelection) EXPECT_EQ(h.Selection(), selectedBefore);
      break;
    }
    case Outcome::kChanges:
      EXPECT_TRUE(line.check()) << "what the command does";
      // For row 23 the setup's hide has already raised the depth when it is read, and running Undo
      // lowers it again: the sum is depth - 1.
      EXPECT_EQ(h.UndoDepth(), depth + line.undoSteps);
      // With 0 there is nothing of this command to undo, and with -1 the command was itself an
      // undo; calling UndoCommand in either case would take back an earlier, unrelated step.
      if (line.undoSteps > 0) {
        UndoCommand(0);
        EXPECT_EQ(Differences(before, after()), "") << "one Undo gives back the page";
      }
      break;
    case Outcome::kWindow:
      // Exactly one call is demanded before the first one is read, so a row that calls its slot
      // twice fails as well.
      ASSERT_EQ(g_windowCalls.size(), 1u);
      EXPECT_EQ(g_windowCalls[0].first, line.state.handler);
      EXPECT_EQ(g_windowCalls[0].second, line.state.parameter);
      EXPECT_EQ(Differences(before, after()), "");
      break;
    case Outcome::kExit: {
      int32_t code = 0, value = 0;
      // The expected pair is the code 1 with the value 1. Taking the request, and not merely
      // looking at it, is meant to leave none pending for the lines after row 15.
      EXPECT_TRUE(TakeExitRequest(&code, &value));
      EXPECT_EQ(code, 1);
      EXPECT_EQ(value, 1);
      break;
    }
    case Outcome::kAsks:
      // Only the fact that the named entry was called is checked, not how often. Because the
      // answer is Cancel, the row must neither make an object nor add an undo step.
      EXPECT_FALSE(h.ui().CallsNamed(line.asked).empty()) << line.asked;
      EXPECT_TRUE(made.empty());
      EXPECT_EQ(h.UndoDepth(), depth);
      break;
    case Outcome::kRefuses: {
      // Exactly one alert is allowed, and its first number is compared as text with the line. The
      // two lines for row 88 differ only here: a button with a url gives 149, a button with a link
      // gives 148.
      auto alerts = h.ui().CallsNamed("ShowMessageDialog");
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(std::to_string(alerts[0].numbers[0]), line.asked);
      EXPECT_EQ(h.UndoDepth(), depth);
      EXPECT_EQ(Differences(before, after()), "");
      break;
    }
    case Outcome::kNothing:
    case Outcome::kAwaits:
    case Outcome::kWaits:
      // Some of these rows are enabled and do have a handler: row 28 speeds up a motion, yet
      // nothing on the page moves before the next frame, so the snapshot must be the same.
      EXPECT_TRUE(made.empty()) << line.waitsFor;
      EXPECT_EQ(h.UndoDepth(), depth);
      EXPECT_EQ(Differences(before, after()), "");
      EXPECT_TRUE(g_windowCalls.empty());
      break;
  }
  // Rows 26, 28 and 29 can leave a motion running, which would disturb the state of the rows after
  // them. It is stopped only now so that the checks above could still see it.
  StopMotion(0);
  DeselectAll();
}

// Shorthands of the table.
RowState On(int32_t text, int32_t handler, uint32_t parameter, int32_t marks = 0) {
  // The arguments are in another order than the fields of RowState: text, handler, parameter and
  // then marks, which come last so that most lines can leave them at 0. On(22, 3, 0, 1) becomes
  // {1, 22, 1, 3, 0}.
  return {1, text, marks, handler, parameter};
}
// Fits rows that show no handler while disabled. Rows 17, 87 and 99 are disabled but keep theirs,
// so their states are written out in full.
RowState Off(int32_t text) { return {0, text, 0, 0, 0}; }
// The shifts are done on an unsigned 1 because the top bit does not fit a signed 32-bit value. The
// bits are combined with small numbers: row 28 expects kBit31 | 2, which is 0x80000002.
constexpr uint32_t kBit30 = 1u << 30, kBit31 = 1u << 31;

TEST_F(MenuModelTest, EveryCommandRowShowsAndDoesWhatItsPartSays) {
  // Every position of the built-in description gets its entry, as the menus do.
  MenuDescription description;
  ASSERT_EQ(ReadMenuDescription(BuiltInMenuDescription(), &description), kMenuBuilt);
  ASSERT_TRUE(ReserveMenuEntries(description.entryCount));
  std::set<int32_t> described;
  for (const MenuElement& e : description.elements) {
    int32_t row = 0;
    // Elements that are not commands, and positions to which no row belongs, get no entry here.
    if (e.kind != MenuElementKind::kCommand || !CommandRowAtPosition(e.position, &row)) continue;
    MenuItemSpec item{e.position, nullptr, e.position};
    ASSERT_GE(AddMenuEntry(&item, row), 0);
    // A set, so a row that appears at several positions of the menus is counted once in the test
    // below.
    described.insert(row);
  }
  EXPECT_GT(described.size(), 90u);
  SketchObject* system = names["system"];
  // Reads the slot from the page each time it is called, so a check sees the mark as it stands
  // after the run.
  auto markedSlot = [this](int32_t slot) { return h.page()->marks.slot[slot].object; };
  // Used as a setup, so the undo step that starting the animation records is already in the depth
  // when Check reads it. That is why row 66, which stops the motion, can expect 0 steps.
  auto animateP = [this] {
    Select({names["P"]});
    AnimateSelectionCommand(0);
  };
  const Slots none;
  // Written by the setup of row 25 and read by its check; both capture it by reference, so it has
  // to outlive the table.
  int32_t objectsBefore = 0;
  auto ObjectCount = [this] {
    int32_t n = 0;
    for (SketchObject* o = h.page()->firstObject; o; o = o->orderNext) ++n;
    return n;
  };
  // Looks only at the last object's kind, which is enough because a new object is appended to the
  // order. Which type of button it is stays unchecked.
  auto madeButton = [this] { return h.page()->lastObject && h.page()->lastObject->kind == kKindActionButton; };
  // clang-format off
  const std::vector<Line> lines = {
    {.row = 0, .selection = "AB", .state = On(22, 3, 0, 1), .outcome = Outcome::kMakes, .made = 1, .code = kCodePointOnPath, .parents = "AB"},
    {.row = 1, .selection = "AB", .state = On(4, 0, 10), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMidpoint, .parents = "AB"},
    {.row = 2, .selection = "CD circle", .state = On(20, 2, 0), .outcome = Outcome::kMakes, .made = 2, .parents = "CD circle"},
    {.row = 3, .selection = "A C", .state = On(11, 1, 2), .outcome = Outcome::kMakes, .made = 1, .code = kCodeSegment, .parents = "A C"},
    {.row = 4, .selection = "AB C", .state = On(2, 0, 25), .outcome = Outcome::kMakes, .made = 1, .code = kCodeParallel, .parents = "C AB"},
    {.row = 5, .selection = "AB C", .state = On(0, 0, 0), .outcome = Outcome::kMakes, .made = 1, .code = kCodePerpendicular, .parents = "C AB"},
    {.row = 6, .selection = "A B C", .state = On(10, 0, 35), .outcome = Outcome::kMakes, .made = 1, .code = kCodeAngleBisector, .parents = "A B C"},
    {.row = 7, .selection = "A C", .state = On(6, 0, 13), .outcome = Outcome::kMakes, .made = 1, .code = kCodeCircleByPoint, .parents = "A C"},
    {.row = 8, .selection = "C AB", .state = On(7, 0, 15), .outcome = Outcome::kMakes, .made = 1, .code = kCodeCircleByRadius, .parents = "C AB"},
    {.row = 9, .selection = "A B D", .state = On(124, 0, 37, 7), .outcome = Outcome::kMakes, .made = 1, .code = kCodePolygonInterior, .parents = "A B D"},
    {.row = 10, .selection = "A", .state = On(24, 4, 0), .outcome = Outcome::kAsks, .asked = "RunModalDialog"},
    {.row = 11, .selection = "A", .state = On(25, 4, 1), .outcome = Outcome::kAsks, .asked = "RunModalDialog"},
    {.row = 12, .selection = "A", .state = On(26, 4, 2), .outcome = Outcome::kAsks, .asked = "RunModalDialog"},
    {.row = 13, .selection = "D", .state = On(27, 4, 3), .outcome = Outcome::kMakes, .made = 1, .code = kCodeReflect, .undoKeepsMarks = false},
    {.row = 14, .selection = "A B", .state = On(34, 5, 3), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return markedSlot(kSlotVectorStart) == B && markedSlot(kSlotVectorEnd) == A && h.Selection().empty(); }},
    {.row = 15, .selection = "", .state = On(39, 6, 15), .outcome = Outcome::kExit},
    {.row = 16, .selection = "", .state = On(40, 7, 16), .outcome = Outcome::kWindow},
    {.row = 17, .selection = "", .state = {0, 41, 0, 8, 17}, .outcome = Outcome::kNothing, .waitsFor = "a document to save"},
    {.row = 18, .selection = "", .state = On(43, 8, 18), .outcome = Outcome::kWindow},
    {.row = 19, .selection = "P M", .state = On(44, 9, 0), .outcome = Outcome::kMakes, .made = 1, .code = kCodeLocus},
    {.row = 20, .selection = "AB", .state = On(46, 10, 0, 1), .outcome = Outcome::kChanges,
     .check = [&] { return AB->hidden == kHiddenByUser && h.Selection().empty(); }},
    {.row = 21, .selection = "", .state = On(47, 11, 0), .outcome = Outcome::kChanges,
     .check = [&] { return names["hidden"]->hidden == kShown && IsSelected(names["hidden"]); }},
    {.row = 22, .selection = "", .state = On(48, 12, 22), .outcome = Outcome::kWindow},
    {.row = 23, .selection = "", .state = On(50, 13, 0, 4), .outcome = Outcome::kChanges, .undoSteps = -1,
     .check = [&] { return C->hidden == kShown; },
     .setup = [&] { Select({C}); HideCommand(0); }},
    {.row = 24, .selection = "", .state = On(52, 13, 1, 4), .outcome = Outcome::kChanges, .undoSteps = 1,
     .check = [&] { return C->hidden == kHiddenByUser; }, .undoKeepsSelection = false},  // redoes the hide the line before took back
    {.row = 25, .selection = "A", .state = On(55, 14, 0), .outcome = Outcome::kChanges,
     .check = [&] { return ObjectCount() > objectsBefore; },
     .setup = [&] { objectsBefore = ObjectCount(); }, .undoKeepsSelection = false},
    {.row = 26, .selection = "P", .state = On(62, 18, kBit30, 1), .outcome = Outcome::kChanges,
     .check = [&] { return (g_runningModes & kModeMotion) != 0; }},
    {.row = 27, .selection = "A", .state = On(64, 19, 0, 1), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return A->trace == 1; }},
    {.row = 28, .selection = "", .state = On(160, 20, kBit31 | 2), .outcome = Outcome::kNothing,
     .waitsFor = "a faster motion moves nothing before its next frame", .setup = animateP},
    {.row = 29, .selection = "", .state = On(161, 20, kBit31), .outcome = Outcome::kNothing,
     .waitsFor = "a slower motion moves nothing before its next frame", .setup = animateP},
    {.row = 30, .selection = "AB", .state = On(68, 21, 0, 1), .outcome = Outcome::kChanges,
     .check = [&] { return !InOrder(AB) && !InOrder(length) && InOrder(A); }, .undoKeepsSelection = false},
    {.row = 31, .selection = "", .state = On(69, 22, 31), .outcome = Outcome::kNothing},
    {.row = 32, .selection = "AB", .state = On(70, 0, 44), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureLength},
    {.row = 33, .selection = "A B", .state = On(71, 0, 95), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureDistance, .parents = "A B"},
    {.row = 34, .selection = "interior", .state = On(72, 0, 51), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasurePerimeter},
    {.row = 35, .selection = "circle", .state = On(73, 0, 54), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureCircumference},
    {.row = 36, .selection = "A B C", .state = On(74, 0, 57), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureAngle, .parents = "A B C"},
    {.row = 37, .selection = "circle", .state = On(75, 0, 59), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureArea},
    {.row = 38, .selection = "arc", .state = On(76, 0, 62), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureArcAngle},
    {.row = 39, .selection = "arc", .state = On(77, 0, 69), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureArcLength},
    {.row = 40, .selection = "CD", .state = On(78, 0, 76), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureSlope},
    {.row = 41, .selection = "circle", .state = On(79, 0, 79), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureRadius},
    {.row = 42, .selection = "AB EF", .state = On(80, 0, 82), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureRatio, .parents = "AB EF"},
    {.row = 43, .selection = "", .state = On(81, 39, kBit31), .outcome = Outcome::kAsks, .asked = "RunCalculator"},
    {.row = 44, .selection = "A", .state = On(82, 0, 97), .outcome = Outcome::kMakes, .made = 1, .code = kCodeCoordinatesText, .parents = "A system", .undoKeepsMarks = false},
    {.row = 45, .selection = "CD", .state = On(83, 40, 0), .outcome = Outcome::kMakes, .made = 1, .code = kCodeLinearEquation, .parents = "CD system", .undoKeepsMarks = false},
    {.row = 46, .selection = "", .state = On(85, 23, 1), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return IsSelected(A) && IsSelected(AB) && IsSelected(circle) && IsSelected(caption); }},
    {.row = 47, .selection = "AB", .state = On(92, 24, 0), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return h.Selection() == std::vector<SketchObject*>{A, B}; }},
    {.row = 48, .selection = "A", .state = On(93, 24, 1), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return IsSelected(AB) && !IsSelected(A); }},
    {.row = 49, .selection = "A", .state = On(94, 25, 0), .outcome = Outcome::kChanges,
     .check = madeButton, .undoKeepsSelection = false},
    {.row = 50, .selection = "A", .state = On(95, 25, 2), .outcome = Outcome::kChanges,
     .check = madeButton, .undoKeepsSelection = false},
    {.row = 51, .selection = "A B", .state = On(96, 25, 3), .outcome = Outcome::kChanges,
     .check = madeButton, .undoKeepsSelection = false},
    {.row = 52, .selection = "", .state = On(145, 25, 52), .outcome = Outcome::kChanges,
     .check = madeButton, .undoKeepsSelection = false},
    {.row = 53, .selection = "A", .state = On(146, 25, 4), .outcome = Outcome::kChanges,
     .check = madeButton, .undoKeepsSelection = false},
    {.row = 54, .selection = "A", .state = On(112, 26, 1), .outcome = Outcome::kAsks, .asked = "ShowMessageBox"},
    {.row = 55, .selection = "system", .state = On(98, 5, 20), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return markedSlot(kSlotCoordinateSystem) == system && h.Selection().empty(); }},
    {.row = 56, .selection = "", .state = On(100, 27, 1), .outcome = Outcome::kChanges,
     .check = [&] { return system->hidden != kShown; }, .undoKeepsSelection = false},
    {.row = 57, .selection = "", .state = On(103, 28, 0), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return std::exchange(h.page()->gridSnapping, 0) != 0; }},
    {.row = 58, .selection = "", .state = On(104, 29, kBit31), .outcome = Outcome::kAsks, .asked = "RunModalDialog"},
    {.row = 59, .selection = "", .state = On(108, 39, kBit31 | 5), .outcome = Outcome::kAsks, .asked = "RunCalculator"},
    {.row = 60, .selection = "", .state = On(109, 30, 0), .outcome = Outcome::kChanges,
     .check = [&] { return CoordSystemGridForm(system) == kGridPolar; }},
    {.row = 61, .selection = "", .state = On(110, 30, 1, 8), .outcome = Outcome::kNothing, .waitsFor = "the grid is square already"},
    {.row = 62, .selection = "", .state = On(111, 30, 2), .outcome = Outcome::kChanges,
     .check = [&] { return CoordSystemGridForm(system) == kGridRectangular; }},
    {.row = 63, .selection = "A C", .state = On(116, 1, 67), .outcome = Outcome::kMakes, .made = 1, .code = kCodeLine, .parents = "A C"},
    {.row = 64, .selection = "A C", .state = On(118, 1, 68), .outcome = Outcome::kMakes, .made = 1, .code = kCodeRay, .parents = "A C"},
    {.row = 65, .selection = "", .state = On(120, 31, 0), .outcome = Outcome::kWindow,
     .setup = [&] { h.page()->traceArea = {10, 10, 50, 50}; }},
    {.row = 66, .selection = "", .state = On(162, 32, kBit31), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return (g_runningModes & kModeMotion) == 0; }, .setup = animateP},
    {.row = 67, .selection = "A", .state = On(128, 34, 1), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return IsLabelShown(A); }, .setup = [&] { SetLabelShown(A, false, nullptr, false); }},
    {.row = 68, .selection = "A", .state = On(32, 5, 0), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return markedSlot(kSlotCentre) == A; }},
    {.row = 69, .selection = "AB", .state = On(29, 5, 1), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return markedSlot(kSlotMirror) == AB; }},
    {.row = 70, .selection = "A B C", .state = On(33, 5, 6), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return markedSlot(kSlotAnglePoint1) == C && markedSlot(kSlotAngleVertex) == B && markedSlot(kSlotAnglePoint2) == A; }},
    {.row = 71, .selection = "AB EF", .state = On(30, 5, 12), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return markedSlot(kSlotRatioNumerator) == names["EF"] && markedSlot(kSlotRatioDenominator) == AB; }},
    {.row = 72, .selection = "length", .state = On(37, 5, 19), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return markedSlot(kSlotSecondDistance) == length; }},
    {.row = 73, .selection = "A B", .state = On(34, 5, 3), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return markedSlot(kSlotVectorStart) == B; }},
    {.row = 74, .selection = "", .outcome = Outcome::kWaits, .waitsFor = "the preferences dialog", .slots = {.states = {16}}},
    {.row = 75, .selection = "A", .outcome = Outcome::kWaits, .waitsFor = "the properties dialog", .slots = {.handlers = {36}}},
    {.row = 76, .selection = "", .state = On(134, 37, 1), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return h.ui().CallsNamed("ShowToolbox").size() == 1; }},
    {.row = 77, .selection = "A", .state = On(131, 0, 84), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureAbscissa, .parents = "A system", .undoKeepsMarks = false},
    {.row = 78, .selection = "A", .state = On(132, 0, 89), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureOrdinate, .parents = "A system", .undoKeepsMarks = false},
    {.row = 79, .selection = "A B", .state = On(71, 0, 95), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureDistance},
    {.row = 80, .selection = "circle", .state = On(73, 0, 54), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureCircumference},
    {.row = 81, .selection = "AB", .state = On(138, 38, 0), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return AB->lineStyle == kLineDashed; }},
    {.row = 82, .selection = "AB", .state = On(139, 38, 1, 8), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return AB->lineStyle == kLineNormal; }, .setup = [&] { AB->lineStyle = kLineNormal; }},
    {.row = 83, .selection = "AB", .state = On(140, 38, 2), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return AB->lineStyle == kLineThick; }},
    {.row = 84, .selection = "caption", .state = On(141, 42, 0, 10), .outcome = Outcome::kAsks, .asked = "RunModalDialog"},
    {.row = 85, .selection = "", .state = On(185, 43, 1), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return h.ui().CallsNamed("ShowTextPalette").size() == 1; }},
    {.row = 86, .selection = "A B C", .state = On(74, 0, 57), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureAngle},
    {.row = 87, .selection = "", .state = {0, 151, 0, 45, 0}, .outcome = Outcome::kNothing, .waitsFor = "a document to close"},
    {.row = 88, .selection = "button url", .state = On(152, 25, 7), .outcome = Outcome::kRefuses, .asked = "149"},
    {.row = 88, .selection = "button link", .state = On(152, 25, 7), .outcome = Outcome::kRefuses, .asked = "148"},
    {.row = 89, .selection = "", .state = Off(155), .outcome = Outcome::kNothing, .waitsFor = "no value selected"},
    {.row = 90, .selection = "A", .state = On(156, 47, 0), .outcome = Outcome::kAsks, .asked = "ChooseColor"},
    {.row = 91, .selection = "", .state = On(153, 48, 1), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return h.ui().CallsNamed("ShowMotionControlBar").size() == 1; }},
    {.row = 92, .selection = "", .state = On(159, 39, kBit31 | 1), .outcome = Outcome::kAsks, .asked = "RunCalculator"},
    {.row = 93, .selection = "", .outcome = Outcome::kWaits, .waitsFor = "the document options dialog", .slots = {.handlers = {41}}},
    {.row = 94, .selection = "", .state = On(164, 58, 94), .outcome = Outcome::kWindow},
    {.row = 95, .selection = "", .state = On(165, 57, 95), .outcome = Outcome::kWindow},
    {.row = 96, .selection = "", .state = On(166, 56, 96), .outcome = Outcome::kWindow},
    {.row = 97, .selection = "A", .state = On(167, 52, 0), .outcome = Outcome::kChanges,
     .check = [&] { return !InOrder(A) && h.ui().CallsNamed("CopyToClipboard").size() == 1; },
     .undoKeepsSelection = false},
    {.row = 98, .selection = "A", .state = On(168, 53, 0), .outcome = Outcome::kChanges, .undoSteps = 0,
     .check = [&] { return h.ui().CallsNamed("CopyToClipboard").size() == 1; }},
    {.row = 99, .selection = "", .state = {0, 187, 0, 54, 0}, .outcome = Outcome::kNothing, .waitsFor = "nothing on the clipboard"},
    {.row = 100, .selection = "CD", .state = On(178, 21, 0, 1), .outcome = Outcome::kChanges,
     .check = [&] { return !InOrder(CD); }, .undoKeepsSelection = false},
    {.row = 101, .selection = "circle D Q", .state = On(170, 0, 115), .outcome = Outcome::kMakes, .made = 1, .code = kCodeArcOnCircle, .parents = "circle D Q"},
    {.row = 102, .selection = "A B D", .state = On(171, 0, 121), .outcome = Outcome::kMakes, .made = 1, .code = kCodeArcThroughPoints, .parents = "A B D"},
    {.row = 103, .selection = "", .state = Off(172), .outcome = Outcome::kNothing, .waitsFor = "no function selected"},
    {.row = 104, .selection = "A", .state = On(174, 60, 0), .outcome = Outcome::kAsks, .asked = "RunModalDialog"},
    {.row = 105, .selection = "", .state = Off(184), .outcome = Outcome::kNothing, .waitsFor = "no calculation selected"},
    {.row = 106, .selection = "A B", .state = On(190, 0, 129), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureCoordinateDistance, .parents = "A B system", .undoKeepsMarks = false},
    {.row = 107, .selection = "CD", .state = On(191, 0, 132), .outcome = Outcome::kMakes, .made = 1, .code = kCodeMeasureCoordinateSlope, .parents = "CD system", .undoKeepsMarks = false},
    {.row = 108, .selection = "", .state = On(192, 59, 108), .outcome = Outcome::kAsks, .asked = "RunModalDialog"},
    {.row = 109, .selection = "length", .state = On(193, 0, 139), .outcome = Outcome::kMakes, .made = 1, .code = kCodeTable, .parents = "length"},
    {.row = 110, .selection = "", .state = Off(194), .outcome = Outcome::kNothing, .waitsFor = "no table selected"},
    {.row = 111, .selection = "", .state = Off(195), .outcome = Outcome::kNothing, .waitsFor = "no table selected"},
  };
  // clang-format on
  std::set<int32_t> covered;
  // The order of the lines is part of the test. Row 23 undoes the hiding of C, row 24 redoes it
  // and Check undoes that again, so C is shown for the later rows. A line placed between the two
  // that records a step would leave row 24 nothing of row 23's to redo.
  for (const Line& line : lines) {
    covered.insert(line.row);
    Check(line);
  }
  // Goes by the table's own row count, so a command row added later fails here until it gets a
  // line. Rows may have more than one, as row 88 does.
  for (int32_t row = 0; row < kCommandRowCount; ++row) EXPECT_TRUE(covered.count(row)) << "row " << row << " has no line";
  // The rows above that need a coordinate system use the page's (the Graph
  // menu's own test makes one within the step); the button rows await buttons.
}

// The rows that construct (their handlers make objects in one transaction).
bool IsConstructionRow(const RowState& s) {
  // Being enabled has to be tested first: a disabled row made by Off carries handler 0, which is
  // also the number of the recipe handler, and would otherwise pass for a construction.
  return s.enabled && (s.handler == kHandlerConstructByRecipe || s.handler == kHandlerConnectPoints ||
                       s.handler == kHandlerIntersection || s.handler == kHandlerPointOnObject ||
                       s.handler == kHandlerEquation);
}

// Uses the base page directly, since the test clears it and builds its own objects; the window
// stubs and extra objects of the table's fixture are not needed.
class ConstructionUndoProperty : public CommandPage {};

TEST_F(ConstructionUndoProperty, AnyEnabledConstructionIsUndoneExactlyAndRedoneTheSame) {
  // The fixed seed makes a failing page come back on the next run of the same build, so the page,
  // trial and row in the trace are enough to find it again.
  std::mt19937 random(26);
  // Draws run from 50 to 550. The horizontal one is multiplied by 1.4 below, which spreads the
  // points from 70 to 770 across and 50 to 550 down.
  std::uniform_real_distribution<double> coordinate(50, 550);
  int runs = 0;
  std::set<int32_t> rowsRun;
  for (int page = 0; page < 20; ++page) {
    // A random small page: points, a few straight objects and circles, a measurement.
    ClearPage();
    // Points are kept apart from the other objects because the links below may only join points,
    // while a selection may draw on everything.
    std::vector<SketchObject*> points, objects;
    for (int i = 0; i < 5; ++i) points.push_back(h.Point(coordinate(random) * 1.4, coordinate(random)));
    objects = points;
    // The remainder needs a list that is not empty; both lists hold at least the five points when
    // it is called.
    auto pick = [&](const std::vector<SketchObject*>& from) { return from[random() % from.size()]; };
    // The segment is listed twice, which gives it two chances in five and makes it likely that a
    // page has one for the length measurement.
    static constexpr int32_t kLinks[] = {kCodeSegment, kCodeLine, kCodeRay, kCodeCircleByPoint, kCodeSegment};
    for (int i = 0; i < 4; ++i) {
      SketchObject* p = pick(points);
      SketchObject* q = pick(points);
      // The same point can be drawn twice, and a segment, line, ray or circle through a single
      // point is no use here. The draw is dropped and not repeated, so a page has at most four
      // links.
      if (p == q) continue;
      if (SketchObject* o = h.Build(kLinks[random() % 5], {p, q})) objects.push_back(o);
    }
    for (SketchObject* o : objects) {
      if (o->constructionCode == kCodeSegment) {
        // Appending to the list while looping over it may move its storage, so the break directly
        // after it is required: the loop must not advance once the list has grown. It also limits
        // the page to one measurement.
        objects.push_back(h.Build(kCodeMeasureLength, {o}));
        break;
      }
    }
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<SketchObject*> selection;
      // One to four draws are made and repeats are dropped, so the selection has at least one
      // object: three draws that hit the same point twice leave two.
      for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
        SketchObject* o = pick(objects);
        if (std::find(selection.begin(), selection.end(), o) == selection.end()) selection.push_back(o);
      }
      for (int32_t row = 0; row < kCommandRowCount; ++row) {
        // Selected anew for every row, because both a construction and the undo after it change
        // the selection, and the row's state depends on it.
        Select(selection);
        RowState s = StateOf(row);
        if (!IsConstructionRow(s)) continue;
        // Names the page, trial and row in every failure below, including those that come from the
        // undo and redo comparisons.
        SCOPED_TRACE("page " + std::to_string(page) + " trial " + std::to_string(trial) + " row " +
                     std::to_string(row));
        // The recipes over a coordinate system leave the one they used marked.
        const bool marks = !(s.handler == kHandlerEquation ||
                             (s.handler == 0 && s.parameter >= 84 && s.parameter != 95 && s.parameter < 115) ||
                             (s.handler == 0 && (s.parameter == 129 || s.parameter == 132)));
        // For rows whose finder marks a coordinate system, marks is false and the marks are
        // ignored. Parameter 97, the coordinates of row 44, lies between 84 and 114 and is ignored
        // that way; 95, the plain distance, is excepted and has its marks compared; 115 is past
        // the range.
        const auto before = PageState(true, marks);
        // A second snapshot without the selection, for the case where the command makes nothing
        // new but selects what is already there.
        const auto objectsBefore = PageState(false, marks);
        const int32_t depth = h.UndoDepth();
        Run(row);
        if (h.UndoDepth() != depth + 1) {
          // Everything existed already: it is selected, and nothing else changed.
          EXPECT_EQ(Differences(objectsBefore, PageState(false, marks)), "");
          // The branch is entered for any depth other than one more, so this test still catches a
          // command that records two steps or removes one.
          EXPECT_EQ(h.UndoDepth(), depth);
          continue;
        }
        ++runs;
        // Counted only when something was really made, so the totals at the end measure undone
        // constructions and not rows that were merely enabled.
        rowsRun.insert(row);
        // The selection is left out, so the redo is held to the same objects, with the same
        // handles, parents and values, but not to selecting them.
        const auto made = PageState(false, marks);
        UndoCommand(0);
        EXPECT_EQ(Differences(before, PageState(true, marks)), "") << "Undo gives back the page";
        UndoCommand(1);
        EXPECT_EQ(Differences(made, PageState(false, marks)), "") << "Redo gives the same objects again";
        // Undone once more so that the next row starts from the same page, and the object pointers
        // in selection and objects keep meaning what they did.
        UndoCommand(0);
      }
    }
  }
  // Guards against passing for lack of trials: if the rows came up disabled, the loops above would
  // compare nothing and still succeed.
  EXPECT_GT(runs, 100);
  EXPECT_GT(rowsRun.size(), 15u) << "the random pages reach most construction rows";
}

}  // namespace
