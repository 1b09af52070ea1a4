/*
 * Draws polygon interiors, text-like objects and action buttons, each with a normal and a selected
 * form. Interiors are filled between a paired begin and end of the paint setup, or through a
 * callback while the selection hatch is drawn. Text and buttons each share one body between both
 * forms; the selected form sets a bit in the object's draw flags around the body and clears it
 * afterwards. Fading goes through the shared draw session and fade level, set before the body's
 * colours are used. Context state is put back before the pens, brushes and fonts made here are
 * deleted.
 */
#include "winport/polygon_text_button_renderers.h"

#include <algorithm>
#include <string_view>

#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/text_object_ops.h"
#include "core/services/display_metrics.h"
#include "interact/targets/action_buttons.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/polygon_kind_data.h"
#include "platform/dc_text_port.h"
#include "platform/draw_port.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/auto_labels.h"
#include "text/labels/object_text.h"
#include "text/markup/line_stack.h"
#include "text/sketch/text_width.h"
#include "winport/page_access.h"
#include "winport/render_framework.h"
#include "winport/styled_text.h"

namespace winport {

namespace {

constexpr int32_t kPolygonPickWidth = 3;
constexpr int32_t kTextPickWidth = 3;
constexpr int32_t kButtonPickWidth = 3;
constexpr int32_t kButtonSelectionWidth = 2;
constexpr ColorRef kButtonFace = Rgb(0xC0, 0xC0, 0xC0);
constexpr ColorRef kButtonFacePressed = Rgb(0x80, 0x80, 0x80);

// Callers take a null result to mean there is nothing to draw.
const PolygonKindData* PolygonData(const SketchObject* object) {
  return KindDataOf<PolygonKindData>(object, kKindPolygonInterior);
}

/* A rectangle outline in a solid pen over what is drawn. */
void FrameRect(DeviceContext* dc, ColorRef colour, int32_t width, int32_t l, int32_t t, int32_t r, int32_t b) {
  ScopedOutlinePen pen(dc, colour, width);
  if (pen) dc->Rectangle(l, t, r, b);
}

}  // namespace

// --- Polygon interiors ----------------------------------------------------------------

void FillDevicePolygon(DrawPort* port, std::span<const DcPoint> polygon, bool pickOutline) {
  DeviceContext* dc = port->currentDc;
  if (!dc || polygon.size() < 2) return;
  // The context outlives this call, so the caller's fill mode is kept and put back after the fill.
  int32_t previous = dc->SetPolyFillMode(kFillAlternate);
  dc->Polygon(polygon);
  dc->SetPolyFillMode(previous);
  if (!pickOutline) return;
  ScopedOutlinePen pen(dc, port->highlightColor, kPolygonPickWidth);
  if (pen) dc->Polygon(polygon);
}

void FillPolygonPoints(DrawPort* port, int32_t count, const Point16* vertices, bool pickOutline) {
  if (!vertices || count < 2) return;
  DevicePolygon polygon(count);
  for (int32_t i = 0; i < count; ++i) polygon[i] = {vertices[i].x, vertices[i].y};
  FillDevicePolygon(port, polygon.Points(), pickOutline);
}

void DrawPolygonInterior(DrawPort* port, SketchObject* interior) {
  const PolygonKindData* p = PolygonData(interior);
  if (!p || !port->currentDc) return;
  OutputFpuGuard guard;
  // With the copy operation the pick outline is left out. The port's setting is read before
  // BeginInteriorPaint receives the port.
  bool mask = port->interiorRop == kRop2CopyPen;
  InteriorPaint paint;
  // EndInteriorPaint is reached only after a successful begin; keep the two paired on any new
  // return path.
  if (!BeginInteriorPaint(port, interior, &paint)) return;
  FillPolygonPoints(port, p->vertexCount, p->screenVertices, !mask && (interior->drawFlags & kDrawPicked));
  EndInteriorPaint(port, &paint);
}

void DrawPolygonInteriorSelected(DrawPort* port, SketchObject* interior) {
  const PolygonKindData* p = PolygonData(interior);
  if (!p || p->vertexCount < 1 || !p->screenVertices) return;
  OutputFpuGuard guard;
  // The hatch is anchored to the first vertex less the scroll, which is why at least one vertex is
  // required above. Vertex (120, 80) with scroll (100, 50) gives (20, 30).
  DcPoint origin{p->screenVertices[0].x - port->scrollX, p->screenVertices[0].y - port->scrollY};
  // The fill is handed over as a callback because DrawSelectionHatch decides when it runs.
  DrawSelectionHatch(port, interior, origin, false, [&] {
    FillPolygonPoints(port, p->vertexCount, p->screenVertices, (interior->drawFlags & kDrawPicked) != 0);
  });
}

// --- Text-like objects ----------------------------------------------------------------

ColorRef MidSelectionColor() {
  Sketch* page = CurrentPage();
  if (!page) return kWhite;
  uint32_t s = PageSelectionColour(page), b = PageBackground(page), mid = 0;
  // Each byte is masked out before adding, so a carry cannot reach the neighbouring channel: 0xFF
  // and 0x80 average to 0xBF.
  for (int shift = 0; shift < 32; shift += 8) mid |= ((((s >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return mid;
}

void DrawObjectTextTree(DrawPort* port, SketchObject* object) {
  if (!object->textTree || !port->currentDc) return;
  DcTextPort text(port->currentDc);
  DrawObjectTextOn(&text, object);
}

void DrawTextObjectBody(DrawPort* port, SketchObject* object) {
  // Constructed before the fade object and level are touched below, and alive until the text and
  // pick frame are drawn.
  ScopedFadeState fade;
  uint8_t state = object->drawFlags;
  // Preview is tested first, so an object with both flags uses the fixed preview level. The fading
  // branch sets only the object and keeps the level already in force.
  if (state & kDrawPreview) {
    g_drawSession.fadingObject = object;
    SetDrawFadeLevel(kPreviewFadeLevel);
  } else if (state & kDrawFading) {
    g_drawSession.fadingObject = object;
  } else {
    // The text layer fades every text colour by the level: none for a text that does not fade.
    SetDrawFadeLevel(0);
  }
  if (object->textTree) DrawObjectTextTree(port, object);
  if (state & kDrawPicked) {
    const Rect16& b = object->bounds;
    // Drawn after the text and two pixels outside the bounds: bounds (10, 10, 50, 20) give a frame
    // at (8, 8, 52, 22).
    FrameRect(port->currentDc, port->highlightColor, kTextPickWidth, b.left - 2, b.top - 2, b.right + 2, b.bottom + 2);
  }
}

void DrawTextObject(DrawPort* port, SketchObject* object) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  OutputFpuGuard guard;
  dc->SaveDc();
  dc->SetBkMode(kBkTransparent);
  DrawTextObjectBody(port, object);
  dc->RestoreDc(-1);
}

void DrawTextObjectSelected(DrawPort* port, SketchObject* object) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page) return;
  OutputFpuGuard guard;
  DcObject mid = dc->CreateSolidBrush(MidSelectionColor());
  DcObject contrast = dc->CreatePen(kPenSolid, 0, port->contrastColor);
  DcObject background = dc->CreatePen(kPenSolid, 0, PageBackground(page));
  DcObject handle = dc->CreateSolidBrush(port->contrastColor);
  // The highlight is all or nothing: if one object could not be made, nothing is drawn, and the
  // loop at the end still deletes those that were.
  if (mid && contrast && background && handle) {
    const Rect16& b = object->bounds;
    dc->SaveDc();
    dc->SetTextColor(ObjectDrawColor(object));
    dc->SetBkMode(kBkTransparent);
    // The null brush keeps this first rectangle to an outline one pixel outside the bounds. The
    // panel follows with the background pen and mixed brush, and the text goes on last, since the
    // panel would cover it.
    dc->SelectObject(dc->GetStockObject(kStockNullBrush));
    dc->SelectObject(contrast);
    dc->Rectangle(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);
    dc->SelectObject(background);
    dc->SelectObject(mid);
    dc->Rectangle(b.left, b.top, b.right, b.bottom);
    if (HasTextWidthHandle(object)) {
      dc->SelectObject(handle);
      dc->SelectObject(contrast);
      // A small square on the lower right corner: with right at 100 it runs from 96 to 101, the
      // same outer edge as the contrast outline.
      dc->Rectangle(b.right - 4, b.bottom - 4, b.right + 1, b.bottom + 1);
    }
    object->drawFlags |= kDrawSelectionPass;
    DrawTextObjectBody(port, object);
    object->drawFlags &= static_cast<uint8_t>(~kDrawSelectionPass);
    dc->RestoreDc(-1);
  }
  for (DcObject o : {mid, contrast, background, handle}) {
    if (o) dc->DeleteObject(o);
  }
}

// --- Action buttons -------------------------------------------------------------------

bool ButtonIsRunning(const SketchObject* button) { return IsButtonRunning(button); }

void DrawButtonBody(DrawPort* port, SketchObject* button) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page) return;
  const DisplayMetrics& m = g_displayMetrics;
  const int32_t L = button->bounds.left, T = button->bounds.top, R = button->bounds.right, B = button->bounds.bottom;
  // The shared edge of the two rectangles: the colour tab ends here and the face begins.
  const int32_t F = L + m.ButtonTabWidth + 2;
  uint8_t state = button->drawFlags;
  // Running and the pressed flag cancel out: either alone gives the pressed look, both together
  // the raised one.
  bool pressed = ButtonIsRunning(button) != ((state & kDrawPressed) != 0);
  bool faded = (state & (kDrawPreview | kDrawFading)) != 0;
  ColorRef tab = ObjectDrawColor(button), black = kBlack, white = kWhite, outline = port->contrastColor;
  ColorRef face = pressed ? kButtonFacePressed : kButtonFace;
  ColorRef text = kBlack;
  TripleToColor(&button->label.style, &text);
  // An unset colour becomes black before the fading below, so that a real colour is faded.
  if (text == kNoColour) text = kBlack;
  if (faded) {
    for (ColorRef* c : {&face, &black, &white, &outline, &text}) FadeColor(c);
  }

