/*
 * Measures and draws plain strings in the font and colour of a TextStyle. Both paths make a font
 * on the context through CreateStyleFont, use it and delete it again, so no font outlives the
 * call. Measuring finds its own context, since its callers pass none, while drawing takes the
 * port's current one. In a Windows metafile the drawing ends in a bare text-out instead of a draw
 * into a rectangle.
 */
#include "winport/styled_text.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/model/sketch_object.h"
#include "core/prefs/category_styles.h"
#include "core/services/colour_values.h"
#include "core/services/output_state.h"
#include "platform/dc_text_port.h"
#include "platform/draw_port.h"
#include "platform/raster_dc.h"
#include "text/drawing/text_drawing.h"
#include "winport/region_paint.h"
#include "winport/render_framework.h"
#include "winport/view_registry.h"

namespace winport {

namespace {

// Holds 32-bit extents to the 16-bit results: a width of 40000 becomes 32767, where a plain cast
// would wrap to -25536.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

std::string_view TextOf(const char* text, int32_t length) {
  if (!text || length <= 0) return {};
  return {text, static_cast<size_t>(length)};
}

/* The context plain labels are measured on, and the measuring context made for it when none serves. */
DeviceContext* MeasuringContext(std::unique_ptr<DeviceContext>* made) {
  if (DeviceContext* target = RegionPaintTarget()) return target;
  if (!g_outputState.windowsMetafile) {
    DrawPort* view = nullptr;
    if (GetCurrentViewPort(&view) && view && view->currentDc) return view->currentDc;
  }
  *made = CreateMeasureDc();
  // The caller's unique_ptr owns this context and must outlive the use of the returned pointer;
  // the earlier returns leave it empty.
  return made->get();
}

}  // namespace

DcObject CreateStyleFont(DeviceContext* dc, const TextStyle& style) {
  if (!dc) return 0;
  TextStyle fallback, resolved;
  DefaultCategoryTextStyle(0, &fallback);
  ResolveTextStyle(&resolved, style, fallback);
  DcTextPort port(dc);
  return port.CreateFont(TextFontRequestOf(resolved, false));
}

void MeasureStyledText(const char* text, int32_t length, const TextStyle* style, int16_t* width, int16_t* height) {
  *width = 0;
  *height = 0;
  if (!style) return;
  std::unique_ptr<DeviceContext> made;
  DeviceContext* dc = MeasuringContext(&made);
  DcObject font = CreateStyleFont(dc, *style);
  if (!font) return;
  // The context can belong to a view or the printer, so its previous font is selected again before
  // the new one is deleted.
  DcObject previous = dc->SelectObject(font);
  DcRect r{0, 0, 0, 0};
  dc->DrawText(TextOf(text, length), &r, kDtCalcRect | kDtNoPrefix);
  *width = Clamp16(r.right);
  *height = Clamp16(std::max(0, r.bottom));
  dc->SelectObject(previous);
  dc->DeleteObject(font);
}

void DrawSingleLine(DeviceContext* dc, std::string_view text, DcRect* rect) {
  if (g_outputState.windowsMetafile) {
    dc->TextOut(rect->left, rect->top, text);
  } else {
    dc->DrawText(text, rect, kDtSingleLine | kDtNoPrefix);
  }
}

void DrawStyledText(DrawPort* port, const char* text, int32_t length, const TextStyle* style, int16_t x, int16_t y,
                    SketchObject* object) {
  DeviceContext* dc = port ? port->currentDc : nullptr;
  if (!dc || !style) return;
  DcObject font = CreateStyleFont(dc, *style);
  if (!font) return;
  std::string_view s = TextOf(text, length);
  ColorRef colour = kBlack;
  TripleToColor(style, &colour);
  if (colour == kNoColour) colour = kBlack;
  if (object && (object->drawFlags & kDrawFading)) FadeColor(&colour);
  // The restore also deselects the font, which has to happen before DeleteObject.
  dc->SaveDc();
  dc->SelectObject(font);
  dc->SetTextColor(colour);
  dc->SetBkMode(kBkTransparent);
  DcRect r{x, y, x, y};
  if (!g_outputState.windowsMetafile) {
    dc->DrawText(s, &r, kDtCalcRect | kDtSingleLine | kDtNoPrefix);
    // A font height of -16 adds 16 / 4 = 4 to the right edge, as DrawText clips at its rectangle.
    DcLogFont lf{};
    dc->GetLogFont(font, &lf);
    // Room for italic and overhanging glyphs past the advance.
    r = {x, y, r.right + std::abs(lf.height) / 4, r.bottom};
  }
  DrawSingleLine(dc, s, &r);
  dc->RestoreDc(-1);
  dc->DeleteObject(font);
}

}  // namespace winport
