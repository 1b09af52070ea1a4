// Tables (kind 17): their kind data's life, the computes of tables of
// values (91) and iteration tables (92), adding and removing entries, and
// the kind's table entries.
#include "kinds/tables/tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/base/string_lists.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/text_object_ops.h"
#include "core/model/type_hierarchy.h"
#include "core/services/command_refresh.h"
#include "core/services/deadlines.h"
#include "core/services/display_metrics.h"
#include "core/services/engine_alerts.h"
#include "core/services/output_state.h"
#include "kinds/data/kind_access.h"
#include "text/merged/merged_text.h"
#include "kinds/tables/table_layout.h"
#include "kinds/tables/table_stream.h"
#include "text/editing/merge_interface.h"
#include "text/labels/label_composer.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int32_t kTypeAnalytic = 21, kTypeValue = 28, kTypeFunction = 54, kTypeMergedText = 56;
constexpr int32_t kStepHeadingList = 3, kStepHeadingItem = 21;  // "n"
constexpr int32_t kEllipsisItem = 29;                          // "..."
constexpr int32_t kDefaultRowsAllocated = 10;
constexpr int32_t kMinRepeatedEntries = 2, kMaxRepeatedEntries = 25;
constexpr int32_t kGroupProgramRows = 1;  // Add and Remove Table Data follow the entry count

bool IsValuesTable(const SketchObject* t) { return t->constructionCode == kCodeTable; }

/* The parent a column shows: column c of a table of values shows parent c - 1, as does column c >= 2 of an iteration table. */
SketchObject* ColumnParent(const SketchObject* table, int32_t column) {
  if (column < 1 || (!IsValuesTable(table) && column < 2)) return nullptr;
  return ParentAt(table, static_cast<uint16_t>(column - 1));
}

bool GrowRows(TableKindData* d, int32_t rows) { return GrowTableRows(d, rows); }

/*
** The rows a full table of rows rows grows to for one more entry: by half
** (at least kTableRowGrowth), so that a table given n entries one at a time
** moves its cells O(n) times in all, not n / 10 times each; at most the
** largest row count.
*/
int32_t GrownRowCount(int32_t rows) {
  const int64_t grown = static_cast<int64_t>(rows) + std::max<int64_t>(kTableRowGrowth, rows / 2);
  return static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX));
}

}  // namespace

bool GrowTableRows(TableKindData* d, int32_t rows) {
  if (rows <= d->rowsAllocated) return true;
  const size_t bytes = static_cast<size_t>(rows) * static_cast<size_t>(d->columns) * sizeof(TableCell);
  const size_t before = static_cast<size_t>(d->rowsAllocated) * static_cast<size_t>(d->columns) * sizeof(TableCell);
  TableCell* cells = d->cells;
  if (!cells) {
    cells = static_cast<TableCell*>(EngineAlloc(bytes, kAllocZeroFill));
    if (!cells) return false;
  } else {
    if (!EngineReallocT(&cells, bytes, true)) return false;
    std::memset(reinterpret_cast<uint8_t*>(cells) + before, 0, bytes - before);
  }
  d->cells = cells;
  d->rowsAllocated = rows;
  return true;
}

