// The window side's own strings (resource ids outside the engine's string
// lists).
#pragma once

#include <cstdint>

namespace winport {

enum ResourceStringId : int32_t {
  kStringLowMemoryText = 216,
  kStringLowMemoryCaption = 217,
  kStringAxisExponentMarker = 1426,  // follows the mantissa of an axis number in exponent form
  // Texts of the colour chooser's dialog template (224).
  kStringColorChooserCaption = 22401,
  kStringColorMenuLabel = 22402,   // the label above the custom colours
  kStringAddToColorMenu = 22403,   // the add-custom-colour button
};

/* The string's UTF-8 text; empty for an id without one. */
const char* ResourceString(int32_t id);

}  // namespace winport
