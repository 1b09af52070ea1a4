// The Iterate dialog's mapping grid: the cells' texts, their layout with the
// dialog's metrics, painting through the window side's cell painter, and
// the hit test that makes a cell current.
#include <algorithm>
#include <string>

#include "core/base/string_lists.h"
#include "core/base/text_style.h"
#include "core/model/sketch_object.h"
#include "kinds/iteration/iterate_command.h"
#include "kinds/iteration/iteration_internal.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/label_composer.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int kTemplateList = 17;
constexpr int32_t kColumnGap = 10, kRowGap = 6;
constexpr int32_t kFrameWidth = 5, kFrameAscent = 3, kFrameDescent = 2;  // an editable cell's frame
constexpr int32_t kWidestCell = 75, kHighestCell = 30;

// Cell texts (string list 17).
enum GridText : int32_t {
  kTextPreImage = 42,
  kTextTo = 43,
  kTextMapOne = 44,      // the grouped column of five maps
  kTextMapsFromOne = 45, // of more: "Maps #1-%"
  kTextFirstImage = 46,  // the column of a single map
  kTextMapNumber = 47,   // "Map #%"
  kTextArrow = 48,
  kTextGrouped = 49,
  kTextUnassigned = 50,
};

// One painter serves all grids. While it is null, cells are drawn as text alone.
GridCellPainter g_painter = nullptr;

// Cells lie row by row, kMappingCellColumns to a row. Grid rows and columns count from 1: row 0
// keeps each column's width and column 0 each row's ascent and descent. The index is not checked,
// so callers test s->cells and keep within the grid.
MappingCell& CellAt(IterateCommandState* s, int32_t row, int32_t column) {
  return s->cells[static_cast<size_t>(row) * kMappingCellColumns + static_cast<size_t>(column)];
}

// The heading row and one row for each pre-image.
int32_t GridRows(const IterateCommandState* s) { return s->preImageCount + 1; }

/* The map a grid column shows: its number, -1 for the grouped column, 0 for columns 1 and 2. */
int32_t MapOfColumn(const IterateCommandState* s, int32_t column) {
  if (column < 3 || column > s->columns) return 0;
  if (s->mapCount > kMappingShownMaps && column == kMappingGridColumns) return -1;
  // The newest map comes first: with mapCount 2, column 3 shows map 2 and column 4 map 1.
  const int32_t map = s->mapCount - column + 3;
  return map >= 1 ? map : 0;
}

// The heading row, the first two columns and the grouped column (map -1) take no assignment.
bool Editable(const IterateCommandState* s, int32_t row, int32_t column) {
  return row >= 2 && MapOfColumn(s, column) > 0;
}

// Placeholder callback of the parser: options->user points to the number that replaces the
// template's "%".
int32_t FillNumber(MarkupNode** out, const char*, int32_t, MarkupNode* parent, const ParseOptions* options) {
  const auto* number = static_cast<const int32_t*>(options->user);
  return EmitPlaceholderNode(NewTextRun(std::to_string(*number)), parent, out);
}

MarkupNode* FromTemplate(int32_t item, int32_t number = 0) {
  ParseOptions options{};
  options.placeholder = FillNumber;
  // Points at this call's own parameter, so the options must not be used after ParseMarkup
  // returns.
  options.user = &number;
  MarkupNode* root = nullptr;
  const int32_t r = ParseMarkup(&root, ListString(kTemplateList, item), &options);
  return r == kParseOk || r == kParseRecovered ? root : nullptr;
}

// A missing object gives a null text, which measuring and drawing both accept as an empty cell.
MarkupNode* NameOf(SketchObject* o) { return o ? ComposeObjectText(o, nullptr, -1, false) : nullptr; }

