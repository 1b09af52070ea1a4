// Tables of values and iteration tables: the rows a new table has, the
// tracking last row following its values, adding and removing entries,
// repeated adding on the deadline, headings from the parents' names, the
// iteration table's rows with the ellipsis, and the layout of cells, rows
// and columns.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/text_object_ops.h"
#include "core/services/display_metrics.h"
#include "kinds/tables/table_layout.h"
#include "kinds/tables/tables.h"
#include "tests/kinds/graphs/graph_fixture.h"
#include "tests/support/markup_test_util.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"

namespace {

// Builds value tables from the measured lengths of segments and iteration tables from a value,
// then compares their cell text, row counts and sizes after edits, drags and clock ticks. Row 0
// and column 0 hold sizes and not text, row 1 holds headings and entries start at row 2, so a
// table with one entry has three rows in use. Length keeps the draggable end of the newest segment
// in first_, and DragTo moves that point alone, so a test has to build the length it wants to drag
// last. The layout tests compare sizes kept up step by step with those of a full recompute.
class TableTest : public GraphTest {
 protected:
  /* A segment's length measured, its first point to drag. */
  SketchObject* Length(double length) {
    // The other end stays at x = 100 + length, so dragging this point to x leaves a length of 100
    // + length - x: with length 200 and x = 50 that is 250.
    first_ = Point(100, 100);
    return Build(kCodeMeasureLength, {Build(kCodeSegment, {first_, Point(100 + length, 100)})});
  }
  SketchObject* Table(std::initializer_list<SketchObject*> values) { return Build(kCodeTable, values); }
  static const TableKindData& Data(const SketchObject* t) { return *TableDataOf(t); }
  static std::string Cell(SketchObject* t, int32_t row, int32_t column) {
    // A missing cell and a cell without a tree both read as an empty string, so a test that must
    // tell them apart looks at the cell itself.
    const TableCell* cell = TableCellAt(t, row, column);
    return cell && cell->tree ? PlainTextOf(cell->tree) : "";
  }
  /* Drags the first point along x and recomputes what depends on it. */
  void DragTo(double x) { Drag(first_, x, 100); }

