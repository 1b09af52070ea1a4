// The controller half of the motion manager, over a controller type of the
// test's own in the rows of the random walk and the path motion: starting,
// replacing and removing controllers, pause, speeds, the running modes and
// the undo step of an animation.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "kinds/geometry/points.h"
#include "tests/support/page_fixture.h"
#include "tests/support/page_invariants.h"
#include "tests/support/sketch_harness.h"

namespace {

// What the test type's operations saw.
struct Seen {
  int32_t steps = 0;
  int32_t frees = 0;
  int32_t suspends = 0;
  int32_t resumes = 0;
  // A nonzero value makes the test type refuse to start, and StartMotionController hands the same
  // number back to its caller.
  int32_t validateCode = 0;
  MotionController* removeOnStep = nullptr;  // a step removes this controller
};
// The operations are plain function pointers with no test object to reach, so what they see and
// what they are told to do goes through this global.
Seen g_seen;

// The test type: a random walk of its point, a step of up to 3 pixels each way.
void TestInit(MotionController* c, void*, int32_t, int32_t, int32_t, const double* speed) { c->speed = speed ? *speed : 0; }
int32_t TestValidate(MotionController*) { return g_seen.validateCode; }
// A nonzero factor multiplies the present speed by the value; zero replaces the speed with it.
void TestSetSpeed(MotionController* c, double value, int32_t factor) { c->speed = factor ? c->speed * value : value; }
void TestFree(MotionController*) { ++g_seen.frees; }
void TestSuspend(MotionController*, int32_t suspended) { ++(suspended ? g_seen.suspends : g_seen.resumes); }
// Counts the step before anything else, so a test can tell "not stepped" from "stepped but hardly
// moved".
bool TestStep(MotionController* c) {
  ++g_seen.steps;
  // A controller never removes itself here, and the request is cleared once carried out, so one
  // removal happens however many steps follow.
  if (g_seen.removeOnStep && g_seen.removeOnStep != c) {
    RemoveMotionController(g_seen.removeOnStep);
    g_seen.removeOnStep = nullptr;
  }
  PointD at{};
  PointPosition(c->driven, &at);
  // The sum runs left to right in double, so a remainder of 0 gives at.x - 3 and one of 6 gives
  // at.x + 3. A draw of 3 on both axes leaves the point where it is.
  SetPointValue(c->driven, at.x + NextRandom() % 7 - 3, at.y + NextRandom() % 7 - 3, 1, nullptr, 0);
  return true;
}

// The test type needs only the controller's own speed and driven object, hence no type data.
constexpr MotionControllerOps kTestOps = {
    .typeDataSize = 0,
    .init = TestInit,
    .validate = TestValidate,
    .setSpeed = TestSetSpeed,
    .free = TestFree,
    .suspend = TestSuspend,
    .step = TestStep,
};

class MotionControllersTest : public ::testing::Test {
 protected:
  MotionControllersTest() {
    // The global outlives each test, so counts, a refusal code or a pending removal from the
    // previous one would otherwise carry over.
    g_seen = Seen{};
    *MutableMotionControllerOps(kMotionRandomWalk) = kTestOps;
    *MutableMotionControllerOps(kMotionAlongPath) = kTestOps;
  }
  /* Animates the objects as the Animate command does with them selected. */
  void Animate(std::initializer_list<SketchObject*> objects) {
    // The command works on the selection, so whatever was selected before must not be animated
    // too.
    DeselectAll();
    for (SketchObject* o : objects) SelectObject(o);
    AnimateSelectionCommand(0);
  }
  // Starts a random walk directly, without the selection or the Animate command. The expectation
  // makes a refused start fail the test, so callers can use the returned controller as a running
  // one.
  MotionController* Start(SketchObject* point, int32_t* isNew = nullptr) {
    double speed = 1.8;
    MotionController* c = NewMotionController(point, nullptr, kMotionRandomWalk, 0, 1, &speed);
    int32_t flag = 0;
    EXPECT_EQ(StartMotionController(c, nullptr, &flag), 0);
    if (isNew) *isNew = flag;
    return c;
  }
  int32_t Controllers() { return PageControllerCount(s.page()); }

  // Declared before the harness, so it is destroyed after it.
  NoObjectLeft noObjectLeft_;
  SketchHarness s;
};

TEST_F(MotionControllersTest, ReplacingAControllerRecordsNoNewUndoStep) {
  SketchObject* centre = s.Point(100, 100);
  SketchObject* circle = s.Build(kCodeCircleByPoint, {centre, s.Point(150, 100)});
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {1, 0});
  int32_t depth = s.UndoDepth();
  Animate({on});
  EXPECT_EQ(Controllers(), 1);
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  EXPECT_EQ(PageLastDone(s.page())->storedCode, kUndoActionAnimate);
  EXPECT_TRUE(g_runningModes & kModeMotion);

