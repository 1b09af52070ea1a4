// TextStyle: the 11-field style record of formatted text. 0 means unset in
// every field; bold, italic and underline are 1 plain and 2 on; the three
// colour fields hold component + 1 (1-256) and are set or cleared together.
#pragma once

#include <cstdint>

struct TextStyle {
  int16_t font;        // P: index from 1 into the installed-font table
  int16_t size;        // #: size in points
  int16_t bold;        // W
  int16_t italic;      // S
  int16_t underline;   // U
  int16_t overbar;     // O: 1 none, 2 bar, 3 arrow right, 4 arrows both ends, 5 arc
  int16_t width;       // T: 1 normal, 2 condensed, 3 expanded
  int16_t red;         // R: red + 1
  int16_t green;       // G: green + 1
  int16_t blue;        // L: blue + 1
  int16_t nesting;     // +: script depth, added when styles are resolved
};
static_assert(sizeof(TextStyle) == 22, "TextStyle is 11 signed 16-bit fields");
