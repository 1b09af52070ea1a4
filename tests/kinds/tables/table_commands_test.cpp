// The Table commands: the numbers cells read as, the table as clipboard
// text, Plot Table Data (one plotted point per entry as one step, the
// polar form, alert 413), Add and Remove Table Data through their dialogs,
// and what the Plot Table Data dialog shows of the columns.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/transfer_context.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "kinds/tables/table_commands.h"
#include "kinds/tables/table_layout.h"
#include "kinds/tables/tables.h"
#include "tests/kinds/graphs/graph_fixture.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/stored_kind_data.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"

namespace {

class TableCommandTest : public GraphTest {
 protected:
  /* A table of two values with one entry whose cells read as the texts (the table does not track). */
  SketchObject* TableOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
    SketchObject* a = Build(kCodeMeasureLength, {Segment(0, 0, 30, 0)});
    SketchObject* b = Build(kCodeMeasureLength, {Segment(0, 10, 40, 10)});
    SketchObject* table = Build(kCodeTable, {a, b});
    SetTableTracksLastRow(table, false);
    RemoveAllTableEntries(table);
    for (const auto& [x, y] : entries) {
      AppendTableEntry(table);
      const int32_t row = TableDataOf(table)->rowsInUse - 1;
      SetTableCell(table, row, 1, NewTextRun(x));
      SetTableCell(table, row, 2, NewTextRun(y));
    }
    SetTableCell(table, 1, 1, NewTextRun("AB"));
    SetTableCell(table, 1, 2, NewTextRun("长度"));
    DeselectAll();
    SelectObject(table);
    return table;
  }
  /* The whole texts with headings as the cells' trees write them: what TableToText gives, found without it. */
  static std::string TreeText(SketchObject* table) {
    const TableKindData* d = TableDataOf(table);
    std::string s;
    for (int32_t r = 1; r < d->rowsInUse; ++r) {
      for (int32_t c = 1; c < d->columns; ++c) {
        const MarkupNode* tree = TableCellAt(d, r, c)->tree;
        s += (c > 1 ? "\t" : "") + (tree ? PlainTextOf(tree) : std::string());
      }
      s += "\r\n";
    }
    return s;
  }
  std::string Text(SketchObject* table, bool headings, bool whole) {
    size_t length = 0;
    char* text = TableToText(table, headings, whole, "\t", "\r\n", &length);
    std::string s = text ? std::string(text, length) : "(null)";
    EngineFree(text);
    return s;
  }
  static PlotTableFields& Plot(void* data) { return *static_cast<PlotTableFields*>(data); }
  std::vector<int64_t> Alerts() {
    std::vector<int64_t> codes;
    for (const RecordedCall& c : ui_.CallsNamed("ShowMessageDialog")) codes.push_back(c.numbers.at(0));
    return codes;
  }
};

TEST_F(TableCommandTest, ACellIsANumberByItsLeadingRunOfNumberCharacters) {
  struct Case {
    const char* text;
    bool number;
    double value;
  };
  const Case cases[] = {
      {"3.00 cm", true, 3},     {"-4.5°", true, -4.5},   {"2*3 pixels", true, 6},
      {"abc", false, 0},        {"", false, 0},          {" 3", false, 0},
      {"e", true, 2.718281828459045},                   // "e" is the constant
      {"2.5e3", false, 0},      // 2.5 e 3: not a number the calculator reads
  };
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(TableTextNumber(c.text, std::strlen(c.text), &v), c.number) << c.text;
    if (c.number) {
      EXPECT_NEAR(v, c.value, 1e-9) << c.text;
    }
  }
}

