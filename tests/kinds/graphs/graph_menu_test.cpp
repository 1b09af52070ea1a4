// The Graph, Measure and Table rows as the menus run them: each row's state
// for the selection, its command run from its menu entry, and Undo giving
// back the page. The recipes that need a coordinate system make one within
// their own step; the questions of Define Coordinate System are answered
// Yes and No; the dialogs are played by the test.
#include <gtest/gtest.h>

#include <string>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/object_visibility.h"
#include "core/model/sketch.h"
#include "interact/commands/engine_commands.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "kinds/graphs/graph_commands.h"
#include "kinds/graphs/grid_forms.h"
#include "kinds/graphs/plot_points.h"
#include "kinds/tables/table_commands.h"
#include "kinds/tables/tables.h"
#include "tests/kinds/graphs/graph_fixture.h"
#include "text/labels/auto_labels.h"

namespace {

class GraphMenuTest : public GraphTest {
 protected:
  GraphMenuTest() {
    InstallEngineCommands();  // the command-state programs and handlers the rows run
    ActivateCurrentPage();    // the menus' states are worked out on the front page
    EXPECT_TRUE(ReserveMenuEntries(32));
  }
  ~GraphMenuTest() override { FreeMenuEntries(); }

  /* The state the row shows now: text, marks and enabled. */
  struct Shown {
    int32_t text, marks, state;
  };
  Shown State(int32_t row) {
    const int32_t entry = Entry(row);
    FlushCommandState();  // the selection summary the programs read, as before any menu command
    UpdateMenuItemState(entry);
    Shown s{};
    uint32_t parameter = 0;
    GetMenuEntryState(entry, &s.text, &s.marks, &s.state, &parameter);
    return s;
  }
  /* Runs the row's command from its menu entry (its state brought up to date first). */
  void Run(int32_t row) {
    const int32_t entry = Entry(row);
    FlushCommandState();
    UpdateMenuItemState(entry);
    ExecuteMenuCommand(entry);
  }
  int32_t Entry(int32_t row) {
    int32_t index = -1;
    if (FindMenuEntry(row, &index)) return index;
    MenuItemSpec item{static_cast<uint32_t>(row), nullptr, 0};
    return AddMenuEntry(&item, row);
  }
  void Select(std::initializer_list<SketchObject*> objects) {
    DeselectAll();
    for (SketchObject* o : objects) SelectObject(o);
  }
  SketchObject* Length(double x, double length) { return Build(kCodeMeasureLength, {Segment(x, 0, x + length, 0)}); }
};

TEST_F(GraphMenuTest, MeasuringInACoordinateSystemMakesOneWithinTheSameStep) {
  struct Case {
    int32_t row;
    int32_t made;  // the construction the row makes
    int32_t points, lines;
  };
  const Case cases[] = {
      {kRowCoordinates, kCodeCoordinatesText, 2, 0},   {kRowAbscissa, kCodeMeasureAbscissa, 1, 0},
      {kRowOrdinate, kCodeMeasureOrdinate, 2, 0},      {kRowCoordinateDistance, kCodeMeasureCoordinateDistance, 2, 0},
      {kRowCoordinateSlope, kCodeMeasureCoordinateSlope, 0, 1}, {kRowEquation, kCodeLinearEquation, 0, 1},
  };
  for (const Case& c : cases) {
    ClearPage();
    std::vector<SketchObject*> selection;
    for (int i = 0; i < c.points; ++i) selection.push_back(Point(50 + 30 * i, 40));
    for (int i = 0; i < c.lines; ++i) selection.push_back(Build(kCodeLine, {Point(0, 0), Point(30, 10)}));
    DeselectAll();
    for (SketchObject* o : selection) {
      GetLabelText(o, kLabelLetter);  // named already: the new objects' texts name them
      SelectObject(o);
    }
    EXPECT_NE(State(c.row).state, 0) << "row " << c.row;
    ExpectUndoneAndRedone([&] { Run(c.row); });
    EXPECT_FALSE(OfCode(c.made).empty()) << "row " << c.row;
    EXPECT_EQ(OfCode(kCodeCoordinateSystem).size(), 1u) << "row " << c.row;
  }
}

TEST_F(GraphMenuTest, DefineCoordinateSystemAsksWhenOneExists) {
  EXPECT_EQ(State(kRowDefineCoordinates).text, 97);
  ExpectUndoneAndRedone([&] {
    Run(kRowDefineCoordinates);
    EXPECT_TRUE(SelectionOf(page()).empty()) << "flags 0: nothing stays selected";
  });
  ASSERT_EQ(OfCode(kCodeCoordinateSystem).size(), 1u);
  // The marked system is defined: the row is off until something is selected.
  EXPECT_EQ(State(kRowDefineCoordinates).state, 0);
  SketchObject* p = Point(20, 20);
  Select({p});
  EXPECT_EQ(State(kRowDefineCoordinates).text, 112) << "define the origin";
  ui_.QueueAnswer(0);  // No: keep the one there is
  Run(kRowDefineCoordinates);
  EXPECT_EQ(OfCode(kCodeCoordinateSystem).size(), 1u);
  ui_.QueueAnswer(1);  // Yes: a new one on the point
  ExpectUndoneAndRedone([&] { Run(kRowDefineCoordinates); });
  ASSERT_EQ(OfCode(kCodeCoordinateSystem).size(), 2u);
  SketchObject* second = OfCode(kCodeCoordinateSystem)[1];
  EXPECT_EQ(Marked(), second);
  EXPECT_FALSE(IsSelected(second));
  // A hidden system: question 128; No shows it and marks it.
  ClearPage();
  SketchObject* hidden = CreateCoordinateSystem(0, 0, 1, kGridSquare, nullptr, nullptr);
  ASSERT_TRUE(SetCoordSystemShown(hidden, false));
  ClearMarks(kSlotCoordinateSystem);
  ui_.ClearCalls();
  ui_.QueueAnswer(0);
  DefineCoordinateSystemCommand(0);
  const auto asked = ui_.CallsNamed("ShowMessageBox");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].text.at(1).find("or No to show the existing one"), std::string::npos);
  EXPECT_EQ(hidden->hidden, kShown);
  EXPECT_EQ(Marked(), hidden);
}