  int32_t isNew = 1;
  // The point already has a controller from Animate, so this start has to take its place: the
  // count stays at one and the new flag comes back 0.
  Start(on, &isNew);
  EXPECT_EQ(Controllers(), 1);
  EXPECT_EQ(isNew, 0);
  EXPECT_EQ(g_seen.frees, 1);  // the old controller went
  EXPECT_EQ(s.UndoDepth(), depth + 1);
}

TEST_F(MotionControllersTest, PauseKeepsTheTickAliveWithoutMoving) {
  SketchObject* p = s.Point(300, 300);
  Animate({p});
  ASSERT_EQ(Controllers(), 1);
  TogglePause();
  EXPECT_TRUE(g_runningModes & kModePaused);
  PointD at = SketchHarness::PositionOf(p);
  // A paused frame still reports true, which is what keeps the frames coming until the pause is
  // lifted.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(RunMotionFrame());
  EXPECT_EQ(SketchHarness::PositionOf(p).x, at.x);
  EXPECT_EQ(SketchHarness::PositionOf(p).y, at.y);
  EXPECT_EQ(g_seen.steps, 0);
  TogglePause();
  EXPECT_FALSE(g_runningModes & kModePaused);
  EXPECT_TRUE(RunMotionFrame());
  EXPECT_EQ(g_seen.steps, 1);
}

TEST_F(MotionControllersTest, KeepMasksEndOnlyTheModesNotKept) {
  Animate({s.Point(300, 300)});
  g_runningModes |= kModeConstruction;
  // The mask names the modes to keep, not those to end. Construction is missing from it and ends;
  // paused and text editing are in it but were not running, and keeping them does not turn them
  // on.
  StopModes(kModeMotion | kModePaused | kModeTextEditing);
  EXPECT_EQ(g_runningModes, kModeMotion);
  EXPECT_EQ(Controllers(), 1);
  StopModes(0);
  EXPECT_EQ(g_runningModes, 0);
  EXPECT_EQ(Controllers(), 0);
  EXPECT_EQ(RunningControllerCount(), 0);
}

TEST_F(MotionControllersTest, SpeedsStepByAThirdOfAnOctaveAndAreGivenInMultiplesOfTheDefault) {
  SketchObject* p = s.Point(300, 300);
  Animate({p});
  MotionController* c = FindControllerOf(p);
  ASSERT_NE(c, nullptr);
  // This is the double just below 1.8, compared exactly.
  EXPECT_EQ(c->speed, 1.7999999999999998);
  // One step up multiplies by the cube root of 2, about 1.259921: 1.8 becomes 2.2678579. The step
  // down divides by it again, within rounding.
  ChangeMotionSpeedCommand(2);
  EXPECT_NEAR(c->speed, 2.2678579, 1e-7);
  ChangeMotionSpeedCommand(0);
  EXPECT_NEAR(c->speed, 1.7999999999999998, 1e-12);

  MotionController* d = Start(s.Point(100, 100));
  // Sets the speeds past the motion manager: 3.6 and 1.8 over a default of about 1.8 give the
  // range 1 to 2.
  TestSetSpeed(d, 3.6, 0);
  TestSetSpeed(c, 1.8, 0);
  double low = 0, high = 0;
  int32_t path = 0;
  ASSERT_TRUE(MotionSpeedRange(false, &low, &high, &path));
  EXPECT_NEAR(low, 1, 1e-12);
  EXPECT_NEAR(high, 2, 1e-12);
  SetMotionSpeed(1, false, false);
  EXPECT_EQ(c->speed, 1.7999999999999998);
  EXPECT_EQ(d->speed, 1.7999999999999998);
}

TEST_F(MotionControllersTest, AnAnimationIsUndoneInOneStepToTheExactStart) {
  SketchObject* p = s.Point(300.5, 200.25);
  // A fixed seed makes the walk the same on every run, so the check that x has left 300.5 cannot
  // fail by chance.
  SetRandomSeed(7);
  int32_t depth = s.UndoDepth();
  Animate({p});
  for (int i = 0; i < 50; ++i) RunMotionFrame();
  EXPECT_NE(SketchHarness::PositionOf(p).x, 300.5);
  StopMotion(0);
  EXPECT_EQ(Controllers(), 0);
  // The fifty frames add no undo steps of their own; the one from Animate covers them all.
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(SketchHarness::PositionOf(p).x, 300.5);
  EXPECT_EQ(SketchHarness::PositionOf(p).y, 200.25);
}

TEST_F(MotionControllersTest, AControllerRemovedDuringAWalkIsFreedWhenTheWalkEnds) {
  MotionController* first = Start(s.Point(300, 300));
  MotionController* second = Start(s.Point(100, 100));  // the head: stepped first
  (void)second;
  // The first controller is still ahead in the walk when the second's step removes it, the case
  // where the walk could run into a controller already gone.
  g_seen.removeOnStep = first;
  EXPECT_TRUE(RunMotionFrame());
  EXPECT_EQ(g_seen.steps, 1);  // the removed one was not stepped
  EXPECT_EQ(g_seen.frees, 1);  // and was freed at the end of the frame
  EXPECT_EQ(Controllers(), 1);
}