namespace {

/* Frees a record's cells and their trees. */
void FreeCells(TableKindData* d) {
  if (!d) return;
  FreeTableRows(d, 0, d->rowsAllocated);
  EngineFree(d->cells);
  d->cells = nullptr;
  d->rowsAllocated = d->rowsInUse = 0;
  FreeCellTexts(d);
}

/* Empties the heading cells (so they are built again for the parents). */
void ClearHeadings(TableKindData* d) {
  if (d->rowsAllocated < 2) return;
  for (int32_t c = 0; c < d->columns; ++c) {
    EmptyTableCell(d, 1, c);
    TableCellAt(d, 1, c)->counter = 0;
  }
}

/* A tracking table of values always has its tracking row. */
void KeepTrackingRow(const SketchObject* table, TableKindData* d) {
  if (IsValuesTable(table) && d->tracksLastRow && d->rowsInUse <= kTableFirstEntryRow &&
      GrowRows(d, kTableFirstEntryRow + 1)) {
    d->rowsInUse = kTableFirstEntryRow + 1;
  }
}

/*
** The table takes the cells of a record read from a stream: only when they
** have a column for each parent (false otherwise, the record's cells freed).
** While a tool is applied or objects are pasted the headings are built
** again for the new parents.
*/
bool TakeStoredCells(SketchObject* table, TableKindData* d, TableKindData* stored) {
  const int32_t columns = static_cast<int32_t>(ListCount(table->parents)) + 1;
  if (stored->cells && stored->columns != columns) {
    FreeCells(stored);
    return false;
  }
  if (stored->cells) {
    FreeCells(d);
    d->cells = stored->cells;
    d->rowsAllocated = stored->rowsAllocated;
    d->rowsInUse = stored->rowsInUse;
    d->columns = stored->columns;
    stored->cells = nullptr;
    stored->rowsAllocated = stored->rowsInUse = 0;
  }
  d->tracksLastRow = stored->tracksLastRow ? 1 : 0;
  const Sketch* page = CurrentPage();
  const bool newParents = page && (page->creationContext == kCreateApplyingTool || page->creationContext == kCreatePasting);
  if (newParents) {
    ClearHeadings(d);
    const PointD at = PlaceNewObject(kKindTable);
    table->bounds.left = table->bounds.right = static_cast<int16_t>(at.x);
    table->bounds.top = table->bounds.bottom = static_cast<int16_t>(at.y);
  } else {
    table->bounds.left = table->bounds.right = static_cast<int16_t>(stored->left);
    table->bounds.top = table->bounds.bottom = static_cast<int16_t>(stored->top);
  }
  if (!GrowRows(d, kTableFirstEntryRow)) return false;
  d->rowsInUse = std::max(d->rowsInUse, kTableFirstEntryRow);
  KeepTrackingRow(table, d);
  return true;
}

/*
** Kind-data init. Without a stored record a table of values gets 10 rows
** and a column per parent, tracking, with its heading row and an empty
** tracking row at a new place; an iteration table its rows for the step
** count. A stored record's cells are taken when they fit the parents.
** With a null table it releases a record no table took.
*/
int InitTableData(SketchObject* table, void* creationArgument) {
  auto* stored = static_cast<TableKindData*>(creationArgument);
  if (!table) {
    FreeCells(stored);
    return 1;
  }
  TableKindData* d = TableDataOf(table);
  if (!d) {
    FreeCells(stored);
    return 0;
  }
  *d = {};
  d->columns = static_cast<int32_t>(ListCount(table->parents)) + 1;
  d->autoAddInterval = kDefaultAutoAddInterval;
  if (IsValuesTable(table)) {
    d->tracksLastRow = 1;
    if (stored) {
      if (!TakeStoredCells(table, d, stored)) return 0;
    } else {
      if (!GrowRows(d, kDefaultRowsAllocated)) return 0;
      d->rowsInUse = kTableFirstEntryRow;
      KeepTrackingRow(table, d);
      const PointD at = PlaceNewObject(kKindTable);
      table->bounds = {static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), static_cast<int16_t>(at.x),
                       static_cast<int16_t>(at.y)};
    }
  } else {
    d->iterationSteps = stored && stored->iterationSteps > 0 ? stored->iterationSteps : 1;
    const int32_t rows = std::min(d->iterationSteps + kTableFirstEntryRow, kIterationTableRowLimit);
    if (stored) {
      table->bounds.left = table->bounds.right = static_cast<int16_t>(stored->left);
      table->bounds.top = table->bounds.bottom = static_cast<int16_t>(stored->top);
      FreeCells(stored);
    } else {
      const PointD at = PlaceNewObject(kKindTable);
      table->bounds = {static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), static_cast<int16_t>(at.x),
                       static_cast<int16_t>(at.y)};
    }
    d->rowsInUse = GrowRows(d, rows) ? rows : 0;
  }
  RelayoutTableCells(table);
  UpdateTableBounds(table);
  return 1;
}

void FreeTableData(SketchObject* table) { FreeCells(TableDataOf(table)); }

/*
** Fills the last row with the values that changed since their last entry
** (or whose cell is empty); when repeated adding is due and something
** changed, adds an entry instead. forceTracking fills the last row of a
** table that does not track (a new entry); suspended keeps repeated adding
** out of it.
*/
int ComputeValuesTable(SketchObject* table, bool forceTracking, bool suspended) {
  TableKindData* d = TableDataOf(table);
  if (!d || !d->cells) return table->defined = 0;
  table->defined = 1;
  const bool due = !suspended && d->autoAddRemaining > 0 && DeadlinePassed(d->autoAddDeadline);
  if (table->hidden != kShown && d->autoAddRemaining <= 0) return 1;
  FillTableHeadings(table);
  bool add = false;
  if (d->rowsInUse > kTableFirstEntryRow && (d->tracksLastRow || forceTracking || due)) {
    const int32_t last = d->rowsInUse - 1;
    for (int32_t c = 1; c < d->columns; ++c) {
      SketchObject* value = ColumnParent(table, c);
      TableCell* heading = TableCellAt(d, 1, c);
      const int32_t counter = value ? value->changeCounter : 0;
      if (counter == heading->counter && TableCellAt(d, last, c)->tree) continue;
      if (due) {
        add = true;
        break;
      }
      heading->counter = counter;
      SetTableCell(table, last, c, ValueText(value));
    }
  }
  if (add && AddTableRow(table)) {
    --d->autoAddRemaining;
    SetDeadline(&d->autoAddDeadline, static_cast<uint32_t>(d->autoAddInterval));
  }
  UpdateTableBounds(table);
  return 1;
}

