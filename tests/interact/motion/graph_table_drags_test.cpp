// Coordinate systems and tables as the user drives them: a dragged point
// snapping to each grid form, a table of a distance following a drag of its
// segment, entries added repeatedly on the clock while a value changes,
// double clicks adding and removing entries.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/undo/undo.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/motion.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "kinds/graphs/graph_commands.h"
#include "kinds/tables/tables.h"
#include "tests/interact/positions.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"
#include "text/drawing/text_drawing.h"

namespace {

class GraphTableDragTest : public ::testing::Test {
 protected:
  GraphTableDragTest() {
    SetDesktopTextPort(&port_);
    s.page()->prefs.distanceUnit = kUnitPixels;
    SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  }
  ~GraphTableDragTest() override {
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
  }
  static std::string Cell(SketchObject* t, int32_t row, int32_t column) {
    const TableCell* c = TableCellAt(t, row, column);
    return c && c->tree ? PlainTextOf(c->tree) : "";
  }
  /* A table of the length of the segment from (100, 100) to (100 + length, 100); the far point in *end. */
  SketchObject* LengthTable(double length, SketchObject** end) {
    *end = s.Point(100 + length, 100);
    SketchObject* segment = s.Build(kCodeSegment, {s.Point(100, 100), *end});
    return s.Build(kCodeTable, {s.Build(kCodeMeasureLength, {segment})});
  }

  NoObjectLeft noObjectLeft_;
  SketchHarness s;
  FakeTextPort port_;
};

TEST_F(GraphTableDragTest, ADraggedPointSnapsToEachGridForm) {
  struct Case {
    int32_t form;
    PointerPoint release;
    double x, y;
  };
  // The system: origin at the view's centre (400, 300), ten pixels a unit.
  const Case cases[] = {
      {kGridSquare, {433, 287}, 430, 290},
      {kGridRectangular, {433, 287}, 430, 290},
      {kGridPolar, {417, 270}, 400 + 30 * std::cos(3.14159265358979 / 3), 300 - 30 * std::sin(3.14159265358979 / 3)},
  };
  for (const Case& c : cases) {
    SketchObject* system = CreateCoordinateSystem(0, 0, 1, c.form, nullptr, nullptr);
    ASSERT_NE(system, nullptr);
    if (!s.page()->gridSnapping) SnapPointsCommand(0);
    SketchObject* p = s.Point(200, 200);
    ASSERT_TRUE(s.BeginDrag({p}, {200, 200}, kDragTranslate));
    StoreDragTarget(c.release);
    RunMotionFrame();
    EndDragMove();
    const PointD at = SketchHarness::PositionOf(p);
    EXPECT_NEAR(at.x, c.x, 1e-9) << "form " << c.form;
    EXPECT_NEAR(at.y, c.y, 1e-9) << "form " << c.form;
  }
  SnapPointsCommand(0);
  EXPECT_FALSE(s.page()->gridSnapping);
}

TEST_F(GraphTableDragTest, ATableOfADistanceFollowsADragOfItsSegment) {
  SketchObject* end = nullptr;
  SketchObject* table = LengthTable(100, &end);
  ASSERT_NE(Cell(table, 2, 1).find("100"), std::string::npos) << Cell(table, 2, 1);
  s.Drag({200, 100}, {260, 100});
  EXPECT_AT(end, 260, 100);
  EXPECT_NE(Cell(table, 2, 1).find("160"), std::string::npos) << Cell(table, 2, 1);
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 3);
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_NE(Cell(table, 2, 1).find("100"), std::string::npos) << "undoing the drag gives back the row";
}

TEST_F(GraphTableDragTest, RepeatedAddingOnTheClockAddsOnlyWhileAValueChanges) {
  SketchObject* end = nullptr;
  SketchObject* table = LengthTable(100, &end);
  StartRepeatedTableEntries(table, 10, 500);
  s.Wait(3000);  // dragging nothing
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 3);
  // Ten seconds of drag, a move every 100 ms: an entry each half second until ten are added.
  s.Press(200, 100);
  for (int i = 1; i <= 100; ++i) {
    s.Move(static_cast<int16_t>(200 + i), 100);
    s.Wait(100);
  }
  s.Release(300, 100);
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 13);
  EXPECT_EQ(TableDataOf(table)->autoAddRemaining, 0);
}

TEST_F(GraphTableDragTest, ADoubleClickAddsAnEntryAndWithShiftRemovesIt) {
  SketchObject* end = nullptr;
  SketchObject* table = LengthTable(100, &end);
  const Rect16 b = table->bounds;
  ASSERT_GT(b.right, b.left);
  const int16_t x = static_cast<int16_t>((b.left + b.right) / 2), y = static_cast<int16_t>((b.top + b.bottom) / 2);
  auto doubleClick = [&](int32_t flags) {
    s.Click(x, y, flags);
    s.DoubleClick(x, y, flags);
    s.Release(x, y, flags);
    s.Wait(500);
  };
  doubleClick(0);
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 4);
  doubleClick(3);  // Shift
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 3);
  doubleClick(3);  // one entry: a beep
  EXPECT_EQ(TableDataOf(table)->rowsInUse, 3);
  EXPECT_FALSE(s.ui().CallsNamed("AlertBeep").empty());
}

}  // namespace
