// The Preferences command: the sheet run over the preference pages
// (preference_pages.h) and its result applied to the program's preferences,
// to the current page or to both; the command's menu state; and the prompt
// that opens the sheet at start-up when no math symbol font was found.
#pragma once

#include <cstdint>

/*
** Runs the Preferences sheet in a form (PreferencesForm): the working copy
** becomes the program's preferences with the current page's document part,
** the scope the current page; the pages are prepared, the sheet runs
** (DialogKind 5, help topic 20, PreferencesApplyCallback), the page shown
** is kept for the next opening and every page is stored (OK) or released
** (Cancel), the last first. After OK, by scope: 1 or 2 the whole working
** copy becomes the program's preferences; 0 with an advanced form only its
** program part; 0 or 2 the document part goes to the current page, whose
** changed colours pick their highlights again, whose objects are all
** recomputed (measurements follow the units and precisions), whose pending
** redraws are flushed when fading was off and its setting changed, and
** whose document is marked changed. The arrays are freed. True after OK.
*/
bool RunPreferences(int32_t form);

/*
** The state function of the Preferences item (command-state function 16):
** enabled while a page is current; with Shift held the item reads
** "高级参数选项(&F)..." and passes form 1, otherwise "参数选项(&F)..." and form 0;
** handler 35, no marks.
*/
int32_t PreferencesMenuState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                             uint32_t* parameter);

/* Handler 35: RunPreferences with the form the menu state passed. */
int32_t PreferencesCommand(uint32_t form);

/*
** Queues the symbol-font prompt (an idle task of priority 5): once a front
** page exists it makes that page current, shows alert 139 when withAlert,
** runs the sheet opening on the system page, and puts the previous page
** back.
*/
void ScheduleSymbolFontPrompt(bool withAlert);

/* The prompt's task. */
int32_t SymbolFontPromptTask(struct IdleTask* task, int32_t mode);

/* Whether the prompt waits to be shown, and whether with its alert. */
bool SymbolFontPromptScheduled(bool* withAlert);

/* Takes a waiting prompt back. */
void CancelSymbolFontPrompt();

/* Registers handler 35 and state function 16. */
void InstallPreferencesCommand();
