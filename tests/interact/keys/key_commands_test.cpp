// Key commands on the front page: the arrow-key nudge as an idle task with
// a scripted PollArrowKeys on the fake clock (its pauses, one undo step, a
// translation whatever the arrow tool), the Escape ladder, keys refused
// during a drag, Delete through the command rows, Shift with an arrow on
// the Toolbox, and "+" on a parameter.
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/undo/undo.h"
#include "interact/keys/key_commands.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/pointer/pointer.h"
#include "kinds/params/parameters.h"
#include "interact/toolbox/toolbox.h"
#include "tests/support/sketch_harness.h"

namespace {

// The scripted arrow keys: Right held for the first `polls` polls.
int32_t g_pollsLeft = 0;
// Each successful call uses up one poll and reports one pixel to the right. Both outputs are
// zeroed before the count is looked at, so the call that reports no key also hands back no
// movement.
bool ScriptedArrows(int16_t* dx, int16_t* dy) {
  *dx = *dy = 0;
  if (g_pollsLeft <= 0) return false;
  --g_pollsLeft;
  *dx = 1;
  return true;
}

class KeyCommandsTest : public ::testing::Test {
 protected:
  KeyCommandsTest() {
    s.ui().Services().PollArrowKeys = ScriptedArrows;
    ToolboxLayout* previous = nullptr;
    // Installing hands back the layout that was there before, and the caller has to free it. The
    // layout must be in place before an item of it is selected.
    InstallToolboxLayout(NewDefaultToolboxLayout(), &previous);
    EngineFree(previous);
    SelectToolboxItem(0, 1);
    ReserveMenuEntries(4);
    // The Delete key works through the command rows, so the rows need menu entries here for the
    // key to have an effect.
    for (int32_t row : {kRowDelete, kRowClear}) AddMenuEntry(nullptr, row);
  }
  ~KeyCommandsTest() override {
    // A nudge left running by a test that stopped early is ended first, while the harness still
    // exists: members are destroyed after this body has run.
    EndNudge();
    FreeMenuEntries();
    ToolboxLayout* previous = nullptr;
    // Installing no layout returns the one the constructor installed, which is then freed like any
    // other replaced layout.
    InstallToolboxLayout(nullptr, &previous);
    EngineFree(previous);
  }
  SketchHarness s;
};

/* Holds Right for `polls` idle passes and records the tick of each new position. */
std::vector<uint32_t> NudgeRight(SketchHarness& s, SketchObject* p, int32_t polls) {
  g_pollsLeft = polls;
  std::vector<uint32_t> steps;
  double x = SketchHarness::PositionOf(p).x;
  EXPECT_EQ(SketchKeyCommand(kKeyRightArrow, 0), 1);
  // The limit of 400 passes of 16 ms, 6.4 seconds on the fake clock, keeps a nudge that does not
  // stop from hanging the test; the check after the loop then reports it.
  for (int32_t i = 0; i < 400 && NudgeRunning(); ++i) {
    s.Wait(16);
    // Passes that fall into a pause leave the position alone and add nothing, so the gaps between
    // recorded ticks show the pauses.
    if (SketchHarness::PositionOf(p).x != x) {
      x = SketchHarness::PositionOf(p).x;
      steps.push_back(s.ui().Tick());
    }
  }
  EXPECT_FALSE(NudgeRunning());
  return steps;
}

TEST_F(KeyCommandsTest, HeldRightNudgesAPixelATickAfterTwoPausesAsOneUndoStep) {
  SketchObject* p = s.Point(100, 100);
  SelectObject(p);
  const int32_t depth = s.UndoDepth();
  std::vector<uint32_t> steps = NudgeRight(s, p, 60);
  ASSERT_GE(steps.size(), 5u);
  // The number of recorded steps equals the distance only if each step moved by exactly one pixel;
  // a pass that moved two would leave the count short.
  EXPECT_EQ(SketchHarness::PositionOf(p).x, 100 + static_cast<double>(steps.size()));
  EXPECT_EQ(SketchHarness::PositionOf(p).y, 100);
  EXPECT_GE(steps[1] - steps[0], 300u) << "a pause after the first step";
  EXPECT_GE(steps[2] - steps[1], 300u) << "and after the second";
  // The bound of 32 ms is two idle passes, so one pass without a step is tolerated, but a third
  // pause is not.
  for (size_t i = 3; i < steps.size(); ++i) EXPECT_LE(steps[i] - steps[i - 1], 2u * 16) << "then a step a tick";
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  // One undo must take back the whole run of steps, not just the last pixel.
  UndoCommand(0);
  EXPECT_EQ(SketchHarness::PositionOf(p).x, 100);
  EXPECT_EQ(s.UndoDepth(), depth);
}

TEST_F(KeyCommandsTest, TheNudgeTranslatesUnderTheRotateArrowToo) {
  SketchObject* centre = s.Point(300, 300);
  SketchObject* p = s.Point(100, 100);
  SelectTool(kToolRotateArrow);
  (void)centre;
  SelectObject(p);
  std::vector<uint32_t> steps = NudgeRight(s, p, 30);
  // Without this the next check would also pass for a point that had not moved at all, as 100 plus
  // no steps is 100.
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(SketchHarness::PositionOf(p).x, 100 + static_cast<double>(steps.size()));
  EXPECT_EQ(SketchHarness::PositionOf(p).y, 100) << "a translation, not a turn about a centre";
}

TEST_F(KeyCommandsTest, EscapeClimbsItsLadder) {
  SketchObject* p = s.Point(100, 100);
  // The controller moves a point of its own and not the selected one, so motion, selection, tool
  // and text editing are separate rungs, each of which takes its own key press.
  MotionController* c = NewMotionController(s.Point(300, 300), nullptr, kMotionRandomWalk, 0, 1, nullptr);
  ASSERT_EQ(StartMotionController(c, nullptr, nullptr), 0);
  SelectObject(p);
  SelectTool(kToolSegment);
  g_runningModes |= kModeTextEditing;
  EscapeKeyCommand(0);
  EXPECT_FALSE(g_runningModes & kModeTextEditing) << "first text editing ends";
  EXPECT_EQ(ActiveTool(), kToolSegment);
  SketchKeyCommand(kKeyEscape, 0);
  EXPECT_EQ(ActiveTool(), kToolTranslateArrow) << "then the arrow tool";
  EXPECT_EQ(s.Selection().size(), 1u);
  SketchKeyCommand(kKeyEscape, 0);
  EXPECT_TRUE(s.Selection().empty()) << "then nothing is selected";
  EXPECT_EQ(PageControllerCount(s.page()), 1);
  SketchKeyCommand(kKeyEscape, 0);
  EXPECT_EQ(PageControllerCount(s.page()), 0) << "then the motion stops";
  EXPECT_EQ(s.Selection().size(), 1u) << "with what moved selected";
  SketchKeyCommand(kKeyEscape, 0);
  // Stopping the motion selected an object, so one more press is needed to clear it before the
  // last rung is reached.
  EXPECT_TRUE(s.Selection().empty());
  s.ui().ClearCalls();
  SketchKeyCommand(kKeyEscape, 0);
  EXPECT_EQ(s.ui().CallsNamed("InvalidateAllViews").size(), 1u) << "then the views are redrawn";
}

TEST_F(KeyCommandsTest, KeysAreRefusedDuringADragAndEnterWithoutAnEditor) {
  SketchObject* p = s.Point(100, 100);
  s.Press(100, 100);
  s.Move(130, 100);
  // The idle pass lets the press and move become a drag, which the next line makes sure of before
  // the keys are tried.
  s.Wait(16);
  ASSERT_EQ(s.PointerStateNow(), kPointerDragging);
  double x = SketchHarness::PositionOf(p).x;
  EXPECT_EQ(SketchKeyCommand(kKeyRightArrow, 0), 0);
  EXPECT_EQ(SketchKeyCommand(kKeyDeleteCode, 0), 0);
  s.Wait(16);
  // Another idle pass has gone by since the refused arrow key, and the dragged point has not moved
  // on from where the pointer put it.
  EXPECT_EQ(SketchHarness::PositionOf(p).x, x);
  s.Release(130, 100);
  EXPECT_EQ(SketchKeyCommand(kKeyEnterCode, 0), 0);
}

TEST_F(KeyCommandsTest, DeleteRemovesTheSelectionAsOneStep) {
  SketchObject* p = s.Point(100, 100);
  SketchObject* q = s.Point(200, 100);
  // A third point stays unselected, so the count must go from 3 to 1 and, after a single undo,
  // back to 3.
  s.Point(300, 100);
  EXPECT_EQ(SketchKeyCommand(kKeyDeleteCode, 0), 0) << "nothing selected: the row is off";
  SelectObject(p);
  SelectObject(q);
  const int32_t objects = s.CountOfKind(kKindPoint), depth = s.UndoDepth();
  EXPECT_EQ(SketchKeyCommand(kKeyDeleteCode, 0), 1);
  EXPECT_EQ(s.CountOfKind(kKindPoint), objects - 2);
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  UndoCommand(0);
  EXPECT_EQ(s.CountOfKind(kKindPoint), objects);
}

TEST_F(KeyCommandsTest, ShiftWithAnArrowStepsTheToolbox) {
  SelectTool(kToolTranslateArrow);
  SelectToolboxItem(0, 1);
  ToolboxPosition before = GetToolboxSelection();
  // The second argument is the Shift state. With 0 the same key starts a nudge; with 1 it moves
  // one item to the right in the Toolbox, from the translate arrow to the rotate arrow, and Left
  // goes back.
  EXPECT_EQ(SketchKeyCommand(kKeyRightArrow, 1), 1);
  EXPECT_EQ(ActiveTool(), kToolRotateArrow);
  EXPECT_EQ(SketchKeyCommand(kKeyLeftArrow, 1), 1);
  EXPECT_EQ(GetToolboxSelection().item, before.item);
  EXPECT_EQ(SketchKeyCommand(kKeyDownArrow, 1), 1);
  EXPECT_EQ(GetToolboxSelection().group, 0);
  EXPECT_NE(GetToolboxSelection().item, before.group) << "the next root entry";
}

TEST_F(KeyCommandsTest, PlusAndMinusStepTheSelectedParameters) {
  SketchObject* parameter = MakeParameter(1, 0, 10, 1, 1, 0);
  EXPECT_EQ(SketchKeyChar('+'), 0) << "nothing selected";
  SelectObject(parameter);
  // The parameter starts at 1 with a step of 1 between 0 and 10, so "+" gives 2 and "-" returns it
  // to 1. A character that means nothing here is answered with 0 even though a parameter is
  // selected.
  EXPECT_EQ(SketchKeyChar('+'), 1);
  EXPECT_EQ(GetParameterValue(parameter), 2);
  EXPECT_EQ(SketchKeyChar('-'), 1);
  EXPECT_EQ(GetParameterValue(parameter), 1);
  EXPECT_EQ(SketchKeyChar('x'), 0);
}

}  // namespace
