// The stored record of a table's kind data (chunk 2317, and the same bytes
// as the memory image of copies): a record header with a 16-byte fixed
// part, then every stored cell, row by row, as mark-up text or a single
// '0' for an empty cell, padded to a multiple of 4.
//
//   fixed part  0 i16 left, 2 i16 top, 4 u16 rows, 6 u16 columns (both 0
//               when no cells are stored: iteration tables), 8 u16 the
//               last-row-tracks flag, 10-15 zero
//
// A record is read as untrusted input: rows x columns is checked against
// the bytes the record holds (each cell takes at least one) before anything
// is allocated, and no cell's text is read past the record.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/result_code.h"

struct SketchObject;
struct TableKindData;
struct TransferContext;

inline constexpr uint32_t kTableRecordTag = 2317;
inline constexpr uint32_t kTableFixedBytes = 16;

/*
** Reads a record from the bytes into a creation record (its cells, rows in
** use and allocated, columns, tracking flag and corner; what it held is
** freed). Results: 35 for a record that is damaged (a header, a fixed part
** or a count that does not fit the bytes, text that runs past the record,
** mark-up that does not parse), 100 when memory is short, 4 when more than
** 3 bytes follow the last cell; a cell array that cannot be had for all
** rows is had for the first two. *recordBytes is the record's size within
** the bytes.
*/
ResultCode ReadTableRecord(std::span<const uint8_t> bytes, TableKindData* record, int32_t* recordBytes);

/* The bytes the cells' mark-up takes (the fonts they use enter a style table being built). */
int32_t TableTextLength(SketchObject* table);

/*
** The kind-data stream: the table (source) to a stored record or image, and
** a record or image to a creation record (the document reader's), to a
** table on a page (a copy: its cells replaced, when they fit its parents),
** or to another record.
*/
ResultCode StreamTableData(TransferContext* context);