TEST_F(TableCommandTest, TheClipboardTextCutsEntriesToTheirNumbersButNeverTheHeadings) {
  SketchObject* table = TableOf({{"3.00 cm", "4.00 cm"}, {"5 cm", "x"}});
  EXPECT_EQ(Text(table, true, false), "AB\t长度\r\n3.00\t4.00\r\n5\t\r\n");
  EXPECT_EQ(Text(table, true, true), "AB\t长度\r\n3.00 cm\t4.00 cm\r\n5 cm\tx\r\n");
  EXPECT_EQ(Text(table, false, false), "3.00\t4.00\r\n5\t\r\n");
  SetTableCell(table, 2, 1, NewTextRun(std::string(600, '7')));
  EXPECT_EQ(Text(table, false, true).substr(0, 4), "...\t");
}

/*
** A table longer than the walks fetch ahead, its cells of every shape a table
** holds (a value's row of a row and a run, a plain run, a fraction, none),
** the last entries included: the clipboard text is each cell's plain text in
** order, and Plot Table Data plots every entry whose two cells are numbers.
*/
TEST_F(TableCommandTest, ALongTableOfMixedCellsReadsEveryCellInOrder) {
  SketchObject* table = TableOf({});
  std::string expected = "AB\t长度\r\n";
  std::set<std::pair<double, double>> numbers;
  for (int i = 0; i < 45; ++i) {
    AppendTableEntry(table);
    const int32_t row = TableDataOf(table)->rowsInUse - 1;
    const std::string n = std::to_string(i);
    MarkupNode* x = i % 3 == 0 ? ParseTree("<H<H<T" + std::to_string(n.size()) + "x" + n + ">><T6x厘米>>").release()
                               : NewTextRun(n + " cm");
    MarkupNode* y = i % 4 == 0   ? nullptr
                    : i % 4 == 1 ? ParseTree("<H</<T1x1><T1x2>>>").release()
                                 : NewTextRun(std::to_string(2 * i));
    const std::string yText = y ? PlainTextOf(y) : "";
    SetTableCell(table, row, 1, x);
    SetTableCell(table, row, 2, y);
    expected += (i % 3 == 0 ? n + "厘米" : n + " cm") + "\t" + yText + "\r\n";
    if (i % 4 >= 2) numbers.insert({i, 2 * i});
  }
  EXPECT_EQ(Text(table, true, true), expected);
  dialog = [](int32_t, void*, FieldChangeCallback) { return 1; };
  EXPECT_EQ(PlotTableData(0), 1);
  std::set<std::pair<double, double>> plotted;
  for (const SketchObject* p : OfCode(kCodePlotStoredRectangular)) plotted.insert({ValueItem(p, 0), ValueItem(p, 1)});
  EXPECT_EQ(plotted, numbers);
}

