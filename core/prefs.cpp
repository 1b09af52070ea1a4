#include "core/prefs.h"

#include "core/category_styles.h"
#include "core/units.h"

PrefsRecord g_prefs = {
    .document = {.labelMeasuredParents = 1,
                 .labelNewPoints = 0,
                 .textBarWhileEditing = 1,
                 .colours = {},
                 .traceFading = 0,
                 .fadeHiddenObjects = 1,
                 .precisions = {2, 2, 2},
                 .distanceUnit = kUnitCentimetres,
                 .angleUnit = kAngleDegrees},
    .slowBackgroundPages = 1,
    .motionSpeed = 0.6,
    .screenResolution = 100,
    .defaultStyles = {},
    .newLocusSamples = 250,
    .newPlotSamples = 500,
    .maxLocusSamples = 10000,
    .maxIterationSamples = 2500,
    .defaultLineStyle = 1,
};

/*
** The factory defaults of every field this record holds; the colours come
** from the default colour block (the window colour through the services
** table) and the text styles from the category defaults.
*/
void SetPrefsDefaults(PrefsRecord* record) {
  DocumentPrefs& d = record->document;
  d.labelMeasuredParents = 1;
  d.labelNewPoints = 0;
  d.textBarWhileEditing = 1;
  SetDefaultColors(&d.colours);
  d.traceFading = 0;
  d.fadeHiddenObjects = 1;
  for (int32_t& p : d.precisions) p = 2;
  d.distanceUnit = kUnitCentimetres;
  d.angleUnit = kAngleDegrees;
  record->slowBackgroundPages = 1;
  record->motionSpeed = 0.6;
  record->screenResolution = 100;
  for (int32_t c = 0; c < kTextCategoryCount; ++c) DefaultCategoryTextStyle(c, &record->defaultStyles[c]);
  record->newLocusSamples = 250;
  record->newPlotSamples = 500;
  record->maxLocusSamples = 10000;
  record->maxIterationSamples = 2500;
  record->defaultLineStyle = 1;
}