  DcObject font = CreateStyleFont(dc, button->label.style);
  DcObject faceBrush = dc->CreateSolidBrush(face), tabBrush = dc->CreateSolidBrush(tab);
  DcObject outlinePen = dc->CreatePen(kPenSolid, 1, outline);
  // An unfaded button borrows stock pens, a faded one needs its own. The clean-up below must
  // follow the same condition.
  DcObject blackPen = faded ? dc->CreatePen(kPenSolid, 0, black) : dc->GetStockObject(kStockBlackPen);
  DcObject whitePen = faded ? dc->CreatePen(kPenSolid, 0, white) : dc->GetStockObject(kStockWhitePen);
  if (faceBrush && tabBrush && outlinePen && blackPen && whitePen) {
    dc->SaveDc();
    // The font is optional: without it the caption is drawn in whatever font the context already
    // has.
    if (font) dc->SelectObject(font);
    dc->SelectObject(outlinePen);
    dc->SelectObject(faceBrush);
    dc->Rectangle(F, T, R, B);
    dc->SelectObject(tabBrush);
    dc->Rectangle(L, T, F, B);
    // The bevel is two strokes inside the face, and exchanging their pens makes it look sunken.
    // With F 30, T 10, R 100 and B 40, the first runs (30, 38), (30, 11), (98, 11) and the second
    // (30, 38), (98, 38), (98, 10).
    const DcPoint topLeft[3] = {{F, B - 2}, {F, T + 1}, {R - 2, T + 1}};
    const DcPoint bottomRight[3] = {{F, B - 2}, {R - 2, B - 2}, {R - 2, T}};
    dc->SelectObject(pressed ? blackPen : whitePen);
    dc->Polyline(topLeft);
    dc->SelectObject(pressed ? whitePen : blackPen);
    dc->Polyline(bottomRight);
    std::string_view caption = LabelText(button);
    DcRect r{L + m.ButtonTabWidth + m.ButtonMarginX + 1, T + m.ButtonCaptionOffsetY + m.ButtonMarginY - 1, R, B};
    // The caption moves one pixel right and down with the pressed face.
    if (pressed) {
      ++r.left;
      ++r.top;
    }
    dc->SetTextColor(text);
    DrawSingleLine(dc, caption, &r);
    // The pick frame takes precedence, so a picked button shows no selection frame even in the
    // selection pass.
    if (state & kDrawPicked) {
      FrameRect(dc, port->highlightColor, kButtonPickWidth, L - 2, T - 2, R + 2, B + 2);
    } else if (state & kDrawSelectionPass) {
      FrameRect(dc, PageSelectionColour(page), kButtonSelectionWidth, L - 2, T - 2, R + 3, B + 3);
    }
    dc->RestoreDc(-1);
  }
  for (DcObject o : {faceBrush, tabBrush, outlinePen}) {
    if (o) dc->DeleteObject(o);
  }
  // Only the faded pens were created here; stock pens are not ours to delete.
  if (faded) {
    if (blackPen) dc->DeleteObject(blackPen);
    if (whitePen) dc->DeleteObject(whitePen);
  }
  if (font) dc->DeleteObject(font);
}

void DrawButton(DrawPort* port, SketchObject* button) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  OutputFpuGuard guard;
  int32_t previousMode = dc->SetBkMode(kBkTransparent);
  {
    // The inner block ends the fade scope as soon as the body is drawn. A button that is fading
    // rather than previewed uses the level already set.
    ScopedFadeState fade;
    if (button->drawFlags & kDrawPreview) {
      g_drawSession.fadingObject = button;
      SetDrawFadeLevel(kPreviewFadeLevel);
    }
    DrawButtonBody(port, button);
  }
  dc->SetBkMode(previousMode);
}

void DrawButtonSelected(DrawPort* port, SketchObject* button) {
  OutputFpuGuard guard;
  button->drawFlags |= kDrawSelectionPass;
  DrawButtonBody(port, button);
  button->drawFlags &= static_cast<uint8_t>(~kDrawSelectionPass);
}

}  // namespace winport