/*
** A cell keeps a short plain text beside its tree, and the clipboard text
** reads it: after every way the cells change (set again, emptied, laid out
** in a new style, entries removed and added in their place, the table read
** back from its record) the text is what the trees write, for texts on both
** sides of the length kept (15 bytes, a character of three bytes across
** it), and the entries' number runs are cut from either form alike.
*/
TEST_F(TableCommandTest, TheKeptCellTextsFollowTheTreesThroughEveryChange) {
  const std::string fifteen = "12345678901234x", sixteen = fifteen + "y", across = "1234567890123长";
  SketchObject* table = TableOf({{"3.5 cm", ""}, {fifteen.c_str(), sixteen.c_str()}, {across.c_str(), "x"}});
  SetTableCell(table, 2, 2, ParseTree("<H</<T1x1><T1x2>><T2x m>>").release());
  EXPECT_EQ(Text(table, true, true), TreeText(table));
  EXPECT_EQ(Text(table, true, true), "AB\t长度\r\n3.5 cm\t(1/2) m\r\n" + fifteen + "\t" + sixteen + "\r\n" +
                                         across + "\tx\r\n");
  EXPECT_EQ(Text(table, false, false), "3.5\t\r\n12345678901234\t12345678901234\r\n1234567890123\t\r\n");
  std::string_view kept;
  EXPECT_TRUE(KeptCellText(TableDataOf(table), 3, 1, &kept)) << "fifteen bytes are kept";
  EXPECT_FALSE(KeptCellText(TableDataOf(table), 3, 2, &kept)) << "sixteen are not";
  const std::vector<uint8_t> stored = StoredKindData(table);

  SetTableCell(table, 3, 1, NewTextRun(sixteen));
  SetTableCell(table, 3, 2, NewTextRun("8 cm"));
  SetTableCell(table, 4, 1, nullptr);
  EXPECT_EQ(Text(table, true, true), TreeText(table));
  EXPECT_EQ(Text(table, false, false), "3.5\t\r\n12345678901234\t8\r\n\t\r\n");
  TextStyle style = *TableTextStyle(table);
  style.size += 6;
  SetTableTextStyle(table, &style);
  EXPECT_EQ(Text(table, true, true), TreeText(table));
  RemoveLastTableEntry(table);
  RemoveLastTableEntry(table);
  AppendTableEntry(table);
  AppendTableEntry(table);
  EXPECT_EQ(Text(table, true, true), TreeText(table));
  EXPECT_NE(Text(table, true, true).find("\t(1/2) m\r\n"), std::string::npos);

  TransferContext in;
  in.source = StoredEnd(stored.data(), static_cast<int32_t>(stored.size()));
  in.target = LiveEnd(table);
  ASSERT_EQ(GetObjectKind(kKindTable)->streamKindData(&in), kResultOk);
  EXPECT_EQ(Text(table, true, true), TreeText(table));
  EXPECT_NE(Text(table, true, true).find(sixteen), std::string::npos);

  // Rows and runs in other shapes: an empty row, runs after a nested row, an empty run, five rows deep.
  for (const char* markup : {"<H<H><T1x3><H<T1x4><T1x5>>>", "<H<T0x><H<H<T2x67>>><T1x8>>", "<H<H<H<H<H<T1x1>>>>><T1x2>>"}) {
    AppendTableEntry(table);
    Tree tree = ParseTree(markup);
    ASSERT_NE(tree, nullptr) << markup;
    SetTableCell(table, TableDataOf(table)->rowsInUse - 1, 1, tree.release());
  }
  EXPECT_EQ(Text(table, true, true), TreeText(table));
  const std::string numbers = Text(table, false, false);
  EXPECT_EQ(numbers.substr(numbers.size() - 32), "345\t40.00\r\n678\t40.00\r\n12\t40.00\r\n") << numbers;
}

/*
** A table that tracks its last row: the tracking row, written again every
** frame of a drag, is read from its trees, and the entry it becomes when the
** next is added keeps its texts of that moment, through a layout in a new
** style and the drag going on.
*/
TEST_F(TableCommandTest, TheTrackingRowIsReadFromItsTreesAndKeptOnceItIsAnEntry) {
  SketchObject* first = Point(100, 100);
  SketchObject* table = Build(kCodeTable, {Build(kCodeMeasureLength, {Build(kCodeSegment, {first, Point(300, 100)})})});
  for (int16_t x : {80, 60, 40}) {
    Drag(first, x, 100);
    AppendTableEntry(table);
  }
  TextStyle style = *TableTextStyle(table);
  style.size += 6;
  SetTableTextStyle(table, &style);
  Drag(first, 20, 100);
  const std::string text = Text(table, false, false);
  EXPECT_EQ(text, "220.00\r\n240.00\r\n260.00\r\n280.00\r\n");
  EXPECT_EQ(Text(table, true, true), TreeText(table));
  std::string_view kept;
  EXPECT_TRUE(KeptCellText(TableDataOf(table), 4, 1, &kept)) << "the last entry";
}

/*
** Entries added while the heap refuses every nth request (the cells, their
** trees or the block of kept texts): whatever cells the table ends with,
** its clipboard text is what their trees write.
*/
TEST_F(TableCommandTest, TheTextIsTheTreesWhenMemoryRunsOutAsEntriesAreAdded) {
  for (uint32_t every = 2; every < 14; ++every) {
    SketchObject* table = TableOf({{"1 cm", "2 cm"}});
    {
      ScopedAllocFaults faults({.failEvery = every});
      for (int i = 0; i < 30; ++i) AppendTableEntry(table);
    }
    for (int i = 0; i < 3; ++i) AppendTableEntry(table);
    EXPECT_EQ(Text(table, true, true), TreeText(table)) << every;
  }
}

