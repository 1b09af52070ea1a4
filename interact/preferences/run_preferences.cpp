// The Preferences command, its menu state and the start-up symbol-font prompt.
#include "interact/preferences/preferences.h"

#include "core/base/idle_tasks.h"
#include "core/base/units.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/document/sketch_document.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/editing/edit_commands.h"
#include "interact/preferences/preference_pages.h"
#include "interact/preferences/preferences_internal.h"

namespace {

// Runs the preferences sheet on a working copy held in g_prefsSession and, when it is confirmed,
// carries the result into g_prefs, the current page or both, as the chosen scope says. The menu
// command and the idle-time prompt both end in RunPreferences, the prompt with the system form.
// The prompt's alert flag lives in the same session block that the sheet uses.
constexpr int32_t kHandlerPreferences = 35;
constexpr int32_t kStatePreferences = 16;
constexpr int32_t kPreferencesText = 125;          // "参数选项(&F)..."
constexpr int32_t kAdvancedPreferencesText = 126;  // "高级参数选项(&F)..."
constexpr int32_t kPreferencesHelpTopic = 20;
constexpr int32_t kPromptPriority = 5;
constexpr ResultCode kAlertNoSymbolFont = 139;

/*
** The working copy into the program's preferences, its document part too
** or not; the resolution in effect and the pixels per unit drawn with stay
** those of the start (a new resolution takes effect at the next start).
*/
void CommitProgramPrefs(const PrefsRecord& working, bool withDocumentPart) {
  // Both values are saved first because the assignment below overwrites the whole record.
  const DocumentPrefs document = g_prefs.document;
  const int32_t inEffect = g_prefs.workingResolution;
  g_prefs = working;
  if (!withDocumentPart) g_prefs.document = document;
  g_prefs.workingResolution = inEffect;
  // Held across DerivePrefs, so the line style chosen in the working copy stands whatever the
  // derivation sets.
  const int32_t lineStyle = g_prefs.defaultLineStyle;
  DerivePrefs(&g_prefs);
  g_prefs.defaultLineStyle = lineStyle;
}

/* The working copy's document part into the current page, with what depends on it. */
void ApplyToCurrentPage(const DocumentPrefs& wanted) {
  Sketch* page = CurrentPage();
  if (!page) return;
  bool changed[kPrefColourCount] = {};
  for (int32_t i = 0; i < kPrefColourCount; ++i) {
    // Compared before the copy below; afterwards both sides would be equal and no highlight colour
    // would be updated.
    changed[i] = !SameColor(wanted.colours.colours[i], page->prefs.colours.colours[i]);
  }
  // True only when fading was off (zero or less) and the setting changes, so this too needs the
  // page's old value.
  const bool flush = page->prefs.traceFading <= 0 && wanted.traceFading != page->prefs.traceFading;
  CopyDocumentPrefs(&page->prefs, &wanted);
  SetCurrentPageUnits({page->prefs.distanceUnit, page->prefs.angleUnit});
  for (int32_t i = 0; i < kPrefColourCount; ++i) {
    if (changed[i]) UpdateHighlightColor(i);
  }
  RecomputeAllObjects(true);
  if (flush) FlushPendingRedraws();
  SetDocumentChanged(page->document, 1);
}

}  // namespace

bool RunPreferences(int32_t form) {
  PreferencesSession& s = g_prefsSession;
  s.working = g_prefs;
  s.scope = kApplyCurrentPage;
  // The document part starts from the page's own settings, so the program's defaults reach the
  // sheet only when no page is current.
  if (Sketch* page = CurrentPage()) CopyDocumentPrefs(&s.working.document, &page->prefs);
  PreparePreferencePages(&s.block, form);
  const bool ok = RunModalDialog(kDialogPreferences, &s.block, PreferencesApplyCallback, kPreferencesHelpTopic, 0) != 0;
  // Storing fills s.working from the fields, so it must come before the commits below; a cancelled
  // sheet only releases what its pages hold.
  ExchangePreferencePages(&s.block, ok ? kPrefsStore : kPrefsRelease);
  if (ok) {
    if (s.scope == kApplyNewPages || s.scope == kApplyBoth) {
      CommitProgramPrefs(s.working, true);
    } else if (form > kPrefsBasicForm) {
      // With the scope left at the current page, program-wide values such as the motion speed
      // still reach g_prefs, while its document part stays as it was.
      CommitProgramPrefs(s.working, false);
    }
    if (s.scope == kApplyCurrentPage || s.scope == kApplyBoth) ApplyToCurrentPage(s.working.document);
  }
  FreePreferencePages(&s.block);
  return ok;
}

int32_t PreferencesMenuState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler,
                             uint32_t* parameter) {
  const bool advanced = CommandMode() != 0;
  *text = advanced ? kAdvancedPreferencesText : kPreferencesText;
  *marks = 0;
  *handler = kHandlerPreferences;
  *parameter = advanced ? kPrefsAdvancedForm : kPrefsBasicForm;
  return CurrentPage() != nullptr;
}

int32_t PreferencesCommand(uint32_t form) {
  // Any parameter other than the advanced form opens the basic one.
  return RunPreferences(form == kPrefsAdvancedForm ? kPrefsAdvancedForm : kPrefsBasicForm) ? 1 : 0;
}

int32_t SymbolFontPromptTask(IdleTask* task, int32_t) {
  Sketch* front = FrontPage();
  if (!front) return 1;  // wait for a page to show the sheet over
  // Dequeued before the alert and the sheet open, so the task cannot start a second time while
  // they are up.
  RemoveIdleTask(task);
  ScopedCurrentPage current(front);
  // Read before RunPreferences, which hands this same block to PreparePreferencePages.
  if (g_prefsSession.block.symbolAlertFirst) ShowEngineAlert(kAlertNoSymbolFont);
  RunPreferences(kPrefsSystemForm);
  return 0;
}

void ScheduleSymbolFontPrompt(bool withAlert) {
  g_prefsSession.block.symbolAlertFirst = withAlert ? 1 : 0;
  AddIdleTask(&g_prefsSession.prompt, SymbolFontPromptTask, kPromptPriority);
}

bool SymbolFontPromptScheduled(bool* withAlert) {
  const bool queued = IdleTaskQueued(&g_prefsSession.prompt);
  // withAlert may be null, and is left untouched when nothing is queued.
  if (queued && withAlert) *withAlert = g_prefsSession.block.symbolAlertFirst != 0;
  return queued;
}

void CancelSymbolFontPrompt() { RemoveIdleTask(&g_prefsSession.prompt); }

void InstallPreferencesCommand() {
  RegisterCommandHandler(kHandlerPreferences, PreferencesCommand);
  RegisterCommandStateFunction(kStatePreferences, PreferencesMenuState);
}