TEST_F(GraphMenuTest, MarkShowHideSnapAndTheGridForms) {
  SketchObject* system = CreateCoordinateSystem(0, 0, 1, kGridSquare, nullptr, nullptr);
  ClearMarks(kSlotCoordinateSystem);
  // Marking through an axis.
  Select({ParentAt(system, 0)});
  EXPECT_EQ(State(kRowMarkCoordinates).text, 98);
  Run(kRowMarkCoordinates);
  EXPECT_EQ(Marked(), system);
  // The grid hides and shows, one step each.
  EXPECT_EQ(State(kRowGrid).text, 100) << "hide the grid";
  ExpectUndoneAndRedone([&] { Run(kRowGrid); });
  EXPECT_EQ(system->hidden, kHiddenByUser);
  EXPECT_EQ(State(kRowGrid).text, 99);
  ExpectUndoneAndRedone([&] { Run(kRowGrid); });
  EXPECT_EQ(system->hidden, kShown);
  // Snapping: checked while on.
  EXPECT_NE(State(kRowSnapToGrid).state, 0);
  EXPECT_EQ(State(kRowSnapToGrid).marks, 0);
  Run(kRowSnapToGrid);
  EXPECT_TRUE(page()->gridSnapping);
  EXPECT_EQ(State(kRowSnapToGrid).marks, 8);
  // The forms: their texts, the current one checked.
  for (int32_t form = kGridPolar; form <= kGridRectangular; ++form) {
    const Shown s = State(kRowPolarGrid + form);
    EXPECT_EQ(s.text, 109 + form);
    EXPECT_EQ(s.marks, form == kGridSquare ? 8 : 0);
    EXPECT_NE(s.state, 0);
  }
  ExpectUndoneAndRedone([&] { Run(kRowPolarGrid); });
  EXPECT_EQ(SystemData(system).gridForm, kGridPolar);
  EXPECT_EQ(State(kRowPolarGrid).marks, 8);
  // A unit-circle system cannot be rectangular: the row is off.
  ClearPage();
  Select({Build(kCodeCircleByPoint, {Point(100, 100), Point(120, 100)})});
  EXPECT_EQ(State(kRowDefineCoordinates).text, 113);
  Run(kRowDefineCoordinates);
  EXPECT_EQ(State(kRowRectangularGrid).state, 0);
  EXPECT_NE(State(kRowPolarGrid).state, 0);
  // Without a marked system snapping is off.
  ClearPage();
  EXPECT_EQ(State(kRowSnapToGrid).state, 0);
}

TEST_F(GraphMenuTest, PlotPointsPlotsAPointOrTwoValuesOrATable) {
  EXPECT_EQ(State(kRowPlotPoints).text, 104);
  dialog = [](int32_t, void* data, FieldChangeCallback) {
    auto* f = static_cast<PlotPointsFields*>(data);
    f->items[kPlotFirst].value.real = 3;
    f->items[kPlotSecond].value.real = -2;
    return 1;
  };
  ExpectUndoneAndRedone([&] { Run(kRowPlotPoints); });
  EXPECT_EQ(OfCode(kCodePlotStoredRectangular).size(), 1u);
  // Two values: plot (x, y) from them.
  ClearPage();
  Select({Length(0, 30), Length(0, 40)});
  EXPECT_EQ(State(kRowPlotPoints).text, 106);
  ExpectUndoneAndRedone([&] { Run(kRowPlotPoints); });
  EXPECT_EQ(OfCode(kCodePlotValuesRectangular).size(), 1u);
  // A table: Plot Table Data, alert 413 for one without numbers.
  ClearPage();
  SketchObject* table = Build(kCodeTable, {Length(0, 30)});
  SetTableTracksLastRow(table, false);
  RemoveAllTableEntries(table);
  Select({table});
  EXPECT_EQ(State(kRowPlotPoints).text, 196);
  ui_.ClearCalls();
  Run(kRowPlotPoints);
  const auto alerts = ui_.CallsNamed("ShowMessageDialog");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].numbers.at(0), 413);
}

TEST_F(GraphMenuTest, TabulateAddAndRemoveTableData) {
  SketchObject* length = Length(0, 30);
  Select({length});
  EXPECT_EQ(State(kRowTabulate).text, 193);
  EXPECT_EQ(State(kRowAddTableData).state, 0) << "no table selected";
  ExpectUndoneAndRedone([&] { Run(kRowTabulate); });
  ASSERT_EQ(OfCode(kCodeTable).size(), 1u);
  SketchObject* table = OfCode(kCodeTable)[0];
  Select({table});
  EXPECT_NE(State(kRowAddTableData).state, 0);
  EXPECT_EQ(State(kRowRemoveTableData).state, 0) << "one entry: nothing to remove";
  dialog = [](int32_t, void*, FieldChangeCallback) { return 1; };  // add one entry now; remove the last
  Run(kRowAddTableData);
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 4);
  EXPECT_NE(State(kRowRemoveTableData).state, 0);
  Run(kRowRemoveTableData);
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 3);
}

}  // namespace
