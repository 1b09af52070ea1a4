// The table's stored record (chunk 2317) read as untrusted input: the round
// trip of cells with mark-up and Chinese text and of the signed corner, the
// counts checked against the record before any allocation, text running
// past the record, mark-up that does not parse, data after the last cell,
// memory running out (the retry with the first two rows), and what a copy
// into a custom tool keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/transfer_context.h"
#include "core/storage/record_header.h"
#include "kinds/tables/table_layout.h"
#include "kinds/tables/table_stream.h"
#include "kinds/tables/tables.h"
#include "tests/kinds/graphs/graph_fixture.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/stored_kind_data.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

/* A record: the header, the fixed part {x, y, rows, columns, tracking} and the cells' bytes, padded to 4. */
std::vector<uint8_t> Record(int16_t x, int16_t y, uint16_t rows, uint16_t columns, uint16_t tracks,
                            const std::string& cells, uint32_t padding = 0) {
  std::vector<uint8_t> r(kRecordHeaderSize + kTableFixedBytes);
  // The body is a copy of the cells, filled with zero bytes until header, fixed part and body
  // together are a multiple of 4. The rows and columns passed in need not match the cells, which
  // is how the tests make damaged records.
  std::string body = cells;
  while ((r.size() + body.size()) % 4) body.push_back('\0');
  body.append(padding, '\0');
  uint8_t* at = r.data();
  // The body's size is taken after both kinds of padding, so the header agrees with the bytes that
  // follow. The call moves at past the header, so the offsets below count from the start of the
  // fixed part.
  WriteRecordHeader(&at, kTableRecordTag, kTableFixedBytes, static_cast<uint32_t>(body.size()));
  StoreLE16(at, static_cast<uint16_t>(x));
  StoreLE16(at + 2, static_cast<uint16_t>(y));
  StoreLE16(at + 4, rows);
  StoreLE16(at + 6, columns);
  StoreLE16(at + 8, tracks);
  // The body goes in last: growing the vector may move its storage, and at would then point into
  // freed memory.
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

// Reads records straight into record_, a table's data with no sketch object around it, so that a
// test can look at what the reader leaves there. The fixture owns those cells and frees them in
// Release.
class TableStreamTest : public GraphTest {
 protected:
  ~TableStreamTest() override { Release(); }
  // Frees the rows through the cell array before the array itself. The range runs to
  // rowsAllocated, not rowsInUse, so allocated rows not in use are covered too. Clearing record_
  // afterwards makes a second call harmless, as when a test releases and the destructor does so
  // again.
  void Release() {
    FreeTableRows(&record_, 0, record_.rowsAllocated);
    EngineFree(record_.cells);
    record_ = {};
  }
  // Does not free what an earlier read left in record_; a test that reads again after a successful
  // read calls Release first.
  ResultCode Read(const std::vector<uint8_t>& bytes) {
    int32_t size = 0;
    return ReadTableRecord(bytes, &record_, &size);
  }
  // Gives an empty string both for a cell that does not exist and for one without a tree, so a
  // comparison with "" does not tell the two apart.
  std::string CellText(int32_t row, int32_t column) {
    const TableCell* c = TableCellAt(&record_, row, column);
    return c && c->tree ? PlainTextOf(c->tree) : "";
  }

  TableKindData record_{};
};

TEST_F(TableStreamTest, CellsWithMarkupAndChineseTextAndANegativeCornerComeBackTheSame) {
  SketchObject* length = Build(kCodeMeasureLength, {Build(kCodeSegment, {Point(0, 0), Point(80, 0)})});
  SketchObject* table = Build(kCodeTable, {length});
  AppendTableEntry(table);
  SetTableCell(table, 1, 1, nullptr);
  MarkupNode* heading = nullptr;
  ASSERT_EQ(ParseMarkup(&heading, "<H<T'长度 '><SW2<T'2'>>>", nullptr), kParseOk);
  SetTableCell(table, 1, 1, heading);
  // Negative corners show that the sign survives 16 bits: -120 is stored as 0xFF88, which would
  // read as 65416 without the cast to int16_t below.
  table->bounds.left = -120;
  table->bounds.top = -7;
  const std::vector<uint8_t> bytes = StoredKindData(table);
  EXPECT_EQ(bytes.size() % 4, 0u);
  EXPECT_EQ(static_cast<int16_t>(LoadLE16(bytes.data() + 12)), -120);
  EXPECT_EQ(static_cast<int16_t>(LoadLE16(bytes.data() + 14)), -7);
  // Row 0, the headings in row 1, the entry the table was built with and the one appended make
  // four rows. The two columns are column 0 and one for the measured length.
  EXPECT_EQ(LoadLE16(bytes.data() + 16), 4);  // rows in use
  EXPECT_EQ(LoadLE16(bytes.data() + 18), 2);
  EXPECT_EQ(LoadLE16(bytes.data() + 20), 1);
  ASSERT_EQ(Read(bytes), kResultOk);
  EXPECT_EQ(record_.left, -120);
  EXPECT_EQ(record_.top, -7);
  EXPECT_EQ(record_.rowsInUse, 4);
  EXPECT_EQ(record_.columns, 2);
  EXPECT_EQ(record_.tracksLastRow, 1);
  // Plain text joins the runs and drops the style around the second: the first run ends in a
  // blank, so "长度 " and "2" give "长度 2".
  EXPECT_EQ(CellText(1, 1), "长度 2");
  EXPECT_EQ(CellText(2, 1), PlainTextOf(TableCellAt(table, 2, 1)->tree));
  EXPECT_EQ(CellText(0, 0), "");
  // Read into the table again and written again: the same bytes.
  TransferContext in;
  in.source = StoredEnd(bytes.data(), static_cast<int32_t>(bytes.size()));
  in.target = LiveEnd(table);
  ASSERT_EQ(GetObjectKind(kKindTable)->streamKindData(&in), kResultOk);
  EXPECT_EQ(StoredKindData(table), bytes);
}

TEST_F(TableStreamTest, DamagedRecordsAreRefusedAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ResultCode result;
  };
  std::vector<uint8_t> shortHeader = Record(0, 0, 1, 1, 0, "0");
  shortHeader.resize(8);
  std::vector<uint8_t> wrongTag = Record(0, 0, 1, 1, 0, "0");
  StoreLE32(wrongTag.data(), 2316);
  std::vector<uint8_t> shortFixed = Record(0, 0, 1, 1, 0, "0");
  // Offset 8 in the header holds the length of the fixed part. Only that number changes here; the
  // bytes after it stay as they were.
  StoreLE32(shortFixed.data() + 8, 8);
  // Cells are stored row by row, and "0" is a cell without a tree. In the 2 x 2 cases "000"
  // therefore fills (0,0), (0,1) and (1,0), and the text after it belongs to the heading at (1,1).
  // 65535 x 65535 is 4294836225 cells, too many for a signed 32-bit count.
  const Case cases[] = {
      {"a header cut short", shortHeader, kResultDamaged},
      {"another record's tag", wrongTag, kResultDamaged},
      {"a fixed part of 8 bytes", shortFixed, kResultDamaged},
      {"65535 x 65535 cells in a few bytes", Record(0, 0, 65535, 65535, 0, "0000"), kResultDamaged},
      {"more cells than bytes", Record(0, 0, 3, 3, 0, "00000000"), kResultDamaged},
      {"a text that runs past the record", Record(0, 0, 2, 2, 0, "000<T'abc"), kResultDamaged},
      {"mark-up that does not parse", Record(0, 0, 2, 2, 0, "000<Q>"), kResultDamaged},
      {"a run's length past its text", Record(0, 0, 2, 2, 0, "000<TFFx'a'>"), kResultDamaged},
      {"data after the last cell", Record(0, 0, 2, 2, 0, "0000", 8), kResultRecordLong},
      {"no cells stored", Record(0, 0, 0, 0, 1, ""), kResultOk},
      {"every cell empty", Record(0, 0, 2, 2, 0, "0000"), kResultOk},
  };
  for (const Case& c : cases) {
    // Counted anew for each case, and compared before Release runs, so that blocks left by a
    // refused read would show.
    const int64_t live = EngineLiveBlocks();
    EXPECT_EQ(Read(c.bytes), c.result) << c.what;
    if (IsFatalError(c.result)) {
      EXPECT_EQ(EngineLiveBlocks(), live) << c.what << ": nothing kept";
      EXPECT_EQ(record_.cells, nullptr) << c.what;
    }
    Release();
  }
}

