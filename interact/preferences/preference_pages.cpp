// The preference pages: the page table, the exchanges of the units, colour,
// text, export and sampling pages, preparing and freeing the page block, the
// sheet's apply callback and Reset. The system page is system_page.cpp.
#include "interact/preferences/preference_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/base/engine_memory.h"
#include "core/services/colour_values.h"
#include "interact/preferences/preferences_internal.h"

// Moves preferences between one working copy and the arrays of field records that a dialog sheet
// edits. The table of pages gives each kind a record count, an exchange routine and a defaults
// routine, so the block functions handle pages without knowing their contents. A new array gets
// its record types and ranges first, is then loaded from the working copy, and after editing is
// stored back or released before it is freed. Working copy, page block, apply scope and the last
// fade slider position all live in this one session object, which the exchanges reach directly
// instead of through parameters.
PreferencesSession g_prefsSession;

namespace {

// The factors of the export page's lists.
constexpr int32_t kQualityFactors[] = {1, 5, 10};
constexpr int32_t kScaleFactors[] = {1, 2, 4, 8};
// The choice limits are the highest valid index, not a count, because they become a record's
// inclusive max.
constexpr int32_t kUnitChoices = 2;       // three units: 0-2
constexpr int32_t kPrecisionChoices = 5;  // six precisions: 0-5
constexpr int32_t kUnsetFadeSlider = 9;   // the slider while the fade setting is 0

/* The index of a factor in its list; 0 when it is not there. */
template <size_t N>
int32_t FactorIndex(const int32_t (&factors)[N], int32_t factor) {
  // For the scale list a factor of 4 gives index 2, while a factor of 3 is not found and gives 0.
  const int32_t* at = std::find(std::begin(factors), std::end(factors), factor);
  return at == std::end(factors) ? 0 : static_cast<int32_t>(at - std::begin(factors));
}

/* The factor at a chosen index: beyond the end the last; nothing chosen keeps the old factor. */
template <size_t N>
int32_t FactorAt(const int32_t (&factors)[N], int32_t index, int32_t old) {
  // The sign has to be tested before the cast below: -1 as a size_t would be huge and pick the
  // last factor instead of keeping the old one. With the quality list, index 1 gives 5 and index 7
  // gives 10.
  if (index < 0) return old;
  return factors[std::min<size_t>(static_cast<size_t>(index), N - 1)];
}

/* An integer record's value within its range. */
int32_t IntegerValue(const FieldRecord& r) { return std::clamp(r.value.integer, r.min, std::max(r.min, r.max)); }

/* The record array of a page, made zeroed; null when memory is short. */
FieldRecord* NewPageRecords(int32_t kind) {
  // The zero fill means that no record holds a stray pointer or value before the defaults and the
  // first load have run. The size comes from the page table, so a page's count there must cover
  // every index its routines use.
  return static_cast<FieldRecord*>(
      EngineAlloc(sizeof(FieldRecord) * static_cast<size_t>(PreferencePageItemCount(kind)), kAllocZeroFill));
}

// This relies on the order of the page kinds: a new basic page must be numbered below the export
// page, an advanced one from it on.
bool IsAdvancedPage(int32_t kind) { return kind >= kPrefPageExport; }

}  // namespace

// page kind           items                 exchange             defaults
const PreferencePageRow PreferencePageTable[kPrefPageCount] = {
    /* units    */ {kUnitRecordCount,   ExchangeUnitPrefs,   DefaultUnitPrefs},
    /* colour   */ {kColourRecordCount, ExchangeColorPrefs,  DefaultColorPrefs},
    /* text     */ {kTextRecordCount,   ExchangeTextPrefs,   DefaultTextPrefs},
    /* export   */ {kExportRecordCount, ExchangeExportPrefs, DefaultExportPrefs},
    /* sampling */ {kSampleRecordCount, ExchangeSamplePrefs, DefaultSamplePrefs},
    /* system   */ {kSystemRecordCount, ExchangeSystemPrefs, DefaultSystemPrefs},
};
static_assert(std::size(PreferencePageTable) == kPrefPageCount, "a row for every page kind");

