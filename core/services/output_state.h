// OutputState: whether, and at what scale, drawing goes to output (a printed
// page or an exported picture) rather than the screen. Engine storage, set by
// the window side's printing and export code and read by every scaled draw
// entry, the locus element writers, label drawing and text sizing.
//
// While outputFlag is set, a sketch point (x, y) is drawn at
// ((x + originX) * outputScale, (y + originY) * outputScale) and lengths are
// multiplied by outputScale.
#pragma once

#include <cstdint>

struct OutputState {
  int32_t outputFlag;       // nonzero while printing or exporting
  int32_t toPrinter;        // 1 printing, 0 picture export
  double outputScale;       // output units per sketch unit; 1.0 on screen
  int16_t originX;          // page tile offset added before scaling
  int16_t originY;
  int32_t windowsMetafile;  // set while a Windows metafile is drawn
};

inline constexpr OutputState kScreenOutputState = {0, 0, 1.0, 0, 0, 0};

extern OutputState g_outputState;
