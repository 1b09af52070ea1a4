// Preferences: one PrefsRecord for the whole program. Its document part
// (label options, colours, trace fading, fading of hidden objects,
// precisions, units) is copied into every page when the page is made and
// written with each page of a document; the rest are program settings. At
// start-up the record gets its defaults and then what the preferences file
// holds; at shut-down the file is written again.
//
// The preferences file is a record stream whose chunk ids are the item
// numbers: an empty chunk 20001 first, then the document items (10001-19999)
// and the program items (20000-20999). Unknown items of those ranges and
// items of a wrong length are skipped, keeping what the record held; any
// other id, or a chunk that cannot be read, ends the reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/result_code.h"
#include "core/base/text_style.h"
#include "core/services/colour_values.h"
#include "core/storage/record_stream.h"

// Item numbers of the preferences file.
enum PrefsItem : uint32_t {
  kPrefsFirstDocumentItem = 10001,
  kPrefsShowParentLabels = 10002,
  kPrefsLabelNewPoints = 10003,
  kPrefsShowTextBar = 10004,
  kPrefsColour = 10020,        // u16 index 0-11, then the stored colour
  kPrefsTraceFading = 10021,
  kPrefsFadeHidden = 10022,
  kPrefsPrecision = 10040,     // u16 index x 256 + value
  kPrefsDistanceUnit = 10041,
  kPrefsAngleUnit = 10042,
  kPrefsLastDocumentItem = 19999,
  kPrefsFirstProgramItem = 20000,
  kPrefsFileStart = 20001,     // first chunk of the file, empty
  kPrefsSlowBackground = 20002,
  kPrefsMotionSpeed = 20003,
  kPrefsResolution = 20004,
  kPrefsNewLocusSamples = 20006,
  kPrefsNewPlotSamples = 20007,
  kPrefsMaxLocusSamples = 20008,
  kPrefsCustomColours = 20012,
  kPrefsTextStyle = 20013,     // once per text category
  kPrefsArrows = 20014,
  kPrefsOversampling = 20015,
  kPrefsPictureEnlargement = 20016,
  kPrefsSymbolFont = 20017,
  kPrefsMaxIterationSamples = 20018,
  kPrefsLastProgramItem = 20999,
};

inline constexpr int32_t kPrecisionCount = 3;     // distances, angles, other values
inline constexpr int32_t kTextCategoryCount = 5;  // default styles of text categories 0-4
inline constexpr int kSymbolFontNameBytes = 256;
inline constexpr int16_t kMaxTraceFading = 16;
inline constexpr int kMaxPrecision = 15;         // a stored precision above it reads as it
inline constexpr int16_t kMinResolution = 36;    // a stored resolution outside this range is ignored
inline constexpr int16_t kMaxResolution = 1200;
inline constexpr int16_t kDefaultResolution = 96;  // when the display gives none
inline constexpr int32_t kMinSamples = 12;

// The document part, copied into every page.
struct DocumentPrefs {
  int32_t labelMeasuredParents;  // 10002: show the parents' labels when a measurement is made
  int32_t labelNewPoints;        // 10003: label new points automatically
  int32_t textBarWhileEditing;   // 10004: show the text bar while a caption is edited
  DefaultColorBlock colours;     // 10020: the default colour of every colour class; 6 selection, 7 background
  int32_t traceFading;           // 10021: 1-16 fading on at that speed; 0 traces stay; negative off, speed kept
  int32_t fadeHiddenObjects;     // 10022: fade objects in and out when they are hidden or shown
  int32_t precisions[kPrecisionCount];  // 10040: decimal places of distances, angles, other values
  int32_t distanceUnit;          // 10041: DistanceUnit
  int32_t angleUnit;             // 10042: AngleUnit
  int32_t newObjectsTakeLastColour;  // not stored: a colour given to the selection becomes its class's default
};

struct PrefsRecord {
  DocumentPrefs document;
  // Program part.
  int32_t slowBackgroundPages;   // 20002: background pages tick after the idle loop's extra delay
  double motionSpeed;            // 20003: the base speed of motion controllers
  int32_t screenResolution;      // 20004: pixels per inch, as stored
  TextStyle defaultStyles[kTextCategoryCount];  // 20013: the default style of each text category
  int32_t newLocusSamples;       // 20006
  int32_t newPlotSamples;        // 20007
  int32_t maxLocusSamples;       // 20008
  int32_t maxIterationSamples;   // 20018
  int32_t arrows;                // 20014: arrows on the ends of lines and rays
  int32_t oversampling;          // 20015: locus samples x this while printing or exporting
  int32_t pictureEnlargement;    // 20016: pictures for the clipboard and export drawn this many times larger
  char symbolFont[kSymbolFontNameBytes];  // 20017
  // Derived (never stored; DerivePrefs).
  int32_t workingResolution;     // the screen resolution in effect since start-up
  double pixelsPerUnit[3];       // by DistanceUnit
  int32_t defaultLineStyle;      // the line style of new objects (1; the line-style command changes it)
};

