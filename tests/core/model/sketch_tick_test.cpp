// The page tick: 16 ms frames through the idle queue, background pages
// slowed by the idle loop's extra delay, lateness, what keeps the tick
// queued, fades and repainting.
#include <gtest/gtest.h>

#include "core/base/idle_tasks.h"
#include "core/base/screen_rects.h"
#include "core/model/sketch.h"
#include "core/model/sketch_tick.h"
#include "core/services/command_refresh.h"
#include "interact/targets/action_buttons.h"
#include "tests/support/page_fixture.h"

namespace {

class SketchTickTest : public PageFixture {
 protected:
  void SetUp() override { SetIdleExtraDelay(0); }
  void TearDown() override { SetIdleExtraDelay(0); }
  /* Keeps the tick alive: a page with a button timer (never due, of no button) ticks on. */
  void KeepTicking(Sketch* p) {
    timerStandIn_ = {nullptr, nullptr, ui_.Tick() + 0x40000000u, 1};
    p->buttonTimers = &timerStandIn_;
  }
  /* Runs idle passes every millisecond for ms milliseconds; returns the frames run. */
  int32_t RunFor(Sketch* p, uint32_t ms) {
    int32_t before = p->motion.frameCounter;
    for (uint32_t t = 0; t < ms; ++t) {
      RunIdleTasks();
      ui_.AdvanceTick(1);
    }
    return p->motion.frameCounter - before;
  }
  ButtonTimer timerStandIn_ = {};
};

TEST_F(SketchTickTest, TheFrontPageTicksEverySixteenMilliseconds) {
  ActivateCurrentPage();
  KeepTicking(page());
  StartSketchTick(page());
  EXPECT_TRUE(SketchTickActive(page()));
  EXPECT_EQ(RunFor(page(), 1), 1);  // due at once
  EXPECT_EQ(RunFor(page(), 160), 10);
  auto refresh = ui_.CallsNamed("RefreshView");
  ASSERT_FALSE(refresh.empty());
  EXPECT_EQ(refresh.back().numbers[0], 0);  // the window system paints the front page
  page()->buttonTimers = nullptr;
}

TEST_F(SketchTickTest, ABackgroundPageWaitsTheExtraDelayWhenThePreferenceSaysSo) {
  KeepTicking(page());
  StartSketchTick(page());
  SetIdleExtraDelay(90);
  EXPECT_EQ(RunFor(page(), 1), 1);
  SetIdleExtraDelay(90);  // each idle step adapts it; hold it at 90
  int32_t frames = 0;
  for (int t = 0; t < 1060; ++t) {
    SetIdleExtraDelay(90);
    frames += RunFor(page(), 1);
  }
  EXPECT_EQ(frames, 10);  // every 106 ms
  EXPECT_EQ(ui_.CallsNamed("RefreshView").back().numbers[0], 1);  // painted at once
  g_prefs.slowBackgroundPages = 0;
  RunFor(page(), 106);  // the frame already due
  EXPECT_EQ(RunFor(page(), 160), 10);
  g_prefs.slowBackgroundPages = 1;
  page()->buttonTimers = nullptr;
}

TEST_F(SketchTickTest, ATickWithNothingToDoLeavesTheQueue) {
  StartSketchTick(page());
  EXPECT_EQ(RunFor(page(), 1), 1);
  EXPECT_FALSE(SketchTickActive(page()));
  EXPECT_EQ(FirstIdleTask(), nullptr);
}

TEST_F(SketchTickTest, ALateFrameIsReported) {
  KeepTicking(page());
  StartSketchTick(page());
  ui_.AdvanceTick(150);
  IdleTick();  // the frame finds itself late, so the idle loop slows background pages
  EXPECT_EQ(IdleExtraDelay(), 30);
  RemoveIdleTask(&page()->motion.tickTask);
  page()->buttonTimers = nullptr;
}

TEST_F(SketchTickTest, FadesStepWhenTheirCountdownRunsOut) {
  page()->prefs.traceFading = 4;
  page()->traceArea = {0, 0, 10, 10};
  StartSketchTick(page());
  RunFor(page(), 16 * 5);
  // FadeStepsForSpeed answers at least 1: a step every other frame.
  EXPECT_EQ(ui_.CallsNamed("StepViewFades").size(), 3u);
  EmptyRect(&page()->traceArea);
  RunFor(page(), 32);
  EXPECT_FALSE(SketchTickActive(page()));  // nothing fades any more
}

TEST_F(SketchTickTest, RunningNowAndStopping) {
  KeepTicking(page());
  StartSketchTick(page());
  RunFor(page(), 1);
  int32_t frames = page()->motion.frameCounter;
  RunSketchTickNow(false);
  EXPECT_EQ(page()->motion.frameCounter, frames);  // not due
  RunSketchTickNow(true);
  EXPECT_EQ(page()->motion.frameCounter, frames + 1);
  ActivateCurrentPage();
  ui_.ClearCalls();
  StopSketchTick(page());
  EXPECT_FALSE(SketchTickActive(page()));
  EXPECT_EQ(ui_.CallsNamed("InvalidateAllViews").size(), 1u);
  EXPECT_EQ(CurrentPage(), page());
  page()->buttonTimers = nullptr;
}

// The idle loop sleeps between frames: after each pass it is told how long
// until the next frame, and passes run only then. Background pages keep
// their extra delay, the front page its 16 ms, and frames that come on time
// are never late.
TEST_F(SketchTickTest, TheIdleLoopWaitsForTheNextFrameInsteadOfPolling) {
  KeepTicking(page());
  StartSketchTick(page());
  SetIdleExtraDelay(90);
  RunIdleTasks();  // the first frame, due at once, of a background page
  EXPECT_EQ(IdleNextPassDelay(ui_.Tick()), 16 + 90);
  ActivateCurrentPage();
  ClearStaleCommandGroups();  // the menu refresh the activation queued: work at once, not waited for
  ui_.AdvanceTick(106);
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(ui_.Tick()), 16);
  ui_.AdvanceTick(10);
  EXPECT_EQ(IdleNextPassDelay(ui_.Tick()), 6);
  RunIdleTasks();  // too early: no frame, still 6 ms to wait
  EXPECT_EQ(page()->motion.frameCounter, 2);
  EXPECT_EQ(IdleNextPassDelay(ui_.Tick()), 6);
  // Driven by the delays alone, each idle step gives a frame: ten frames in
  // ten steps, the first at the 6 ms left, then every 16 ms.
  uint32_t elapsed = 0;
  for (int32_t step = 0; step < 10; ++step) {
    int32_t delay = IdleNextPassDelay(ui_.Tick());
    ASSERT_EQ(delay, step == 0 ? 6 : 16);
    ui_.AdvanceTick(static_cast<uint32_t>(delay));
    elapsed += static_cast<uint32_t>(delay);
    IdleTick();
    EXPECT_EQ(page()->motion.frameCounter, 3 + step);
  }
  EXPECT_EQ(elapsed, 6u + 9 * 16);
  EXPECT_EQ(IdleExtraDelay(), 0);  // 90 less 15 a step, never raised by a late frame
  // Once the tick leaves the queue there is nothing to wait for.
  page()->buttonTimers = nullptr;
  ui_.AdvanceTick(16);
  RunIdleTasks();
  EXPECT_FALSE(SketchTickActive(page()));
  EXPECT_EQ(IdleNextPassDelay(ui_.Tick()), kIdleNothingDue);
}

}  // namespace
