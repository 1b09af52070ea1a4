// What the preference pages and the Preferences command share: the sheet's
// session (the working copy, the scope, the system page's unit and texts, the
// page block) and the records' helpers.
#pragma once

#include <cstdint>

#include "core/base/idle_tasks.h"
#include "core/prefs/prefs.h"
#include "core/services/field_record.h"
#include "interact/preferences/preference_pages.h"

struct PreferencesSession {
  PrefsRecord working;
  int32_t scope;                      // PrefsApplyScope
  int32_t shownUnit;                  // the system page's distance unit
  char speedUnit[kUnitTextBytes];     // system records 1 and 3 point here
  char resolutionUnit[kUnitTextBytes];
  char symbolFont[kSymbolFontNameBytes];  // system record 4 points here
  int32_t loadedFadeSlider;           // the colour page's slider as loaded
  PreferencePageBlock block;
  IdleTask prompt;                    // the symbol-font prompt
};

extern PreferencesSession g_prefsSession;

/* A record of the type with the flags shown and usable. */
FieldRecord ShownRecord(int32_t type, int32_t max = 0, int32_t min = 0);

/* A check box's value as 0 or 1. */
inline int32_t CheckValue(const FieldRecord& r) { return r.value.integer != 0 ? 1 : 0; }

/* A list's selection when it lies in 0..max; otherwise the fallback (nothing chosen, or a damaged record). */
int32_t ListValue(const FieldRecord& r, int32_t fallback);
