// Tables of previous-version documents: the payload of an old table record
// and the table kind data it becomes (kinds/tables/tables.h). Registered in
// the reader's payload table (core/document/previous/old_payloads.h).
//
//   u32 length (at most 64000), then the record of that length:
//     0 u16 rows (1-20)   2 u16 columns (1-50)   4 u32 the cell block's
//     length (native files; 0 in swapped ones)   8 one entry per row
//     {u16 row number, u8 flag}; swapped files go on with the cells, 6
//     bytes each {f32 value, 2 bytes}, row by row
//   native files: the cell block of that length after the record, cells 5
//   bytes apart {f32 value, 1 byte}, row by row
//
// Fields are in the file's byte order. Every count is checked against the
// bytes that hold it before anything is allocated.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct OldObjectRead;

inline constexpr uint32_t kLegacyTableMaxBytes = 64000;
inline constexpr uint16_t kLegacyTableMaxRows = 20;
inline constexpr uint16_t kLegacyTableMaxColumns = 50;

// What an old table holds.
struct LegacyTable {
  uint16_t rows;
  uint16_t columns;
  uint16_t rowNumbers[kLegacyTableMaxRows];
  uint16_t largestRow;
  bool plain;      // the rows are numbered 1, 2, 3 ... with zero flags: a plain number table
  float* values;   // rows x columns, row by row (engine memory, the table's)
};

/*
** Reads the table's payload into *table (freed with FreeLegacyTable).
** Results: 9 for a length above 64000 or a row or column count out of
** range (the payload is passed all the same), 35 for a record or cell block
** that does not hold its entries, 22 when the data end first, 100 when
** memory is short.
*/
ResultCode ReadLegacyTable(OldObjectRead* read, LegacyTable* table);

void FreeLegacyTable(LegacyTable* table);

/* Fills the payload table's entry of kind 17; idempotent. */
void InstallLegacyTablePayload();
