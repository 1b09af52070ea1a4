#include "winport/region_paint.h"

#include "core/base/screen_rects.h"
#include "core/model/sketch.h"
#include "core/services/output_state.h"
#include "core/services/print_settings.h"
#include "platform/draw_port.h"
#include "winport/page_access.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"

namespace winport {

namespace {

DeviceContext* g_regionPaintTarget = nullptr;

/*
** Lays the fade layer's client area (the traces the view shows) onto the
** tile: the client rectangle in the layer's logical units, placed by the
** output origin and scale, stretched with a plain copy.
*/
void LayFadeLayer(DrawPort* port, Sketch* page) {
  if (!port->fadeDc || IsEmptyRect(*PageFadeRect(page))) return;
  DcRect device = ClientDeviceRect(port);
  DcPoint corners[2] = {{device.left, device.top}, {device.right, device.bottom}};
  port->fadeDc->DeviceToLogical(corners);
  const double s = g_outputState.outputScale;
  auto place = [s](int32_t v, int16_t origin) { return int32_t{RoundToDevice((origin + v) * s)}; };
  int32_t left = place(corners[0].x, g_outputState.originX), top = place(corners[0].y, g_outputState.originY);
  int32_t right = place(corners[1].x, g_outputState.originX), bottom = place(corners[1].y, g_outputState.originY);
  port->currentDc->StretchBlt(left, top, right - left, bottom - top, port->fadeDc, corners[0].x, corners[0].y,
                              corners[1].x - corners[0].x, corners[1].y - corners[0].y, kRopSrcCopy);
}

}  // namespace

DeviceContext* RegionPaintTarget() { return g_regionPaintTarget; }

void PaintRegionToTarget(DrawPort* port, const PrintSettings* settings) {
  DeviceContext* dc = port->currentDc;
  g_regionPaintTarget = dc;
  Sketch* page = CurrentPage();
  if (!dc || !page) return;
  if (settings) {
    const double s = g_outputState.outputScale;
    DcRect tile{0, 0, RoundToDevice(settings->tileWidth * s), RoundToDevice(settings->tileHeight * s)};
    port->drawLimit = tile;
    port->updateRect = tile;
    dc->IntersectClipRect(tile.left, tile.top, tile.right, tile.bottom);
  }
  ColorRef background = PageBackground(page);
  bool dark = IsDarkBackground(background);
  if (!SameColor(background, kWhite)) FillRectWithColour(dc, port->updateRect, background);
  // The traces go under the interiors' mask pass, as in the view's image:
  // laid over it, their copy would undo the punched areas.
  LayFadeLayer(port, page);
  if (!IsPlainBackground(background)) DrawObjectList(port, port->updateRect, dark, settings);
  port->interiorRop = dark ? kRop2MergePen : kRop2MaskPen;
}

void EndRegionPaint() { g_regionPaintTarget = nullptr; }

}  // namespace winport