// Max comes before min, in the order of the record's own fields; both are int32_t, so swapping
// them would compile unnoticed. The zero value is only a placeholder until the page's load
// exchange fills it.
FieldRecord ShownRecord(int32_t type, int32_t max, int32_t min) {
  return {type, kFieldEnabled | kFieldVisible, {.integer = 0}, max, min};
}

int32_t ListValue(const FieldRecord& r, int32_t fallback) {
  // Both ends are valid choices: with max 5, a 5 is taken, while 6 or -1 yields the fallback. The
  // record's min is not consulted, so this suits only lists that start at 0.
  return r.value.integer >= 0 && r.value.integer <= r.max ? r.value.integer : fallback;
}

int32_t PreferencePageItemCount(int32_t kind) {
  // The range test guards the table access, so a kind of -1 or 6 counts as a page without records.
  return kind >= 0 && kind < kPrefPageCount ? PreferencePageTable[kind].itemCount : 0;
}

// The pointer leads into the session object itself, so it stays valid between openings of the
// sheet and must not be freed.
PrefsRecord* PreferencesWorkingCopy() { return &g_prefsSession.working; }

PreferencePageBlock* PreferencesPageBlock() { return &g_prefsSession.block; }

int32_t GetPrefsApplyScope() { return g_prefsSession.scope; }

// A value outside the enum goes to the nearest scope: -1 becomes the current page, 7 becomes both.
void SetPrefsApplyScope(int32_t scope) { g_prefsSession.scope = std::clamp<int32_t>(scope, kApplyCurrentPage, kApplyBoth); }

// --- Units ----------------------------------------------------------------------------------

void DefaultUnitPrefs(FieldRecord* r) {
  // Only types and ranges are set here. The ranges matter at the store, where ListValue compares
  // the chosen index with max.
  r[kUnitRecordDistance] = ShownRecord(kFieldSelection, kUnitChoices);
  r[kUnitRecordDistancePrecision] = ShownRecord(kFieldSelection, kPrecisionChoices);
  r[kUnitRecordAngle] = ShownRecord(kFieldSelection, kUnitChoices);
  r[kUnitRecordAnglePrecision] = ShownRecord(kFieldSelection, kPrecisionChoices);
  r[kUnitRecordOtherPrecision] = ShownRecord(kFieldSelection, kPrecisionChoices);
}

/*
** The units page. A precision above the list's last entry (the file keeps
** up to 15 places) shows no entry chosen and is kept unless one is chosen.
*/
void ExchangeUnitPrefs(int32_t direction, FieldRecord* r) {
  // A release falls through both branches, because these records hold plain integers and own
  // nothing. The same holds for the colour, text, export and sampling pages.
  DocumentPrefs& d = g_prefsSession.working.document;
  if (direction == kPrefsLoad) {
    r[kUnitRecordDistance].value.integer = d.distanceUnit;
    // Slot 0 of the precisions belongs to distances, slot 1 to angles and slot 2 to other values;
    // load and store must agree on this. The number is loaded unclamped, so a stored 12 stays 12
    // in the record.
    r[kUnitRecordDistancePrecision].value.integer = d.precisions[0];
    r[kUnitRecordAngle].value.integer = d.angleUnit;
    r[kUnitRecordAnglePrecision].value.integer = d.precisions[1];
    r[kUnitRecordOtherPrecision].value.integer = d.precisions[2];
  } else if (direction == kPrefsStore) {
    d.distanceUnit = ListValue(r[kUnitRecordDistance], d.distanceUnit);
    // The current setting is its own fallback: a precision of 12 lies above max 5, so ListValue
    // returns the 12 already stored instead of cutting it to 5.
    d.precisions[0] = ListValue(r[kUnitRecordDistancePrecision], d.precisions[0]);
    d.angleUnit = ListValue(r[kUnitRecordAngle], d.angleUnit);
    d.precisions[1] = ListValue(r[kUnitRecordAnglePrecision], d.precisions[1]);
    d.precisions[2] = ListValue(r[kUnitRecordOtherPrecision], d.precisions[2]);
  }
}

// --- Colours --------------------------------------------------------------------------------

void DefaultColorPrefs(FieldRecord* r) {
  r[kColourRecordFading] = ShownRecord(kFieldButton);
  r[kColourRecordFadeTime] = ShownRecord(kFieldInteger, kFadeSliderMax, 0);
  r[kColourRecordUpdate] = ShownRecord(kFieldButton);
  for (int32_t i = 0; i < kPrefColourCount; ++i) r[kColourRecordFirst + i] = ShownRecord(kFieldColour);
}

