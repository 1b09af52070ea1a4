// The Motion Controller bar over the fixture's frame: an animated point
// driven with Animate, Pause, Reverse, the spin and the speed field, the
// items' states from the engine, the target button's caption and its menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "core/model/construction_codes.h"
#include "core/model/motion_state.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "interact/commands/selection_state.h"
#include "interact/motion/motion.h"
#include "platform/modal_qt.h"
#include "shell/bars/motion_control_bar.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/controls/smart_edit.h"
#include "shell/frames/main_frame.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/test_constructions.h"

namespace {

// Drives the motion bar's actions, buttons and speed field as a user would, then reads the result
// back from the motion engine, and the other way round for the items' enabled states. A test
// selects a free point with MovablePoint, calls Refresh so the bar sees it, and triggers Animate;
// a further Refresh is needed before the changed states show. Engine calls made directly by a test
// run under a ScopedCurrentPage. TearDown stops the motion and clears the selection while the page
// still exists, then drops the popup driver.
class MotionBarTest : public ShellFixture {
 protected:
  void TearDown() override {
    {
      ScopedCurrentPage current(page());
      StopMotion(0);
      DeselectAll();
    }
    // The drivers capture locals of the test body by reference, so none may stay installed after
    // it.
    SetPopupDriver({});
    ShellFixture::TearDown();
  }
  // The cast is unchecked; a null bar stays null, which the first bar test asserts against.
  CMotionControlBar* bar() { return static_cast<CMotionControlBar*>(frame()->MotionBar()); }
  /* The engine's states brought to the bar. */
  void Refresh() {
    // The order matters: the group is marked stale, the flush then brings the command states up to
    // date, and the controls are refreshed last.
    ScopedCurrentPage current(page());
    MarkCommandStateStale(kMotionBarStateGroup);
    FlushCommandState();
    RefreshMotionBarControls();
  }
  /* A free point, selected (animated, it walks at random). */
  SketchObject* MovablePoint() {
    ScopedCurrentPage current(page());
    SketchObject* p = FreePoint(200, 200);
    // Clearing first leaves the new point as the sole selection, so Animate acts on it alone.
    DeselectAll();
    SelectObject(p);
    return p;
  }
};

TEST(MotionBarRules, CommandCodesAndTargetCaptions) {
  struct Code { int32_t id, code; };
  // Target shares code 0 with Animate, so the code alone can't tell these two commands apart.
  for (Code c : {Code{kMotionAnimate, 0}, Code{kMotionStop, 1}, Code{kMotionPause, 2}, Code{kMotionReverse, 7},
                 Code{kMotionSpin, 3}, Code{kMotionSpeed, 5}, Code{kMotionTarget, 0}}) {
    EXPECT_EQ(MotionCodeOfCommand(c.id), c.code) << c.id;
  }
  // Builds a fit test that counts characters instead of measuring pixels, so the results don't
  // depend on a font.
  auto fitsIn = [](int chars) { return [chars](const QString& t) { return t.size() <= chars; }; };
  EXPECT_EQ(MotionTargetCaption(1, "Points", "", false, fitsIn(99)), QStringLiteral("目标: 所有运动"));
  EXPECT_EQ(MotionTargetCaption(2, "Points", "", false, fitsIn(99)), QStringLiteral("目标: 无"));
  EXPECT_EQ(MotionTargetCaption(0, "Point", "Point A", true, fitsIn(99)), QStringLiteral("目标: Point A"));
  // Prefix and label take 27 characters, over the 12 allowed; prefix and type name take 9 and fit.
  EXPECT_EQ(MotionTargetCaption(0, "Point", "Point with a long label", true, fitsIn(12)), QStringLiteral("目标: Point"))
      << "a long label gives the type name";
  // The bare type name is the last resort: its 6 characters are returned although they too exceed
  // the limit of 4.
  EXPECT_EQ(MotionTargetCaption(0, "Points", "", false, fitsIn(4)), QStringLiteral("Points")) << "no room for the prefix";
}

TEST_F(MotionBarTest, AnimatePauseReverseSpinAndTypedSpeedDriveTheController) {
  ASSERT_NE(bar(), nullptr);
  MovablePoint();
  Refresh();
  QAction* animate = bar()->ActionOf(kMotionAnimate);
  ASSERT_NE(animate, nullptr);
  ASSERT_TRUE(animate->isEnabled()) << "a selected free point can be animated";
  EXPECT_FALSE(bar()->ActionOf(kMotionPause)->isEnabled()) << "nothing moves yet";
  animate->trigger();
  EXPECT_EQ(RunningControllerCount(), 1);
  Refresh();
  EXPECT_TRUE(bar()->ActionOf(kMotionPause)->isEnabled());
  EXPECT_TRUE(bar()->SpeedField()->isEnabled());
  EXPECT_FALSE(bar()->SpeedField()->text().isEmpty()) << "the engine's speed text";

  double low = 0, high = 0;
  int32_t path = 0;
  // Stays in force to the end of the test, for the direct MotionSpeedRange calls below.
  ScopedCurrentPage current(page());
  ASSERT_TRUE(MotionSpeedRange(false, &low, &high, &path));
  const double before = low;
  bar()->FasterButton()->click();
  MotionSpeedRange(false, &low, &high, &path);
  EXPECT_GT(low, before) << "up: faster";
  bar()->SlowerButton()->click();
  // The second click is needed to get below the starting speed, as the first has the earlier step
  // up to undo.
  bar()->SlowerButton()->click();
  MotionSpeedRange(false, &low, &high, &path);
  EXPECT_LT(low, before) << "down: slower";

  bar()->SpeedField()->setFocus();
  // Selects the old text so that the typed 2 replaces it. The 5 typed later is appended, making
  // 25.
  QTest::keyClick(bar()->SpeedField(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(bar()->SpeedField(), QStringLiteral("2"));
  MotionSpeedRange(false, &low, &high, &path);
  EXPECT_DOUBLE_EQ(low, 2.0) << "the speed is applied as it is typed";
  QTest::keyClicks(bar()->SpeedField(), QStringLiteral("5"));
  MotionSpeedRange(false, &low, &high, &path);
  EXPECT_DOUBLE_EQ(low, 25.0);

  // Pause is a toggle: the first trigger sets the paused bit in g_runningModes, the second clears
  // it.
  bar()->ActionOf(kMotionPause)->trigger();
  EXPECT_TRUE(g_runningModes & kModePaused);
  bar()->ActionOf(kMotionPause)->trigger();
  EXPECT_FALSE(g_runningModes & kModePaused);
  bar()->ActionOf(kMotionStop)->trigger();
  EXPECT_EQ(RunningControllerCount(), 0);
}

TEST_F(MotionBarTest, TheTargetMenuListsTheMovingObjectsAndOpensOnlyWhenSomethingMoves) {
  Refresh();
  EXPECT_FALSE(bar()->TargetButton()->ArrowActive()) << "nothing moves: the arrow is grey";
  int menus = 0;
  SetPopupDriver([&](QMenu*) -> QAction* {
    ++menus;
    return nullptr;
  });
  // Called directly, not through the button, so the handler itself has to decline to open a menu.
  bar()->OnTargetMenu();
  EXPECT_EQ(menus, 0) << "and no menu opens";

  SketchObject* p = MovablePoint();
  Refresh();
  bar()->ActionOf(kMotionAnimate)->trigger();
  Refresh();
  EXPECT_TRUE(bar()->TargetButton()->ArrowActive());
  QStringList entries;
  // Records the entries and returns the last one as the user's choice; the heading comes first.
  SetPopupDriver([&](QMenu* menu) -> QAction* {
    for (QAction* a : menu->actions()) entries << a->text();
    return menu->actions().back();
  });
  {
    ScopedCurrentPage current(page());
    // MovablePoint left the point selected. Without this the final checks would pass even if
    // choosing a target selected nothing.
    DeselectAll();
  }
  bar()->OnTargetMenu();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0], QStringLiteral("设定目标:"));
  ScopedCurrentPage current(page());
  EXPECT_EQ(SelectionCount(), 1u);
  EXPECT_EQ(ChainSelection(), p) << "the chosen target is selected";
}

}  // namespace
