// Display metrics, the number fonts and the output scale: the screen values
// of the process-wide metrics (core/services/display_metrics.h), the measured size of
// a typical number, the two number fonts of axis labels and numeric text,
// the rescaling of the metrics for printing and picture export, and the
// release of display resources at exit.
#pragma once

#include <cstdint>

#include "platform/device_context.h"

namespace winport {

/*
** The preferences' sketch resolution in dots per inch (the number of sketch
** units in one inch of paper at 100 %), default 100. A value of 0 or less
** counts as 100.
*/
int32_t SketchResolution();
void SetSketchResolution(int32_t dotsPerInch);

/*
** Sets every metric to its screen value, measuring the number text first
** when its height is still 0. False when the number font cannot be made.
*/
bool InitDisplayMetrics();

/*
** Makes the screen number fonts for the screen's resolution and stores the
** height and width of "-0.123456" in the large one; false when the large
** font cannot be made.
*/
bool MeasureNumberText();

/*
** Makes the screen's number font pair for a resolution (put in use, or kept
** aside for the restore while a device pair is in use); true when the large
** font exists.
*/
bool CreateNumberFonts(int32_t dotsPerInch);

/* Keeps the current pair aside and makes a pair for the resolution (output). */
bool SelectNumberFontsForDpi(int32_t dotsPerInch);

/* Deletes the device pair and puts the kept pair back. */
void RestoreNumberFonts();

/* The current number fonts (0 before they are made). */
DcObject LargeNumberFont();
DcObject SmallNumberFont();

/*
** The metrics for output at a resolution and output scale: the screen
** values, then each scaled by the scale or by the resolution ratio
** resolution / sketch resolution, rounded; the thick pen by its own rule.
*/
void ScaleOutputMetrics(int32_t dotsPerInch, double scale);

/* At exit: frees the text caches' fonts (a hook the text layer sets) and the number fonts. */
void ReleaseDisplayResources();

/* The text layer's cache release, called by ReleaseDisplayResources; null for none. */
using ReleaseHook = void (*)();
void SetTextCacheReleaseHook(ReleaseHook hook);

}  // namespace winport