/*
** The colour page. The fade setting is positive while fading is on (1 the
** fastest, 16 the slowest; the slider shows 16 minus it) and zero or
** negative while it is off, its magnitude kept. Turning fading off keeps
** the old time unless the slider was moved: then the slider's time is kept.
*/
void ExchangeColorPrefs(int32_t direction, FieldRecord* r) {
  DocumentPrefs& d = g_prefsSession.working.document;
  if (direction == kPrefsLoad) {
    // The magnitude is capped so that the slider position cannot fall below 0: a setting of -20
    // counts as 16 and shows as 0.
    const int32_t magnitude = std::min<int32_t>(std::abs(d.traceFading), kSlowestFadeSetting);
    r[kColourRecordFading].value.integer = d.traceFading > 0 ? 1 : 0;
    // Zero carries no time to show, so the slider takes a fixed position; any other setting is
    // mirrored, for example 6 or -6 gives 10.
    r[kColourRecordFadeTime].value.integer = magnitude == 0 ? kUnsetFadeSlider : kSlowestFadeSetting - magnitude;
    // The position is remembered because the store can tell a moved slider from an untouched one
    // only by comparing with it.
    g_prefsSession.loadedFadeSlider = r[kColourRecordFadeTime].value.integer;
    r[kColourRecordUpdate].value.integer = d.newObjectsTakeLastColour != 0 ? 1 : 0;
    for (int32_t i = 0; i < kPrefColourCount; ++i) {
      r[kColourRecordFirst + i].value.integer = static_cast<int32_t>(d.colours.colours[i]);
    }
  } else if (direction == kPrefsStore) {
    // The clamp keeps the slider within 0 to 15, so 16 minus it is 1 to 16 and never 0. The sign
    // can therefore always carry whether fading is on.
    const int32_t slider = IntegerValue(r[kColourRecordFadeTime]);
    if (CheckValue(r[kColourRecordFading])) {
      d.traceFading = kSlowestFadeSetting - slider;
    } else if (slider != g_prefsSession.loadedFadeSlider) {
      // Moved to 12 with fading off, the slider gives -4; switching fading on later brings back
      // the same time as 4.
      d.traceFading = -(kSlowestFadeSetting - slider);
    } else {
      // An untouched slider must not rewrite the setting, since the slider cannot show every
      // value: -20 stays -20 and an unset 0 stays 0, where a conversion from the slider would give
      // -16 and -7.
      d.traceFading = -std::abs(d.traceFading);
    }
    // The stored position becomes the new reference, so a second store without another move takes
    // the untouched branch.
    g_prefsSession.loadedFadeSlider = slider;
    d.newObjectsTakeLastColour = CheckValue(r[kColourRecordUpdate]);
    for (int32_t i = 0; i < kPrefColourCount; ++i) {
      // The mask keeps the low 24 bits and drops whatever the record carries in the top byte.
      d.colours.colours[i] = static_cast<ColorRef>(r[kColourRecordFirst + i].value.integer) & 0xFFFFFF;
    }
  }
}

// --- Text -----------------------------------------------------------------------------------

void DefaultTextPrefs(FieldRecord* r) {
  // One loop is enough because all the records here are buttons; a record of another type would
  // need its own line.
  for (int32_t i = 0; i < kTextRecordCount; ++i) r[i] = ShownRecord(kFieldButton);
}

void ExchangeTextPrefs(int32_t direction, FieldRecord* r) {
  DocumentPrefs& d = g_prefsSession.working.document;
  if (direction == kPrefsLoad) {
    r[kTextRecordLabelMeasured].value.integer = d.labelMeasuredParents != 0;
    r[kTextRecordLabelPoints].value.integer = d.labelNewPoints != 0;
    r[kTextRecordTextBar].value.integer = d.textBarWhileEditing != 0;
  } else if (direction == kPrefsStore) {
    d.labelMeasuredParents = CheckValue(r[kTextRecordLabelMeasured]);
    d.labelNewPoints = CheckValue(r[kTextRecordLabelPoints]);
    d.textBarWhileEditing = CheckValue(r[kTextRecordTextBar]);
  }
}

