// The preference pages: the engine side of the Preferences sheet. While the
// sheet is open its six pages (units, colours, text, export, sampling,
// system) are FieldRecord arrays filled from a working copy of the
// preferences; the sheet moves them to and from its controls, and after OK
// the model writes the working copy back (preferences.h).
//
// Every page is a row of PreferencePageTable: its record count, its
// exchange (load the records from the working copy, store them into it, or
// release what they own) and its defaults (the records' types, flags and
// ranges from a static template). The page block holds the six arrays (null
// for a page that is not shown), the page the sheet shows and whether the
// symbol-font alert comes first; it is the sheet's field block.
#pragma once

#include <cstdint>

#include "core/prefs/prefs.h"
#include "core/services/field_record.h"

enum PreferencePageKind : int32_t {
  kPrefPageUnits = 0,
  kPrefPageColour = 1,
  kPrefPageText = 2,
  kPrefPageExport = 3,    // the advanced pages: from here on
  kPrefPageSampling = 4,
  kPrefPageSystem = 5,
  kPrefPageCount = 6,
};

// The forms of the sheet.
enum PreferencesForm : int32_t {
  kPrefsBasicForm = 0,     // units, colours, text
  kPrefsAdvancedForm = 1,  // all six pages
  kPrefsSystemForm = 2,    // all six, opening on the system page (the symbol-font prompt)
};

// Where OK applies the pages' settings.
enum PrefsApplyScope : int32_t {
  kApplyCurrentPage = 0,
  kApplyNewPages = 1,
  kApplyBoth = 2,
};

// Directions of an exchange.
enum PrefsExchange : int32_t {
  kPrefsLoad = 0,     // the records from the working copy
  kPrefsStore = 1,    // the records into the working copy
  kPrefsRelease = 2,  // free what the records own
};

// The records of each page.
enum UnitPrefRecord : int32_t {
  kUnitRecordDistance = 0,           // 0 pixels, 1 centimetres, 2 inches
  kUnitRecordDistancePrecision = 1,  // 0 whole units .. 5 hundred-thousandths
  kUnitRecordAngle = 2,              // 0 radians, 1 degrees, 2 directed degrees
  kUnitRecordAnglePrecision = 3,
  kUnitRecordOtherPrecision = 4,
  kUnitRecordCount = 5,
};
enum ColourPrefRecord : int32_t {
  kColourRecordFading = 0,      // fading on
  kColourRecordFadeTime = 1,    // the slider, 0 (fast) to 15 (slow): 16 minus the fade setting
  kColourRecordUpdate = 2,      // a colour used becomes its class's default
  kColourRecordFirst = 3,       // the nine default colours 0-8, records 3-11
  kColourRecordCount = 12,
};
inline constexpr int32_t kPrefColourCount = 9;
enum TextPrefRecord : int32_t {
  kTextRecordLabelMeasured = 0,
  kTextRecordLabelPoints = 1,
  kTextRecordTextBar = 2,
  kTextRecordCount = 3,
};
enum ExportPrefRecord : int32_t {
  kExportRecordArrows = 0,
  kExportRecordQuality = 1,  // index into 1, 5, 10
  kExportRecordScale = 2,    // index into 1, 2, 4, 8
  kExportRecordCount = 3,
};
enum SamplePrefRecord : int32_t {
  kSampleRecordLocus = 0,
  kSampleRecordPlot = 1,
  kSampleRecordMaxLocus = 2,
  kSampleRecordMaxIteration = 3,
  kSampleRecordCount = 4,
};
enum SystemPrefRecord : int32_t {
  kSystemRecordSpeed = 0,           // in the shown distance unit per second
  kSystemRecordSpeedUnit = 1,       // its unit text
  kSystemRecordResolution = 2,      // pixels per inch, or per centimetre
  kSystemRecordResolutionUnit = 3,  // its unit text
  kSystemRecordSymbolFont = 4,      // the face name
  kSystemRecordColours = 5,         // a CustomColorTable the page owns
  kSystemRecordCount = 6,
};

// The sample counts' ranges in the sheet, and the fade slider's.
inline constexpr int32_t kMinSheetSamples = kMinSamples;
inline constexpr int32_t kMaxSheetLocusSamples = 200000;
inline constexpr int32_t kMaxSheetIterationSamples = 100000;
inline constexpr int32_t kFadeSliderMax = 15;
inline constexpr int32_t kSlowestFadeSetting = 16;
// The speed and resolution fields' ranges, in the shown unit.
inline constexpr int32_t kMinSheetSpeed = 1, kMaxSheetSpeed = 500;
inline constexpr int32_t kMinSheetResolution = 5, kMaxSheetResolution = 500;
// The stored speed is this many pixels per second per unit.
inline constexpr double kPixelsPerSecondPerSpeed = 187.5;
inline constexpr int32_t kUnitTextBytes = 256;

