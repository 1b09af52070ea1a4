/*
 * Turns a table's cells into a byte record and back, for stored documents, copies, pasting and
 * custom tools. StreamTableData directs the work: a live table is reduced to a StoredShape, sized
 * by a counting pass and written by WriteRecord, while a record is parsed by ReadTableRecord into
 * a TableKindData of its own. ReadIntoLive then hands the parsed data to a bare record or, through
 * TakeIntoTable, to a table on a page, which is laid out again. The cell array changes owner on
 * the way, and the giver is cleared so that its later release finds nothing to free.
 */
#include "kinds/tables/table_stream.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/document/style_table.h"
#include "core/model/construction_codes.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/storage/record_header.h"
#include "kinds/data/table_kind_data.h"
#include "kinds/tables/table_layout.h"
#include "kinds/tables/tables.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr char kEmptyCell = '0';
constexpr uint32_t kMostPadding = 3;  // more after the last cell is data this version does not read

// Adds 3 and clears the two low bits: 29 gives 32, and 32 stays 32. The sum is 64-bit, so adding 3
// cannot overflow.
int32_t RoundUp4(int64_t n) { return static_cast<int32_t>((n + 3) & ~int64_t{3}); }

// Images and stored records hold the same bytes, so both ends are treated alike throughout.
bool IsRecordEnd(const TransferEnd& end) { return end.form == kFormImage || end.form == kFormStored; }

/* Cell texts name fonts by their stored number, except in a custom tool's definition and its application. */
bool UsesFontNumbers() {
  const Sketch* page = CurrentPage();
  return !page || (page->creationContext != kCreateDefiningTool && page->creationContext != kCreateApplyingTool);
}

int32_t StoredFont(int32_t font, const WriteOptions*) { return FontNumberToStored(font); }
int32_t LocalFont(int32_t stored, const ParseOptions*) { return StoredToFontNumber(stored); }

// What a table stores: its rows and columns of cells (0 and 0 for none).
struct StoredShape {
  int32_t rows = 0, columns = 0;
};

StoredShape ShapeOf(const SketchObject* table, const TableKindData* d) {
  if (!d || !d->cells || table->constructionCode != kCodeTable) return {};
  StoredShape s{d->rowsInUse, d->columns};
  // Copied into a custom tool's definition, a table keeps its records and headings only.
  const Sketch* page = CurrentPage();
  if (page && page->creationContext == kCreateDefiningTool) s.rows = std::min(s.rows, 2);
  // The record has 16 bits for each count. A table of 65537 rows would be stored as having 1, so
  // one this large is stored without cells instead.
  if (s.rows > UINT16_MAX || s.columns > UINT16_MAX) return {};
  return s;
}

/* Writes (or, with a null buffer, counts) every stored cell's text at the cursor. */
void WriteCells(const TableKindData* d, StoredShape shape, MarkupWriteCursor* cursor) {
  WriteOptions options{};
  if (UsesFontNumbers()) options.fontNumber = StoredFont;
  for (int32_t r = 0; r < shape.rows; ++r) {
    for (int32_t c = 0; c < shape.columns; ++c) {
      // Row 0 and column 0 hold column widths and row heights, not text. They are still written as
      // empty cells, so that a cell's place in the stream gives its row and column.
      const MarkupNode* tree = r > 0 && c > 0 ? TableCellAt(d, r, c)->tree : nullptr;
      if (tree) {
        WriteMarkupNode(tree, cursor, &options);
      } else {
        WriteMarkupChars(cursor, std::string_view(&kEmptyCell, 1));
      }
    }
  }
}

// Counts with the same WriteCells that later writes, so size and content agree. A table of 2 rows
// and 3 columns without any text takes 6 cell bytes, added to the header and fixed part before
// rounding up.
int32_t RecordSize(const TableKindData* d, StoredShape shape) {
  MarkupWriteCursor count{nullptr, 0, 0};
  WriteCells(d, shape, &count);
  return RoundUp4(int64_t{kRecordHeaderSize} + kTableFixedBytes + static_cast<int64_t>(count.count));
}

