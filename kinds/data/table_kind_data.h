// The kind data of tables (kind 17): a grid of formatted-text cells, one
// column per tabulated value, a heading row and entry rows. The tables' own
// code (kinds/tables/) keeps it; the table renderer reads the cells and the
// sizes laid out in row 0 and column 0.
//
// Cell (r, c) is at index c + r x columns. Row 0 and column 0 hold no text:
// the cells of column 0 keep their row's height, those of row 0 their
// column's width. Row 1 holds the headings; rows 2 and beyond are entries.
// An iteration table keeps step s in row 2 + s, with at most 23 rows.
//
// A live table keeps, beside the cell array, the plain text of each cell
// whose text is short, as it was when the cell's tree was last laid out:
// the clipboard text and Plot Table Data read those 16 bytes instead of
// walking the tree (a value's tree is some 440 bytes of nodes for a dozen
// bytes of text). A cell whose text is not kept (too long, or the block of
// kept texts could not be had) is read from its tree. Records being read
// or copied keep none.
#pragma once

#include <cstdint>
#include <string_view>

struct MarkupNode;

struct TableCell {
  MarkupNode* tree;  // the cell's text, owned; null for an empty cell
  int32_t size;      // column 0: the row's height; row 0: the column's width
  int32_t counter;   // heading cells of a table of values: the value's change counter at its last entry
};
static_assert(sizeof(TableCell) == 16, "a cell is 16 bytes");

inline constexpr int32_t kCellTextBytes = 15;

// A cell's kept plain text.
struct CellText {
  uint8_t length;              // 0: none kept; else the text's length plus one
  char text[kCellTextBytes];   // no NUL
};
static_assert(sizeof(CellText) == 16, "four kept texts to a cache line");

struct TableKindData {
  int32_t rowsInUse;         // counting the record row and the heading row
  int32_t rowsAllocated;
  int32_t columns;           // counting the record column
  int32_t tracksLastRow;     // 1: the last row always shows the current values
  TableCell* cells;          // rowsAllocated x columns, owned
  int32_t width, height;     // of the whole table, laid out
  uint32_t autoAddDeadline;  // when the next entry is due while entries are added repeatedly
  int32_t autoAddRemaining;  // entries still to add repeatedly
  int32_t autoAddInterval;   // milliseconds between them
  int32_t iterationSteps;    // iteration tables: the image count plus one
  int64_t rowSum;            // the sum of (row height + gap) over rows 1 and up, as laid out
  int64_t columnSum;         // the sum of (column width + gap) over columns 1 and up
  int32_t left, top;         // a creation record's corner (a live table's corner is its bounds')
  CellText* texts;           // textRows x columns, owned, indexed as the cells; null for none
  int32_t textRows;
};

/* The cell at (row, column), or null outside the allocated cells. */
inline TableCell* TableCellAt(TableKindData* table, int32_t row, int32_t column) {
  if (!table || !table->cells || row < 0 || column < 0 || row >= table->rowsAllocated ||
      column >= table->columns) {
    return nullptr;
  }
  return &table->cells[column + static_cast<int64_t>(row) * table->columns];
}
inline const TableCell* TableCellAt(const TableKindData* table, int32_t row, int32_t column) {
  return TableCellAt(const_cast<TableKindData*>(table), row, column);
}

/* Whether the cell of index column + row x columns keeps its plain text (its tree is not read). */
inline bool CellTextKept(const TableKindData* table, int64_t index) {
  return index < static_cast<int64_t>(table->textRows) * table->columns && table->texts[index].length != 0;
}

/* Whether cell (row, column), which has a tree, keeps that tree's plain text, and the text. */
inline bool KeptCellText(const TableKindData* table, int32_t row, int32_t column, std::string_view* text) {
  const TableCell* cell = TableCellAt(table, row, column);
  const int64_t index = column + static_cast<int64_t>(row) * table->columns;
  if (!cell || !cell->tree || !CellTextKept(table, index)) return false;
  const CellText& kept = table->texts[index];
  *text = std::string_view(kept.text, kept.length - 1u);
  return true;
}
