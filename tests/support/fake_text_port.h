// FakeTextPort: a text port with the fixed metrics of fixed_text_port.h that
// records what is drawn on it, for the text engine's unit tests. A font of
// pixel size s has ascent s, descent s / 4, internal leading s / 4 and
// average width s / 2; every UTF-8 character is s / 2 wide (times the width
// percentage / 100), every math-symbol character 3s / 4. The port's own
// default font (handle 1) has size 16.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/text_port.h"

struct FakeDrawCall {
  std::string op;        // "text", "symbol", "fill", "invert", "ellipse", "fillEllipse",
                         // "polyline", "polygon", "arc", "pixel", "xorLine"
  int32_t x = 0;         // text and symbols: the pen; shapes: unused
  int32_t top = 0;       // text and symbols: the top of the character cell
  std::string text;      // text: the characters; symbol: the code as a number
  int32_t fontSize = 0;  // the selected font's pixel size
  bool fontBold = false;
  bool fontItalic = false;
  bool symbolFont = false;
  uint32_t colour = 0;   // text: the text colour; fills: the fill colour; shapes: the pen colour
  int32_t penWidth = 0;
  TextRect rect = {};
  std::vector<TextPoint> points;  // polylines, polygons, arcs (start, end), xor lines
};

class FakeTextPort : public TextPort {
 public:
  FakeTextPort();
  ~FakeTextPort() override = default;

  void SaveState() override;
  void RestoreState() override;
  TextFontHandle CreateFont(const TextFontRequest& request) override;
  void DeleteFont(TextFontHandle font) override;
  void SelectFont(TextFontHandle font) override;
  TextFontHandle SelectedFont() override { return font_; }
  TextPenHandle CreatePen(uint32_t colour, int32_t width) override;
  void DeletePen(TextPenHandle pen) override;
  void SelectPen(TextPenHandle pen) override;
  TextPenHandle SelectedPen() override { return pen_; }
  void SetTextColor(uint32_t colour) override { textColour_ = colour; }
  uint32_t TextColor() override { return textColour_; }
  bool GetFontMetrics(TextFontMetrics* metrics) override;
  int32_t TextWidth(std::string_view text) override;
  int32_t CharExtents(std::string_view text, std::span<int32_t> extents) override;
  int32_t SymbolCharWidth(uint8_t code) override;
  void DrawText(int32_t x, int32_t top, std::string_view text) override;
  void DrawSymbolChar(int32_t x, int32_t top, uint8_t code) override;
  void FillRect(const TextRect& rect, uint32_t colour) override;
  void InvertRect(const TextRect& rect) override;
  void Ellipse(const TextRect& rect, bool filled) override;
  void Polyline(std::span<const TextPoint> points) override;
  void Polygon(std::span<const TextPoint> points) override;
  void Arc(const TextRect& rect, TextPoint start, TextPoint end) override;
  void SetPixel(int32_t x, int32_t y, uint32_t colour) override;
  void XorLine(TextPoint from, TextPoint to) override;

  // What tests read.
  std::vector<FakeDrawCall> calls;
  std::vector<FakeDrawCall> CallsOf(const std::string& op) const;
  int32_t fontsCreated = 0;
  int32_t fontsDeleted = 0;
  int32_t pensCreated = 0;
  int32_t pensDeleted = 0;
  int32_t widthQueries = 0;   // TextWidth and CharExtents calls
  int32_t misuse = 0;         // deleting unknown or own objects, restoring with nothing saved
  int32_t savedDepth() const { return static_cast<int32_t>(saved_.size()); }
  int32_t liveFonts() const { return static_cast<int32_t>(fonts_.size()) - 1; }
  int32_t livePens() const { return static_cast<int32_t>(pens_.size()); }
  const TextFontRequest* RequestOf(TextFontHandle font) const;
  const TextFontRequest& SelectedRequest() const;
  bool failFonts = false;      // CreateFont answers 0

  static constexpr TextFontHandle kDefaultFont = 1;

 private:
  struct Pen {
    uint32_t colour;
    int32_t width;
  };
  struct Saved {
    TextFontHandle font;
    TextPenHandle pen;
    uint32_t textColour;
  };
  FakeDrawCall Call(const std::string& op) const;

  std::map<TextFontHandle, TextFontRequest> fonts_;
  std::map<TextPenHandle, Pen> pens_;
  std::vector<Saved> saved_;
  TextFontHandle font_ = kDefaultFont;
  TextPenHandle pen_ = 0;
  uint32_t textColour_ = 0;
  uint32_t next_ = 2;
};
