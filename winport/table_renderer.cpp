/*
 * Paints a table object from its kind data: first the box and the cell trees, then the frame, the
 * shadow edge and the inner lines. DrawTable settles the fade level and the colour and leaves the
 * painting to DrawTableGrid; DrawTableSelected adds its rectangles on top of that. Cells and inner
 * lines walk the same sizes with the same steps, so a change to the spacing in one loop must be
 * made in the others too. The text context carries the style and the measuring port through the
 * whole pass.
 */
#include "winport/table_renderer.h"

#include <algorithm>

#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/table_kind_data.h"
#include "platform/dc_text_port.h"
#include "platform/draw_port.h"
#include "resources/construction_code_ids.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_node.h"
#include "winport/page_access.h"
#include "winport/render_framework.h"

namespace winport {

namespace {

constexpr int32_t kWholeTable = 30000;
constexpr int32_t kMaxCellSize = 30000;
constexpr int32_t kTableSelectionOutset = 2;

TableKindData* TableOf(SketchObject* table) {
  return const_cast<TableKindData*>(KindDataOf<TableKindData>(table, kKindTable));
}

/* A width or height from the kind data, held to 0 .. 30000. */
int32_t CellSize(TableKindData* t, int32_t row, int32_t column) {
  // A missing cell counts as size 0, so the walk still moves on by the gap.
  const TableCell* cell = TableCellAt(t, row, column);
  return cell ? std::clamp(cell->size, 0, kMaxCellSize) : 0;
}

void Line(const TextContext& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const TextPoint points[2] = {{x0, y0}, {x1, y1}};
  c.port->Polyline(points);
}

/* A cell's tree drawn centred in the cell at (x, y), w x h. */
void DrawCell(const TextContext& context, MarkupNode* tree, int32_t x, int32_t y, int32_t w, int32_t h) {
  TextContext c = context;
  // The centring below reads the tree's sizes, so a changed tree is measured first.
  if (tree->dirty != kNodeClean) MeasureMarkup(tree, &c);
  // A tree of width 36 and overhang 4 in a cell 60 wide at x 100 starts at 100 + (60 - 40) / 2 =
  // 110. A tree wider than its cell sticks out on both sides.
  c.penX = x + (w - (tree->width + tree->overhang)) / 2;
  // The pen sits on the baseline: with y 200, h 20, ascent 10 and descent 4 it is 200 + 3 + 10 =
  // 213.
  c.penY = y + (h - tree->ascent - tree->descent) / 2 + tree->ascent;
  DrawMarkup(tree, &c);
}

/* The bottom limit: 50 output units above the clamp for a table that reaches it. */
int32_t BottomLimit(const SketchObject* table, int32_t limit) {
  // Only a whole-table limit on a table whose bottom reaches 30000 is pulled in: on the screen to
  // 30000 - 50 = 29950.
  if (limit <= kWholeTable - 1 || table->bounds.bottom < kWholeTable) return limit;
  const int32_t margin = g_outputState.outputFlag ? RoundToDevice(kTableClampMargin * g_outputState.outputScale)
                                                  : kTableClampMargin;
  return kWholeTable - margin;
}

}  // namespace

TextStyle BlendTextColorWithBackground(const TextStyle& style) {
  TextStyle blended = style;
  // A red word of 0 is taken as no colour set, and black is stored in its place before the mixing.
  if (blended.red == 0) ColorToTriple(kBlack, &blended);
  TextStyle background{};
  Sketch* page = CurrentPage();
  ColorToTriple(page ? PageBackground(page) : kWhite, &background);
  // The sum is formed in int, so two large 16-bit words cannot overflow before they are halved.
  blended.red = static_cast<int16_t>((blended.red + background.red) / 2);
  blended.green = static_cast<int16_t>((blended.green + background.green) / 2);
  blended.blue = static_cast<int16_t>((blended.blue + background.blue) / 2);
  return blended;
}

void DrawTableGrid(ColorRef colour, DrawPort* port, SketchObject* table, int32_t bottomLimit) {
  TableKindData* t = TableOf(table);
  if (!t || !port->currentDc) return;
  // Rows past the bottom (of damaged sizes) would draw outside the table.
  const int32_t limit = std::min(BottomLimit(table, bottomLimit), int32_t{table->bounds.bottom});
  const int32_t g = std::max(0, g_displayMetrics.TableCellGap);
  const int32_t left = table->bounds.left, top = table->bounds.top;
  const int32_t right = table->bounds.right, bottom = table->bounds.bottom;
  // Row 0 and column 0 hold the sizes rather than drawn cells, so the loops start at 1 and a count
  // of 0 or 1 draws no cell.
  const int32_t rows = std::clamp(t->rowsInUse, 0, t->rowsAllocated), columns = std::max(0, t->columns);
  Sketch* page = CurrentPage();
  DcTextPort dcPort(port->currentDc);
  // The port taken here is given back by ReleaseMeasurePort at the end; a return added in between
  // would have to release it too.
  TextContext c{AcquireMeasurePort(page, &dcPort), ResolvedObjectTextStyle(table), 0, 0};
  // Picked: the text takes the highlight colour too.
  if (colour != static_cast<ColorRef>(table->colour)) ColorToTriple(colour, &c.style);
  BeginTextDrawing(&c);
  EraseRectWindowColor(&c, {left, top, right, bottom});

  // The cells.
  const bool tracking = table->constructionCode == kCodeTable && t->tracksLastRow;
  int32_t y = top + 2 * g;
  for (int32_t i = 1; i < rows && y <= limit; ++i) {
    // With four rows in use, row 3 is the last and is blended; with three, row 2 is the last but
    // keeps the full colour.
    const bool pending = tracking && i == rows - 1 && i >= kTablePendingRowFirst;
    TextContext row = c;
    if (pending) row.style = BlendTextColorWithBackground(c.style);
    const int32_t h = CellSize(t, i, 0);
    int32_t x = left + 2 * g;
    for (int32_t j = 1; j < columns && x <= right; ++j) {
      const int32_t w = CellSize(t, 0, j);
      if (const TableCell* cell = TableCellAt(t, i, j); cell && cell->tree) DrawCell(row, cell->tree, x, y, w, h);
      x += w + g;
    }
    y += h + g;
  }

  // The lines: the frame in the table's colour, the shadow and the inner lines halfway to the background.
  ColorToTriple(colour, &c.style);
  SelectTextStyleFont(&c);
  SelectTextPen(&c, g, g);
  // The frame stops g short of the right and bottom edges to leave room for the shadow: with right
  // 110 and g 1 it runs at x 109 and the shadow at 110.
  const TextPoint frame[5] = {{left, top}, {right - g, top}, {right - g, bottom - g}, {left, bottom - g}, {left, top}};
  c.port->Polyline(frame);
  c.style = BlendTextColorWithBackground(c.style);
  SelectTextStyleFont(&c);
  SelectTextPen(&c, g, g);
  const TextPoint shadow[3] = {{right, top + 1}, {right, bottom}, {left + g, bottom}};
  c.port->Polyline(shadow);
  int32_t x = left + 2 * g;
  // One line fewer than there are drawn columns: with columns 4, cells 1 to 3 are drawn and lines
  // follow columns 1 and 2.
  for (int32_t j = 1; j <= columns - 2 && x <= right; ++j) {
    x += CellSize(t, 0, j) + g;
    Line(c, x, top + g, x, bottom - 2 * g);
  }
  y = top + 2 * g;
  for (int32_t i = 1; i <= rows - 2; ++i) {
    y += CellSize(t, i, 0) + g;
    if (y > limit) break;
    Line(c, left + g, y, right - 2 * g, y);
  }
  EndTextDrawing(&c);
  ReleaseMeasurePort(page, c.port);
}

void DrawTable(DrawPort* port, SketchObject* table) {
  OutputFpuGuard guard;
  ScopedFadeState fade;
  const uint8_t state = table->drawFlags;
  // Preview is tested first, so an object with both flags gets the preview level; one that is only
  // fading keeps the level already set.
  if (state & kDrawPreview) {
    g_drawSession.fadingObject = table;
    SetDrawFadeLevel(kPreviewFadeLevel);
  } else if (state & kDrawFading) {
    g_drawSession.fadingObject = table;
  } else {
    SetDrawFadeLevel(0);  // the text layer fades every colour by the level
  }
  DrawTableGrid((state & kDrawPicked) ? port->highlightColor : table->colour, port, table, kWholeTable);
}

void DrawTableSelected(DrawPort* port, SketchObject* table) {
  DrawTable(port, table);
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page) return;
  // DrawTable's own guard ended when it returned, so the rectangles need another.
  OutputFpuGuard guard;
  ScopedOutlinePen pen(dc, PageSelectionColour(page), 1);
  if (!pen) return;
  const Rect16& b = table->bounds;
  const int32_t d = kTableSelectionOutset;
  // Bounds from 10 to 110 give an outer rectangle from 8 to 113 and an inner one from 12 to 108.
  dc->Rectangle(b.left - d, b.top - d, b.right + d + 1, b.bottom + d + 1);
  dc->Rectangle(b.left + d, b.top + d, b.right - d, b.bottom - d);
}

}  // namespace winport