/*
** The entries' clipboard text keeps each cell's leading run of the number
** characters, and a cell is a number by that run: over random texts of number
** characters, letters, blanks and characters of more than one byte, both
** agree with a search of the character set for every character.
*/
TEST_F(TableCommandTest, TheNumberRunOfRandomCellTextsIsTheSearchedRun) {
  const auto searchedRun = [](const std::string& text) {
    const std::string_view set = "01234567890.-^,*+e";
    size_t n = 0;
    while (n < text.size() && set.find(text[n]) != std::string_view::npos) ++n;
    return text.substr(0, n);
  };
  const std::vector<std::string> pieces = {"0", "1", "7", "9", ".", "-", "^", ",", "*", "+", "e",
                                           " ", "a", "E", "x", "/", "°", "长", "\x7f", "\t"};
  std::mt19937 random(5);
  std::vector<std::string> texts;
  for (int i = 0; i < 400; ++i) {
    std::string t;
    for (int k = static_cast<int>(random() % 9); k > 0; --k) t += pieces[random() % pieces.size()];
    texts.push_back(t);
  }
  SketchObject* table = TableOf({});
  std::string expected;
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    AppendTableEntry(table);
    const int32_t row = TableDataOf(table)->rowsInUse - 1;
    SetTableCell(table, row, 1, texts[i].empty() ? nullptr : NewTextRun(texts[i]));
    SetTableCell(table, row, 2, texts[i + 1].empty() ? nullptr : NewTextRun(texts[i + 1]));
    expected += searchedRun(texts[i]) + "\t" + searchedRun(texts[i + 1]) + "\r\n";
  }
  EXPECT_EQ(Text(table, false, false), expected);
  for (const std::string& t : texts) {
    const std::string run = searchedRun(t);
    double v = 0, w = 0;
    const bool reference = !run.empty() && EvaluateTypedNumber(run, &w);
    EXPECT_EQ(TableTextNumber(t.c_str(), t.size(), &v), reference) << t;
    if (reference) {
      EXPECT_EQ(v, w) << t;
    }
  }
}

