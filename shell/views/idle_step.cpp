#include "shell/views/idle_step.h"

#include "core/base/idle_tasks.h"
#include "core/model/sketch.h"
#include "core/services/ui_services.h"
#include "winport/engine_entries.h"

/*
** Least form of the step without IdleUpdate: the front page current, one
** pass of the idle queue, the front page's invalid rectangle repainted, the
** previous page current again.
*/
bool EngineIdleStep(int32_t idleCount) {
  if (auto step = InstalledEngineEntries().IdleUpdate) return step(idleCount) != 0;
  ScopedCurrentPage current(FrontPage());
  IdleTick();
  if (FrontPage()) RefreshView(1);
  return IdleTasksActive();
}