// The sheet's field block.
struct PreferencePageBlock {
  FieldRecord* pages[kPrefPageCount];  // null for a page not shown
  int32_t activePage;                  // the page the sheet shows
  int32_t symbolAlertFirst;            // the prompt shows alert 139 before the sheet
};

using PrefsExchangeFn = void (*)(int32_t direction, FieldRecord* records);
using PrefsDefaultsFn = void (*)(FieldRecord* records);

struct PreferencePageRow {
  int32_t itemCount;
  PrefsExchangeFn exchange;
  PrefsDefaultsFn defaults;
};

extern const PreferencePageRow PreferencePageTable[kPrefPageCount];

/* The record count of a page kind; 0 outside 0-5. */
int32_t PreferencePageItemCount(int32_t kind);

// --- The sheet's session ---------------------------------------------------------

/* The working copy the pages read and write. */
PrefsRecord* PreferencesWorkingCopy();

/* The sheet's page block (the same record from one opening to the next). */
PreferencePageBlock* PreferencesPageBlock();

/* The apply scope, shared by the apply-to boxes of the units, colour and text pages. */
int32_t GetPrefsApplyScope();
void SetPrefsApplyScope(int32_t scope);

/*
** Fills the block for a form from the working copy: the units, colour and
** text pages always, the export, sampling and system pages for forms 1 and
** 2 (their arrays freed for form 0); a missing array is made and given its
** defaults, then every present page is loaded. The active page follows the
** form: 2 the system page, 1 at least the export page, 0 one of the first
** three (else the units page). A page whose array cannot be made stays
** without data. The system page's unit is the working copy's distance unit.
*/
void PreparePreferencePages(PreferencePageBlock* block, int32_t form);

/* Runs every present page's exchange in the direction, from the last page to the first. */
void ExchangePreferencePages(PreferencePageBlock* block, int32_t direction);

/* Frees the record arrays (after their release exchange). */
void FreePreferencePages(PreferencePageBlock* block);

/*
** The sheet's apply callback, after every save of a page: the sample
** counts of new loci and plots take the typed maximum as theirs, and the
** system page's numbers follow a change of the distance unit. Always 0, so
** the sheet does not reload the page shown.
*/
int PreferencesApplyCallback(void* block);

/*
** The system page's Reset: every page released, the working copy set to
** the factory defaults (keeping the stored paths), both apply-to boxes
** set, the pages prepared again (the advanced ones when the system page is
** shown), and the system page's custom colours replaced by the defaults.
*/
void ResetAllPreferences(PreferencePageBlock* block);

// --- Exchanges of the pages (PreferencePageTable's rows) ---------------------------------

void ExchangeUnitPrefs(int32_t direction, FieldRecord* records);
void ExchangeColorPrefs(int32_t direction, FieldRecord* records);
void ExchangeTextPrefs(int32_t direction, FieldRecord* records);
void ExchangeExportPrefs(int32_t direction, FieldRecord* records);
void ExchangeSamplePrefs(int32_t direction, FieldRecord* records);
void ExchangeSystemPrefs(int32_t direction, FieldRecord* records);

void DefaultUnitPrefs(FieldRecord* records);
void DefaultColorPrefs(FieldRecord* records);
void DefaultTextPrefs(FieldRecord* records);
void DefaultExportPrefs(FieldRecord* records);
void DefaultSamplePrefs(FieldRecord* records);
void DefaultSystemPrefs(FieldRecord* records);

// --- The system page's units ---------------------------------------------------------------

/* The distance unit in which the system page's speed and resolution are shown. */
int32_t SystemPageUnit();

/*
** Converts the system page's numbers when the distance unit changes: the
** speed from the old unit per second to the new one (through pixels), the
** resolution from pixels per old unit to pixels per new unit (the pixel
** unit counting as inches), and sets the unit texts. Nothing for the unit
** shown or a unit out of range.
*/
void ConvertSystemPageUnit(FieldRecord* system, int32_t unit);

/* The unit texts of a distance unit: "pix/sec", "厘米/秒", "inches/sec"; "像素/厘米" for centimetres, else "pix/inch". */
void SystemUnitTexts(int32_t unit, char* speed, char* resolution, int32_t size);
