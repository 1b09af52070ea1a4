/*
 * Reads, compares and merges style records through a table of member pointers, so that one field
 * number selects both a field and its letter. The field-by-field merges stop before kStyleNesting,
 * because nesting is a depth that adds up and not a setting that overrides. The merges that can
 * clear a colour treat its three components as one value.
 */
#include "core/base/text_style.h"

namespace {

// Record order of the fields; the table below keeps the letters in step.
int16_t TextStyle::*const kFields[kTextStyleFieldCount] = {
    &TextStyle::font,      &TextStyle::size,  &TextStyle::bold,  &TextStyle::italic,
    &TextStyle::underline, &TextStyle::overbar, &TextStyle::width, &TextStyle::red,
    &TextStyle::green,     &TextStyle::blue,  &TextStyle::nesting,
};
constexpr char kLetters[kTextStyleFieldCount + 1] = "P#WSUOTRGL+";
static_assert(sizeof(kLetters) - 1 == kTextStyleFieldCount, "one letter per field");

// Relies on red, green and blue having consecutive field numbers.
bool IsColourField(int32_t f) { return f >= kStyleRed && f <= kStyleBlue; }

}  // namespace

int16_t StyleField(const TextStyle& style, int32_t field) {
  if (field < 0 || field >= kTextStyleFieldCount) return 0;
  return style.*kFields[field];
}

void SetStyleField(TextStyle* style, int32_t field, int16_t value) {
  if (field < 0 || field >= kTextStyleFieldCount) return;
  style->*kFields[field] = value;
}

void FillTextStyle(TextStyle* style, int16_t v) {
  for (int32_t f = 0; f < kTextStyleFieldCount; ++f) style->*kFields[f] = v;
}

bool TextStylesEqual(const TextStyle& a, const TextStyle& b) {
  for (int32_t f = 0; f < kTextStyleFieldCount; ++f) {
    if (a.*kFields[f] != b.*kFields[f]) return false;
  }
  return true;
}

bool TextStyleIsEmpty(const TextStyle& style) {
  for (int32_t f = 0; f < kTextStyleFieldCount; ++f) {
    if (style.*kFields[f] != 0) return false;
  }
  return true;
}

void CopyTextStyle(TextStyle* dst, const TextStyle& src) {
  for (int32_t f = 0; f < kStyleNesting; ++f) dst->*kFields[f] = src.*kFields[f];
}

void OverlayTextStyle(TextStyle* dst, const TextStyle& src) {
  for (int32_t f = 0; f < kStyleNesting; ++f) {
    if (src.*kFields[f] != 0) dst->*kFields[f] = src.*kFields[f];
  }
}

void ResolveTextStyle(TextStyle* out, const TextStyle& style, const TextStyle& parent) {
  // Works on a copy because out may be either input: both are read in full before it is written.
  TextStyle r = style;
  for (int32_t f = 0; f < kStyleNesting; ++f) {
    if (r.*kFields[f] == 0) r.*kFields[f] = parent.*kFields[f];
  }
  r.nesting = static_cast<int16_t>(style.nesting + parent.nesting);
  *out = r;
}

void CommonTextStyle(TextStyle* dst, const TextStyle& src, bool copy) {
  if (copy) {
    *dst = src;
    return;
  }
  bool colourDiffers = false;
  for (int32_t f = 0; f < kStyleNesting; ++f) {
    if (dst->*kFields[f] != src.*kFields[f]) {
      dst->*kFields[f] = 0;
      if (IsColourField(f)) colourDiffers = true;
    }
  }
  // One differing component clears the whole colour, so 256,1,1 against 256,1,5 leaves 0,0,0 and
  // not a half-set colour.
  if (colourDiffers) dst->red = dst->green = dst->blue = 0;
}

bool ReduceTextStyle(TextStyle* style, const TextStyle& base) {
  // Stops before the colours, which are compared as a triple below: 10,20,30 against 10,20,31
  // keeps all three components.
  for (int32_t f = 0; f < kStyleRed; ++f) {
    if (style->*kFields[f] == base.*kFields[f]) style->*kFields[f] = 0;
  }
  if (style->red == base.red && style->green == base.green && style->blue == base.blue) {
    style->red = style->green = style->blue = 0;
  }
  for (int32_t f = 0; f < kStyleNesting; ++f) {
    if (style->*kFields[f] != 0) return false;
  }
  // Nesting is neither compared with base nor cleared, so a style with a script depth still counts
  // as holding something.
  return style->nesting == 0;
}

void ToggleStyleValue(const TextStyle& current, TextStyle* out, int32_t field, int16_t value) {
  if (field < 0 || field >= kTextStyleFieldCount) return;
  // With value 2, a current 2 gives 1, while a current 0 or 1 gives 2.
  out->*kFields[field] = current.*kFields[field] == value ? kStylePlain : value;
}

int32_t StyleLetterIndex(char letter) {
  for (int32_t f = 0; f < kTextStyleFieldCount; ++f) {
    if (kLetters[f] == letter) return f;
  }
  // The count is one past the last field, a number the accessors above ignore as out of range.
  return kTextStyleFieldCount;
}

char StyleIndexLetter(int32_t field) {
  if (field < 0 || field >= kTextStyleFieldCount) return '?';
  return kLetters[field];
}
