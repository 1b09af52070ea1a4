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

int32_t RefreshCommandState(IdleTask*, int32_t) {
  if (g_staleMask == 0) return 0;
  int32_t group = std::countr_zero(g_staleMask);
  g_staleMask = static_cast<uint16_t>(g_staleMask & (g_staleMask - 1));
  if (g_refresh) g_refresh(group);
  return g_staleMask != 0;
}

void FlushCommandState() {
  if (g_staleMask != 0 && IdleTaskQueued(&g_refreshTask)) RunIdleTaskUntilDone(&g_refreshTask);
}

void SetCommandGroupRefresher(CommandGroupRefresher refresh) { g_refresh = refresh; }
