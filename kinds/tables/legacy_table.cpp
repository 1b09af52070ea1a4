/*
 * Turns an old table record into the kind data a table object is created from, in three steps that
 * share one state block hung on read->state. The read step parses the bytes into a LegacyTable,
 * the finish step builds the creation record from it, and the release step frees both the values
 * and the block. Swapped files carry their cells inside the record, while native files carry them
 * in a block after it, so the reader takes two paths that meet in TakeCells.
 */
#include "kinds/tables/legacy_table.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/document/previous/old_payloads.h"
#include "kinds/data/table_kind_data.h"
#include "kinds/tables/tables.h"
#include "text/format/value_format.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"

namespace {

constexpr uint32_t kRecordFixedBytes = 8;
constexpr uint32_t kRowEntryBytes = 3;
constexpr uint32_t kCellBytes = 5, kSwappedCellBytes = 6;

/* Values in the file's byte order. */
uint16_t U16(const uint8_t* p, bool swapped) {
  // The swapped order has the high byte first: bytes 1, 2 give 258.
  return swapped ? static_cast<uint16_t>(p[0] << 8 | p[1]) : LoadOldU16(p);
}
uint32_t U32(const uint8_t* p, bool swapped) {
  // Each byte is widened before its shift, since a first byte of 128 or more moved up 24 places
  // would not fit a signed int.
  return swapped ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3] : LoadOldU32(p);
}
float F32(const uint8_t* p, bool swapped) {
  const uint32_t bits = U32(p, swapped);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

/* The cells at stride bytes apart into the table's values (the bytes hold them: checked by the caller). */
bool TakeCells(LegacyTable* table, const uint8_t* cells, uint32_t stride, bool swapped) {
  // At most 20 x 50 = 1000 cells once the reader has checked the counts, so the size cannot
  // overflow.
  const size_t n = size_t{table->rows} * table->columns;
  table->values = static_cast<float*>(EngineAlloc(sizeof(float) * n, 0));
  if (!table->values) return false;
  // Only the float at the start of each stride is used; the trailing byte or two are stepped over.
  for (size_t i = 0; i < n; ++i) table->values[i] = F32(cells + i * stride, swapped);
  return true;
}

// What the payload keeps from its read to its finish.
struct TableState {
  LegacyTable table;
  TableKindData record;  // the creation argument, once made
};

ResultCode ReadTablePayload(OldObjectRead* read) {
  auto* state = static_cast<TableState*>(EngineAlloc(sizeof(TableState), kAllocZeroFill));
  if (!state) return kResultOutOfMemory;
  // Stored before the read, so that the release step finds the block even when the read fails.
  read->state = state;
  read->placeFrame = true;
  return ReadLegacyTable(read, &state->table);
}

/*
** The creation record: the record's position; a plain table whose columns
** are one per tabulated value takes its numbers as cells, row k of the old
** table being entry row k + 1 (row 1 stays the headings' row); any other
** keeps its shape without cell texts, the table making its rows for its
** parents.
*/
ResultCode FinishTablePayload(OldObjectRead* read) {
  auto* state = static_cast<TableState*>(read->state);
  const LegacyTable& t = state->table;
  TableKindData& record = state->record;
  record = {};
  const PointD at = OldRecordPosition(read);
  record.left = static_cast<int32_t>(at.x);
  record.top = static_cast<int32_t>(at.y);
  const uint32_t parents = ListCount(read->parents);
  // Set before the early return below, so a table without cell texts still gets its record. It
  // points into the state and is valid only until the release step.
  read->argument = &record;
  if (!t.plain || !t.values || t.columns != parents) return kResultOk;
  record.columns = t.columns + 1;
  // Rows 0 and 1 come before the entries: three old rows fill rows 2 to 4, giving 5 rows in use.
  record.rowsInUse = t.largestRow + 2;
  if (!GrowTableRows(&record, record.rowsInUse)) return kResultOutOfMemory;
  for (uint16_t r = 0; r < t.rows; ++r) {
    for (uint16_t c = 0; c < t.columns; ++c) {
      char text[32];
      FormatNumberPiFraction(text, sizeof text, t.values[size_t{r} * t.columns + c], false);
      MarkupNode* cell = NewTextRun(text);
      if (!cell) return kResultOutOfMemory;
      // With three columns, r = 1 and c = 2 take values[5] to row 3, column 3, as column 0 is left
      // free too.
      TableCellAt(&record, t.rowNumbers[r] + 1, c + 1)->tree = cell;
    }
  }
  return kResultOk;
}

void ReleaseTablePayload(OldObjectRead* read) {
  if (auto* state = static_cast<TableState*>(read->state)) FreeLegacyTable(&state->table);
  EngineFree(read->state);
  read->state = nullptr;
}

}  // namespace