int ComputeTable(SketchObject* table, SketchObject* const*) { return ComputeValuesTable(table, false, false); }

/* An iteration table is defined while it has entries; its headings are filled. */
int ComputeIterationTable(SketchObject* table, SketchObject* const*) {
  TableKindData* d = TableDataOf(table);
  if (!d || d->rowsInUse <= kTableFirstEntryRow) return table->defined = 0;
  table->defined = 1;
  FillTableHeadings(table);
  UpdateTableBounds(table);
  return 1;
}

/* Printing and pictures: the table laid out and drawn at the output scale, then put back. */
void DrawTableScaled(DrawPort* port, SketchObject* table, const PrintSettings*) {
  const ObjectKind* kind = GetObjectKind(kKindTable);
  if (!kind || !kind->draw || !TableDataOf(table)) return;
  const Rect16 bounds = table->bounds;
  const double s = g_outputState.outputScale;
  table->bounds.left = ScreenCoordinate((bounds.left + g_outputState.originX) * s);
  table->bounds.top = ScreenCoordinate((bounds.top + g_outputState.originY) * s);
  RelayoutTableCells(table);
  UpdateTableBounds(table);
  if (table->defined) kind->draw(port, table);
  table->bounds = bounds;
  RelayoutTableCells(table);
}

/* A table is hit and caught by a marquee by its bounds alone. */
int HitTableBounds(SketchObject*, PointD) { return 1; }
int TableInRectangle(const Rect16*, SketchObject*) { return 1; }

void RefreshTableTextMetrics(SketchObject* table) {
  RelayoutTableCells(table);
  UpdateTableBounds(table);
}

// --- Text operations ---------------------------------------------------------------------

TextStyle* TableStyleAddress(SketchObject* table) { return TableTextStyle(table); }

/* Writes every cell (measuring only), so that the fonts they use enter a style table being built. */
int32_t WriteTableText(SketchObject* table, int32_t) { return TableTextLength(table); }

void SetStyleOp(SketchObject* table, const TextStyle* style) { SetTableTextStyle(table, style); }

/* Headings may be refreshed for a table of the page (not of a stored construction), for modes 1 and 2. */
int32_t TableAcceptsTextOp(SketchObject* table, int32_t mode) {
  const Sketch* page = CurrentPage();
  if (!page || table->givenIndex != -1 || table->scriptIndex != -1) return 0;
  if (page->creationContext == kCreateReadingStream || page->creationContext == kCreateDefiningTool) return 0;
  return mode == 1 || mode == 2 ? 1 : 0;
}

/* The headings built again from the current names, repeated adding kept out. */
void RefreshTableHeadings(SketchObject* table) {
  TableKindData* d = TableDataOf(table);
  if (!d || !TableAcceptsTextOp(table, 1) || d->rowsAllocated < 2 || d->rowsInUse < 2) return;
  InvalidateObject(table);
  for (int32_t c = 1; c < d->columns; ++c) SetTableCell(table, 1, c, nullptr);
  if (IsValuesTable(table)) {
    ComputeValuesTable(table, false, true);
  } else {
    ComputeIterationTable(table, nullptr);
  }
  InvalidateObject(table);
}

constexpr TextObjectOps kTableTextOps = {
    .styleAddress = TableStyleAddress,
    .writeText = WriteTableText,
    .setStyle = SetStyleOp,
    .mayRefreshValues = TableAcceptsTextOp,
    .refreshValues = RefreshTableHeadings,
};

}  // namespace

TableKindData* TableDataOf(SketchObject* table) {
  return KindDataOf<TableKindData>(table, kKindTable) ? KindData<TableKindData>(table) : nullptr;
}
const TableKindData* TableDataOf(const SketchObject* table) { return KindDataOf<TableKindData>(table, kKindTable); }

TableCell* TableCellAt(SketchObject* table, int32_t row, int32_t column) {
  return TableCellAt(TableDataOf(table), row, column);
}