TEST_F(MotionControllersTest, DraggingADrivenPointSuspendsItsControllerUntilTheDragEnds) {
  SketchObject* p = s.Point(300, 300);
  Start(p);
  ASSERT_TRUE(s.BeginDrag({p}, {300, 300}, kDragTranslate));
  EXPECT_EQ(g_seen.suspends, 1);
  StoreDragTarget({320, 310});
  RunMotionFrame();
  EXPECT_EQ(g_seen.steps, 0);
  // Exactly the drag's 20 pixels: a random step on top could have shifted it.
  EXPECT_DOUBLE_EQ(SketchHarness::PositionOf(p).x, 320);
  EndDragMove();
  EXPECT_EQ(g_seen.resumes, 1);
  RunMotionFrame();
  EXPECT_EQ(g_seen.steps, 1);
}

TEST_F(MotionControllersTest, DeletingTheDrivenObjectDropsItsController) {
  SketchObject* p = s.Point(300, 300);
  Start(p);
  EXPECT_EQ(RunningControllerCount(), 1);
  EXPECT_TRUE(DeleteObject(p, true, true));
  EXPECT_EQ(Controllers(), 0);
  EXPECT_EQ(RunningControllerCount(), 0);
  // Losing the last controller also ends the motion mode.
  EXPECT_EQ(g_runningModes & kModeMotion, 0);
}

// A transaction making a segment from two points and its midpoint.
struct SegmentAndMidpoint {
  SketchObject* a;
  SketchObject* b;
  SketchObject* segment = nullptr;
};
// Called once for each index, in order: the segment made at 0 is kept in the data because the
// midpoint made at 1 needs it as its parent.
SketchObject* MakeSegmentThenMidpoint(int32_t index, void* data, int32_t* status) {
  auto* t = static_cast<SegmentAndMidpoint*>(data);
  *status = kCreationNew;
  if (index == 0) return t->segment = MakeObject(kCodeSegment, {t->a, t->b});
  return MakeObject(kCodeMidpoint, {t->segment});
}

TEST_F(MotionControllersTest, UndoingAStepWhileAnimatingKeepsTheStepWhole) {
  SegmentAndMidpoint t{s.Point(300, 300), s.Point(100, 100)};
  Start(t.a);
  SketchObject* middle = ConstructTransaction(false, false, 2, MakeSegmentThenMidpoint, DeleteCreatedObject, &t, -1);
  ASSERT_NE(middle, nullptr);
  RunMotionFrame();  // the segment and the midpoint move with the point
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);  // both leave while the controller runs
  EXPECT_FALSE(InOrder(middle));
  EXPECT_FALSE(InOrder(t.segment));
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  RunMotionFrame();
  ASSERT_EQ(ReplayUndoRecord(0), kResultOk);
  EXPECT_TRUE(InOrder(middle));
  EXPECT_TRUE(InOrder(t.segment));
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  RunMotionFrame();
  PointD m = SketchHarness::PositionOf(middle);
  PointD a = SketchHarness::PositionOf(t.a);
  // The other end stays at x = 100, so with the driven point at 304 the midpoint is at 202.
  EXPECT_DOUBLE_EQ(m.x, (a.x + 100) / 2);  // recomputed with the moving point again
}

TEST_F(MotionControllersTest, AControllerThatFailsToValidateIsFreedWithItsCode) {
  g_seen.validateCode = 102;
  double speed = 1;
  MotionController* c = NewMotionController(s.Point(1, 1), nullptr, kMotionRandomWalk, 0, 1, &speed);
  // Starts at 1 so that the 0 afterwards shows a refused start writes the flag too.
  int32_t isNew = 1;
  EXPECT_EQ(StartMotionController(c, nullptr, &isNew), 102);
  EXPECT_EQ(isNew, 0);
  EXPECT_EQ(Controllers(), 0);
  MotionController* notAParameter = NewMotionController(s.Point(2, 2), nullptr, kMotionParameter, 0, 1, &speed);
  // The test's validate would still answer 102, so 103 shows that this refusal comes from
  // elsewhere; the parameter row does not hold the test's operations.
  EXPECT_EQ(StartMotionController(notAParameter, nullptr, &isNew), 103);
  EXPECT_EQ(Controllers(), 0);
}

TEST_F(MotionControllersTest, StoppingEveryDocumentStopsTheCurrentPageOfEach) {
  Start(s.Point(300, 300));
  // Stands in for the list of open documents with a single visit, of the current page and a null
  // document.
  s.ui().Services().ForEachDocument = [](DocumentVisitor visit, void* data) {
    visit(nullptr, CurrentPage(), data);
  };
  StopAllDocumentsMotion();
  EXPECT_EQ(Controllers(), 0);
  EXPECT_EQ(CurrentPage(), s.page());
}

}  // namespace
