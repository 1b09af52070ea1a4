// The Script View services of the engine on the window side: the bar is the
// main frame's (winport/shell_services.h); what the engine gives it to show
// (title, tool comment, step count, the step shown) is kept here for the
// window that draws the tool's steps. Without the bar every service does
// nothing and answers null or false.
#pragma once

#include <cstdint>
#include <string>

namespace winport {

// What the Script View shows.
struct ScriptViewModel {
  std::string title;
  std::string comment;
  int32_t stepCount = 0;
  int32_t shownStep = 0;       // the step last scrolled into view; 0 none
  int32_t statusRefreshes = 0;  // how often the status line was asked to refresh
  int32_t listRefreshes = 0;    // how often the step list was repainted
};

const ScriptViewModel& CurrentScriptViewModel();
/* Forgets what the Script View was given (a new main frame). */
void ResetScriptViewModel();

void* GetScriptViewBar();
bool IsScriptViewVisible();
void ShowScriptView(int32_t show);
void SetScriptViewTitle(const char* text);
void ShowToolInScriptView(int32_t stepCount, const char* comment);
char* GetScriptViewComment();
void RefreshScriptViewStatus();
void RefreshScriptViewList(int32_t stepCount, int32_t step);

}  // namespace winport