// The program's preferences.
extern PrefsRecord g_prefs;

/*
** Fills every field with its default: the colours of SetDefaultColors, the
** default text style of each category, the symbol font of string list 3
** item 17, the resolution of the display (96 without one); the dependent
** fields are derived before and after the display is asked.
*/
void SetPrefsDefaults(PrefsRecord* record);

/*
** Derives the dependent fields: the pixels per distance unit from the
** working resolution, the default line style 1, and the sampling limits
** (maximum locus samples at least 12; new locus and function plot samples
** between 12 and that maximum). For the program's record the unit factors
** of the unit conversions follow.
*/
void DerivePrefs(PrefsRecord* record);

/* Copies a page's document part (a page takes the program's when it is made). */
void CopyDocumentPrefs(DocumentPrefs* to, const DocumentPrefs* from);

/*
** Writes the document items: 10002-10004, 10020 for colours 0-11, 10021,
** 10022, 10040 for indexes 0-2, 10041, 10042. The first write error ends it
** and is returned.
*/
ResultCode WriteDocumentPrefs(StreamHandle stream, const DocumentPrefs* prefs);

/*
** Reads the next chunk as a document item (ids 10001-19999): an item of the
** expected length is taken, clamped to its range; others are skipped. 27
** for an id outside the range (the chunk is consumed); a read failure is
** returned.
*/
ResultCode ReadDocumentPrefsItem(StreamHandle stream, DocumentPrefs* prefs);

/* Takes one document item from its data; false when it was skipped. */
bool ApplyDocumentPrefsItem(DocumentPrefs* prefs, uint32_t id, const uint8_t* data, uint32_t length);

/*
** Writes the program items: 20002, 20003, 20004, 20013 for categories 0-4
** (a category whose font's stored length, rounded up to even, is 247 or more
** is left out), 20006, 20007, 20008, 20018, 20012 (when a custom colour
** table is current), 20014, 20015, 20016, 20017.
*/
ResultCode WriteProgramPrefs(StreamHandle stream, const PrefsRecord* record);

/*
** Reads the next chunk as a program item (ids 20000-20999). A custom colour
** list replaces *colours (which the caller owns). 27 for another id.
*/
ResultCode ReadProgramPrefsItem(StreamHandle stream, PrefsRecord* record, CustomColorTable** colours);

/* Takes one program item from its data; false when it was skipped. 100 in *result when memory ran out. */
bool ApplyProgramPrefsItem(PrefsRecord* record, CustomColorTable** colours, uint32_t id, const uint8_t* data,
                           uint32_t length, ResultCode* result);

/*
** Reads the preferences file at the application's path into the program's
** record. Nothing changes when the file cannot be opened or its first
** chunk is not 20001. Otherwise items are read until an id outside both
** ranges or a chunk that cannot be read; a custom colour list read becomes
** the current custom colour table, and when anything was read the record
** is derived again. Returns the number of items taken.
*/
int32_t ReadPrefsFile();

/*
** The same from a stream positioned at the start of a preferences file, into
** any record; a custom colour list read replaces *colours (the caller's).
** Does not derive the record.
*/
int32_t ReadPrefsStream(StreamHandle stream, PrefsRecord* record, CustomColorTable** colours);

/*
** Writes the program's preferences to the application's path: into a
** temporary file beside it, which replaces the file only after a complete
** write. On any failure the temporary file is deleted and the old file is
** left as it was. Returns 1 on success, 0 on failure (also when the
** application gave no path).
*/
int32_t WritePrefsFile();

/*
** The whole stored form of a record, as the file holds it (without the
** padding of odd chunks): a new engine block; null when memory is short.
*/
uint8_t* PrefsStoredForm(const PrefsRecord* record, int32_t* length);

// --- Count-prefixed colour lists -----------------------------------------------

/* A new copy of a list; null for a null list or when memory is short. */
CustomColorTable* CopyColorList(const CustomColorTable* list);

/*
** A list built from its stored form (u32 count, then 4-byte stored colours),
** at most 16 colours kept. Null for a count of 0 and for data shorter than
** the colours kept need; *result is 100 when memory ran out, else 0.
*/
CustomColorTable* ReadColorList(const uint8_t* data, uint32_t length, ResultCode* result);

/* Writes the stored form into buffer (room for 4 + 4 x 16 bytes) and returns its size, 4 + 4 x count. */
uint32_t WriteColorList(const CustomColorTable* list, uint8_t* buffer);

// --- Sampling --------------------------------------------------------------

/*
** The samples a new locus element gets: for row 0, the new function plot
** samples for a function plot (type 55), else the new locus samples; for
** rows 1-4 the row's factor (8, 8, 4, 8) x the new locus samples / 16,
** divided by 4 again when the type is the row's own (59, 16, 59, 25).
*/
int32_t LocusSampleCount(int32_t row, int32_t type);
