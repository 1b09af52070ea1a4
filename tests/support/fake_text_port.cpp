/*
 * Records drawing calls as FakeDrawCall entries instead of painting, and answers measurements from
 * the fixed metrics of the selected font's request. Fonts and pens sit in maps under handles from
 * one shared counter, so a font and a pen do not get the same number. The selected font must stay
 * a key of its map, and deleting, selecting and restoring all keep it so. A bad handle or an
 * unmatched restore only raises misuse, which lets a test run on and check the count at the end.
 */
#include "tests/support/fake_text_port.h"

#include "tests/support/fixed_text_port.h"

// The default font needs an entry like any other, since measuring and drawing look the selected
// font up; liveFonts takes it off its count.
FakeTextPort::FakeTextPort() { fonts_[kDefaultFont] = FixedDefaultFont(); }

void FakeTextPort::SaveState() { saved_.push_back({font_, pen_, textColour_}); }

void FakeTextPort::RestoreState() {
  if (saved_.empty()) {
    ++misuse;
    return;
  }
  const Saved s = saved_.back();
  saved_.pop_back();
  // The saved state holds handles only, so its font may have been deleted since. Save with font 2
  // selected, delete 2, restore: the default font 1 is selected, where a stale 2 would make the
  // lookup in SelectedRequest throw.
  font_ = fonts_.count(s.font) ? s.font : kDefaultFont;
  pen_ = pens_.count(s.pen) ? s.pen : 0;
  textColour_ = s.textColour;
}

TextFontHandle FakeTextPort::CreateFont(const TextFontRequest& request) {
  // A refused font uses up no handle and is not counted as created.
  if (failFonts) return 0;
  const TextFontHandle h = next_++;
  fonts_[h] = request;
  ++fontsCreated;
  return h;
}

void FakeTextPort::DeleteFont(TextFontHandle font) {
  if (font == kDefaultFont || !fonts_.count(font)) {
    ++misuse;
    return;
  }
  // Falls back before the entry goes, so that font_ does not name an erased font.
  if (font_ == font) font_ = kDefaultFont;
  fonts_.erase(font);
  ++fontsDeleted;
}

void FakeTextPort::SelectFont(TextFontHandle font) {
  if (!fonts_.count(font)) {
    ++misuse;
    return;
  }
  font_ = font;
}

TextPenHandle FakeTextPort::CreatePen(uint32_t colour, int32_t width) {
  const TextPenHandle h = next_++;
  pens_[h] = {colour, width};
  ++pensCreated;
  return h;
}

void FakeTextPort::DeletePen(TextPenHandle pen) {
  if (!pens_.count(pen)) {
    ++misuse;
    return;
  }
  if (pen_ == pen) pen_ = 0;
  pens_.erase(pen);
  ++pensDeleted;
}

void FakeTextPort::SelectPen(TextPenHandle pen) {
  // Handle 0 means no pen and may be selected; for fonts there is no such value.
  if (pen != 0 && !pens_.count(pen)) {
    ++misuse;
    return;
  }
  pen_ = pen;
}

const TextFontRequest* FakeTextPort::RequestOf(TextFontHandle font) const {
  auto it = fonts_.find(font);
  return it == fonts_.end() ? nullptr : &it->second;
}

const TextFontRequest& FakeTextPort::SelectedRequest() const { return fonts_.at(font_); }

bool FakeTextPort::GetFontMetrics(TextFontMetrics* metrics) {
  *metrics = FixedFontMetrics(SelectedRequest());
  return true;
}

int32_t FakeTextPort::TextWidth(std::string_view text) {
  ++widthQueries;
  return FixedTextWidth(SelectedRequest(), text);
}

int32_t FakeTextPort::CharExtents(std::string_view text, std::span<int32_t> extents) {
  ++widthQueries;
  return FixedCharExtents(SelectedRequest(), text, extents);
}

// Every code has the same width, and unlike the text measurements this query is not counted.
int32_t FakeTextPort::SymbolCharWidth(uint8_t code) { return FixedSymbolWidth(SelectedRequest()); }

// Copies the font and pen as they are at the moment of the call, so later changes leave earlier
// records alone. With no pen selected, colour and width stay 0.
FakeDrawCall FakeTextPort::Call(const std::string& op) const {
  FakeDrawCall c;
  c.op = op;
  const TextFontRequest& s = SelectedRequest();
  c.fontSize = s.pixelSize;
  c.fontBold = s.bold;
  c.fontItalic = s.italic;
  c.symbolFont = s.symbol;
  auto pen = pens_.find(pen_);
  if (pen != pens_.end()) {
    c.colour = pen->second.colour;
    c.penWidth = pen->second.width;
  }
  return c;
}

void FakeTextPort::DrawText(int32_t x, int32_t top, std::string_view text) {
  FakeDrawCall c = Call("text");
  c.x = x;
  c.top = top;
  c.text = std::string(text);
  // Replaces the pen colour that Call filled in; penWidth still tells the selected pen's.
  c.colour = textColour_;
  calls.push_back(c);
}

void FakeTextPort::DrawSymbolChar(int32_t x, int32_t top, uint8_t code) {
  FakeDrawCall c = Call("symbol");
  c.x = x;
  c.top = top;
  c.text = std::to_string(code);
  c.colour = textColour_;
  calls.push_back(c);
}

void FakeTextPort::FillRect(const TextRect& rect, uint32_t colour) {
  FakeDrawCall c = Call("fill");
  c.rect = rect;
  c.colour = colour;
  calls.push_back(c);
}

void FakeTextPort::InvertRect(const TextRect& rect) {
  FakeDrawCall c = Call("invert");
  c.rect = rect;
  calls.push_back(c);
}

void FakeTextPort::Ellipse(const TextRect& rect, bool filled) {
  FakeDrawCall c = Call(filled ? "fillEllipse" : "ellipse");
  c.rect = rect;
  calls.push_back(c);
}

void FakeTextPort::Polyline(std::span<const TextPoint> points) {
  FakeDrawCall c = Call("polyline");
  c.points.assign(points.begin(), points.end());
  calls.push_back(c);
}

void FakeTextPort::Polygon(std::span<const TextPoint> points) {
  FakeDrawCall c = Call("polygon");
  c.points.assign(points.begin(), points.end());
  calls.push_back(c);
}

void FakeTextPort::Arc(const TextRect& rect, TextPoint start, TextPoint end) {
  FakeDrawCall c = Call("arc");
  c.rect = rect;
  c.points = {start, end};
  calls.push_back(c);
}

void FakeTextPort::SetPixel(int32_t x, int32_t y, uint32_t colour) {
  FakeDrawCall c = Call("pixel");
  // The position goes into points, so x and top stay 0 for a pixel.
  c.points = {{x, y}};
  c.colour = colour;
  calls.push_back(c);
}

void FakeTextPort::XorLine(TextPoint from, TextPoint to) {
  FakeDrawCall c = Call("xorLine");
  c.points = {from, to};
  calls.push_back(c);
}

// Returns copies in drawing order, and an empty list when nothing matches.
std::vector<FakeDrawCall> FakeTextPort::CallsOf(const std::string& op) const {
  std::vector<FakeDrawCall> out;
  for (const FakeDrawCall& c : calls) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}
