#include "interact/tools/custom_tools.h"

#include <cstdio>

#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/toolbox/toolbox.h"

namespace {

constexpr char kNewToolName[] = "工具 #%i";
constexpr ResultCode kResultToolNameTaken = 205;
constexpr int32_t kNameTries = 100000;

// The Script View's current tool.
Sketch* g_currentTool = nullptr;
SketchDocument* g_currentToolDocument = nullptr;

}  // namespace

// Least forms: the Script View and stepping through a tool come with the
// custom tools' own code; until then the current tool is only remembered,
// and no tool is being applied step by step, so there is nothing to store,
// match or end.

void SetCurrentTool(Sketch* tool, SketchDocument* document) {
  g_currentTool = tool;
  g_currentToolDocument = tool ? document : nullptr;
}

Sketch* GetCurrentToolSketch(SketchDocument** document) {
  if (document) *document = g_currentToolDocument;
  return g_currentTool;
}

void ForgetCurrentTool(Sketch* tool) {
  if (tool && tool == g_currentTool) SetCurrentTool(nullptr, nullptr);
}

bool PromptNewToolName(const ToolList* list, char* name, int32_t size) {
  if (!name || size <= 0) return false;
  for (int32_t n = 1; n < kNameTries; ++n) {
    std::snprintf(name, static_cast<size_t>(size), kNewToolName, n);
    if (ToolNameIsUnused(list, name)) break;
  }
  for (;;) {
    if (!RunNewToolDialog(name, size)) return false;
    if (ToolNameIsUnused(list, name)) return true;
    ShowEngineAlert(kResultToolNameTaken);
  }
}

char* StoreToolComment(Sketch* tool) { return nullptr; }

void UpdateScriptViewTitle(Sketch* tool, const char* name) {}

void MatchSelectionToGivens() {}

bool ToolUseObjectEvent(SketchObject* object, int32_t event) { return true; }

int32_t ConfirmEndToolUse() { return 1; }

void CancelToolUse() {}

void ScheduleToolFolderScan() {}

void FreeToolFolder() {}
