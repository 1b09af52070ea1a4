/*
 * Runs the engine's idle step under two flags: busy turns away nested steps, while suspended skips
 * only the idle queue and lets repainting go on. Scope objects set both flags and put back the
 * value they found, so scopes can nest. The status line normally waits in that same queue, so its
 * deferred update is held back by a suspension too.
 */
#include "winport/idle_update.h"

#include "core/base/idle_tasks.h"
#include "core/commands/command_state.h"
#include "core/commands/status_line.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/services/deadlines.h"
#include "core/services/ui_services.h"
#include "platform/idle_pump.h"
#include "platform/input_state.h"
#include "winport/shell_services.h"

namespace winport {

namespace {

constexpr int32_t kStatusLinePriority = 5;
constexpr int32_t kExtentCheckMask = 0xFF;

bool g_suspended = false;
bool g_busy = false;
IdleTask g_statusTask = {};

// The page whose extent the periodic check measured last, and its motion frame then.
const Sketch* g_measuredPage = nullptr;
int32_t g_measuredFrame = 0;

void ShowStatusText() {
  const char* text = nullptr;
  GetStatusText(&text);
  SetShellStatusText(text ? text : "");
}

int32_t StatusLineTask(IdleTask*, int32_t) {
  ShowStatusText();
  return 0;
}

/* The page's extent is measured again when motion frames ran since the last measure. */
void MeasureExtentIfMoved(Sketch* page) {
  // The remembered page is only compared by address, never read through.
  if (page == g_measuredPage && page->motion.frameCounter == g_measuredFrame) return;
  g_measuredPage = page;
  g_measuredFrame = page->motion.frameCounter;
  UpdateSketchExtent(false);
}

}  // namespace

ScopedIdleSuspension::ScopedIdleSuspension(bool keepIdle) : saved_(g_suspended) {
  if (!keepIdle) g_suspended = true;
}
ScopedIdleSuspension::~ScopedIdleSuspension() {
  // Only the scope that really ends the suspension wakes the pump: one nested in a suspended scope
  // finds saved_ true and stays quiet. The flag is put back first, so the woken step finds the
  // queue open.
  bool resumed = g_suspended && !saved_;
  g_suspended = saved_;
  if (resumed) WakeIdlePump();  // the idle work held back runs now, not at the next input
}

bool IdleSuspended() { return g_suspended; }

ScopedIdleBusy::ScopedIdleBusy() : saved_(g_busy) { g_busy = true; }
ScopedIdleBusy::~ScopedIdleBusy() { g_busy = saved_; }

bool IdleUpdateBusy() { return g_busy; }

bool IdleUpdate(int32_t idleCount) {
  if (g_busy) return true;
  ScopedIdleBusy busy;
  ScopedCurrentPage front(FrontPage());
  bool shift = (KeysDown() & kKeyShift) != 0;
  // Compared as truth values, so the mode is set only when Shift changes.
  if ((CommandMode() != 0) != shift) SetCommandMode(shift ? 1 : 0);
  bool more = false;
  Sketch* page = FrontPage();
  if (page && ShellMenusReady()) {
    if (!g_suspended) more = IdleTick();
    RefreshView(1);
    // True at counts 255, 511 and so on, even while the queue is suspended.
    if ((idleCount & kExtentCheckMask) == kExtentCheckMask) MeasureExtentIfMoved(page);
  }
  return more;
}

void ScheduleStatusLineUpdate(int32_t now) {
  if (now) {
    RemoveIdleTask(&g_statusTask);
    ShowStatusText();
    return;
  }
  // The one static task record must not be queued twice; requests made before it runs merge, and
  // the text is fetched when it does.
  if (!IdleTaskQueued(&g_statusTask)) AddIdleTask(&g_statusTask, StatusLineTask, kStatusLinePriority);
}

}  // namespace winport
