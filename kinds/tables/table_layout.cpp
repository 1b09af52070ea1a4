#include "kinds/tables/table_layout.h"

#include <algorithm>

#include "core/base/screen_rects.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/colour_values.h"
#include "core/services/display_metrics.h"
#include "kinds/tables/tables.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_node.h"

namespace {

int32_t Gap() { return g_displayMetrics.TableCellGap; }

/* A cell's extent: its text's laid-out size and twice the paddings; 0 for an empty cell. */
int32_t CellWidth(const MarkupNode* t) {
  return t ? t->width + t->overhang + 2 * g_displayMetrics.TableMarginX : 0;
}
int32_t CellHeight(const MarkupNode* t) {
  return t ? t->ascent + t->descent + 2 * g_displayMetrics.TableMarginY : 0;
}

/* Lays a cell's tree out in the table's style on the page's measuring port. */
void MeasureCell(SketchObject* table, MarkupNode* tree) {
  Sketch* page = CurrentPage();
  TextPort* port = AcquireMeasurePort(page, nullptr);
  if (!port) return;
  const TextContext context = {port, ResolvedObjectTextStyle(table), 0, 0};
  MeasureMarkup(tree, &context);
  ReleaseMeasurePort(page, port);
}

/* The table's size from its sums of rows and columns. */
void StoreSize(TableKindData* d) {
  const int64_t g = Gap();
  d->width = static_cast<int32_t>(std::min<int64_t>(3 * g + d->columnSum, INT32_MAX));
  d->height = static_cast<int32_t>(std::min<int64_t>(3 * g + d->rowSum, kTableHeightLimit));
}

/* The widest cell of a column over the rows in use. */
int32_t ColumnWidth(const TableKindData* d, int32_t column) {
  int32_t widest = 0;
  for (int32_t r = 1; r < d->rowsInUse; ++r) widest = std::max(widest, CellWidth(TableCellAt(d, r, column)->tree));
  return widest;
}

/* The highest cell of a row. */
int32_t RowHeight(const TableKindData* d, int32_t row) {
  int32_t highest = 0;
  for (int32_t c = 1; c < d->columns; ++c) highest = std::max(highest, CellHeight(TableCellAt(d, row, c)->tree));
  return highest;
}

/*
** A cell of the line changed from old to now: the line's size grows with
** it, or, when the cell was the one that made the line this size and
** shrank, is measured again over the line. The sum follows.
*/
template <class Measure>
void UpdateLine(int32_t* size, int64_t* sum, int32_t old, int32_t now, Measure measure) {
  int32_t next = *size;
  if (now > next) {
    next = now;
  } else if (old == next && now < old) {
    next = measure();
  }
  *sum += next - *size;
  *size = next;
}

}  // namespace

TextStyle* TableTextStyle(SketchObject* table) { return &table->label.style; }

bool SetTableCell(SketchObject* table, int32_t row, int32_t column, MarkupNode* tree) {
  TableKindData* d = TableDataOf(table);
  TableCell* cell = d && row >= 1 && column >= 1 && row < d->rowsInUse ? TableCellAt(d, row, column) : nullptr;
  if (!cell) {
    FreeMarkupNode(tree);
    return false;
  }
  const int32_t oldWidth = CellWidth(cell->tree), oldHeight = CellHeight(cell->tree);
  FreeMarkupNode(cell->tree);
  cell->tree = tree;
  if (tree) MeasureCell(table, tree);
  const int32_t newWidth = CellWidth(tree), newHeight = CellHeight(tree);
  UpdateLine(&TableCellAt(d, 0, column)->size, &d->columnSum, oldWidth, newWidth,
             [&] { return ColumnWidth(d, column); });
  UpdateLine(&TableCellAt(d, row, 0)->size, &d->rowSum, oldHeight, newHeight, [&] { return RowHeight(d, row); });
  StoreSize(d);
  return true;
}