/* Writes the record into size bytes; false when it does not fit. */
bool WriteRecord(const SketchObject* table, const TableKindData* d, StoredShape shape, uint8_t* out, int32_t size) {
  const int32_t total = RecordSize(d, shape);
  if (total > size) return false;
  // Clearing first supplies the zero bytes at the end of the fixed part and the padding after the
  // last cell, neither of which is written below.
  std::memset(out, 0, static_cast<size_t>(total));
  uint8_t* at = out;
  // The variable length passed here includes the padding, which is why a reader finds up to 3
  // bytes after the last cell.
  WriteRecordHeader(&at, kTableRecordTag, kTableFixedBytes,
                    static_cast<uint32_t>(total) - kRecordHeaderSize - kTableFixedBytes);
  StoreLE16(at, static_cast<uint16_t>(table->bounds.left));
  StoreLE16(at + 2, static_cast<uint16_t>(table->bounds.top));
  StoreLE16(at + 4, static_cast<uint16_t>(shape.rows));
  StoreLE16(at + 6, static_cast<uint16_t>(shape.columns));
  StoreLE16(at + 8, d && d->tracksLastRow ? 1 : 0);
  MarkupWriteCursor cursor{reinterpret_cast<char*>(at + kTableFixedBytes),
                           static_cast<size_t>(total) - kRecordHeaderSize - kTableFixedBytes, 0};
  WriteCells(d, shape, &cursor);
  return true;
}

/* Frees a creation record's cells. */
void ReleaseRecordCells(TableKindData* record) {
  // The trees are reached through the array and its counts, so they are freed before the array
  // goes and the counts are cleared.
  FreeTableRows(record, 0, record->rowsAllocated);
  EngineFree(record->cells);
  record->cells = nullptr;
  record->rowsAllocated = record->rowsInUse = 0;
  FreeCellTexts(record);
}

/*
** The cells of a table on a page replaced by those of a record (a copy):
** only when the record has a column per parent. While a tool is applied or
** objects are pasted, the headings are built again.
*/
ResultCode TakeIntoTable(SketchObject* table, TableKindData* record) {
  TableKindData* d = TableDataOf(table);
  // One column more than the parents, for column 0 with the row heights: three parents need four
  // columns.
  const int32_t columns = static_cast<int32_t>(ListCount(table->parents)) + 1;
  if (!d || (record->cells && record->columns != columns)) {
    ReleaseRecordCells(record);
    return kResultDamaged;
  }
  InvalidateObject(table);
  d->tracksLastRow = record->tracksLastRow;
  if (record->cells) {
    // The old trees go before their array. The kept texts belong to the old cells and go too; the
    // layout at the end keeps new ones.
    FreeTableRows(d, 0, d->rowsAllocated);
    EngineFree(d->cells);
    FreeCellTexts(d);
    d->cells = record->cells;
    d->rowsAllocated = record->rowsAllocated;
    d->rowsInUse = record->rowsInUse;
    record->cells = nullptr;
    record->rowsAllocated = record->rowsInUse = 0;
    // The sizes row and the heading row must exist even when the record had fewer rows. If they
    // cannot be had, the cells already taken over are still laid out before the failure is
    // returned.
    if (!GrowTableRows(d, kTableFirstEntryRow)) {
      RelayoutTableCells(table);
      return kResultOutOfMemory;
    }
    d->rowsInUse = std::max(d->rowsInUse, kTableFirstEntryRow);
    const Sketch* page = CurrentPage();
    if (page && (page->creationContext == kCreateApplyingTool || page->creationContext == kCreatePasting)) {
      for (int32_t c = 0; c < d->columns; ++c) {
        EmptyTableCell(d, 1, c);
      }
    } else {
      // Only here does the table move to the record's corner; when a tool is applied or objects
      // are pasted it stays where it is.
      table->bounds.left = static_cast<int16_t>(record->left);
      table->bounds.top = static_cast<int16_t>(record->top);
    }
    // The tracking row is the last row in use, which must be an entry and not the headings. With 2
    // rows in use and a third allocated, the count becomes 3.
    if (d->tracksLastRow && d->rowsInUse <= kTableFirstEntryRow && d->rowsAllocated > kTableFirstEntryRow) {
      d->rowsInUse = kTableFirstEntryRow + 1;
    }
  }
  RelayoutTableCells(table);
  UpdateTableBounds(table);
  InvalidateObject(table);
  return kResultOk;
}

