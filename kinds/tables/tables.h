// Tables (object kind 17): the table of values (construction 91, type 66),
// whose parents are the values it tabulates, and the iteration table (92,
// type 67), whose parents are an iteration rule and its values, one row per
// iteration step. A table of values keeps a heading row and entry rows; its
// last row may track the current values, and entries are added once, or
// repeatedly on a deadline as the values change.
//
// The kind's table entries (init, free, the stored record, scaled drawing,
// text operations) and the computes of both constructions are installed by
// InstallTableKind and reached only through the tables.
#pragma once

#include <cstdint>

#include "kinds/data/table_kind_data.h"

struct MarkupNode;
struct SketchObject;

inline constexpr int32_t kTableFirstEntryRow = 2;
inline constexpr int32_t kIterationTableRowLimit = 23;  // steps 0-18, the ellipsis row 21, the last step 22
inline constexpr int32_t kIterationEllipsisRow = 21;
inline constexpr int32_t kIterationLastRow = 22;
inline constexpr int32_t kTableRowGrowth = 10;  // the least a full table grows by (by half when larger)
inline constexpr int32_t kDefaultAutoAddInterval = 1000;  // milliseconds

/* The table's kind data, or null for any other object. */
TableKindData* TableDataOf(SketchObject* table);
const TableKindData* TableDataOf(const SketchObject* table);

/* Grows a table's cell array to the rows (zero-filled); false, with the array as it was, when memory is short. */
bool GrowTableRows(TableKindData* table, int32_t rows);

/* The cell of a table object (null outside its cells). */
TableCell* TableCellAt(SketchObject* table, int32_t row, int32_t column);

/* Whether an object can make a column: a measurement, an analytic measurement or merged text with a value interface. */
bool TableColumnTabulatable(const SketchObject* object);

/*
** The text an object shows in a cell: for a defined object whose kind has
** a value interface, a copy of its value's formatted text (the number with
** its unit); otherwise null. The caller owns the tree.
*/
MarkupNode* ValueText(SketchObject* object);

/*
** The heading of a column: "n" for the step column of an iteration table;
** else the name of the column's parent (a merged text of one measurement
** stands for that measurement, an analytic measurement that is no function
** for its first parent). An iteration table's heading "0" or "1" becomes
** "n" or "n+1". The caller owns the tree; null when memory is short.
*/
MarkupNode* ColumnHeading(SketchObject* table, int32_t column);

/* Fills every empty heading cell; whether any changed. */
bool FillTableHeadings(SketchObject* table);

/*
** One more entry row, the allocation grown by 10 rows when needed, filled
** with the current values (the table recomputed with its last row
** tracking). False, with the rows as they were, when memory is short.
*/
bool AddTableRow(SketchObject* table);

/* Adds an entry now (Add Table Data, '+', a double click); alert 100 when memory is short. */
void AppendTableEntry(SketchObject* table);

/* Whether the table has more than one entry (more than three rows in use). */
bool TableCanRemoveEntry(const SketchObject* table);

/*
** Removes the last entry, only with more than one: a tracking table loses
** its last two rows and gets its tracking row back, another its last row.
*/
void RemoveLastTableEntry(SketchObject* table);

/*
** Removes every entry but one; a table that does not track loses that one
** too, so only its heading row is left.
*/
void RemoveAllTableEntries(SketchObject* table);

/* Sets whether the last row tracks the values (the Table property page) and recomputes the table. */
void SetTableTracksLastRow(SketchObject* table, bool tracks);

/*
** Adds entries repeatedly: count entries (2 to 25) at the interval in
** milliseconds (at least 1), one each time a value changes once the
** interval has passed.
*/
void StartRepeatedTableEntries(SketchObject* table, int32_t count, int32_t intervalMs);

/*
** The iteration table for s steps (the image count plus one): rows
** min(s + 2, 23), the entry rows emptied, the step count stored. False when
** memory is short.
*/
bool ResizeIterationTable(SketchObject* table, int32_t steps);

/*
** Writes step n of an iteration table at its level: row n + 2 gets the
** level ("%i") in the step column and the value texts of the values; once
** past the rows, row 21 shows "..." in every column and the last step goes
** to row 22.
*/
void FillIterationTableRow(SketchObject* table, int32_t step, int32_t level);

/* Fills the table kind's entries and the computes of constructions 91 and 92; idempotent. */
void InstallTableKind();
