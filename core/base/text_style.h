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

// Field numbers, in record order (the order of the mark-up letters "P#WSUOTRGL+").
enum TextStyleField : int32_t {
  kStyleFont = 0,
  kStyleSize = 1,
  kStyleBold = 2,
  kStyleItalic = 3,
  kStyleUnderline = 4,
  kStyleOverbar = 5,
  kStyleWidth = 6,
  kStyleRed = 7,
  kStyleGreen = 8,
  kStyleBlue = 9,
  kStyleNesting = 10,
  kTextStyleFieldCount = 11,
};

// Field values with a meaning of their own.
inline constexpr int16_t kStylePlain = 1;  // bold, italic, underline off; overbar none; width normal
inline constexpr int16_t kStyleOn = 2;     // bold, italic, underline on
enum OverbarDecoration : int16_t {
  kOverbarNone = 1,
  kOverbarBar = 2,
  kOverbarArrowRight = 3,
  kOverbarArrowsBoth = 4,
  kOverbarArc = 5,
};
enum TextWidthSetting : int16_t {
  kWidthNormal = 1,
  kWidthCondensed = 2,
  kWidthExpanded = 3,
};

/* Field f of the style (0-10); fields are int16 in record order. */
int16_t StyleField(const TextStyle& style, int32_t field);
void SetStyleField(TextStyle* style, int32_t field, int16_t value);

/* Sets all 11 fields to v (0 = all unset, 1 = all plain). */
void FillTextStyle(TextStyle* style, int16_t v);

/* True when all 11 fields are equal. */
bool TextStylesEqual(const TextStyle& a, const TextStyle& b);

/* True when all 11 fields are 0. */
bool TextStyleIsEmpty(const TextStyle& style);

/* Copies fields 0-9 of src into dst (the nesting level is left alone). */
void CopyTextStyle(TextStyle* dst, const TextStyle& src);

/* Copies the nonzero fields 0-9 of src over dst (the nesting level is left alone). */
void OverlayTextStyle(TextStyle* dst, const TextStyle& src);

/*
** out = style with each unset field 0-9 taken from parent, and nesting level
** = style's + parent's. out may be either input.
*/
void ResolveTextStyle(TextStyle* out, const TextStyle& style, const TextStyle& parent);

/*
** With copy set, dst = src. Otherwise every field 0-9 that differs becomes 0
** in dst, and when any of the three colour fields differed all three become
** 0. The nesting level is left alone.
*/
void CommonTextStyle(TextStyle* dst, const TextStyle& src, bool copy);

/*
** Clears the fields 0-6 that equal base's, and the three colour fields
** together when all three equal base's. Returns true only when no field 0-9
** remains set and the nesting level is 0.
*/
bool ReduceTextStyle(TextStyle* style, const TextStyle& base);

/*
** out[field] = 1 (plain) when current[field] already equals value, else
** value. The other fields of out are left alone. A field outside 0-10 does
** nothing.
*/
void ToggleStyleValue(const TextStyle& current, TextStyle* out, int32_t field, int16_t value);

/* The field of a mark-up style letter (0-10), 11 for an unknown letter. */
int32_t StyleLetterIndex(char letter);

/* The mark-up letter of a field (0-10); '?' outside. */
char StyleIndexLetter(int32_t field);