// --- Export ---------------------------------------------------------------------------------

void DefaultExportPrefs(FieldRecord* r) {
  r[kExportRecordArrows] = ShownRecord(kFieldButton);
  // The max is taken from the factor list, 2 for three factors and 3 for four, so a factor added
  // to a list widens the range by itself.
  r[kExportRecordQuality] = ShownRecord(kFieldSelection, static_cast<int32_t>(std::size(kQualityFactors)) - 1);
  r[kExportRecordScale] = ShownRecord(kFieldSelection, static_cast<int32_t>(std::size(kScaleFactors)) - 1);
}

void ExchangeExportPrefs(int32_t direction, FieldRecord* r) {
  // These settings sit in the preferences record itself, not in its document part, which the
  // units, colour and text pages use.
  PrefsRecord& p = g_prefsSession.working;
  if (direction == kPrefsLoad) {
    r[kExportRecordArrows].value.integer = p.arrows != 0;
    r[kExportRecordQuality].value.integer = FactorIndex(kQualityFactors, p.oversampling);
    r[kExportRecordScale].value.integer = FactorIndex(kScaleFactors, p.pictureEnlargement);
  } else if (direction == kPrefsStore) {
    p.arrows = CheckValue(r[kExportRecordArrows]);
    p.oversampling = FactorAt(kQualityFactors, r[kExportRecordQuality].value.integer, p.oversampling);
    p.pictureEnlargement = FactorAt(kScaleFactors, r[kExportRecordScale].value.integer, p.pictureEnlargement);
  }
}

// --- Sampling -------------------------------------------------------------------------------

void DefaultSamplePrefs(FieldRecord* r) {
  // The new-object counts start with the widest range; each load and store then narrows their max
  // to the current maximum.
  r[kSampleRecordLocus] = ShownRecord(kFieldInteger, kMaxSheetLocusSamples, kMinSheetSamples);
  r[kSampleRecordPlot] = ShownRecord(kFieldInteger, kMaxSheetLocusSamples, kMinSheetSamples);
  r[kSampleRecordMaxLocus] = ShownRecord(kFieldInteger, kMaxSheetLocusSamples, kMinSheetSamples);
  r[kSampleRecordMaxIteration] = ShownRecord(kFieldInteger, kMaxSheetIterationSamples, kMinSheetSamples);
}

/* The sampling page; the counts of new loci and plots are limited by the maximum of record 2. */
void ExchangeSamplePrefs(int32_t direction, FieldRecord* r) {
  PrefsRecord& p = g_prefsSession.working;
  if (direction == kPrefsLoad) {
    r[kSampleRecordMaxLocus].value.integer = p.maxLocusSamples;
    r[kSampleRecordMaxIteration].value.integer = p.maxIterationSamples;
    r[kSampleRecordLocus].value.integer = p.newLocusSamples;
    r[kSampleRecordPlot].value.integer = p.newPlotSamples;
    // This has to follow the load of the maximum, whose value it reads. The two counts are not
    // clamped here: a count of 800 under a maximum of 500 stays 800 in its record until the store.
    r[kSampleRecordLocus].max = r[kSampleRecordPlot].max = IntegerValue(r[kSampleRecordMaxLocus]);
  } else if (direction == kPrefsStore) {
    p.maxLocusSamples = IntegerValue(r[kSampleRecordMaxLocus]);
    p.maxIterationSamples = IntegerValue(r[kSampleRecordMaxIteration]);
    // The limit must be set before the two counts are read, because IntegerValue clamps to the
    // record's max. With a typed maximum of 300, a count of 500 is stored as 300.
    r[kSampleRecordLocus].max = r[kSampleRecordPlot].max = p.maxLocusSamples;
    p.newLocusSamples = IntegerValue(r[kSampleRecordLocus]);
    p.newPlotSamples = IntegerValue(r[kSampleRecordPlot]);
  }
}

// --- The page block -------------------------------------------------------------------------

