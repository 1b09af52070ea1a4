// The kind data of tables (kind 17) as the table renderer reads it: the
// cell array with its row and column counts, whose first row holds the
// column widths and whose first column holds the row heights (each in the
// cell's second word), the cells' laid-out text trees, and whether a table
// of values shows a tracking last row.
//
// Least form: the table kind that owns, fills and streams this record is
// not built yet; until it is, no table is created and only the renderer's
// tests fill one.
#pragma once

#include <cstdint>

struct MarkupNode;
struct SketchObject;

// A cell: its text tree (owned, or null), then in column 0 the row's height
// and in row 0 the column's width.
struct TableCell {
  MarkupNode* tree;
  int32_t size;
  int32_t reserved;
};

struct TableKindData {
  int32_t rowsInUse;        // counting the sizes row and the heading row
  int32_t rowsAllocated;
  int32_t columns;          // counting the sizes column
  int32_t lastRowTracks;    // the last row follows the current values
  TableCell* cells;         // rowsAllocated x columns, row by row
  int32_t width, height;    // of the whole table
};

/* Cell (row, column) of the table's array; null outside it. */
inline TableCell* TableCellAt(TableKindData* table, int32_t row, int32_t column) {
  if (!table || !table->cells || row < 0 || column < 0 || row >= table->rowsAllocated || column >= table->columns) {
    return nullptr;
  }
  return table->cells + static_cast<int64_t>(row) * table->columns + column;
}
