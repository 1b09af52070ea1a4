#include "winport/script_view_services.h"

#include <QWidget>
#include <cstring>

#include "core/base/engine_memory.h"
#include "winport/shell_services.h"

namespace winport {

namespace {

ScriptViewModel g_model;

QWidget* Bar() { return static_cast<QWidget*>(ShellBarWidget(kBarScriptView)); }

/* Repaints the bar when it is shown. */
void Repaint(QWidget* bar) {
  if (bar->isVisible()) bar->update();
}

}  // namespace

const ScriptViewModel& CurrentScriptViewModel() { return g_model; }
void ResetScriptViewModel() { g_model = ScriptViewModel{}; }

void* GetScriptViewBar() { return Bar(); }

bool IsScriptViewVisible() { return Bar() && IsShellBarVisible(kBarScriptView); }

/* Shows or hides the bar with its frame; nothing when it already is in that state. */
void ShowScriptView(int32_t show) {
  if (!Bar() || IsShellBarVisible(kBarScriptView) == (show != 0)) return;
  ShowShellBar(kBarScriptView, show != 0);
}

void SetScriptViewTitle(const char* text) {
  if (!Bar()) return;
  g_model.title = text ? text : "";
  SetShellBarTitle(kBarScriptView, g_model.title.c_str());
}

void ShowToolInScriptView(int32_t stepCount, const char* comment) {
  QWidget* bar = Bar();
  if (!bar) return;
  g_model.stepCount = stepCount < 0 ? 0 : stepCount;
  g_model.shownStep = 0;
  g_model.comment = comment ? comment : "";
  Repaint(bar);
}

/* A copy of the comment in engine memory, length + 1 bytes; null without the bar or memory. */
char* GetScriptViewComment() {
  if (!Bar()) return nullptr;
  auto* copy = static_cast<char*>(EngineAlloc(g_model.comment.size() + 1, 0));
  if (!copy) return nullptr;
  std::memcpy(copy, g_model.comment.c_str(), g_model.comment.size() + 1);
  return copy;
}

void RefreshScriptViewStatus() {
  QWidget* bar = Bar();
  if (!bar) return;
  ++g_model.statusRefreshes;
  Repaint(bar);
}

/* A nonzero count resets the list to that many rows; a nonzero step is scrolled into view; then it repaints. */
void RefreshScriptViewList(int32_t stepCount, int32_t step) {
  QWidget* bar = Bar();
  if (!bar) return;
  if (stepCount > 0) g_model.stepCount = stepCount;
  if (step > 0 && step <= g_model.stepCount) g_model.shownStep = step;
  ++g_model.listRefreshes;
  Repaint(bar);
}

}  // namespace winport
