#include "kinds/tables/table_layout.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/colour_values.h"
#include "core/services/display_metrics.h"
#include "kinds/tables/tables.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/object_text.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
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

/* Cell (row, column) keeps no text. */
void ForgetCellText(TableKindData* d, int32_t row, int32_t column) {
  if (row < d->textRows) d->texts[column + static_cast<int64_t>(row) * d->columns].length = 0;
}

/*
** Room for the kept texts of the table's allocated rows when row is past
** those kept: the block grows with the cell array (by its rows, so O(log n)
** times for a table given n entries), the new texts none. False when it
** cannot grow; the reserve is never given up for it.
*/
bool CellTextRoom(TableKindData* d, int32_t row) {
  if (row < d->textRows) return true;
  if (row >= d->rowsAllocated) return false;
  const size_t columns = static_cast<size_t>(d->columns);
  const size_t before = static_cast<size_t>(d->textRows) * columns * sizeof(CellText);
  const size_t bytes = static_cast<size_t>(d->rowsAllocated) * columns * sizeof(CellText);
  void* p = d->texts;
  if (!EngineRealloc(&p, bytes, false)) return false;
  std::memset(static_cast<uint8_t*>(p) + before, 0, bytes - before);
  d->texts = static_cast<CellText*>(p);
  d->textRows = d->rowsAllocated;
  return true;
}

/*
** The plain text of a tree of rows and text runs only, as the mark-up
** writer writes it (a row's text is its children's, a run's its
** characters), into room of capacity bytes: its length, or -1 when the tree
** holds another kind, is more than four deep, or its text does not fit. A
** value's cell (a row of a row of the number's run and the unit's run) is
** written in a few dozen instructions instead of the writer's dispatch.
*/
int32_t RowsAndRunsText(const MarkupNode* root, char* room, size_t capacity) {
  constexpr int32_t kDeepest = 4;
  const MarkupNode* next[kDeepest];  // the sibling to go on with at each open row
  int32_t depth = 0;
  size_t n = 0;
  for (const MarkupNode* node = root;;) {
    if (node->kind == kTextRunNode) {
      const std::string_view text = NodeTextView(node);
      if (text.size() > capacity - n) return -1;
      if (!text.empty()) std::memcpy(room + n, text.data(), text.size());
      n += text.size();
    } else if (node->kind != kRowNode || depth == kDeepest) {
      return -1;
    } else if (node->firstChild) {
      next[depth++] = node == root ? nullptr : node->nextSibling;
      node = node->firstChild;
      continue;
    }
    const MarkupNode* sibling = node == root ? nullptr : node->nextSibling;
    while (!sibling && depth > 0) sibling = next[--depth];
    if (!sibling) return static_cast<int32_t>(n);
    node = sibling;
  }
}

/*
** Keeps the plain text of cell (row, column)'s tree, laid out already (so
** that no later layout changes it), when it fits a kept text; else none.
*/
void KeepCellText(TableKindData* d, int32_t row, int32_t column) {
  ForgetCellText(d, row, column);
  const int64_t index = column + static_cast<int64_t>(row) * d->columns;
  const MarkupNode* tree = d->cells[index].tree;
  if (!tree || !CellTextRoom(d, row)) return;
  CellText& kept = d->texts[index];
  int32_t n = RowsAndRunsText(tree, kept.text, kCellTextBytes);
  if (n < 0) {
    WriteOptions options{};
    options.flags = kWritePlainText;
    const size_t written = WriteMarkup(tree, std::span<char>(kept.text, kCellTextBytes), &options);
    n = written <= kCellTextBytes ? static_cast<int32_t>(written) : -1;
  }
  if (n >= 0) kept.length = static_cast<uint8_t>(n + 1);
}

/* Whether row is the tracking row of a table that tracks its last row (its texts change every frame). */
bool IsTrackingRow(const TableKindData* d, int32_t row) { return d->tracksLastRow && row == d->rowsInUse - 1; }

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
  if (IsTrackingRow(d, row)) {
    ForgetCellText(d, row, column);
  } else {
    KeepCellText(d, row, column);
  }
  const int32_t newWidth = CellWidth(tree), newHeight = CellHeight(tree);
  UpdateLine(&TableCellAt(d, 0, column)->size, &d->columnSum, oldWidth, newWidth,
             [&] { return ColumnWidth(d, column); });
  UpdateLine(&TableCellAt(d, row, 0)->size, &d->rowSum, oldHeight, newHeight, [&] { return RowHeight(d, row); });
  StoreSize(d);
  return true;
}

void EmptyTableCell(TableKindData* d, int32_t row, int32_t column) {
  TableCell* cell = TableCellAt(d, row, column);
  if (!cell) return;
  FreeMarkupNode(cell->tree);
  cell->tree = nullptr;
  ForgetCellText(d, row, column);
}

void KeepTableRowTexts(TableKindData* d, int32_t row) {
  if (!d || !d->cells || row < 1 || row >= d->rowsInUse || IsTrackingRow(d, row)) return;
  for (int32_t c = 1; c < d->columns; ++c) KeepCellText(d, row, c);
}

void FreeCellTexts(TableKindData* d) {
  EngineFree(d->texts);
  d->texts = nullptr;
  d->textRows = 0;
}

void FreeTableRows(TableKindData* d, int32_t first, int32_t last) {
  if (!d || !d->cells) return;
  last = std::min(last, d->rowsAllocated);
  for (int32_t r = std::max(first, 0); r < last; ++r) {
    for (int32_t c = 0; c < d->columns; ++c) EmptyTableCell(d, r, c);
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
      if (IsTrackingRow(d, r)) {
        ForgetCellText(d, r, c);
      } else {
        KeepCellText(d, r, c);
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