TEST_F(TableStreamTest, NoAllocationIsLargerThanTheRecordJustifiesAndAFailedOneIsRetriedWithTwoRows) {
  const std::vector<uint8_t> bytes = Record(3, 4, 40, 3, 1, std::string(40 * 3, '0'));
  {
    // Cells are 16 bytes; more than 16 times the record's size is never asked for.
    const uint64_t refused = EngineInjectedFailures();
    ScopedAllocFaults faults({.failAbove = 16 * bytes.size()});
    EXPECT_EQ(Read(bytes), kResultOk);
    // The result alone would not prove the limit was kept, since a refused array is retried with
    // two rows and still gives kResultOk. The 120 cells need 16 x 120 = 1920 bytes, and the record
    // is longer than 120 bytes, so the limit leaves room.
    EXPECT_EQ(EngineInjectedFailures(), refused);
  }
  Release();
  FreeMemoryReserve();  // a refused request is not retried from the reserve
  {
    // The first array refused: the records and headings only.
    ScopedAllocFaults faults({.failNext = 1});
    EXPECT_EQ(Read(bytes), kResultOk);
  }
  // Two rows instead of the 40 stored: the read succeeds but drops the entries.
  EXPECT_EQ(record_.rowsAllocated, 2);
  EXPECT_EQ(record_.rowsInUse, 2);
  Release();
  {
    // Refusing the retry as well leaves nothing to fall back on, so the read fails.
    ScopedAllocFaults faults({.failNext = 2});
    EXPECT_EQ(Read(bytes), kResultOutOfMemory);
  }
  // A cell's tree refused: 100, with what was parsed freed.
  const std::vector<uint8_t> texts = Record(0, 0, 2, 2, 0, "000<T'abc'>");
  // Moves the point of failure along from one pass to the next. Either result is accepted, because
  // the test does not fix how many requests a read makes; what it requires is that a failed read
  // keeps no blocks.
  for (uint32_t fail = 1; fail < 6; ++fail) {
    const int64_t live = EngineLiveBlocks();
    ResultCode r;
    {
      ScopedAllocFaults faults({.succeedFirst = fail});
      r = Read(texts);
    }
    EXPECT_TRUE(r == kResultOk || r == kResultOutOfMemory) << fail;
    if (r != kResultOk) EXPECT_EQ(EngineLiveBlocks(), live);
    Release();
  }
}