void PreparePreferencePages(PreferencePageBlock* block, int32_t form) {
  for (int32_t kind = 0; kind < kPrefPageCount; ++kind) {
    const bool shown = !IsAdvancedPage(kind) || form > kPrefsBasicForm;
    if (!shown) {
      // The release has to come before the array is freed, since the pointers to what the records
      // own are kept in the array. Clearing the slot afterwards marks the page as not shown for
      // the other block functions.
      if (block->pages[kind]) PreferencePageTable[kind].exchange(kPrefsRelease, block->pages[kind]);
      EngineFree(block->pages[kind]);
      block->pages[kind] = nullptr;
      continue;
    }
    if (!block->pages[kind]) {
      block->pages[kind] = NewPageRecords(kind);
      if (!block->pages[kind]) continue;  // this page has no data
      // Defaults must run before the load: the sampling page's load clamps through its record's
      // range, and in a zeroed record that range would turn the maximum into 0. An array that
      // already exists keeps its types and ranges and is only loaded again.
      PreferencePageTable[kind].defaults(block->pages[kind]);
    }
    PreferencePageTable[kind].exchange(kPrefsLoad, block->pages[kind]);
  }
  if (form == kPrefsSystemForm) {
    block->activePage = kPrefPageSystem;
  } else if (form == kPrefsAdvancedForm) {
    // A page remembered from an earlier opening is kept only if it suits this form: 4 stays 4 in
    // the advanced form but becomes 0 in the basic one, and 1 becomes 3 in the advanced form.
    if (block->activePage < kPrefPageExport || block->activePage >= kPrefPageCount) block->activePage = kPrefPageExport;
  } else if (block->activePage < 0 || block->activePage >= kPrefPageExport) {
    block->activePage = kPrefPageUnits;
  }
}

void ExchangePreferencePages(PreferencePageBlock* block, int32_t direction) {
  // The index is signed because the loop ends at -1. Going downwards, the system page is stored
  // before the units page has written a new distance unit into the working copy.
  for (int32_t kind = kPrefPageCount - 1; kind >= 0; --kind) {
    if (block->pages[kind]) PreferencePageTable[kind].exchange(direction, block->pages[kind]);
  }
}

void FreePreferencePages(PreferencePageBlock* block) {
  // The loop variable is a reference, so the null lands in the block and the next preparation
  // makes a new array. Only the arrays are freed: anything a record owns must have been released
  // before, because its pointer is lost here.
  for (FieldRecord*& page : block->pages) {
    EngineFree(page);
    page = nullptr;
  }
}

int PreferencesApplyCallback(void* data) {
  auto* block = static_cast<PreferencePageBlock*>(data);
  if (!block) return 0;
  if (FieldRecord* s = block->pages[kPrefPageSampling]) {
    const int32_t maximum = s[kSampleRecordMaxLocus].value.integer;
    // Only the limit moves here; the counts themselves are brought under it when the page is
    // stored.
    s[kSampleRecordLocus].max = s[kSampleRecordPlot].max = maximum;
  }
  if (FieldRecord* system = block->pages[kPrefPageSystem]) {
    int32_t unit = g_prefsSession.working.document.distanceUnit;
    // The unit chosen in the sheet wins over the working copy, which still holds the old one until
    // the store. ListValue falls back to the working copy's unit when the record holds no valid
    // choice.
    if (const FieldRecord* units = block->pages[kPrefPageUnits]) unit = ListValue(units[kUnitRecordDistance], unit);
    ConvertSystemPageUnit(system, unit);
  }
  return 0;
}

void ResetAllPreferences(PreferencePageBlock* block) {
  ExchangePreferencePages(block, kPrefsRelease);
  // This must be read before the pages are prepared again, as the basic form would free the system
  // page. The release above leaves the arrays in place, so the pointer still tells which form is
  // open.
  const bool advanced = block->pages[kPrefPageSystem] != nullptr;
  // The defaults go into the working copy first, because the preparation below fills the records
  // from it.
  SetPrefsDefaults(&g_prefsSession.working);
  g_prefsSession.scope = kApplyBoth;
  PreparePreferencePages(block, advanced ? kPrefsAdvancedForm : kPrefsBasicForm);
  if (FieldRecord* system = block->pages[kPrefPageSystem]) {
    // The table the record holds after the reload is freed before its pointer is overwritten,
    // since the page owns it and nothing here would free it later.
    EngineFree(system[kSystemRecordColours].value.pointer);
    system[kSystemRecordColours].value.pointer = NewCustomColorTable();
  }
}
