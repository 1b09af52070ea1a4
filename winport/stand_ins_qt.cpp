/*
 * Draws tables and measures text where nothing else has been registered for it. InstallStandIns
 * fills only the gaps it finds: a text port for measuring, and the two draw functions of the table
 * kind. Drawing a table goes from the cell texts to the frame, its dimmed edge and the inner
 * rules; the selected form draws all that first and then adds an outline. Both save the device
 * context's state and restore it at the end.
 */
#include "winport/stand_ins_qt.h"


#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/renderer_registry.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/colour_values.h"
#include "core/services/display_metrics.h"
#include "kinds/tables/tables.h"
#include "platform/dc_text_port.h"
#include "platform/draw_port.h"
#include "platform/raster_dc.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_node.h"
#include "winport/page_access.h"

namespace winport {

namespace {

/* Halfway between the colour and the page's window colour. */
ColorRef Dimmed(ColorRef colour) {
  const Sketch* page = CurrentPage();
  const ColorRef window = page ? page->prefs.colours.colours[kColourBackground] : kWhite;
  // The sums are made in int, so two bytes cannot overflow: 100 on a window value of 255 gives 355
  // / 2 = 177.
  return Rgb(static_cast<uint8_t>((RedOf(colour) + RedOf(window)) / 2),
             static_cast<uint8_t>((GreenOf(colour) + GreenOf(window)) / 2),
             static_cast<uint8_t>((BlueOf(colour) + BlueOf(window)) / 2));
}

void Line(DeviceContext* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

void DrawTableSelectedStandIn(DrawPort* port, SketchObject* table) {
  DrawTableStandIn(port, table);
  DeviceContext* dc = port->currentDc;
  const Sketch* page = CurrentPage();
  if (!dc || !page) return;
  dc->SaveDc();
  dc->SelectObject(dc->CreatePen(kPenSolid, 1, PageSelectionColour(page)));
  const Rect16& b = table->bounds;
  // The outline runs 2 units outside the bounds; the first corner is repeated to close it.
  const DcPoint outer[] = {{b.left - 2, b.top - 2}, {b.right + 2, b.top - 2}, {b.right + 2, b.bottom + 2},
                           {b.left - 2, b.bottom + 2}, {b.left - 2, b.top - 2}};
  dc->Polyline(outer);
  dc->RestoreDc(-1);
}

}  // namespace

void DrawTableStandIn(DrawPort* port, SketchObject* table) {
  DeviceContext* dc = port ? port->currentDc : nullptr;
  const TableKindData* d = TableDataOf(table);
  // Row 0 and column 0 hold no text: their size fields give the column widths and row heights.
  // With fewer than two rows there is nothing to draw.
  if (!dc || !d || !d->cells || d->rowsInUse < 2) return;
  const int32_t g = g_displayMetrics.TableCellGap;
  const Rect16& b = table->bounds;
  dc->SaveDc();
  DcTextPort text(dc);
  TextContext context = {&text, ResolvedObjectTextStyle(table), 0, 0};
  const TextStyle plain = context.style;
  const ColorRef colour = static_cast<ColorRef>(table->colour);
  BeginTextDrawing(&context);
  int32_t y = b.top + 2 * g;
  for (int32_t r = 1; r < d->rowsInUse; ++r) {
    const int32_t h = TableCellAt(d, r, 0)->size;
    // Only the last row can be dimmed, and only from row 3 on: with rowsInUse 5 it is row 4, with
    // rowsInUse 3 none.
    const bool tracking = r == d->rowsInUse - 1 && r >= 3 && table->constructionCode == kCodeTable && d->tracksLastRow;
    context.style = plain;
    if (tracking) {
      ColorRef c;
      TripleToColor(&plain, &c);
      ColorToTriple(Dimmed(c == kNoColour ? kBlack : c), &context.style);
    }
    int32_t x = b.left + 2 * g;
    for (int32_t c = 1; c < d->columns; ++c) {
      const int32_t w = TableCellAt(d, 0, c)->size;
      if (MarkupNode* tree = TableCellAt(d, r, c)->tree) {
        // A copy for each cell, so pen movement in one cell does not reach the next.
        TextContext cell = context;
        cell.penX = x + (w - tree->width - tree->overhang) / 2;
        // Centres the text's height, then goes down by the ascent to the baseline: h 20, ascent 10
        // and descent 4 give y + 3 + 10.
        cell.penY = y + (h - tree->ascent - tree->descent) / 2 + tree->ascent;
        DrawMarkup(tree, &cell);
      }
      x += w + g;
    }
    y += h + g;
  }
  EndTextDrawing(&context);
  dc->SelectObject(dc->CreatePen(kPenSolid, g, colour));
  const DcPoint frame[] = {{b.left, b.top}, {b.right - g, b.top}, {b.right - g, b.bottom - g}, {b.left, b.bottom - g},
                           {b.left, b.top}};
  dc->Polyline(frame);
  dc->SelectObject(dc->CreatePen(kPenSolid, g, Dimmed(colour)));
  Line(dc, b.right, b.top + 1, b.right, b.bottom);
  Line(dc, b.right, b.bottom, b.left + g, b.bottom);
  int32_t x = b.left + 2 * g;
  // Repeats the steps of the cell loop, so each rule lies where the next column starts: left 10,
  // gap 2 and width 50 give 14 + 52 = 66. The last column gets no rule.
  for (int32_t c = 1; c + 1 < d->columns; ++c) {
    x += TableCellAt(d, 0, c)->size + g;
    Line(dc, x, b.top + g, x, b.bottom - 2 * g);
  }
  y = b.top + 2 * g;
  for (int32_t r = 1; r + 1 < d->rowsInUse; ++r) {
    y += TableCellAt(d, r, 0)->size + g;
    Line(dc, b.left + g, y, b.right - 2 * g, y);
  }
  dc->RestoreDc(-1);
}

void InstallStandIns() {
  // The text layer's measuring port over the desktop: a measuring context, so
  // that texts the engine lays out (table cells) have their sizes before they
  // are first drawn.
  if (!AcquireMeasurePort(nullptr, nullptr)) {
    // Both objects are static because the port's address is handed on and must stay valid. The
    // context comes first, so it is destroyed after the port that uses it.
    static std::unique_ptr<DeviceContext> measure = CreateMeasureDc();
    static DcTextPort port(measure.get());
    if (measure) SetDesktopTextPort(&port);
  }
  const ObjectKind* table = GetObjectKind(kKindTable);
  // A table kind that already has a draw function keeps it, so a renderer meant to take precedence
  // has to be registered before this runs.
  if (table && !table->draw) RegisterKindRenderers(kKindTable, DrawTableStandIn, DrawTableSelectedStandIn);
}

}  // namespace winport
