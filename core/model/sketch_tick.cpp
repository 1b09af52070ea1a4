/*
 * Runs a page's timed work frame by frame from an idle task held in the page's motion record.
 * Starting queues that task; each call then either waits for the frame deadline or runs one frame,
 * and answers 0 once nothing asks for another. The motion and repaint calls take no page argument,
 * so stopping and ticking both make the page current first and restore the previous one
 * afterwards.
 */
#include "core/model/sketch_tick.h"

#include "core/base/idle_tasks.h"
#include "core/base/screen_rects.h"
#include "core/model/layer_hooks.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/services/deadlines.h"
#include "core/services/ui_services.h"

namespace {

int32_t TickCallback(IdleTask* task, int32_t mode) { return SketchTick(task, mode); }

/* The motion record (and so the page) whose first field is the task. */
SketchMotionRecord* RecordOfTask(IdleTask* task) { return reinterpret_cast<SketchMotionRecord*>(task); }

}  // namespace

bool SketchTickActive(const Sketch* page) { return page && IdleTaskQueued(&page->motion.tickTask); }

void StartSketchTick(Sketch* page) {
  if (!page || SketchTickActive(page)) return;
  AddIdleTask(&page->motion.tickTask, TickCallback, 0);
  page->motion.frameDeadline = 0;
  SetDeadline(&page->motion.latenessDeadline, kTickLatenessMs);
}

void StopSketchTick(Sketch* page) {
  if (!page) return;
  Sketch* previous = nullptr;
  SetCurrentPage(page, &previous);
  // Controllers can outlive the tick (a frame in which none of them moved): they stop too.
  layers::StopMotion(0);
  if (SketchTickActive(page)) {
    if (page == FrontPage()) InvalidateAllViews(0);
    RemoveIdleTask(&page->motion.tickTask);
  }
  SetCurrentPage(previous);
}

void RunSketchTickNow(bool resetDeadline) {
  Sketch* page = CurrentPage();
  if (!SketchTickActive(page)) return;
  if (resetDeadline) page->motion.frameDeadline = 0;
  // Called directly here, not by the idle loop, so a 0 answer has to be acted on by removing the
  // task.
  if (!SketchTick(&page->motion.tickTask, kIdleModePass)) RemoveIdleTask(&page->motion.tickTask);
}

int32_t SketchTick(IdleTask* task, int32_t mode) {
  if (!task) {
    if (!CurrentPage()) return 0;
    task = &CurrentPage()->motion.tickTask;
  }
  SketchMotionRecord* motion = RecordOfTask(task);
  Sketch* page = motion->page;
  if (!page) return 0;
  if (!DeadlinePassed(motion->frameDeadline)) {
    IdleTaskWaitsUntil(motion->frameDeadline);
    return 1;
  }

  Sketch* previous = nullptr;
  SetCurrentPage(page, &previous);
  ++motion->frameCounter;
  // Tested before the deadline is set again below: a frame starting 120 ms after the last one is
  // late, one after 50 ms is not.
  if (DeadlinePassed(motion->latenessDeadline)) MarkIdleLate();
  uint32_t frame = kTickFrameMs;
  if (g_prefs.slowBackgroundPages && !CurrentIsFront()) frame += static_cast<uint32_t>(IdleExtraDelay());
  SetDeadline(&motion->frameDeadline, frame);
  SetDeadline(&motion->latenessDeadline, kTickLatenessMs);

  bool keep = layers::RunMotionFrame();
  if (page->prefs.traceFading > 0 && !IsEmptyRect(page->traceArea)) {
    // The test sees the value before the decrement: a countdown of 3 passes over three frames (3,
    // 2, 1) and steps on the fourth, when it reads 0.
    if (motion->fadeCountdown-- <= 0) {
      StepViewFades();
      motion->fadeCountdown = FadeStepsForSpeed(page);
    }
    keep = true;
  }
  if (page->activeEditor) {
    layers::BlinkEditorCaret(page->activeEditor);
    keep = true;
  }
  if (page->buttonTimers) {
    layers::RunDueButtonTimers();
    keep = true;
  }
  RefreshView(CurrentIsFront() ? 0 : 1);
  SetCurrentPage(previous);
  // Until the next frame the tick has nothing to do: the idle loop may wait for it.
  if (keep) IdleTaskWaitsUntil(motion->frameDeadline);
  return keep ? 1 : 0;
}
