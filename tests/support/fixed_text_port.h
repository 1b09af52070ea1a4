// The fixed text metrics of the test ports, and FixedTextPort: a port with
// those metrics that records nothing, for benchmarks and fuzz targets, where
// recording every call would cost more than the engine being measured (the
// recording port for unit tests is FakeTextPort, fake_text_port.h).
//
// A font of pixel size s has ascent s, descent s / 4, internal leading s / 4
// and average width s / 2; every UTF-8 character is s / 2 wide (times the
// width percentage / 100), every math-symbol character 3s / 4. A port's own
// default font (handle 1) has size 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/text_port.h"

/* The request of a port's own default font: size 16, normal width. */
TextFontRequest FixedDefaultFont();

/* The metrics of a font of the request. */
TextFontMetrics FixedFontMetrics(const TextFontRequest& font);

/* The advance of the text: one character width per UTF-8 character. */
int32_t FixedTextWidth(const TextFontRequest& font, std::string_view text);

/* extents[i] = the advance of the first i + 1 characters; fills at most extents.size() and answers how many. */
int32_t FixedCharExtents(const TextFontRequest& font, std::string_view text, std::span<int32_t> extents);

/* The advance of every math-symbol character. */
int32_t FixedSymbolWidth(const TextFontRequest& font);

/*
** A port of the fixed metrics that keeps only what measuring needs: the
** fonts made on it (handles of deleted fonts are used again, so a long run
** keeps a few), the selected font and pen, and the saved states. Drawing
** draws nothing; it only counts what was drawn.
*/
class FixedTextPort : public TextPort {
 public:
  FixedTextPort();
  ~FixedTextPort() override = default;

  void SaveState() override;
  void RestoreState() override;
  TextFontHandle CreateFont(const TextFontRequest& request) override;
  void DeleteFont(TextFontHandle font) override;
  void SelectFont(TextFontHandle font) override;
  TextFontHandle SelectedFont() override { return font_; }
  TextPenHandle CreatePen(uint32_t colour, int32_t width) override { return ++lastPen_; }
  void DeletePen(TextPenHandle pen) override;
  void SelectPen(TextPenHandle pen) override { pen_ = pen; }
  TextPenHandle SelectedPen() override { return pen_; }
  void SetTextColor(uint32_t colour) override { textColour_ = colour; }
  uint32_t TextColor() override { return textColour_; }
  bool GetFontMetrics(TextFontMetrics* metrics) override;
  int32_t TextWidth(std::string_view text) override;
  int32_t CharExtents(std::string_view text, std::span<int32_t> extents) override;
  int32_t SymbolCharWidth(uint8_t code) override;
  void DrawText(int32_t x, int32_t top, std::string_view text) override { drawn_ += text.size(); }
  void DrawSymbolChar(int32_t x, int32_t top, uint8_t code) override { ++drawn_; }
  void FillRect(const TextRect& rect, uint32_t colour) override {}
  void InvertRect(const TextRect& rect) override {}
  void Ellipse(const TextRect& rect, bool filled) override {}
  void Polyline(std::span<const TextPoint> points) override {}
  void Polygon(std::span<const TextPoint> points) override {}
  void Arc(const TextRect& rect, TextPoint start, TextPoint end) override {}
  void SetPixel(int32_t x, int32_t y, uint32_t colour) override {}
  void XorLine(TextPoint from, TextPoint to) override {}

  /* The characters and symbols drawn so far. */
  size_t drawn() const { return drawn_; }
  /* The states saved and not yet restored. */
  int32_t savedDepth() const { return static_cast<int32_t>(saved_.size()); }
  /*
  ** Calls the engine must never make: restoring with nothing saved, asking
  ** for a font below 1 pixel, selecting or deleting a font that is not one
  ** of this port's, deleting the port's own font or a pen never made.
  */
  int32_t misuse() const { return misuse_; }

  static constexpr TextFontHandle kDefaultFont = 1;

 private:
  struct Font {
    TextFontRequest request;
    bool live;
  };
  struct Saved {
    TextFontHandle font;
    TextPenHandle pen;
    uint32_t textColour;
  };
  bool IsLive(TextFontHandle font) const;
  const TextFontRequest& Selected() const { return fonts_[font_ - 1].request; }

  std::vector<Font> fonts_;                // font h is fonts_[h - 1]; font 1 is the port's own
  std::vector<TextFontHandle> freeFonts_;  // deleted fonts, whose handles are made again first
  std::vector<Saved> saved_;
  TextFontHandle font_ = kDefaultFont;
  TextPenHandle pen_ = 0;
  TextPenHandle lastPen_ = 0;
  uint32_t textColour_ = 0;
  size_t drawn_ = 0;
  int32_t misuse_ = 0;
};
