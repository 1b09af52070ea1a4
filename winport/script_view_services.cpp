#include "winport/script_view_services.h"

#include <cstring>

#include "core/base/engine_memory.h"
#include "winport/shell_services.h"

namespace winport {

namespace {

ScriptViewHost* g_host = nullptr;

/* The bar's operations, only while the frame has the bar. */
ScriptViewHost* Host() { return ShellBarWidget(kBarScriptView) ? g_host : nullptr; }

}  // namespace

void SetScriptViewHost(ScriptViewHost* host) { g_host = host; }
ScriptViewHost* InstalledScriptViewHost() { return g_host; }

void* GetScriptViewBar() { return ShellBarWidget(kBarScriptView); }

bool IsScriptViewVisible() { return GetScriptViewBar() && IsShellBarVisible(kBarScriptView); }

/* Shows or hides the bar with its frame; nothing when it already is in that state. */
void ShowScriptView(int32_t show) {
  if (!GetScriptViewBar() || IsShellBarVisible(kBarScriptView) == (show != 0)) return;
  ShowShellBar(kBarScriptView, show != 0);
}

void SetScriptViewTitle(const char* text) {
  if (!GetScriptViewBar()) return;
  SetShellBarTitle(kBarScriptView, text ? text : "");
}

void ShowToolInScriptView(int32_t stepCount, const char* comment) {
  if (ScriptViewHost* host = Host()) host->ShowTool(stepCount < 0 ? 0 : stepCount, comment ? comment : "");
}

/* A copy of the comment in engine memory, length + 1 bytes; null without the bar or memory. */
char* GetScriptViewComment() {
  ScriptViewHost* host = Host();
  if (!host) return nullptr;
  const std::string text = host->Comment();
  auto* copy = static_cast<char*>(EngineAlloc(text.size() + 1, 0));
  if (!copy) return nullptr;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void RefreshScriptViewStatus() {
  if (ScriptViewHost* host = Host()) host->UpdateStepButtons();
}

/* A nonzero count resets the list to that many rows; a nonzero step is scrolled into view; then it repaints. */
void RefreshScriptViewList(int32_t stepCount, int32_t step) {
  ScriptViewHost* host = Host();
  if (!host) return;
  if (stepCount > 0) host->SetStepCount(stepCount);
  if (step > 0 && step <= host->StepCount()) host->ScrollToStep(step);
  host->RepaintList();
}

}  // namespace winport
