// The arrow-key nudge as an idle task: a one-pixel translation of the
// selection per page tick while an arrow key is held, the first two steps
// followed by a pause of 300 ms, the whole of it one drag and so one undo
// step.
#include <cstdint>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/commands/status_line.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_tick.h"
#include "core/model/undo_records.h"
#include "core/services/deadlines.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/keys/key_commands.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/drag_plan.h"

namespace {

constexpr uint32_t kPauseMs = 300;          // after each of the first two steps
constexpr int32_t kPausedSteps = 2;
constexpr uint32_t kTickWaitLimitMs = 250;  // a tick that does not come is not waited for longer
constexpr ResultCode kResultCannotDrag = 136;

enum NudgePhase : int32_t {
  kNudgeIdle = 0,
  kNudgeWaitingForTick = 1,  // the step is stored; the page's tick is to show it
  kNudgePausing = 2,         // after one of the first steps
  kNudgeReady = 3,           // the next step may be taken
};

struct Nudge {
  IdleTask task;  // first: the task's callback finds the record
  NudgePhase phase;
  Sketch* page;
  int16_t dx, dy;
  PointerPoint target;
  int32_t steps;
  int32_t frameCounter;     // the page's frame counter when the last step was stored
  uint32_t pauseDeadline;
  uint32_t tickDeadline;
} g_nudge = {};

void Step() {
  g_nudge.target.x = static_cast<int16_t>(g_nudge.target.x + g_nudge.dx);
  g_nudge.target.y = static_cast<int16_t>(g_nudge.target.y + g_nudge.dy);
  StoreDragTarget(g_nudge.target);
  ++g_nudge.steps;
  g_nudge.frameCounter = g_nudge.page->motion.frameCounter;
  SetDeadline(&g_nudge.tickDeadline, kTickWaitLimitMs);
  if (!SketchTickActive(g_nudge.page)) StartSketchTick(g_nudge.page);
  g_nudge.phase = kNudgeWaitingForTick;
}

/* The step of an arrow code: left (-1, 0), right (1, 0), up (0, -1), down (0, 1). */
void StepOf(int32_t code, int16_t* dx, int16_t* dy) {
  *dx = static_cast<int16_t>(code == kKeyRightArrow ? 1 : code == kKeyLeftArrow ? -1 : 0);
  *dy = static_cast<int16_t>(code == kKeyDownArrow ? 1 : code == kKeyUpArrow ? -1 : 0);
}

/*
** Each idle pass: the held arrows are polled (a release ends the nudge, a
** change of arrow changes the step); the step waits for the tick that shows
** the last one, then for its pause, then is taken.
*/
int32_t NudgeTask(IdleTask*, int32_t) {
  if (g_nudge.phase == kNudgeIdle) return 0;
  Sketch* page = g_nudge.page;
  if (!CurrentDragMove().dragging || CurrentDragMove().page != page) {  // the drag ended, or another took its place
    g_nudge.phase = kNudgeIdle;
    g_nudge.page = nullptr;
    return 0;
  }
  ScopedCurrentPage current(page);
  int16_t dx = 0, dy = 0;
  if (!PollArrowKeys(&dx, &dy)) {
    EndNudge();
    return 0;
  }
  if (dx != 0 || dy != 0) {
    g_nudge.dx = dx;
    g_nudge.dy = dy;
  }
  if (g_nudge.phase == kNudgeWaitingForTick) {
    bool shown = page->motion.frameCounter != g_nudge.frameCounter;
    if (!shown && !SketchTickActive(page)) StartSketchTick(page);
    if (shown || DeadlinePassed(g_nudge.tickDeadline)) {
      if (g_nudge.steps <= kPausedSteps) {
        SetDeadline(&g_nudge.pauseDeadline, kPauseMs);
        g_nudge.phase = kNudgePausing;
      } else {
        g_nudge.phase = kNudgeReady;
      }
    }
  }
  if (g_nudge.phase == kNudgePausing && DeadlinePassed(g_nudge.pauseDeadline)) g_nudge.phase = kNudgeReady;
  if (g_nudge.phase == kNudgeReady) Step();
  return 1;
}

}  // namespace

bool NudgeRunning() { return g_nudge.phase != kNudgeIdle; }

void EndNudge() {
  if (g_nudge.phase == kNudgeIdle) return;
  g_nudge.phase = kNudgeIdle;
  RemoveIdleTask(&g_nudge.task);
  Sketch* page = g_nudge.page;
  g_nudge.page = nullptr;
  if (!page) return;
  ScopedCurrentPage current(page);
  if (CurrentDragMove().dragging && CurrentDragMove().page == page) EndDragMove();
}

bool NudgeSelection(int32_t code) {
  Sketch* page = FrontPage();
  if (MemoryIsLow() || !page || !page->selectionHead) return false;
  ScopedCurrentPage current(page);
  EndNudge();
  DragPlanEntry* plan = nullptr;
  MovedObject* moved = nullptr;
  if (!PlanDrag(ChainSelection(), kDragTranslate, &plan, &moved)) {
    ShowEngineAlert(kResultCannotDrag);
    return false;
  }
  EngineFree(moved);
  // Always a translation, whatever the arrow tool: the rotate and dilate arrows drag about a centre.
  UndoSpec spec{kUndoActionTranslate, kUndoTypeFromSelection, 0, nullptr};
  if (!BeginDragMoveInMode({0, 0}, plan, &spec, nullptr, kDragTranslate)) return false;
  ClearStatusProvider(0);
  g_nudge.page = page;
  g_nudge.target = {0, 0};
  g_nudge.steps = 0;
  StepOf(code, &g_nudge.dx, &g_nudge.dy);
  Step();
  AddIdleTask(&g_nudge.task, NudgeTask, 0);
  return true;
}
