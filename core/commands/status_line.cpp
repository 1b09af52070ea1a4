/*
 * Caches the status text and remembers which provider it came from. Installing or dropping a
 * provider marks the text stale and schedules an update; the text itself is built later, when
 * GetStatusText is called.
 */
#include "core/commands/status_line.h"

#include "core/base/engine_memory.h"
#include "core/services/ui_services.h"

namespace {

struct StatusLineState {
  StatusProvider* provider;  // current provider, or null
  StatusTextFn callback;     // its callback and id when it became current
  int32_t id;
  char* text;                // cached text (engine memory), or null
  bool stale;
};

StatusLineState g_status = {nullptr, nullptr, 0, nullptr, true};

}  // namespace

void SetStatusProvider(StatusProvider* provider, int32_t now) {
  if (!provider) {
    ClearStatusProvider(now);
    return;
  }
  // The id is compared with the saved copy, so a caller that changes the id inside the same record
  // is still noticed.
  if (g_status.provider && g_status.callback == provider->callback && g_status.id == provider->id) {
    g_status.provider = provider;  // the same text: only the record may be another one
    return;
  }
  g_status.provider = provider;
  g_status.callback = provider->callback;
  g_status.id = provider->id;
  g_status.stale = true;
  ScheduleStatusLineUpdate(now);
}

void ClearStatusProvider(int32_t now) {
  if (!g_status.provider) return;
  g_status.provider = nullptr;
  g_status.stale = true;
  ScheduleStatusLineUpdate(now);
}

void ResetStatusProvider() {
  g_status.provider = nullptr;
  g_status.callback = nullptr;
  g_status.id = 0;
  g_status.stale = true;
}

bool GetStatusText(const char** text) {
  bool rebuilt = false;
  if (g_status.stale) {
    // Cleared before the callback runs, so a provider change made during it leaves the text stale
    // for the next call.
    g_status.stale = false;
    FreeStatusText();
    if (g_status.provider && g_status.callback) g_status.callback(&g_status.text, g_status.provider);
    rebuilt = true;
  }
  if (text) *text = g_status.text;
  return rebuilt;
}

void FreeStatusText() {
  EngineFree(g_status.text);
  g_status.text = nullptr;
}

StatusProvider* CurrentStatusProvider() { return g_status.provider; }