/* The text of grid cell (row, column), 1-based; the caller frees it. */
MarkupNode* CellText(IterateCommandState* s, int32_t row, int32_t column) {
  const int32_t map = MapOfColumn(s, column);
  if (row == 1) {
    if (column == 1) return FromTemplate(kTextPreImage);
    if (column == 2) return FromTemplate(kTextTo);
    // The grouped column stands for the oldest maps, 1 to mapCount - kMappingShownMaps. When that
    // is a single map, a text without a number is used.
    if (map < 0) return s->mapCount == kMappingShownMaps + 1 ? FromTemplate(kTextMapOne)
                                                             : FromTemplate(kTextMapsFromOne, s->mapCount - kMappingShownMaps);
    return s->mapCount == 1 ? FromTemplate(kTextFirstImage) : FromTemplate(kTextMapNumber, map);
  }
  // Row 2 shows pre-image 0, hence row - 2 here and wherever a grid row becomes a pre-image index.
  if (column == 1) return NameOf(PreImageOf(*s, row - 2));
  if (column == 2) return FromTemplate(kTextArrow);
  if (map < 0) return FromTemplate(kTextGrouped);
  SketchObject* image = MapImageOf(*s, map, row - 2);
  return image ? NameOf(image) : FromTemplate(kTextUnassigned);
}

TextStyle CellStyle(const IterateCommandState* s, int32_t sizeState) {
  TextStyle style{};
  style.font = static_cast<int16_t>(s->metrics[0]);
  // A clipped cell also takes the smaller size, because only kCellNormalSize selects metrics[1].
  style.size = static_cast<int16_t>(sizeState == kCellNormalSize ? s->metrics[1] : s->metrics[2]);
  style.bold = style.italic = style.underline = style.overbar = style.width = kStylePlain;
  return style;
}

/* Measures a cell's text in the size of the state; an editable cell with room for its frame. */
void MeasureIn(IterateCommandState* s, MarkupNode* text, TextPort* port, bool editable, int32_t sizeState,
               MappingCell* cell) {
  const TextContext context = {port, CellStyle(s, sizeState), 0, 0};
  // MeasureCell may measure the same tree twice in different sizes, so it is marked dirty before
  // each pass.
  MarkNodeDirty(text);
  MeasureMarkup(text, &context);
  cell->width = text->width + (editable ? kFrameWidth : 0);
  cell->ascent = text->ascent + (editable ? kFrameAscent : 0);
  cell->descent = text->descent + (editable ? kFrameDescent : 0);
  cell->sizeState = sizeState;
}

// The limits include the frame, and a value equal to its limit still fits. Ascent and descent are
// tested separately, so a cell may be up to 60 high.
bool TooLarge(const MappingCell& c) {
  return c.width > kWidestCell || c.ascent > kHighestCell || c.descent > kHighestCell;
}

void MeasureCell(IterateCommandState* s, int32_t row, int32_t column, TextPort* port) {
  MappingCell& cell = CellAt(s, row, column);
  const bool editable = Editable(s, row, column);
  // The record is valid even when there is no text, so an empty cell is not measured again at each
  // layout. An editable one keeps its frame's room: width 5, ascent 3, descent 2.
  cell = {1, editable ? kFrameAscent : 0, editable ? kFrameDescent : 0, editable ? kFrameWidth : 0, kCellNormalSize};
  MarkupNode* text = CellText(s, row, column);
  if (!text) return;
  MeasureIn(s, text, port, editable, kCellNormalSize, &cell);
  // Tries the normal size, then the smaller one, then cuts the record to the limits. An editable
  // text 85 wide makes a cell of 90; if the smaller size brings it to 62 that is kept, but at 80
  // the cell becomes 75 wide and kCellClipped.
  if (TooLarge(cell)) MeasureIn(s, text, port, editable, kCellSmallerSize, &cell);
  if (TooLarge(cell)) {
    cell.width = std::min(cell.width, kWidestCell);
    cell.ascent = std::min(cell.ascent, kHighestCell);
    cell.descent = std::min(cell.descent, kHighestCell);
    cell.sizeState = kCellClipped;
  }
  FreeMarkupNode(text);
}