/* The record a stream reads into: the creation record at a live end, or a table on a page. */
ResultCode ReadIntoLive(const TransferEnd& target, TableKindData* parsed) {
  if (target.addressing == kAddressDetached) {
    auto* record = static_cast<TableKindData*>(target.base);
    // What the record held is freed before it is overwritten. Clearing parsed afterwards leaves
    // the new cells with one owner, as the caller still releases parsed.
    ReleaseRecordCells(record);
    *record = *parsed;
    *parsed = {};
    return kResultOk;
  }
  if (target.addressing != kAddressObject) return kResultDataMissing;
  auto* object = static_cast<SketchObject*>(target.base);
  // A table on a page has a handle and a place in the order; the document
  // reader's record laid out as an object, which the table's creation takes, neither.
  if (object->handle != 0 && InOrder(object)) return TakeIntoTable(object, parsed);
  TableKindData* record = KindData<TableKindData>(object);
  ReleaseRecordCells(record);
  *record = *parsed;
  *parsed = {};
  return kResultOk;
}

}  // namespace

// Parses into a local record and replaces the caller's only at the very end, so a failure leaves
// that one as it was.
ResultCode ReadTableRecord(std::span<const uint8_t> bytes, TableKindData* record, int32_t* recordBytes) {
  *recordBytes = 0;
  const uint8_t *fixed = nullptr, *variable = nullptr;
  uint32_t fixedLength = 0, variableLength = 0;
  if (ReadRecordHeader(bytes, kTableRecordTag, &fixed, &fixedLength, &variable, &variableLength) != kResultOk ||
      fixedLength < kTableFixedBytes) {
    return kResultDamaged;
  }
  // A longer fixed part is accepted: its known leading bytes are read and the result reports the
  // rest.
  ResultCode running = fixedLength > kTableFixedBytes ? kResultRecordLong : kResultOk;
  *recordBytes = std::min(static_cast<int32_t>(bytes.size()), RoundUp4(LoadLE32(bytes.data() + 4)));
  const int32_t rows = LoadLE16(fixed + 4), columns = LoadLE16(fixed + 6);
  // The product needs 64 bits, since 65535 x 65535 does not fit in 32.
  const int64_t cells = rows == 0 || columns == 0 ? 0 : int64_t{rows} * columns;
  // Each stored cell takes a byte at least: a count the record cannot hold is damage, found before allocating.
  if (cells > variableLength) return kResultDamaged;

  TableKindData parsed{};
  parsed.left = static_cast<int16_t>(LoadLE16(fixed));
  parsed.top = static_cast<int16_t>(LoadLE16(fixed + 2));
  parsed.tracksLastRow = LoadLE16(fixed + 8) != 0 ? 1 : 0;
  int32_t kept = 0;
  if (cells > 0) {
    kept = rows;
    parsed.cells = static_cast<TableCell*>(
        EngineAlloc(static_cast<size_t>(kept) * static_cast<size_t>(columns) * sizeof(TableCell), kAllocZeroFill));
    if (!parsed.cells) {
      // With memory short, only the first rows are kept. The loop below still parses the cells of
      // the others, to check them and to find the end of the text, and then frees them.
      kept = std::min(rows, kTableFirstEntryRow);
      parsed.cells = static_cast<TableCell*>(
          EngineAlloc(static_cast<size_t>(kept) * static_cast<size_t>(columns) * sizeof(TableCell), kAllocZeroFill));
      if (!parsed.cells) return kResultOutOfMemory;
    }
    parsed.columns = columns;
    parsed.rowsAllocated = kept;
    parsed.rowsInUse = kept;
  }

  ParseOptions options{};
  if (UsesFontNumbers()) options.fontNumber = LocalFont;
  MarkupParseCursor cursor{reinterpret_cast<const char*>(variable), reinterpret_cast<const char*>(variable) + variableLength,
                           0, 0};
  ResultCode failure = kResultOk;
  for (int64_t i = 0; i < cells && failure == kResultOk; ++i) {
    if (cursor.at >= cursor.end) {
      failure = kResultDamaged;
      break;
    }
    if (*cursor.at == kEmptyCell) {
      ++cursor.at;
      continue;
    }
    MarkupNode* node = nullptr;
    cursor.depth = 0;
    const int32_t r = ParseMarkupElement(&node, &cursor, nullptr, &options);
    if (r == kParseOutOfMemory) failure = kResultOutOfMemory;
    if (r == kParseSyntaxError) failure = kResultDamaged;
    if (failure != kResultOk) break;
    // Cells come row by row: with 3 columns, cell 7 is row 2, column 1.
    const int32_t row = static_cast<int32_t>(i / columns), column = static_cast<int32_t>(i % columns);
    // Text stored for row 0 or column 0 is dropped, as those cells carry sizes.
    if (node && row > 0 && column > 0 && row < kept) {
      TableCellAt(&parsed, row, column)->tree = node;
    } else {
      FreeMarkupNode(node);
    }
  }
  if (failure != kResultOk) {
    ReleaseRecordCells(&parsed);
    return failure;
  }
  if (static_cast<size_t>(cursor.end - cursor.at) > kMostPadding) MergeError(&running, kResultRecordLong);
  ReleaseRecordCells(record);
  *record = parsed;
  return running;
}

