#include "core/commands/engine_startup.h"

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/commands/command_state.h"
#include "core/commands/status_line.h"
#include "core/model/layer_hooks.h"
#include "core/model/type_hierarchy.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/ui_services.h"
#include "core/storage/record_stream.h"

namespace {

struct ExitRequest {
  bool pending;
  int32_t code;   // stays set after the request was taken
  int32_t value;
};

ExitRequest g_exit = {};
bool g_started = false;
StartupStringCheck g_stringCheck = nullptr;

// The stored form of the preferences right after start-up, so that
// shut-down can tell whether they changed; null when it could not be made.
uint8_t* g_prefsAtStart = nullptr;
int32_t g_prefsAtStartLength = 0;

void FreePrefsSnapshot() {
  EngineFree(g_prefsAtStart);
  g_prefsAtStart = nullptr;
  g_prefsAtStartLength = 0;
}

/* True when the preferences differ from what they were after start-up (or that cannot be told). */
bool PrefsChangedSinceStart() {
  if (!g_prefsAtStart) return true;
  int32_t length = 0;
  uint8_t* now = PrefsStoredForm(&g_prefs, &length);
  if (!now) return true;
  bool changed = length != g_prefsAtStartLength || std::memcmp(now, g_prefsAtStart, static_cast<size_t>(length)) != 0;
  EngineFree(now);
  return changed;
}

}  // namespace

int32_t EngineInit() {
  if (g_started) return 1;
  InstallMemoryReserve();
  bool streams = StreamTableCreate();
  bool ok = streams && (g_stringCheck ? g_stringCheck() : LoadSeparatorStrings());
  if (ok) {
    SetCustomColorTable(NewCustomColorTable());
    SetPrefsDefaults(&g_prefs);
    ReadPrefsFile();
    g_prefsAtStart = PrefsStoredForm(&g_prefs, &g_prefsAtStartLength);
    ok = InitDisplayMetrics();
    if (!ok) {
      // What the colour table and the preferences read made goes with it.
      SetCustomColorTable(nullptr);
      FreePrefsSnapshot();
      SetPrefsDefaults(&g_prefs);
    }
  }
  if (!ok) {
    FreeMenuEntries();
    if (streams) StreamTableFree();
    FreeMemoryReserve();
    return 0;
  }
  ResetStatusProvider();
  g_exit = {};
  SetPrintScale(nullptr, nullptr);
  InitTypeNames();
  layers::ScheduleToolFolderScan();
  g_started = true;
  return 1;
}

bool EngineShutdown() {
  if (!g_started) return true;
  g_started = false;
  bool written = true;
  if (g_exit.code != 0 || PrefsChangedSinceStart()) written = WritePrefsFile() == 1;
  FreePrefsSnapshot();
  FreeMenuEntries();
  StreamTableFree();
  FreeStatusText();
  ResetStatusProvider();
  SetCustomColorTable(nullptr);
  layers::FreeToolFolder();
  FreeMemoryReserve();
  return written;
}

bool EngineStarted() { return g_started; }

void PostExitRequest(int32_t code, int32_t value) {
  g_exit.pending = true;
  g_exit.code = code;
  g_exit.value = value;
}

bool TakeExitRequest(int32_t* code, int32_t* value) {
  if (!g_exit.pending) return false;
  if (code) *code = g_exit.code;
  if (value) *value = g_exit.value;
  return true;
}

void ClearExitRequest() { g_exit.pending = false; }

int32_t QuitCommand(uint32_t) {
  layers::CancelToolUse();
  PostExitRequest(1, 1);
  return 0;
}

void SetStartupStringCheck(StartupStringCheck check) { g_stringCheck = check; }