void FreeTableRows(TableKindData* d, int32_t first, int32_t last) {
  if (!d || !d->cells) return;
  last = std::min(last, d->rowsAllocated);
  for (int32_t r = std::max(first, 0); r < last; ++r) {
    for (int32_t c = 0; c < d->columns; ++c) {
      TableCell* cell = TableCellAt(d, r, c);
      FreeMarkupNode(cell->tree);
      cell->tree = nullptr;
    }
  }
}

void RecomputeTableSizes(SketchObject* table) {
  TableKindData* d = TableDataOf(table);
  if (!d || !d->cells) return;
  const int32_t g = Gap();
  d->rowSum = d->columnSum = 0;
  for (int32_t c = 0; c < d->columns; ++c) TableCellAt(d, 0, c)->size = 0;
  for (int32_t r = 0; r < d->rowsAllocated; ++r) TableCellAt(d, r, 0)->size = 0;
  for (int32_t r = 1; r < d->rowsInUse; ++r) {
    int32_t* height = &TableCellAt(d, r, 0)->size;
    for (int32_t c = 1; c < d->columns; ++c) {
      const MarkupNode* t = TableCellAt(d, r, c)->tree;
      *height = std::max(*height, CellHeight(t));
      int32_t* width = &TableCellAt(d, 0, c)->size;
      *width = std::max(*width, CellWidth(t));
    }
    d->rowSum += *height + g;
  }
  for (int32_t c = 1; c < d->columns; ++c) d->columnSum += TableCellAt(d, 0, c)->size + g;
  StoreSize(d);
}

void AddTableRowSizes(SketchObject* table, int32_t row) {
  TableKindData* d = TableDataOf(table);
  if (!d || !d->cells) return;
  if (row < 1 || row != d->rowsInUse - 1) {
    RecomputeTableSizes(table);
    return;
  }
  const int32_t g = Gap();
  int32_t* height = &TableCellAt(d, row, 0)->size;
  *height = 0;
  for (int32_t c = 1; c < d->columns; ++c) {
    const MarkupNode* t = TableCellAt(d, row, c)->tree;
    *height = std::max(*height, CellHeight(t));
    int32_t* width = &TableCellAt(d, 0, c)->size;
    const int32_t wider = std::max(*width, CellWidth(t));
    d->columnSum += wider - *width;
    *width = wider;
  }
  d->rowSum += *height + g;
  StoreSize(d);
}

void RelayoutTableCells(SketchObject* table) {
  TableKindData* d = TableDataOf(table);
  if (!d || !d->cells) return;
  for (int32_t r = 1; r < d->rowsInUse; ++r) {
    for (int32_t c = 1; c < d->columns; ++c) {
      if (MarkupNode* t = TableCellAt(d, r, c)->tree) {
        MarkSubtreeDirty(t);
        MeasureCell(table, t);
      }
    }
  }
  RecomputeTableSizes(table);
}

void UpdateTableBounds(SketchObject* table) {
  const TableKindData* d = TableDataOf(table);
  if (!d) return;
  Rect16& b = table->bounds;
  b.right = ScreenCoordinate(static_cast<double>(b.left) + d->width);
  b.bottom = ScreenCoordinate(static_cast<double>(b.top) + d->height);
}

void BlendTextColorWithBackground(TextContext* context) {
  PopTextColorPen(context);
  const Sketch* page = CurrentPage();
  TextStyle window{};
  ColorToTriple(page ? page->prefs.colours.colours[kColourBackground] : kWhite, &window);
  TextStyle& s = context->style;
  if (s.red <= 0) ColorToTriple(kBlack, &s);
  s.red = static_cast<int16_t>((s.red + window.red) / 2);
  s.green = static_cast<int16_t>((s.green + window.green) / 2);
  s.blue = static_cast<int16_t>((s.blue + window.blue) / 2);
  SelectTextStyleFont(context);
  PushTextColorPen(context);
}

void SetTableTextStyle(SketchObject* table, const TextStyle* style) {
  if (!TableDataOf(table) || !style) return;
  InvalidateObject(table);
  CopyTextStyle(TableTextStyle(table), *style);
  RelayoutTableCells(table);
  UpdateTableBounds(table);
  InvalidateObject(table);
}