/* Measures the cells marked for it and sums the rows and columns. */
void Layout(IterateCommandState* s, TextPort* port) {
  const int32_t rows = GridRows(s);
  // Column widths are built up as maxima, so they restart at 0; otherwise a column could never
  // become narrower.
  for (int32_t c = 0; c <= s->columns; ++c) CellAt(s, 0, c) = {1, 0, 0, 0, 0};
  s->width = s->height = 0;
  for (int32_t r = 1; r <= rows; ++r) {
    MappingCell& record = CellAt(s, r, 0);
    record = {1, 0, 0, 0, 0};
    for (int32_t c = 1; c <= s->columns; ++c) {
      // Only invalid cells are measured, but the row and column records are rebuilt from all cells
      // each time.
      if (!CellAt(s, r, c).valid) MeasureCell(s, r, c, port);
      const MappingCell& cell = CellAt(s, r, c);
      // Ascent and descent are maximised apart because a row shares one baseline: cells of 12 over
      // 3 and 9 over 5 need 12 + 5 = 17, not 15.
      record.ascent = std::max(record.ascent, cell.ascent);
      record.descent = std::max(record.descent, cell.descent);
      MappingCell& columnRecord = CellAt(s, 0, c);
      columnRecord.width = std::max(columnRecord.width, cell.width);
    }
    // Gaps fall only between rows: three rows of 17 make 17 + 23 + 23 = 63.
    s->height += record.ascent + record.descent + (r > 1 ? kRowGap : 0);
  }
  for (int32_t c = 1; c <= s->columns; ++c) s->width += CellAt(s, 0, c).width + (c > 1 ? kColumnGap : 0);
  s->layoutValid = 1;
}

// What a cell's contents are drawn with.
struct CellContents {
  IterateCommandState* state;
  int32_t row, column;
  int32_t left, columnWidth, baseline;
};

// Runs from the painter or directly; data must be a CellContents, which lives only as long as the
// DrawIterationMapping call that filled it.
void DrawCellContents(TextPort* port, void* data) {
  const auto* c = static_cast<const CellContents*>(data);
  const MappingCell& cell = CellAt(c->state, c->row, c->column);
  MarkupNode* text = CellText(c->state, c->row, c->column);
  if (!text) return;
  const TextContext measure = {port, CellStyle(c->state, cell.sizeState), 0, 0};
  // The text is built anew for each drawing, so it is measured again for its width, in the size
  // the layout chose.
  MeasureMarkup(text, &measure);
  // Centres the text in the column. A clipped text can be wider than its column: 85 in 75 gives an
  // offset of -5, so it overhangs both sides.
  const TextContext context = {port, measure.style, c->left + (c->columnWidth - text->width) / 2, c->baseline};
  DrawMarkup(text, &context);
  FreeMarkupNode(text);
}

}  // namespace

// --- Shared inside the iteration room ----------------------------------------------------

void InvalidateMappingCell(IterateCommandState* s, int32_t map, int32_t row) {
  if (!s->cells) return;
  // The inverse of MapOfColumn's newest-first order; row is a pre-image index from 0. A map
  // without a column of its own may mark no cell, but the layout is dropped all the same.
  const int32_t column = s->mapCount - map + 3;
  if (column >= 3 && column <= kMappingGridColumns && row >= 0 && row < s->preImageCount) {
    CellAt(s, row + 2, column).valid = 0;
  }
  s->layoutValid = 0;
}

void InvalidateMappingCells(IterateCommandState* s) {
  if (!s->cells) return;
  for (int32_t r = 0; r <= GridRows(s); ++r) {
    // Goes through all stored columns, not just the s->columns in use, so that columns shown later
    // are measured afresh.
    for (int32_t c = 0; c < kMappingCellColumns; ++c) CellAt(s, r, c).valid = 0;
  }
  s->layoutValid = 0;
}

// --- Public entries ----------------------------------------------------------------------