TEST_F(TableCommandTest, PlotTableDataMakesOnePlottedPointPerEntryInOneStep) {
  TableOf({{"3.00 cm", "4.00 cm"}, {"abc", "1"}, {"-2", "5 cm"}});
  dialog = [](int32_t kind, void* data, FieldChangeCallback) {
    EXPECT_EQ(kind, kDialogPlotTableData);
    PlotTableFields& f = Plot(data);
    EXPECT_EQ(f.items[kPlotTableX].value.integer, 2) << "column 1";
    EXPECT_EQ(f.items[kPlotTableY].value.integer, 3) << "column 2";
    EXPECT_EQ(f.items[kPlotTableForm].value.integer, 0);
    return 1;
  };
  ExpectUndoneAndRedone([&] { EXPECT_EQ(PlotTableData(0), 1); });
  const std::vector<SketchObject*> points = OfCode(kCodePlotStoredRectangular);
  ASSERT_EQ(points.size(), 2u) << "the entry that is no number is left out";
  std::set<std::pair<double, double>> plotted;
  for (const SketchObject* p : points) plotted.insert({ValueItem(p, 0), ValueItem(p, 1)});
  EXPECT_EQ(plotted, (std::set<std::pair<double, double>>{{3, 4}, {-2, 5}}));
  ASSERT_EQ(OfCode(kCodeCoordinateSystem).size(), 1u);
  EXPECT_EQ(ParentAt(points[0], 0), OfCode(kCodeCoordinateSystem)[0]);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(TableCommandTest, ThePolarFormTakesDegreesToRadiansAndAPolarSystemChoosesIt) {
  CreateCoordinateSystem(0, 0, 1, kGridPolar, nullptr, nullptr);
  TableOf({{"2", "90"}});
  dialog = [](int32_t, void* data, FieldChangeCallback) {
    EXPECT_EQ(Plot(data).items[kPlotTableForm].value.integer, 1);
    return 1;
  };
  EXPECT_EQ(PlotTableData(0), 1);
  const std::vector<SketchObject*> points = OfCode(kCodePlotStoredPolar);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_DOUBLE_EQ(ValueItem(points[0], 1), 90 * kRadiansPerDegree);
}

TEST_F(TableCommandTest, ATableWithoutNumbersGivesAlert413) {
  TableOf({{"abc", "x1"}});
  dialog = [](int32_t, void*, FieldChangeCallback) { return 1; };
  EXPECT_EQ(PlotTableData(0), 0);
  EXPECT_EQ(Alerts(), std::vector<int64_t>{413});
  EXPECT_EQ(dialogKind, -1) << "no dialog";
  // Numbers in one column only, but never both cells of an entry: 413 after the dialog.
  ui_.ClearCalls();
  TableOf({{"1", "x"}, {"y", "2"}});
  dialog = [](int32_t, void* data, FieldChangeCallback) {
    Plot(data).items[kPlotTableY].value.integer = 3;
    return 1;
  };
  EXPECT_EQ(PlotTableData(0), 0);
  EXPECT_EQ(Alerts(), std::vector<int64_t>{413});
}

TEST_F(TableCommandTest, AddAndRemoveTableDataRunTheirDialogs) {
  SketchObject* table = TableOf({{"1", "2"}});
  dialog = [](int32_t kind, void* data, FieldChangeCallback) {
    EXPECT_EQ(kind, kDialogAddTableData);
    auto* f = static_cast<AddTableFields*>(data);
    EXPECT_EQ(f->items[kAddTableCount].value.integer, 10);
    EXPECT_EQ(f->items[kAddTableSeconds].value.real, 1);
    return 1;
  };
  EXPECT_EQ(AddTableEntry(0), 1);
  EXPECT_EQ(dialogTopic, 44);
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 4);
  dialog = [](int32_t, void* data, FieldChangeCallback) {
    auto* f = static_cast<AddTableFields*>(data);
    f->items[kAddTableChoice].value.integer = 1;
    f->items[kAddTableCount].value.integer = 5;
    f->items[kAddTableSeconds].value.real = -3;  // no time, or less: a millisecond
    return 1;
  };
  EXPECT_EQ(AddTableEntry(0), 1);
  EXPECT_EQ(TableDataOf(table)->autoAddRemaining, 5);
  EXPECT_EQ(TableDataOf(table)->autoAddInterval, 1);
  dialog = [](int32_t kind, void* data, FieldChangeCallback) {
    EXPECT_EQ(kind, kDialogRemoveTableData);
    static_cast<RemoveTableFields*>(data)->items[kRemoveTableChoice].value.integer = 0;
    return 1;
  };
  EXPECT_EQ(RemoveTableEntries(0), 1);
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 3);
  EXPECT_EQ(RemoveTableEntries(0), 0) << "one entry left: nothing to remove";
}

TEST_F(TableCommandTest, TheDialogShowsTheColumnsByHeadingAndThePairsSample) {
  SketchObject* table = TableOf({{"1", "x"}});
  bool plottable = false;
  MarkupNode* first = PlotTableColumnChoice(table, 2, &plottable);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PlainTextOf(first), "AB");
  EXPECT_TRUE(plottable);
  FreeMarkupNode(first);
  MarkupNode* second = PlotTableColumnChoice(table, 3, &plottable);
  EXPECT_FALSE(plottable);
  FreeMarkupNode(second);
  EXPECT_EQ(PlotTableColumnChoice(table, 4, &plottable), nullptr);
  EXPECT_EQ(PlotTableColumnChoice(table, 1, &plottable), nullptr);
  MarkupNode* pair = CoordinatePairMarkup(table, 2, 3);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(PlainTextOf(pair), "(AB, 长度)");
  FreeMarkupNode(pair);
}

}  // namespace
