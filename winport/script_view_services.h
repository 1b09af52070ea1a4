// The Script View services of the engine on the window side. The bar is the
// main frame's (winport/shell_services.h: shown, hidden, titled); what it
// shows (the tool's comment and rows, the step buttons, the step scrolled
// into view) goes to the bar's own operations, which the bar registers as
// the Script View's host when it is made. Without the bar every service
// does nothing and answers null or false.
#pragma once

#include <cstdint>
#include <string>

namespace winport {

// What the services ask of the Script View's bar.
class ScriptViewHost {
 public:
  virtual ~ScriptViewHost() = default;
  /* Shows the tool's rows and comment (0 rows: the help text; a bar that showed a tool is hidden). */
  virtual void ShowTool(int32_t stepCount, const char* comment) = 0;
  /* The prompt or the Apply buttons, by the engine's step prompt. */
  virtual void UpdateStepButtons() = 0;
  /* The list gets that many empty rows. */
  virtual void SetStepCount(int32_t stepCount) = 0;
  virtual int32_t StepCount() const = 0;
  /* Scrolls row n (1-based) into view. */
  virtual void ScrollToStep(int32_t n) = 0;
  /* The list is drawn anew (rows measured again). */
  virtual void RepaintList() = 0;
  /* The comment field's text, UTF-8. */
  virtual std::string Comment() const = 0;
};

/* Registers the bar's operations (null removes them). */
void SetScriptViewHost(ScriptViewHost* host);
ScriptViewHost* InstalledScriptViewHost();

void* GetScriptViewBar();
bool IsScriptViewVisible();
void ShowScriptView(int32_t show);
void SetScriptViewTitle(const char* text);
void ShowToolInScriptView(int32_t stepCount, const char* comment);
char* GetScriptViewComment();
void RefreshScriptViewStatus();
void RefreshScriptViewList(int32_t stepCount, int32_t step);

}  // namespace winport