bool TableColumnTabulatable(const SketchObject* object) {
  if (!object) return false;
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (!kind || !kind->getValueInterface) return false;
  return TypeIsA(object->type, kTypeValue) || TypeIsA(object->type, kTypeAnalytic) ||
         TypeIsA(object->type, kTypeMergedText);
}

MarkupNode* ValueText(SketchObject* object) {
  if (!object || !object->defined) return nullptr;
  const ObjectKind* kind = GetObjectKind(object->kind);
  const MergeInterface* merge = kind && kind->getValueInterface ? kind->getValueInterface() : nullptr;
  if (!merge || !merge->render) return nullptr;
  int32_t flatten = 0, joinLines = 0, wrap = 0, owned = 0;
  TextStyle style{};
  MarkupNode* tree = merge->render(object, 0, &flatten, &joinLines, &wrap, &style, &owned);
  if (!tree) return nullptr;
  if (owned && !flatten && !joinLines) return tree;
  MarkupNode* copy = FlattenTextTreeCopy(tree, flatten != 0, joinLines != 0);
  if (owned) FreeMarkupNode(tree);
  return copy;
}

MarkupNode* ColumnHeading(SketchObject* table, int32_t column) {
  const bool iteration = !IsValuesTable(table);
  if (iteration && column == 1) return NewTextRun(ListString(kStepHeadingList, kStepHeadingItem));
  SketchObject* o = ColumnParent(table, column);
  if (!o) return nullptr;
  if (TypeIsA(o->type, kTypeMergedText) && ListCount(o->parents) == 1) {
    SketchObject* only = ParentAt(o, 0);
    if (only && (TypeIsA(only->type, kTypeValue) || TypeIsA(only->type, kTypeAnalytic))) o = only;
  }
  if (TypeIsA(o->type, kTypeAnalytic) && !TypeIsA(o->type, kTypeFunction) && ParentAt(o, 0)) o = ParentAt(o, 0);
  MarkupNode* heading = ComposeObjectText(o, nullptr, -1, false);
  if (iteration && heading && heading->kind == kTextRunNode) {
    const std::string_view text = NodeTextView(heading);
    if (text == "0" || text == "1") {
      const std::string step(ListString(kStepHeadingList, kStepHeadingItem));
      SetNodeString(heading, (text == "0" ? step : step + "+1").c_str());
    }
  }
  return heading;
}

bool FillTableHeadings(SketchObject* table) {
  TableKindData* d = TableDataOf(table);
  if (!d || d->rowsInUse < 2) return false;
  bool changed = false;
  for (int32_t c = 1; c < d->columns; ++c) {
    if (TableCellAt(d, 1, c)->tree) continue;
    MarkupNode* heading = ColumnHeading(table, c);
    if (!heading) continue;
    SetTableCell(table, 1, c, heading);
    changed = true;
  }
  return changed;
}

bool AddTableRow(SketchObject* table) {
  TableKindData* d = TableDataOf(table);
  if (!d || !d->cells) return false;
  if (d->rowsInUse >= d->rowsAllocated) {
    const int32_t rows = GrownRowCount(d->rowsAllocated);
    if (rows <= d->rowsAllocated || !GrowRows(d, rows)) return false;
  }
  ++d->rowsInUse;
  if (d->tracksLastRow) KeepTableRowTexts(d, d->rowsInUse - 2);  // the tracking row before, now an entry
  AddTableRowSizes(table, d->rowsInUse - 1);
  ComputeValuesTable(table, true, true);
  return true;
}

void AppendTableEntry(SketchObject* table) {
  TableKindData* d = TableDataOf(table);
  if (!d) return;
  if (!TableCanRemoveEntry(table)) MarkCommandStateStale(kGroupProgramRows);
  InvalidateObject(table);
  if (!AddTableRow(table)) {
    ShowEngineAlert(kResultOutOfMemory);
    return;
  }
  UpdateTableBounds(table);
  InvalidateObject(table);
}

bool TableCanRemoveEntry(const SketchObject* table) {
  const TableKindData* d = TableDataOf(table);
  return d && d->rowsInUse > kTableFirstEntryRow + 1;
}

void RemoveLastTableEntry(SketchObject* table) {
  TableKindData* d = TableDataOf(table);
  if (!d || !TableCanRemoveEntry(table)) return;
  InvalidateObject(table);
  if (d->tracksLastRow) {
    FreeTableRows(d, d->rowsInUse - 2, d->rowsInUse);
    d->rowsInUse -= 2;
    RecomputeTableSizes(table);
    AddTableRow(table);
  } else {
    FreeTableRows(d, d->rowsInUse - 1, d->rowsInUse);
    --d->rowsInUse;
    RecomputeTableSizes(table);
  }
  if (d->autoAddRemaining > 0) SetDeadline(&d->autoAddDeadline, static_cast<uint32_t>(d->autoAddInterval));
  if (!TableCanRemoveEntry(table)) MarkCommandStateStale(kGroupProgramRows);
  UpdateTableBounds(table);
  InvalidateObject(table);
}

