// The layout of a table's cells: each cell's extent is its text's laid-out
// size plus the cell paddings, a row is as high as its highest cell and a
// column as wide as its widest; the table is three gaps plus every row (and
// column) and its gap, at most 30000 high. Setting a cell lays out only the
// row and the column it can change.
#pragma once

#include <cstdint>

struct MarkupNode;
struct SketchObject;
struct TableKindData;
struct TextContext;
struct TextStyle;

inline constexpr int32_t kTableHeightLimit = 30000;

/*
** Puts the tree (owned from now on; null empties the cell) into cell (row,
** column), lays it out in the table's style, keeps its plain text when it is
** short (not in the tracking row of a table that tracks its last row) and
** updates the row's height, the column's width and the table's size. False
** for a cell outside the table (the tree is freed).
*/
bool SetTableCell(SketchObject* table, int32_t row, int32_t column, MarkupNode* tree);

/* Frees the tree of cell (row, column) and empties the cell (its kept text with it). */
void EmptyTableCell(TableKindData* data, int32_t row, int32_t column);

/*
** Keeps the plain texts of the row's cells (not kept while it was the
** tracking row, whose texts change every frame); nothing for the tracking
** row itself.
*/
void KeepTableRowTexts(TableKindData* data, int32_t row);

/* Frees the kept texts of the cells (they are kept again as the cells are set or laid out). */
void FreeCellTexts(TableKindData* data);

/* Frees the trees of rows first to last - 1 (the sizes are not laid out again). */
void FreeTableRows(TableKindData* data, int32_t first, int32_t last);

/* Row heights, column widths and the table's size again from the cells' laid-out texts. */
void RecomputeTableSizes(SketchObject* table);

/*
** The sizes after row became the last row in use (its cells laid out
** already, usually empty): its height, the columns it widens and the
** table's size, as RecomputeTableSizes gives them, without walking the
** other rows.
*/
void AddTableRowSizes(SketchObject* table, int32_t row);

/* Lays every cell's text out again in the table's style, then the sizes. */
void RelayoutTableCells(SketchObject* table);

/* The table's bounds: its top-left corner and its laid-out size. */
void UpdateTableBounds(SketchObject* table);

/*
** The dimmed colour of a table's tracking row and grid: ends the context's
** text pen, sets the style's colour halfway to the page's window colour
** (each channel the integer average), selects the style's font and colour
** and begins a new text pen.
*/
void BlendTextColorWithBackground(TextContext* context);

/* The style a table's cells are laid out in: its appearance style. */
TextStyle* TableTextStyle(SketchObject* table);

/* Copies the style into the appearance style and lays the table out again, redrawn. */
void SetTableTextStyle(SketchObject* table, const TextStyle* style);