int32_t TableTextLength(SketchObject* table) {
  const TableKindData* d = TableDataOf(table);
  MarkupWriteCursor count{nullptr, 0, 0};
  // Without table data the shape is 0 by 0, so WriteCells never reaches the null pointer.
  WriteCells(d, ShapeOf(table, d), &count);
  return static_cast<int32_t>(std::min<size_t>(count.count, INT32_MAX));
}

ResultCode StreamTableData(TransferContext* c) {
  if (c->source.form == kFormLive) {
    auto* table = static_cast<SketchObject*>(c->source.base);
    const TableKindData* d = TableDataOf(table);
    if (!d) return kResultDataMissing;
    const StoredShape shape = ShapeOf(table, d);
    const int32_t total = RecordSize(d, shape);
    if (c->operation == kTransferMeasure) {
      // A live end needs room for the structure alone, because the cells are in a block of their
      // own.
      c->target.length = IsRecordEnd(c->target) ? total : static_cast<int32_t>(sizeof(TableKindData));
      return kResultOk;
    }
    if (!IsRecordEnd(c->target) || !c->target.cursor) return kResultDataMissing;
    // A negative length sets no limit, so the record's own size is taken as the room.
    const int32_t room = c->target.length >= 0 ? c->target.length : total;
    if (!WriteRecord(table, d, shape, c->target.cursor, room)) return kResultDamaged;
    if (c->advance) c->target.cursor += total;
    return kResultOk;
  }
  if (!c->source.cursor || c->source.length < 0) return kResultDamaged;
  const std::span<const uint8_t> bytes(c->source.cursor, static_cast<size_t>(c->source.length));
  TableKindData parsed{};
  int32_t recordBytes = 0;
  ResultCode running = ReadTableRecord(bytes, &parsed, &recordBytes);
  // Nothing needs releasing here, since parsed is filled only when reading succeeds. Lesser
  // results stay in running and are returned at the end.
  if (IsFatalError(running)) return running;
  if (c->operation == kTransferMeasure) {
    ReleaseRecordCells(&parsed);
    c->target.length = IsRecordEnd(c->target) ? recordBytes : static_cast<int32_t>(sizeof(TableKindData));
    return running;
  }
  if (IsRecordEnd(c->target)) {
    ReleaseRecordCells(&parsed);
    if (!c->target.cursor) return kResultDataMissing;
    // Copied byte for byte instead of written anew, so data that the parser skipped is carried
    // along. The parse above served as the check.
    std::memcpy(c->target.cursor, c->source.cursor, static_cast<size_t>(recordBytes));
  } else {
    if (!c->target.base) {
      ReleaseRecordCells(&parsed);
      return kResultDataMissing;
    }
    MergeError(&running, ReadIntoLive(c->target, &parsed));
    // Frees whatever the target did not take; after a successful hand-over there are no cells left
    // here.
    ReleaseRecordCells(&parsed);
  }
  if (c->advance) {
    c->source.cursor += recordBytes;
    c->source.length -= recordBytes;
    if (IsRecordEnd(c->target)) c->target.cursor += recordBytes;
  }
  return running;
}
