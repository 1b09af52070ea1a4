// TextPort: the surface on which formatted text is measured and drawn. The
// text engine reaches the window system only through this interface: saved
// drawing states (levels), fonts and pens made and selected on the port,
// font metrics, character extents, text runs, characters of the math-symbol
// font, and the few shapes that text drawing needs (filled and inverted
// rectangles, ellipses, polylines, arcs, the caret line).
//
// The interface is plain C++ with no window-system types, so the engine can
// hold a TextPort and call it without linking the window side. The window
// side supplies the real port over a device context (platform/dc_text_port.h);
// the engine's tests use a recording fake with fixed metrics
// (tests/support/fake_text_port.h), benchmarks and fuzz targets one with the
// same metrics that records nothing (tests/support/fixed_text_port.h).
//
// Conventions: coordinates are device pixels, y growing downwards. A
// rectangle includes its left and top edge and excludes its right and bottom
// edge. A polyline or line leaves out its last point. Colours are colour
// references 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// A font or pen made by a port; 0 means none. Handles are valid only on the
// port that made them.
using TextFontHandle = uint32_t;
using TextPenHandle = uint32_t;

// A font request. The face is a font number counting from 1 into the table of
// installed fonts (0, or a number beyond the table, is the default font).
struct TextFontRequest {
  int32_t face;
  int32_t pixelSize;     // character height in pixels, at least 1
  bool bold;
  bool italic;
  bool underline;
  int32_t widthPercent;  // 100 normal, 80 condensed, 125 expanded
  bool symbol;           // the math-symbol font: characters are symbol-font codes
};

struct TextFontMetrics {
  int32_t ascent;
  int32_t descent;
  int32_t internalLeading;  // ascent + descent - the font's pixel size
  int32_t averageWidth;
};

struct TextPoint {
  int32_t x;
  int32_t y;
};

struct TextRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

class TextPort {
 public:
  virtual ~TextPort() = default;

  // --- Saved states ----------------------------------------------------------
  // SaveState pushes the selected font and pen and the text colour;
  // RestoreState pops the newest saved state and selects what it holds.
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;

  // --- Fonts, pens, colour ---------------------------------------------------
  // CreateFont answers 0 when the font cannot be made. A font or pen is
  // deleted only while not selected; DeleteFont of the selected font first
  // selects the port's own default font.
  virtual TextFontHandle CreateFont(const TextFontRequest& request) = 0;
  virtual void DeleteFont(TextFontHandle font) = 0;
  virtual void SelectFont(TextFontHandle font) = 0;
  virtual TextFontHandle SelectedFont() = 0;

  virtual TextPenHandle CreatePen(uint32_t colour, int32_t width) = 0;
  virtual void DeletePen(TextPenHandle pen) = 0;
  virtual void SelectPen(TextPenHandle pen) = 0;
  virtual TextPenHandle SelectedPen() = 0;

  virtual void SetTextColor(uint32_t colour) = 0;
  virtual uint32_t TextColor() = 0;

  // --- Measuring, in the selected font ----------------------------------------
  virtual bool GetFontMetrics(TextFontMetrics* metrics) = 0;
  // The advance width of UTF-8 text.
  virtual int32_t TextWidth(std::string_view text) = 0;
  // extents[i] = the advance of the first i + 1 characters (UTF-8 characters,
  // not bytes). Fills at most extents.size() entries and answers how many.
  virtual int32_t CharExtents(std::string_view text, std::span<int32_t> extents) = 0;
  // The advance width of a math-symbol-font code in the selected font.
  virtual int32_t SymbolCharWidth(uint8_t code) = 0;

  // --- Drawing -----------------------------------------------------------------
  // Text in the selected font and the text colour, on a transparent
  // background, with the top of its character cell at top.
  virtual void DrawText(int32_t x, int32_t top, std::string_view text) = 0;
  virtual void DrawSymbolChar(int32_t x, int32_t top, uint8_t code) = 0;

  virtual void FillRect(const TextRect& rect, uint32_t colour) = 0;
  virtual void InvertRect(const TextRect& rect) = 0;
  // An ellipse inscribed in the rectangle: outlined with the selected pen,
  // or filled in the text colour.
  virtual void Ellipse(const TextRect& rect, bool filled) = 0;
  virtual void Polyline(std::span<const TextPoint> points) = 0;
  // A closed outline through the points in the selected pen.
  virtual void Polygon(std::span<const TextPoint> points) = 0;
  // The arc of the ellipse inscribed in the rectangle, counter-clockwise
  // from the ray through start to the ray through end, in the selected pen.
  virtual void Arc(const TextRect& rect, TextPoint start, TextPoint end) = 0;
  virtual void SetPixel(int32_t x, int32_t y, uint32_t colour) = 0;
  // A one-pixel black line that inverts what it crosses (drawing it twice
  // leaves the destination as it was), ending before its last point.
  virtual void XorLine(TextPoint from, TextPoint to) = 0;
};
