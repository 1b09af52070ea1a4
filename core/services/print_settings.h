// PrintSettings: the printing and picture-output settings of one print job,
// picture export or page. Plain data; the window side's printing code fills
// the device fields and computes the tile layout.
#pragma once

#include <cstdint>

struct PrintSettings {
  int16_t pageWidth;     // printable width in device pixels
  int16_t pageHeight;    // printable height in device pixels
  int32_t resolution;    // device dots per inch
  double scalePercent;   // 100.0 by default; the fitted value when fitting
  int32_t fitToPage;     // nonzero: the scale fits the page's print rectangle
  int32_t pageNumber;    // the tile to print, from 1
  int16_t tileWidth;     // one tile in sketch units
  int16_t tileHeight;
  uint16_t margin;       // in sketch units
  int32_t noMargin;      // nonzero: no margin
  int32_t clipLargeLoci; // passed to the print-bounds computation (1 by default)
  int16_t centringX;     // how far the tile grid starts before the print rectangle
  int16_t centringY;
};
