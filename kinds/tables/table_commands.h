// The Table commands: Add Table Data (handler 61, dialog kind 14), Remove
// Table Data (62, dialog 15) and Plot Table Data (63, dialog 16), the table
// as delimited text for the clipboard, and what the Plot Table Data
// dialog shows of the table's columns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/services/field_record.h"

struct MarkupNode;
struct SketchObject;

enum TableCommandHandler : int32_t {
  kHandlerAddTableData = 61,
  kHandlerRemoveTableData = 62,
  kHandlerPlotTableData = 63,
};

// Add Table Data's records.
enum AddTableRecord : int32_t {
  kAddTableChoice = 0,    // 0 one entry now, 1 entries repeatedly as the values change
  kAddTableCount = 1,     // entries to add repeatedly (2 to 25)
  kAddTableSeconds = 2,   // seconds between them
  kAddTableRecordCount = 3,
};
// Remove Table Data's record: 0 the last entry, 1 all of them.
enum RemoveTableRecord : int32_t {
  kRemoveTableChoice = 0,
  kRemoveTableRecordCount = 1,
};
// Plot Table Data's records.
enum PlotTableRecord : int32_t {
  kPlotTableX = 0,      // the column choice n (column n - 1) of x or r; its maximum the highest choice
  kPlotTableY = 1,      // of y or theta
  kPlotTableForm = 2,   // 0 rectangular, 1 polar
  kPlotTableTable = 3,  // the table (engine data for the column items)
  kPlotTableRecordCount = 4,
};

struct AddTableFields {
  FieldRecord items[kAddTableRecordCount];
};
struct RemoveTableFields {
  FieldRecord items[kRemoveTableRecordCount];
};
struct PlotTableFields {
  FieldRecord items[kPlotTableRecordCount];
};

/*
** The number a cell's plain text begins with: its leading run of the
** characters "01234567890.-^,*+e" evaluated as a typed number. False for
** a text that does not begin with one of them or whose run is no number.
*/
bool TableTextNumber(const char* text, size_t length, double* value);

/*
** The table as text: from the heading row (or the first entry), columns 1
** and up, each cell's plain text ("..." for one longer than 511
** characters), entries cut after their leading numeric run unless whole
** texts are asked (headings never), cells separated by the separator and
** each row followed by the row end. An engine block the caller frees, with
** its length in *length (a NUL follows); null when memory is short.
*/
char* TableToText(SketchObject* table, bool withHeadings, bool wholeTexts, const char* separator,
                  const char* rowEnd, size_t* length);

/* The sample of the chosen pair "(x heading, y heading)" for the Plot Table Data dialog; null on failure. */
MarkupNode* CoordinatePairMarkup(SketchObject* table, int32_t xChoice, int32_t yChoice);

/* A column choice n (2 or more): a copy of column n - 1's heading and whether it can be plotted; null for none. */
MarkupNode* PlotTableColumnChoice(SketchObject* table, int32_t choice, bool* plottable);

/* Add Table Data on the most recently selected table. */
int32_t AddTableEntry(uint32_t parameter);

/* Remove Table Data on the most recently selected table. */
int32_t RemoveTableEntries(uint32_t parameter);

/*
** Plot Table Data on the most recently selected table: a plotted point
** (71, or 72 in the polar form) per entry whose two chosen cells are
** numbers, on the marked system (or a new one as large as the values), as
** one construction step; alert 413 when no column or no entry can be
** plotted.
*/
int32_t PlotTableData(uint32_t parameter);

/* Registers handlers 61 to 63. */
void InstallTableCommands();