void LayoutIterationMapping(FieldRecord* fields, TextPort* port, int32_t font, int32_t size, int32_t smallerSize,
                            int32_t* width, int32_t* height) {
  IterateCommandState* s = StateOf(fields);
  *width = *height = 0;
  if (!s || !s->cells || !port) return;
  // Every cell's size depends on the font and both sizes, so a change in one of them discards all
  // measurements.
  if (s->metrics[0] != font || s->metrics[1] != size || s->metrics[2] != smallerSize) {
    s->metrics[0] = font;
    s->metrics[1] = size;
    s->metrics[2] = smallerSize;
    InvalidateMappingCells(s);
  }
  Layout(s, port);
  *width = s->width;
  *height = s->height;
}

void DrawIterationMapping(FieldRecord* fields, TextPort* port, int32_t x, int32_t y) {
  IterateCommandState* s = StateOf(fields);
  if (!s || !s->cells || !port) return;
  // Cells may have been invalidated since the last layout; drawing from old records would misplace
  // their contents.
  if (!s->layoutValid) Layout(s, port);
  int32_t top = y;
  for (int32_t r = 1; r <= GridRows(s); ++r) {
    const MappingCell& record = CellAt(s, r, 0);
    const int32_t height = record.ascent + record.descent;
    int32_t left = x;
    for (int32_t c = 1; c <= s->columns; ++c) {
      const int32_t width = CellAt(s, 0, c).width;
      const bool editable = Editable(s, r, c);
      const bool current =
          editable && s->currentCell && MapOfColumn(s, c) == s->currentMap && r - 2 == s->currentRow;
      CellContents contents{s, r, c, left, width, top + record.ascent};
      const TextRect cell = {left, top, left + width, top + height};
      if (g_painter) {
        // The painter gets the contents as a callback, so it decides when the text is drawn
        // relative to its own painting of the cell.
        g_painter(port, &cell, editable ? 1 : 0, current ? 1 : 0, DrawCellContents, &contents);
      } else {
        DrawCellContents(port, &contents);
      }
      left += width + kColumnGap;
    }
    top += height + kRowGap;
  }
}

int32_t HitIterationMappingCell(FieldRecord* fields, TextPoint point, bool makeCurrent, int32_t x, int32_t y) {
  // The layout last made (cells changed since keep their places until the next paint lays them out).
  IterateCommandState* s = StateOf(fields);
  // A normal size of 0 is taken to mean that no layout has been made, so no point can hit.
  if (!s || !s->cells || s->metrics[1] == 0) return 0;
  int32_t row = 0, column = 0;
  for (int32_t r = 1, top = y; r <= GridRows(s) && !row; ++r) {
    const int32_t height = CellAt(s, r, 0).ascent + CellAt(s, r, 0).descent;
    // The lower edge is excluded and gaps hit nothing: with y 0 and a first row 17 high, 0 to 16
    // hit it, 17 to 22 miss, and row 2 starts at 23.
    if (point.y >= top && point.y < top + height) row = r;
    top += height + kRowGap;
  }
  for (int32_t c = 1, left = x; c <= s->columns && !column; ++c) {
    const int32_t width = CellAt(s, 0, c).width;
    if (point.x >= left && point.x < left + width) column = c;
    left += width + kColumnGap;
  }
  if (!row || !column || !Editable(s, row, column)) return 0;
  if (!makeCurrent) return 1;
  const int32_t map = MapOfColumn(s, column);
  // With makeCurrent the result means that the current cell changed, so a hit on the cell already
  // current returns 0; without it, any editable cell returns 1.
  if (s->currentCell && map == s->currentMap && row - 2 == s->currentRow) return 0;
  s->currentMap = map;
  s->currentRow = row - 2;
  s->currentCell = 1;
  s->statusChanged = 1;
  // Called once the state names the new cell.
  SelectCurrentPreImage(*s);
  return 1;
}

// Returns the old painter so that a caller can put it back.
GridCellPainter SetGridCellPainter(GridCellPainter painter) {
  GridCellPainter previous = g_painter;
  g_painter = painter;
  return previous;
}
