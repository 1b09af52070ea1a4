#include "core/services/command_refresh.h"

#include <bit>

#include "core/base/idle_tasks.h"

namespace {

uint16_t g_staleMask = 0;
IdleTask g_refreshTask = {};
CommandGroupRefresher g_refresh = nullptr;

}  // namespace

void MarkCommandStateStale(int32_t group) {
  if (group < 0 || group >= kCommandGroupCount) return;
  g_staleMask = static_cast<uint16_t>(g_staleMask | 1u << group);
  if (!IdleTaskQueued(&g_refreshTask)) AddIdleTask(&g_refreshTask, RefreshCommandState, kCommandRefreshPriority);
}

uint32_t StaleCommandGroups() { return g_staleMask; }

void ClearStaleCommandGroups() {
  g_staleMask = 0;
  RemoveIdleTask(&g_refreshTask);
}

int32_t RefreshCommandState(IdleTask*, int32_t mode) {
  // A flush takes the groups one after another in this call; a group marked
  // stale again while refreshing is taken in turn, as the next call would.
  int32_t groups = mode == kIdleModeFlush ? kCommandGroupCount : 1;
  for (int32_t i = 0; i < groups && g_staleMask != 0; ++i) {
    int32_t group = std::countr_zero(g_staleMask);
    g_staleMask = static_cast<uint16_t>(g_staleMask & (g_staleMask - 1));
    if (g_refresh) g_refresh(group, i > 0);
  }
  return g_staleMask != 0;
}

void FlushCommandState() {
  if (g_staleMask != 0 && IdleTaskQueued(&g_refreshTask)) RunIdleTaskUntilDone(&g_refreshTask);
}

void SetCommandGroupRefresher(CommandGroupRefresher refresh) { g_refresh = refresh; }
