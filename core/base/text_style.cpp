#include "core/base/text_style.h"

#include <cmath>

#include "core/services/output_state.h"

namespace {

// Record order of the fields; the table below keeps the letters in step.
int16_t TextStyle::*const kFields[kTextStyleFieldCount] = {
    &TextStyle::font,      &TextStyle::size,  &TextStyle::bold,  &TextStyle::italic,
    &TextStyle::underline, &TextStyle::overbar, &TextStyle::width, &TextStyle::red,
    &TextStyle::green,     &TextStyle::blue,  &TextStyle::nesting,
};
constexpr char kLetters[kTextStyleFieldCount + 1] = "P#WSUOTRGL+";
static_assert(sizeof(kLetters) - 1 == kTextStyleFieldCount, "one letter per field");

bool IsColourField(int32_t f) { return f >= kStyleRed && f <= kStyleBlue; }

// Text sizes on screen, stepped down one entry per nesting level.
constexpr int32_t kScreenSizes[] = {6, 8, 9, 10, 12, 14, 24, 36, 48, 72, 96};
constexpr int32_t kScreenSizeCount = sizeof(kScreenSizes) / sizeof(kScreenSizes[0]);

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

void OverlayTextStyle(TextStyle* dst, const TextStyle& src) {
  for (int32_t f = 0; f < kStyleNesting; ++f) {
    if (src.*kFields[f] != 0) dst->*kFields[f] = src.*kFields[f];
  }
}

void ResolveTextStyle(TextStyle* out, const TextStyle& style, const TextStyle& parent) {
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
  if (colourDiffers) dst->red = dst->green = dst->blue = 0;
}

bool ReduceTextStyle(TextStyle* style, const TextStyle& base) {
  for (int32_t f = 0; f < kStyleRed; ++f) {
    if (style->*kFields[f] == base.*kFields[f]) style->*kFields[f] = 0;
  }
  if (style->red == base.red && style->green == base.green && style->blue == base.blue) {
    style->red = style->green = style->blue = 0;
  }
  for (int32_t f = 0; f < kStyleNesting; ++f) {
    if (style->*kFields[f] != 0) return false;
  }
  return style->nesting == 0;
}

void ToggleStyleValue(const TextStyle& current, TextStyle* out, int32_t field, int16_t value) {
  if (field < 0 || field >= kTextStyleFieldCount) return;
  out->*kFields[field] = current.*kFields[field] == value ? kStylePlain : value;
}

int32_t StyleLetterIndex(char letter) {
  for (int32_t f = 0; f < kTextStyleFieldCount; ++f) {
    if (kLetters[f] == letter) return f;
  }
  return kTextStyleFieldCount;
}

char StyleIndexLetter(int32_t field) {
  if (field < 0 || field >= kTextStyleFieldCount) return '?';
  return kLetters[field];
}

int32_t NestedTextSize(const TextStyle& style) {
  int64_t s = style.size;
  const int32_t n = style.nesting;
  const bool output = g_outputState.outputFlag != 0;
  if (output) s = static_cast<int64_t>(static_cast<double>(s) * g_outputState.outputScale);
  if (n < 1) return static_cast<int32_t>(s);
  if (!output && n < 10) {
    for (int32_t i = n; i < kScreenSizeCount - 1; ++i) {
      if (s < kScreenSizes[i + 1]) return kScreenSizes[i - n];
    }
  }
  if (n > 5) return static_cast<int32_t>(static_cast<double>(s) * std::pow(0.8, n) + 0.5);
  int64_t num = s, den = 1;
  for (int32_t i = 0; i < n; ++i) {
    num *= 4;
    den *= 5;
  }
  return static_cast<int32_t>(num / den);
}
