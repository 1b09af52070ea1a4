/*
 * Gives text sizes by plain arithmetic on the font request, and a port that hands out those sizes
 * for its selected font. The free functions hold the formulas; the port's measuring methods pass
 * them the request stored for the current font. Fonts live in a table indexed by handle, and
 * deleting, selecting and restoring work together so that the current handle refers to a live
 * entry. Wrong calls are counted in the misuse counter instead of throwing.
 */
#include "tests/support/fixed_text_port.h"

#include <algorithm>

namespace {

int32_t Utf8Chars(std::string_view text) {
  int32_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
  // characters: "é" is C3 A9 and adds 1.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

/* s / 2 times the width percentage / 100 (a percentage of 0 counts as 100). */
int32_t CharWidth(const TextFontRequest& font) {
  // Integer division runs left to right, so halves are dropped first: size 15 at 50 percent gives
  // 7 * 50 / 100 = 3.
  return font.pixelSize / 2 * (font.widthPercent > 0 ? font.widthPercent : 100) / 100;
}

}  // namespace

// --- The fixed metrics -------------------------------------------------------------

TextFontRequest FixedDefaultFont() {
  TextFontRequest own = {};
  own.pixelSize = 16;
  own.widthPercent = 100;
  return own;
}

TextFontMetrics FixedFontMetrics(const TextFontRequest& font) {
  const int32_t s = font.pixelSize;
  return {s, s / 4, s / 4, s / 2};
}

int32_t FixedTextWidth(const TextFontRequest& font, std::string_view text) {
  return Utf8Chars(text) * CharWidth(font);
}

int32_t FixedCharExtents(const TextFontRequest& font, std::string_view text, std::span<int32_t> extents) {
  // Characters beyond the span's size are not written, and the answer is then the span's size.
  const int32_t n = std::min<int32_t>(Utf8Chars(text), static_cast<int32_t>(extents.size()));
  const int32_t w = CharWidth(font);
  for (int32_t i = 0; i < n; ++i) extents[static_cast<size_t>(i)] = (i + 1) * w;
  return n;
}

int32_t FixedSymbolWidth(const TextFontRequest& font) { return font.pixelSize * 3 / 4; }

// --- FixedTextPort -------------------------------------------------------------------

FixedTextPort::FixedTextPort() { fonts_.push_back({FixedDefaultFont(), true}); }

bool FixedTextPort::IsLive(TextFontHandle font) const {
  return font >= 1 && font <= fonts_.size() && fonts_[font - 1].live;
}

void FixedTextPort::SaveState() { saved_.push_back({font_, pen_, textColour_}); }

void FixedTextPort::RestoreState() {
  if (saved_.empty()) {
    ++misuse_;
    return;
  }
  const Saved s = saved_.back();
  saved_.pop_back();
  // The saved font may have been deleted since the save; falling back to the default keeps
  // Selected() on a live entry.
  font_ = IsLive(s.font) ? s.font : kDefaultFont;
  pen_ = s.pen;
  textColour_ = s.textColour;
}

TextFontHandle FixedTextPort::CreateFont(const TextFontRequest& request) {
  if (request.pixelSize < 1) ++misuse_;
  if (!freeFonts_.empty()) {
    const TextFontHandle h = freeFonts_.back();
    freeFonts_.pop_back();
    // The handle is the index plus one, so a freed slot is refilled in place and the other handles
    // stay valid.
    fonts_[h - 1] = {request, true};
    return h;
  }
  fonts_.push_back({request, true});
  return static_cast<TextFontHandle>(fonts_.size());
}

void FixedTextPort::DeleteFont(TextFontHandle font) {
  if (font == kDefaultFont || !IsLive(font)) {
    ++misuse_;
    return;
  }
  // Deselect before the slot is freed, or the next CreateFont could silently change the metrics of
  // the selected font.
  if (font_ == font) font_ = kDefaultFont;
  fonts_[font - 1].live = false;
  freeFonts_.push_back(font);
}

void FixedTextPort::SelectFont(TextFontHandle font) {
  if (!IsLive(font)) {
    ++misuse_;
    return;
  }
  font_ = font;
}

void FixedTextPort::DeletePen(TextPenHandle pen) {
  // Pens have no table, only the last number given out, so the check is a range check from 1 to
  // lastPen_.
  if (pen == 0 || pen > lastPen_) ++misuse_;
  if (pen_ == pen) pen_ = 0;
}

bool FixedTextPort::GetFontMetrics(TextFontMetrics* metrics) {
  *metrics = FixedFontMetrics(Selected());
  return true;
}

int32_t FixedTextPort::TextWidth(std::string_view text) { return FixedTextWidth(Selected(), text); }

int32_t FixedTextPort::CharExtents(std::string_view text, std::span<int32_t> extents) {
  return FixedCharExtents(Selected(), text, extents);
}

int32_t FixedTextPort::SymbolCharWidth(uint8_t code) { return FixedSymbolWidth(Selected()); }
