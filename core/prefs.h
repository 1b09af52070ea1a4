// The preferences record: the document part that every page copies when it is
// made, and the program settings the page code reads (slowing background
// pages, default text styles, the default line style).
//
// Least form: the fields the object and page code read, with their factory
// defaults. Reading and writing the preferences file, the preferences dialog
// and the derived unit factors come with the preferences proper.
#pragma once

#include <cstdint>

#include "core/colour_values.h"
#include "text/text_style.h"

inline constexpr int32_t kTextCategoryCount = 5;  // default styles of text categories 0-4
inline constexpr int32_t kPrecisionCount = 3;     // distances, angles, other values

// The document part, copied into each page.
struct DocumentPrefs {
  int32_t labelMeasuredParents;  // show the parents' labels when a measurement is made
  int32_t labelNewPoints;        // label new points automatically
  int32_t textBarWhileEditing;   // show the text bar while a caption is edited
  DefaultColorBlock colours;     // default colour of every colour class
  int32_t traceFading;           // 0: traces stay; 1-16 fading speed
  int32_t fadeHiddenObjects;     // fade objects in and out when hidden or shown
  int32_t precisions[kPrecisionCount];
  int32_t distanceUnit;          // DistanceUnit
  int32_t angleUnit;             // AngleUnit
};

struct PrefsRecord {
  DocumentPrefs document;
  int32_t slowBackgroundPages;   // background pages tick after the idle loop's extra delay
  double motionSpeed;            // the base speed of motion controllers
  int32_t screenResolution;      // pixels per inch
  TextStyle defaultStyles[kTextCategoryCount];
  int32_t newLocusSamples;
  int32_t newPlotSamples;
  int32_t maxLocusSamples;
  int32_t maxIterationSamples;
  int32_t defaultLineStyle;      // derived: the line style of new objects (1)
};

extern PrefsRecord g_prefs;

/* Fills the record with the factory defaults. */
void SetPrefsDefaults(PrefsRecord* record);
