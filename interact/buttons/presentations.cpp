// Presentations: buttons that press other buttons, one after another with
// a pause between them (sequential, stepped on the page's button timers), or
// all at once until the last, the first, or a time limit ends them
// (simultaneous). A presentation holds a run unit for each target still
// running and, while it steps, one of its own.
#include <algorithm>

#include "core/base/screen_rects.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/sketch_tick.h"
#include "core/services/ui_services.h"
#include "interact/buttons/buttons.h"
#include "interact/buttons/buttons_internal.h"
#include "interact/motion/motion.h"
#include "interact/targets/action_buttons.h"
#include "kinds/data/kind_access.h"

namespace {

// A move of instant speed runs its frames at once; this bounds them.
constexpr int32_t kInstantFrameLimit = 10000;
// Due timers served in one tick at most (each serving moves a step on).
constexpr int32_t kTimerServeLimit = 1000;

uint32_t TargetCount(const SketchObject* button) { return ListCount(button->parents); }

SketchObject* Target(const SketchObject* button, uint32_t i) { return ParentAt(button, static_cast<uint16_t>(i)); }

/* Runs the page's tick at once until the instant move stops running. */
void RunInstantMove(SketchObject* target) {
  const ActionButton* t = ButtonData(target);
  if (!t || ButtonType(target) != kButtonMove || t->options != kMoveInstant) return;
  for (int32_t i = 0; i < kInstantFrameLimit && IsButtonRunning(target); ++i) RunSketchTickNow(true);
}

/* A simultaneous presentation presses every target at once; one already running is stopped and started again. */
ResultCode PressSimultaneous(SketchObject* button) {
  ActionButton* b = ButtonData(button);
  ResultCode result = kResultOk;
  for (uint32_t i = 0; i < TargetCount(button); ++i) {
    SketchObject* t = Target(button, i);
    if (!t || t == button || t->kind != kKindActionButton) continue;
    if (IsButtonRunning(t)) PressButton(t, button);
    if (ResultCode r = PressButton(t, button); r != kResultOk) result = r;
    if (IsButtonRunning(t)) RunInstantMove(t);
  }
  if (b->runCount > 0 && (b->options & kPresentStopMask) == kPresentStopAfterTime) {
    ScheduleButtonTimer(button, std::max<int32_t>(b->secondOption, 0));
  }
  return result;
}

}  // namespace

ResultCode PressPresentation(SketchObject* button) {
  ActionButton* b = ButtonData(button);
  if (IsButtonRunning(button)) {
    FinishButtonRun(button);
    return kResultOk;
  }
  Sketch* page = CurrentPage();
  if (b->options & kPresentDeselectFirst) DeselectAll();
  if (b->options & kPresentStopMotionFirst) StopMotion(0);
  if ((b->options & kPresentEraseTracesFirst) && page && !IsEmptyRect(page->traceArea)) InvalidateAllViews(0);
  if (b->options & kPresentSequential) {
    b->step = 0;
    ResultCode r = StepPresentation(button);
    return IsButtonRunning(button) ? kResultOk : r;
  }
  return PressSimultaneous(button);
}

ResultCode StepPresentation(SketchObject* button) {
  ActionButton* b = ButtonData(button);
  if (!b) return kResultOk;
  if (!IsButtonRunning(button)) BeginButtonRun(button);  // its own unit while it steps
  ResultCode result = kResultOk;
  const uint32_t count = TargetCount(button);
  while (b->step >= 0 && static_cast<uint32_t>(b->step) < count) {
    SketchObject* t = Target(button, static_cast<uint32_t>(b->step++));
    if (!t || t == button || t->kind != kKindActionButton) continue;
    if (ResultCode r = PressButton(t, button); r != kResultOk) result = r;
    b = ButtonData(button);
    if (IsButtonRunning(t)) return result;  // its end schedules the next step
    if (b->secondOption > 0 && static_cast<uint32_t>(b->step) < count) {
      ScheduleButtonTimer(button, b->secondOption);
      return result;
    }
  }
  if (b->runCount == 1) FinishButtonRun(button);
  return result;
}

void FinishRunNow(SketchObject* button) {
  ActionButton* b = ButtonData(button);
  if (!b || ButtonType(button) != kButtonPresentation) return;
  const bool sequential = (b->options & kPresentSequential) != 0;
  b->finishing = 1;  // the targets' ends must not finish it again
  if (sequential) b->step = static_cast<int32_t>(TargetCount(button));
  for (uint32_t i = 0; i < TargetCount(button); ++i) {
    SketchObject* t = Target(button, i);
    const ActionButton* tb = ButtonData(t);
    if (tb && tb->presenter == button && t != button) PressButton(t, button);
  }
  b = ButtonData(button);
  b->finishing = 0;
  if (sequential && b->runCount == 1) {
    EndButtonRun(button);
    b->step = 0;
  }
  UnscheduleButtonTimer(button);
}

void RunDueButtonTimers() {
  for (int32_t n = 0; n < kTimerServeLimit; ++n) {
    SketchObject* button = TakeDueButtonTimer();
    if (!button) return;
    const ActionButton* b = ButtonData(button);
    if (b && (b->options & kPresentSequential) && ButtonType(button) == kButtonPresentation) {
      StepPresentation(button);
    } else {
      FinishButtonRun(button);
    }
  }
}