void RemoveAllTableEntries(SketchObject* table) {
  TableKindData* d = TableDataOf(table);
  if (!d || d->rowsInUse <= kTableFirstEntryRow) return;
  InvalidateObject(table);
  FreeTableRows(d, kTableFirstEntryRow, d->rowsInUse);
  d->rowsInUse = kTableFirstEntryRow;
  RecomputeTableSizes(table);
  if (d->tracksLastRow) AddTableRow(table);
  MarkCommandStateStale(kGroupProgramRows);
  UpdateTableBounds(table);
  InvalidateObject(table);
}

void SetTableTracksLastRow(SketchObject* table, bool tracks) {
  TableKindData* d = TableDataOf(table);
  if (!d || !IsValuesTable(table)) return;
  d->tracksLastRow = tracks ? 1 : 0;
  InvalidateObject(table);
  if (tracks && d->rowsInUse <= kTableFirstEntryRow) {
    AddTableRow(table);
  } else {
    ComputeValuesTable(table, false, true);
  }
  InvalidateObject(table);
}

void StartRepeatedTableEntries(SketchObject* table, int32_t count, int32_t intervalMs) {
  TableKindData* d = TableDataOf(table);
  if (!d || !IsValuesTable(table)) return;
  d->autoAddRemaining = std::clamp(count, kMinRepeatedEntries, kMaxRepeatedEntries);
  d->autoAddInterval = std::max(intervalMs, 1);
  SetDeadline(&d->autoAddDeadline, static_cast<uint32_t>(d->autoAddInterval));
}

bool ResizeIterationTable(SketchObject* table, int32_t steps) {
  TableKindData* d = TableDataOf(table);
  if (!d || IsValuesTable(table)) return false;
  steps = std::max(steps, 0);
  const int32_t rows = std::min(steps + kTableFirstEntryRow, kIterationTableRowLimit);
  if (!GrowRows(d, rows)) return false;
  InvalidateObject(table);
  FreeTableRows(d, kTableFirstEntryRow, d->rowsAllocated);
  d->rowsInUse = rows;
  d->iterationSteps = steps;
  RecomputeTableSizes(table);
  UpdateTableBounds(table);
  return true;
}

void FillIterationTableRow(SketchObject* table, int32_t step, int32_t level) {
  TableKindData* d = TableDataOf(table);
  if (!d || IsValuesTable(table) || step < 0 || d->rowsInUse <= kTableFirstEntryRow) return;
  int32_t row = step + kTableFirstEntryRow;
  InvalidateObject(table);
  if (row >= d->rowsInUse) {
    // Past the rows: the row before the last shows ellipses, the last the final step.
    if (row == d->rowsInUse) {
      for (int32_t c = 1; c < d->columns; ++c) {
        SetTableCell(table, d->rowsInUse - 2, c, NewTextRun(ListString(kStepHeadingList, kEllipsisItem)));
      }
    }
    if (step + 1 != d->iterationSteps) {
      UpdateTableBounds(table);
      InvalidateObject(table);
      return;
    }
    row = d->rowsInUse - 1;
  }
  char number[16];
  std::snprintf(number, sizeof number, "%i", level);
  SetTableCell(table, row, 1, NewTextRun(number));
  for (int32_t c = 2; c < d->columns; ++c) SetTableCell(table, row, c, ValueText(ColumnParent(table, c)));
  UpdateTableBounds(table);
  InvalidateObject(table);
}

void InstallTableKind() {
  ObjectKind* kind = MutableObjectKind(kKindTable);
  kind->recordSize = KindRecordSize<TableKindData>();
  kind->drawScaled = DrawTableScaled;
  kind->hitTest = HitTableBounds;
  kind->inRectangle = TableInRectangle;
  kind->refreshTextMetrics = RefreshTableTextMetrics;
  kind->initData = InitTableData;
  kind->freeData = FreeTableData;
  kind->streamGeometry = StreamFrameRect;
  kind->streamKindData = StreamTableData;
  kind->textObjectOps = &kTableTextOps;
  RegisterConstructionCompute(kCodeTable, ComputeTable);
  RegisterConstructionCompute(kCodeIteratedTable, ComputeIterationTable);
}
