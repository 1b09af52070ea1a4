// What the window side reads of a page: its colours, fade settings and the
// rectangles the view keeps there. One place, so the drawing code does not
// depend on how the page record lays them out.
#pragma once

#include <cstdint>

#include "core/model/sketch.h"
#include "core/services/colour_values.h"

namespace winport {

inline ColorRef PageBackground(const Sketch* page) { return page->prefs.colours.colours[kColourBackground]; }
inline ColorRef PageSelectionColour(const Sketch* page) { return page->prefs.colours.colours[kColourSelection]; }
inline ColorRef PageCoordinateColour(const Sketch* page) { return page->prefs.colours.colours[kColourCoordinates]; }
/* The trace fading setting: 0 or less traces stay, 1-16 they fade, faster for larger values. */
inline int32_t PageFadeTime(const Sketch* page) { return page->prefs.traceFading; }
inline Rect16* PageFadeRect(Sketch* page) { return &page->traceArea; }
inline Rect16* PageInvalidRect(Sketch* page) { return &page->invalidRect; }
inline SketchObject* PageRingLast(const Sketch* page, int32_t ring) {
  return ring >= 0 && ring < kCategoryRingCount ? page->categoryRings[ring] : nullptr;
}

inline int32_t ChannelSum(ColorRef c) { return RedOf(c) + GreenOf(c) + BlueOf(c); }
/* Dark: the channels sum to 256 or less. */
inline bool IsDarkBackground(ColorRef c) { return ChannelSum(c) <= 256; }
/* Pure white or pure black: the interior mask pass is not needed. */
inline bool IsPlainBackground(ColorRef c) {
  int32_t sum = ChannelSum(c);
  return sum == 765 || sum == 0;
}

}  // namespace winport