ResultCode ReadLegacyTable(OldObjectRead* read, LegacyTable* table) {
  *table = {};
  const bool swapped = OldSwapped(read);
  uint8_t head[4];
  ResultCode r = ReadOldFields(read, head, sizeof head, nullptr);
  if (r != kResultOk) return r;
  const uint32_t length = U32(head, swapped);
  if (length > OldBytesLeft(read)) return kResultEndOfData;
  if (length > kLegacyTableMaxBytes) {
    r = SkipOldBytes(read, length);
    return r != kResultOk ? r : kResultUnknownObjects;
  }
  void* bytes = EngineAlloc(std::max<uint32_t>(length, 1), 0);
  if (!bytes) return kResultOutOfMemory;
  const auto* rec = static_cast<const uint8_t*>(bytes);
  r = ReadOldFields(read, static_cast<uint8_t*>(bytes), length, nullptr);
  uint32_t block = 0;
  if (r == kResultOk && length < kRecordFixedBytes) r = kResultDamaged;
  if (r == kResultOk) {
    table->rows = U16(rec, swapped);
    table->columns = U16(rec + 2, swapped);
    block = swapped ? 0 : U32(rec + 4, swapped);
    if (table->rows < 1 || table->rows > kLegacyTableMaxRows || table->columns < 1 ||
        table->columns > kLegacyTableMaxColumns) {
      r = kResultUnknownObjects;
    }
  }
  const uint64_t cells = uint64_t{table->rows} * table->columns;
  if (r == kResultOk) {
    // Summed in 64 bits. Two rows of three columns need 8 + 6 = 14 bytes in a native file and 14 +
    // 36 = 50 in a swapped one.
    const uint64_t needed = kRecordFixedBytes + uint64_t{kRowEntryBytes} * table->rows + (swapped ? cells * kSwappedCellBytes : 0);
    if (needed > length) r = kResultDamaged;
  }
  if (r == kResultOk) {
    table->plain = true;
    for (uint16_t i = 0; i < table->rows; ++i) {
      const uint8_t* entry = rec + kRecordFixedBytes + kRowEntryBytes * i;
      table->rowNumbers[i] = U16(entry, swapped);
      // One row out of sequence or with a nonzero flag clears this for the whole table.
      table->plain = table->plain && table->rowNumbers[i] == i + 1 && entry[2] == 0;
    }
    table->largestRow = *std::max_element(table->rowNumbers, table->rowNumbers + table->rows);
    if (swapped && !TakeCells(table, rec + kRecordFixedBytes + kRowEntryBytes * table->rows, kSwappedCellBytes, true)) {
      r = kResultOutOfMemory;
    }
  }
  // The swapped cells are already copied out, and nothing below reads the record.
  EngineFree(bytes);
  // The cell block follows the record in native files: its stated length must hold every cell.
  if (!swapped && (r == kResultOk || r == kResultUnknownObjects)) {
    // Returning directly here leaks nothing, as a native table has no values yet.
    if (block > OldBytesLeft(read)) return kResultEndOfData;
    if (r == kResultOk && block < cells * kCellBytes) r = kResultDamaged;
    if (r == kResultOk) {
      void* data = EngineAlloc(std::max<uint32_t>(block, 1), 0);
      if (!data) return kResultOutOfMemory;
      r = ReadOldFields(read, static_cast<uint8_t*>(data), block, nullptr);
      if (r == kResultOk && !TakeCells(table, static_cast<const uint8_t*>(data), kCellBytes, false)) {
        r = kResultOutOfMemory;
      }
      EngineFree(data);
    } else if (r == kResultUnknownObjects) {
      // A table refused for its counts still has its block skipped, leaving the reader at the next
      // data; a failed skip replaces the result.
      if (ResultCode skipped = SkipOldBytes(read, block); skipped != kResultOk) r = skipped;
    }
  }
  if (r != kResultOk) FreeLegacyTable(table);
  return r;
}

void FreeLegacyTable(LegacyTable* table) {
  EngineFree(table->values);
  // Cleared so that the release step, after a failed read has already freed the values, does not
  // free them twice.
  table->values = nullptr;
}

void InstallLegacyTablePayload() {
  MutableOldFormatServices()->payloads[kKindTable] = {ReadTablePayload, FinishTablePayload, nullptr,
                                                      ReleaseTablePayload};
}
