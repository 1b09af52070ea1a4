// DcTextPort: the text port over a drawing-layer device context. Fonts are
// the context's font objects (faces from the installed-font table, the
// math-symbol font in the symbol character set, whose codes the context draws
// as their Unicode characters), measuring is the context's text metrics and
// extents, and drawing is the context's text output and shapes. Plain C++:
// the window system stays behind the device context.
//
// Faces: text is drawn in the installed-font table's face for a style's font
// number, or in kDefaultTextFace when the table has no such entry; the
// math-symbol font is kSymbolTextFace. Chinese and other characters missing
// from a face are drawn by the system's font fallback (Noto Sans CJK).
#pragma once

#include <cstdint>
#include <string>

#include "platform/device_context.h"
#include "platform/text_port.h"

inline constexpr char kDefaultTextFace[] = "DejaVu Sans";
inline constexpr char kSymbolTextFace[] = "DejaVu Sans";

class DcTextPort : public TextPort {
 public:
  /* A port over the context, which must outlive it. */
  explicit DcTextPort(DeviceContext* dc) : dc_(dc) {}

  DeviceContext* Dc() const { return dc_; }

  /* The face name a font request is made in. */
  static std::string FaceOf(const TextFontRequest& request);

  // TextPort.
  void SaveState() override;
  void RestoreState() override;
  TextFontHandle CreateFont(const TextFontRequest& request) override;
  void DeleteFont(TextFontHandle font) override;
  void SelectFont(TextFontHandle font) override;
  TextFontHandle SelectedFont() override;
  TextPenHandle CreatePen(uint32_t colour, int32_t width) override;
  void DeletePen(TextPenHandle pen) override;
  void SelectPen(TextPenHandle pen) override;
  TextPenHandle SelectedPen() override;
  void SetTextColor(uint32_t colour) override;
  uint32_t TextColor() override;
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

 private:
  DeviceContext* dc_;
};