  SketchObject* first_ = nullptr;
};

TEST_F(TableTest, ANewTableOfOneDistanceHasAHeadingAndATrackingRowThatFollowsADrag) {
  SketchObject* length = Length(200);
  SketchObject* table = Table({length});
  ASSERT_TRUE(table->defined);
  // The size row, the heading row and one entry make 3; the size column and one value make the 2
  // columns below.
  EXPECT_EQ(Data(table).rowsInUse, 3);
  EXPECT_EQ(Data(table).columns, 2);
  EXPECT_EQ(Data(table).rowsAllocated, 10);
  EXPECT_TRUE(Data(table).tracksLastRow);
  EXPECT_FALSE(TableCanRemoveEntry(table));
  EXPECT_FALSE(Cell(table, 1, 1).empty()) << "the heading";
  const std::string before = Cell(table, 2, 1);
  EXPECT_NE(before.find("200"), std::string::npos) << before;
  DragTo(50);  // 250 long now
  EXPECT_EQ(Data(table).rowsInUse, 3) << "a drag changes the row, not the count";
  EXPECT_NE(Cell(table, 2, 1).find("250"), std::string::npos) << Cell(table, 2, 1);
}

TEST_F(TableTest, AddingFreezesTheEntryAndRemovingTakesItBack) {
  SketchObject* table = Table({Length(200)});
  // Row 2 keeps the 200 it shows now, and a new row 3 takes over following the value.
  AppendTableEntry(table);
  EXPECT_EQ(Data(table).rowsInUse, 4);
  EXPECT_TRUE(TableCanRemoveEntry(table));
  DragTo(50);
  EXPECT_NE(Cell(table, 2, 1).find("200"), std::string::npos) << "the frozen entry";
  EXPECT_NE(Cell(table, 3, 1).find("250"), std::string::npos) << "the new tracking row";
  // This drops row 3 and makes row 2 follow the value again, so its frozen 200 gives way to the
  // current 250.
  RemoveLastTableEntry(table);
  EXPECT_EQ(Data(table).rowsInUse, 3);
  EXPECT_NE(Cell(table, 2, 1).find("250"), std::string::npos) << "the tracking row shows the values again";
  RemoveLastTableEntry(table);
  EXPECT_EQ(Data(table).rowsInUse, 3) << "the last entry stays";
}

TEST_F(TableTest, RemovingAllLeavesTheHeadingsOrOneTrackingEntry) {
  SketchObject* tracking = Table({Length(200)});
  SketchObject* frozen = Table({Length(300)});
  // Without a tracking row there is no entry that must survive a removal, which is why this table
  // ends with 2 rows and the other with 3.
  SetTableTracksLastRow(frozen, false);
  for (SketchObject* t : {tracking, frozen}) {
    for (int i = 0; i < 5; ++i) AppendTableEntry(t);
    RemoveAllTableEntries(t);
  }
  EXPECT_EQ(Data(tracking).rowsInUse, 3);
  EXPECT_NE(Cell(tracking, 2, 1).find("200"), std::string::npos);
  EXPECT_EQ(Data(frozen).rowsInUse, 2);
  // Row 2 is no longer in use but its cell can still be reached; removing the entries has to leave
  // it without a tree.
  EXPECT_FALSE(TableCellAt(frozen, 2, 1)->tree);
}

TEST_F(TableTest, RepeatedAddingAddsAnEntryOnTheDeadlineOnlyWhenAValueChanged) {
  SketchObject* table = Table({Length(200)});
  StartRepeatedTableEntries(table, 10, 500);
  // Nothing moves for three seconds: nothing is added.
  for (int i = 0; i < 6; ++i) {
    // The clock moves before the recompute, because it is the recompute that finds a deadline
    // passed.
    ui_.AdvanceTick(500);
    RecomputeObject(table, nullptr, true);
  }
  EXPECT_EQ(Data(table).rowsInUse, 3);
  // A drag: one entry per deadline passed with a change.
  for (int step = 1; step <= 12; ++step) {
    // Twelve steps of 250 make 3000, which is six intervals of 500. The length changes at each
    // step, yet only six entries are added, and 10 - 6 leaves 4.
    ui_.AdvanceTick(250);
    DragTo(100 - step);
  }
  EXPECT_EQ(Data(table).rowsInUse, 3 + 6);
  EXPECT_EQ(Data(table).autoAddRemaining, 4);
  // The count runs out.
  for (int step = 13; step <= 40; ++step) {
    // These 28 steps each pass a deadline with a changed value, but just the 4 remaining entries
    // may still be added.
    ui_.AdvanceTick(500);
    DragTo(100 - step);
  }
  EXPECT_EQ(Data(table).rowsInUse, 3 + 10);
  EXPECT_EQ(Data(table).autoAddRemaining, 0);
  // An interval of no time is at least a millisecond.
  StartRepeatedTableEntries(table, 2, 0);
  EXPECT_EQ(Data(table).autoAddInterval, 1);
}

TEST_F(TableTest, HeadingsAreTheParentsNamesAndAreRebuiltWhenNamesChange) {
  SketchObject* a = Length(200);
  SketchObject* b = Length(100);
  SketchObject* table = Table({a, b});
  EXPECT_EQ(Data(table).columns, 3);
  EXPECT_FALSE(Cell(table, 1, 1).empty());
  MarkupNode* heading = ColumnHeading(table, 2);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(PlainTextOf(heading), Cell(table, 1, 2));
  // The heading tree belongs to the caller, unlike the trees read through the table's cells.
  FreeMarkupNode(heading);
  // A renamed heading cell comes back from the name.
  const TextObjectOps* ops = GetObjectKind(kKindTable)->textObjectOps;
  ASSERT_TRUE(ops && ops->refreshValues);
  // Puts a text in the heading that no parent has, so that the refresh has something to replace.
  SetTableCell(table, 1, 1, NewTextRun("stale"));
  ops->refreshValues(table);
  EXPECT_NE(Cell(table, 1, 1), "stale");
  EXPECT_EQ(ops->mayRefreshValues(table, 1), 1);
  EXPECT_EQ(ops->mayRefreshValues(table, 0), 0);
}

TEST_F(TableTest, AnIterationTableShowsTheFirstNineteenStepsEllipsesAndTheLastStep) {
  SketchObject* value = Length(200);
  // An iteration table's parents: a rule (any object here) and its values.
  SketchObject* table = Build(kCodeIteratedTable, {Point(1, 1), value});
  ASSERT_NE(table, nullptr);
  struct Case {
    int32_t depth;
    int32_t rows;
    bool ellipsis;
  };
  // Depth 30 gives 2 leading rows, 19 steps, the ellipsis and the last step: 23. Depth 20 has 21
  // steps, which also fill 23 rows but need no ellipsis, and depth 5 gives 2 + 6 = 8. Going from
  // deep to shallow also makes the same table shrink.
  for (const Case& c : {Case{30, 23, true}, Case{20, 23, false}, Case{5, 8, false}}) {
    const int32_t steps = c.depth + 1;
    ASSERT_TRUE(ResizeIterationTable(table, steps));
    // Steps without a row of their own are passed in too: at depth 30, steps 19 to 29 must not
    // overwrite the ellipsis.
    for (int32_t n = 0; n < steps; ++n) FillIterationTableRow(table, n, n);
    EXPECT_EQ(Data(table).rowsInUse, c.rows) << c.depth;
    for (int32_t n = 0; n <= std::min(18, c.depth); ++n) EXPECT_EQ(Cell(table, 2 + n, 1), std::to_string(n));
    EXPECT_EQ(Cell(table, c.rows - 1, 1), std::to_string(c.depth)) << "the last step last";
    if (c.ellipsis) {
      EXPECT_EQ(Cell(table, 21, 1), "...");
      EXPECT_EQ(Cell(table, 21, 2), "...");
    } else if (c.rows == 23) {
      // The same row that holds the ellipsis at depth 30 holds a real step here, since 21 steps
      // just fit.
      EXPECT_EQ(Cell(table, 21, 1), "19");
    }
    EXPECT_NE(Cell(table, c.rows - 1, 2).find("200"), std::string::npos);
  }
  RecomputeObject(table, nullptr, true);
  EXPECT_EQ(Cell(table, 1, 1), "n");
  EXPECT_TRUE(table->defined);
}

TEST_F(TableTest, SettingCellsLaysOutOnlyTheirRowAndColumnToWhatAFullLayoutGives) {
  SketchObject* table = Table({Length(200), Length(100), Length(10)});
  for (int i = 0; i < 6; ++i) AppendTableEntry(table);
  // The fixed seed repeats the same edits on each run, so a failing step number can be reproduced.
  std::mt19937 random(7);
  const char* texts[] = {"1", "22222222", "333", "a much longer cell than the rest", "", "<<"};
  for (int i = 0; i < 200; ++i) {
    // Six added entries make 9 rows in use, so this picks rows 1 to 8, headings included, and
    // stays off the size row.
    const int32_t row = 1 + static_cast<int32_t>(random() % (Data(table).rowsInUse - 1));
    const int32_t column = 1 + static_cast<int32_t>(random() % 3);
    const char* text = texts[random() % std::size(texts)];
    // An empty text becomes a null tree, which clears the cell and may let its row or column
    // shrink.
    ASSERT_TRUE(SetTableCell(table, row, column, *text ? NewTextRun(text) : nullptr));
    // The incremental sizes are those a layout from scratch gives.
    std::vector<int32_t> sizes;
    for (int32_t c = 0; c < 4; ++c) sizes.push_back(TableCellAt(table, 0, c)->size);
    for (int32_t r = 0; r < Data(table).rowsInUse; ++r) sizes.push_back(TableCellAt(table, r, 0)->size);
    const int32_t width = Data(table).width, height = Data(table).height;
    // The full layout writes to the same size fields, so the incremental sizes have to be copied
    // out before it runs.
    RecomputeTableSizes(table);
    std::vector<int32_t> full;
    for (int32_t c = 0; c < 4; ++c) full.push_back(TableCellAt(table, 0, c)->size);
    for (int32_t r = 0; r < Data(table).rowsInUse; ++r) full.push_back(TableCellAt(table, r, 0)->size);
    ASSERT_EQ(sizes, full) << "step " << i;
    ASSERT_EQ(width, Data(table).width);
    ASSERT_EQ(height, Data(table).height);
  }
  // Three gaps and each column with its gap; each row likewise.
  const int32_t g = g_displayMetrics.TableCellGap;
  int32_t width = 3 * g;
  for (int32_t c = 1; c < 4; ++c) width += TableCellAt(table, 0, c)->size + g;
  EXPECT_EQ(Data(table).width, width);
  UpdateTableBounds(table);
  EXPECT_EQ(table->bounds.right - table->bounds.left, width);
  EXPECT_FALSE(SetTableCell(table, 0, 1, NewTextRun("x"))) << "row 0 holds no text";
  EXPECT_FALSE(SetTableCell(table, 50, 1, NewTextRun("x")));
}

// Adding an entry lays out only the new row: the sizes after any run of
// adding, removing and dragging are those a layout from scratch gives.
TEST_F(TableTest, AddingEntriesLaysOutOnlyTheNewRowToWhatAFullLayoutGives) {
  // The running sums are compared as well as the sizes: a wrong sum could otherwise stay hidden
  // until a later edit builds on it.
  auto sizes = [](SketchObject* t) {
    const TableKindData& d = Data(t);
    std::vector<int64_t> all = {d.width, d.height, d.rowSum, d.columnSum};
    for (int32_t c = 0; c < d.columns; ++c) all.push_back(TableCellAt(t, 0, c)->size);
    for (int32_t r = 0; r < d.rowsInUse; ++r) all.push_back(TableCellAt(t, r, 0)->size);
    return all;
  };
  SketchObject* tracking = Table({Length(200), Length(7)});
  // This length is built last, so the drags below change the value of this table, while the other
  // keeps adding 200 and 7.
  SketchObject* frozen = Table({Length(30)});
  SetTableTracksLastRow(frozen, false);
  std::mt19937 random(11);
  for (int step = 0; step < 300; ++step) {
    SketchObject* t = random() % 2 ? tracking : frozen;
    // Half of the draws append an entry and only one in 32 empties a table, so the tables grow on
    // the whole.
    switch (random() % 8) {
      case 0: RemoveLastTableEntry(t); break;
      case 1: if (random() % 4 == 0) RemoveAllTableEntries(t); break;
      case 2:
      case 3: DragTo(static_cast<double>(random() % 100000) / 7.0); break;  // values of many widths
      default: AppendTableEntry(t); break;
    }
    // Both tables are checked after each step, including the one the step did not pick.
    for (SketchObject* table : {tracking, frozen}) {
      const std::vector<int64_t> incremental = sizes(table);
      RecomputeTableSizes(table);
      ASSERT_EQ(incremental, sizes(table)) << "step " << step;
    }
  }
  EXPECT_GT(Data(tracking).rowsInUse + Data(frozen).rowsInUse, 20) << "the run grew the tables";
}

TEST_F(TableTest, TheTrackingRowIsDrawnInTheColourHalfwayToTheWindow) {
  page()->prefs.colours.colours[kColourBackground] = Rgb(255, 255, 255);
  TextContext context{&port_, {}, 0, 0};
  ColorToTriple(Rgb(0, 100, 201), &context.style);
  BlendTextColorWithBackground(&context);
  ColorRef blended;
  TripleToColor(&context.style, &blended);
  // Each channel is the mean of text and background, rounded down: (0 + 255) / 2 = 127, (100 +
  // 255) / 2 = 177 and (201 + 255) / 2 = 228.
  EXPECT_EQ(RedOf(blended), 127);
  EXPECT_EQ(GreenOf(blended), 177);
  EXPECT_EQ(BlueOf(blended), 228);
  PopTextColorPen(&context);
}

}  // namespace
