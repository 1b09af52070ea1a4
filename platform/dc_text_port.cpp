/*
 * Draws and measures text, with the lines and shapes around it, by forwarding to one device
 * context. The port keeps no drawing state of its own: font, pen and text colour live in the
 * context, so what SelectFont, SelectPen or SetTextColor sets holds for later calls. Drawing
 * methods that need another brush, pen or mode set it for one call and put the previous one back.
 * Handles from CreateFont and CreatePen stay with the caller until passed to DeleteFont or
 * DeletePen.
 */
#include "platform/dc_text_port.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/services/font_table.h"

namespace {

DcRect ToDc(const TextRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// UTF-8 bytes after the first of a character have 10 as their top bits: in E4 B8 AD, B8 and AD
// match and E4 does not.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

/*
** Calls draw with the points as device-context points. Text draws lines of
** a few points (bars, arrows, the radical sign), converted on the stack; only
** a longer list takes the heap.
*/
template <typename Draw>
void WithDcPoints(std::span<const TextPoint> points, Draw&& draw) {
  constexpr size_t kOnStack = 8;
  DcPoint local[kOnStack];
  std::vector<DcPoint> heap;
  DcPoint* p = local;
  if (points.size() > kOnStack) {
    heap.resize(points.size());
    p = heap.data();
  }
  for (size_t i = 0; i < points.size(); ++i) p[i] = {points[i].x, points[i].y};
  // The span points into local storage, so draw must not keep it.
  draw(std::span<const DcPoint>(p, points.size()));
}

}  // namespace

std::string DcTextPort::FaceOf(const TextFontRequest& request) {
  if (request.symbol) {
    // The font number is the index plus one: index 3 looks up entry 4. An index of 0 or less looks
    // up nothing.
    const FontEntry* symbol = g_symbolFontIndex > 0 ? FontEntryOfNumber(g_symbolFontIndex + 1) : nullptr;
    const char* face = FontDrawFace(symbol);
    return face && face[0] ? face : kSymbolTextFace;
  }
  const char* face = FontDrawFace(FontEntryOfNumber(request.face));
  return face && face[0] ? face : kDefaultTextFace;
}

void DcTextPort::SaveState() { dc_->SaveDc(); }

// -1 names the most recent save, so saves and restores must nest.
void DcTextPort::RestoreState() { dc_->RestoreDc(-1); }

/*
** A font of the request: the character height is the pixel size; a condensed
** or expanded width is 4/5 or 5/4 of the face's own average character width
** at that size, rounded as (8w + 5) / 10 and (5w + 2) / 4.
*/
TextFontHandle DcTextPort::CreateFont(const TextFontRequest& request) {
  DcLogFont lf = {};
  // A negative height asks for the em size in pixels; a positive one would be scaled as a cell
  // height.
  lf.height = -std::max(1, request.pixelSize);
  lf.weight = request.bold ? 700 : 400;
  lf.italic = request.italic ? 1 : 0;
  lf.underline = request.underline ? 1 : 0;
  lf.charSet = request.symbol ? kCharsetSymbol : kCharsetDefault;
  lf.pitchAndFamily = kPitchVariable;
  const std::string face = FaceOf(request);
  const size_t n = std::min(face.size(), sizeof lf.faceName - 1);
  std::memcpy(lf.faceName, face.data(), n);
  lf.faceName[n] = '\0';
  // Only the side of 100 counts, not the amount. The probe has width 0, so it measures the natural
  // width: an average of 7 gives 6 condensed (61 / 10) and 9 expanded (37 / 4).
  if (request.widthPercent != 100) {
    const DcObject probe = dc_->CreateFontIndirect(lf);
    if (probe == 0) return 0;
    const DcObject previous = dc_->SelectObject(probe);
    DcTextMetrics m = {};
    dc_->GetTextMetrics(&m);
    dc_->SelectObject(previous);
    dc_->DeleteObject(probe);
    lf.width = request.widthPercent < 100 ? (8 * m.aveCharWidth + 5) / 10 : (5 * m.aveCharWidth + 2) / 4;
  }
  return dc_->CreateFontIndirect(lf);
}

void DcTextPort::DeleteFont(TextFontHandle font) {
  // A font still selected is first replaced by the stock one, so the context is not left holding a
  // deleted handle.
  if (dc_->GetCurrentObject(kDcObjectFont) == font) dc_->SelectObject(dc_->GetStockObject(kStockSystemFont));
  dc_->DeleteObject(font);
}

void DcTextPort::SelectFont(TextFontHandle font) {
  if (font != 0) dc_->SelectObject(font);
}

TextFontHandle DcTextPort::SelectedFont() { return dc_->GetCurrentObject(kDcObjectFont); }

TextPenHandle DcTextPort::CreatePen(uint32_t colour, int32_t width) {
  return dc_->CreatePen(kPenSolid, std::max(1, width), colour & 0xFFFFFF);
}

void DcTextPort::DeletePen(TextPenHandle pen) {
  if (dc_->GetCurrentObject(kDcObjectPen) == pen) dc_->SelectObject(dc_->GetStockObject(kStockBlackPen));
  dc_->DeleteObject(pen);
}

void DcTextPort::SelectPen(TextPenHandle pen) {
  // Unlike SelectFont, which ignores 0, a zero handle here selects the stock black pen.
  dc_->SelectObject(pen != 0 ? pen : dc_->GetStockObject(kStockBlackPen));
}

TextPenHandle DcTextPort::SelectedPen() { return dc_->GetCurrentObject(kDcObjectPen); }

void DcTextPort::SetTextColor(uint32_t colour) { dc_->SetTextColor(colour & 0xFFFFFF); }

uint32_t DcTextPort::TextColor() { return dc_->GetTextColor(); }

bool DcTextPort::GetFontMetrics(TextFontMetrics* metrics) {
  DcTextMetrics m = {};
  if (!dc_->GetTextMetrics(&m)) {
    *metrics = {};
    return false;
  }
  *metrics = {m.ascent, m.descent, m.internalLeading, m.aveCharWidth};
  return true;
}

int32_t DcTextPort::TextWidth(std::string_view text) {
  DcSize size = {};
  // Empty text and a failed measurement both give 0.
  return text.empty() || !dc_->GetTextExtentPoint(text, &size) ? 0 : size.cx;
}

/* The context gives one extent per byte; a character's is the one at its last byte. */
int32_t DcTextPort::CharExtents(std::string_view text, std::span<int32_t> extents) {
  if (text.empty() || extents.empty()) return 0;
  std::vector<int32_t> perByte(text.size());
  if (!dc_->GetTextExtentExPoint(text, 0, nullptr, perByte, nullptr)) return 0;
  int32_t n = 0;
  for (size_t i = 0; i < text.size() && static_cast<size_t>(n) < extents.size(); ++i) {
    // A byte ends a character when the text stops or the next byte starts another: for a one-byte
    // character followed by a two-byte one, entries 0 and 2 are taken. The result counts
    // characters written, at most the size of extents.
    const bool last = i + 1 == text.size() || !Continuation(static_cast<unsigned char>(text[i + 1]));
    if (last) extents[static_cast<size_t>(n++)] = perByte[i];
  }
  return n;
}

int32_t DcTextPort::SymbolCharWidth(uint8_t code) {
  const char c = static_cast<char>(code);
  // The explicit length of 1 stands in for a terminating NUL, which the single byte lacks.
  return TextWidth(std::string_view(&c, 1));
}

void DcTextPort::DrawText(int32_t x, int32_t top, std::string_view text) {
  if (text.empty()) return;
  // The transparent mode leaves the background between glyphs untouched, and the alignment makes x
  // and top the text's upper left corner.
  const int32_t mode = dc_->SetBkMode(kBkTransparent);
  const uint32_t align = dc_->SetTextAlign(kAlignLeft | kAlignTop);
  dc_->TextOut(x, top, text);
  dc_->SetTextAlign(align);
  dc_->SetBkMode(mode);
}

void DcTextPort::DrawSymbolChar(int32_t x, int32_t top, uint8_t code) {
  const char c = static_cast<char>(code);
  DrawText(x, top, std::string_view(&c, 1));
}

void DcTextPort::FillRect(const TextRect& rect, uint32_t colour) {
  const DcObject brush = dc_->CreateSolidBrush(colour & 0xFFFFFF);
  if (brush == 0) return;
  dc_->FillRect(ToDc(rect), brush);
  dc_->DeleteObject(brush);
}

void DcTextPort::InvertRect(const TextRect& rect) { dc_->InvertRect(ToDc(rect)); }

void DcTextPort::Ellipse(const TextRect& rect, bool filled) {
  DcObject brush = filled ? dc_->CreateSolidBrush(dc_->GetTextColor()) : dc_->GetStockObject(kStockNullBrush);
  // If no solid brush can be made, the null brush leaves just the outline.
  if (brush == 0) brush = dc_->GetStockObject(kStockNullBrush);
  const DcObject previous = dc_->SelectObject(brush);
  dc_->Ellipse(rect.left, rect.top, rect.right, rect.bottom);
  dc_->SelectObject(previous);
  if (filled) dc_->DeleteObject(brush);
}

void DcTextPort::Polyline(std::span<const TextPoint> points) {
  WithDcPoints(points, [this](std::span<const DcPoint> p) { dc_->Polyline(p); });
}

void DcTextPort::Polygon(std::span<const TextPoint> points) {
  // With the null brush, only the outline is drawn, in the selected pen.
  const DcObject previous = dc_->SelectObject(dc_->GetStockObject(kStockNullBrush));
  WithDcPoints(points, [this](std::span<const DcPoint> p) { dc_->Polygon(p); });
  dc_->SelectObject(previous);
}

void DcTextPort::Arc(const TextRect& rect, TextPoint start, TextPoint end) {
  dc_->Arc(rect.left, rect.top, rect.right, rect.bottom, start.x, start.y, end.x, end.y);
}

void DcTextPort::SetPixel(int32_t x, int32_t y, uint32_t colour) { dc_->SetPixel(x, y, colour & 0xFFFFFF); }

void DcTextPort::XorLine(TextPoint from, TextPoint to) {
  // Inverting the pixels under the line means that drawing the same line again restores them,
  // whatever the pen's colour.
  const int32_t rop = dc_->SetRop2(kRop2Not);
  const DcObject previous = dc_->SelectObject(dc_->GetStockObject(kStockBlackPen));
  const DcPoint was = dc_->MoveTo(from.x, from.y);
  dc_->LineTo(to.x, to.y);
  // MoveTo returned the earlier current position; it is put back so that a caller's own line
  // sequence is not disturbed.
  dc_->MoveTo(was.x, was.y);
  dc_->SelectObject(previous);
  dc_->SetRop2(rop);
}