TEST_F(TableStreamTest, ATableReadIntoATableOnThePageTakesItsCellsWhenTheyFitItsParents) {
  SketchObject* length = Build(kCodeMeasureLength, {Build(kCodeSegment, {Point(0, 0), Point(80, 0)})});
  SketchObject* table = Build(kCodeTable, {length});
  const ObjectKind* kind = GetObjectKind(kKindTable);
  // Three rows of two cells: "000" and 'h' fill row 0 and the heading row, then "0" and '9' make
  // the entry in row 2. The tracking field is 0, while a newly built table tracks, so the check
  // below shows that the flag comes from the record.
  const std::vector<uint8_t> fits = Record(10, 20, 3, 2, 0, "000<T'h'>0<T'9'>");
  TransferContext in;
  in.source = StoredEnd(fits.data(), static_cast<int32_t>(fits.size()));
  in.target = LiveEnd(table);
  EXPECT_EQ(kind->streamKindData(&in), kResultOk);
  EXPECT_EQ(PlainTextOf(TableCellAt(table, 2, 1)->tree), "9");
  EXPECT_FALSE(TableDataOf(table)->tracksLastRow);
  const std::vector<uint8_t> wide = Record(10, 20, 2, 3, 0, "000000");
  // Only the source is replaced; the target is still the same table, now holding the cells of the
  // first record.
  in.source = StoredEnd(wide.data(), static_cast<int32_t>(wide.size()));
  EXPECT_EQ(kind->streamKindData(&in), kResultDamaged) << "three columns for one value";
  EXPECT_EQ(PlainTextOf(TableCellAt(table, 2, 1)->tree), "9") << "the table keeps its cells";
}

TEST_F(TableStreamTest, ACustomToolKeepsTheHeadingsAndAnIterationTableStoresNoCells) {
  SketchObject* length = Build(kCodeMeasureLength, {Build(kCodeSegment, {Point(0, 0), Point(80, 0)})});
  SketchObject* table = Build(kCodeTable, {length});
  for (int i = 0; i < 3; ++i) AppendTableEntry(table);
  // The context belongs to the page, not to the call, so it is set just for this one store and put
  // back before the next object is built.
  page()->creationContext = kCreateDefiningTool;
  std::vector<uint8_t> bytes = StoredKindData(table);
  page()->creationContext = kCreateInteractive;
  // Row 0 and the headings remain; the entries, including the three appended, are left out.
  EXPECT_EQ(LoadLE16(bytes.data() + 16), 2);
  SketchObject* iteration = Build(kCodeIteratedTable, {Point(0, 0), length});
  bytes = StoredKindData(iteration);
  EXPECT_EQ(LoadLE16(bytes.data() + 16), 0);
  EXPECT_EQ(LoadLE16(bytes.data() + 18), 0);
  EXPECT_EQ(bytes.size(), kRecordHeaderSize + kTableFixedBytes);
}

}  // namespace
