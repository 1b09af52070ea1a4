// Tables drawn through the view: the framed box, its shadow and inner lines,
// the centred cells and the faded tracking row, the pick and selection
// highlights, and tables that reach the clamp or carry damaged sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/model/sketch_object.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/table_kind_data.h"
#include "resources/construction_code_ids.h"
#include "tests/winport/recording_dc.h"
#include "tests/winport/test_view.h"
#include "winport/table_renderer.h"

namespace {

constexpr ColorRef kCyan = Rgb(0, 255, 255), kMagenta = Rgb(255, 0, 255), kRed = Rgb(255, 0, 0);
constexpr ColorRef kHalfway = Rgb(127, 127, 127);

int Darkest(ColorRef c) { return std::min({RedOf(c), GreenOf(c), BlueOf(c)}); }

/* The darkest channel of the pixels in the area, and the middle of the dark ones (below 200). */
struct Ink {
  int darkest = 255;
  int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
};
Ink InkIn(TestView& view, int l, int t, int r, int b) {
  Ink ink;
  for (int y = t; y < b; ++y) {
    for (int x = l; x < r; ++x) {
      const int d = Darkest(view.Pixel(x, y));
      ink.darkest = std::min(ink.darkest, d);
      if (d >= 200) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

class TableRenderer : public ::testing::Test {
 protected:
  TableRenderer() {
    f.ui().Services().GetSystemWindowColor = [] { return kWhite; };
  }
  PaintFixture f;
};

TEST_F(TableRenderer, AnEmptyTableIsAnOpaqueFramedBoxWithAShadow) {
  const Point16 under[] = {{40, 40}, {160, 40}, {160, 110}, {40, 110}};
  f.Polygon(under, kRed);
  SketchObject* table = f.Table({50, 50, 150, 100}, 1, 1, {}, {}, {});
  TestView view(f.page(), 200, 130);
  view.Paint();
  SaveTestImage(view, "table_empty");
  EXPECT_EQ(view.Pixel(50, 50), kBlack);
  EXPECT_EQ(view.Pixel(149, 99), kBlack) << "the frame's corner, a gap inside the bounds";
  EXPECT_EQ(view.Pixel(148, 98), kWhite);
  EXPECT_EQ(view.Pixel(150, 70), kHalfway) << "the shadow";
  EXPECT_EQ(view.Pixel(100, 100), kHalfway);
  EXPECT_EQ(view.Pixel(100, 75), kWhite) << "opaque over the interior";
  table->drawFlags |= kDrawPicked;
  view.Paint();
  EXPECT_EQ(view.Pixel(50, 50), kCyan);
}

TEST_F(TableRenderer, CellsAreCentredAndTheTrackingRowIsFaded) {
  // Rows: sizes, heading, three entries (the last tracking); one column 60 wide, rows 30 high.
  const int32_t widths[] = {0, 60}, heights[] = {0, 30, 30, 30, 30};
  const char* texts[] = {"<T1xx>", "<T1x8>", "<T1x8>", "<T1x8>"};
  SketchObject* table = f.Table({20, 20, 85, 145}, 5, 2, widths, heights, texts);
  table->constructionCode = kCodeTable;
  KindData<TableKindData>(table)->tracksLastRow = 1;
  TestView view(f.page(), 110, 160);
  view.Paint();
  SaveTestImage(view, "table_tracking");
  // Row i of height 30 starts at y = 22 + 31 (i - 1); the column at x = 22.
  for (int i = 1; i <= 4; ++i) {
    const int top = 22 + 31 * (i - 1);
    const Ink ink = InkIn(view, 23, top + 1, 81, top + 29);
    ASSERT_LT(ink.left, ink.right) << "row " << i;
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 22 + 30, 2.5) << "row " << i << " centred across";
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, top + 15, 3.5) << "row " << i << " centred down";
    if (i < 4) {
      EXPECT_LT(ink.darkest, 60) << "row " << i;
    } else {
      EXPECT_GE(ink.darkest, 100) << "the tracking row, halfway to the background";
    }
  }
  EXPECT_EQ(view.Pixel(50, 53), kHalfway) << "a row line in the blended colour";
  // Without tracking, or with fewer than three rows before it, the last row is drawn plainly.
  KindData<TableKindData>(table)->tracksLastRow = 0;
  view.Paint();
  EXPECT_LT(InkIn(view, 23, 116, 81, 144).darkest, 60);
}

TEST_F(TableRenderer, ASelectedTableGetsTwoThinRectangles) {
  SketchObject* table = f.Table({50, 50, 150, 100}, 1, 1, {}, {}, {});
  f.Select(table);
  TestView view(f.page(), 200, 130);
  view.Paint();
  EXPECT_EQ(view.Pixel(48, 70), kMagenta);
  EXPECT_EQ(view.Pixel(152, 70), kMagenta);
  EXPECT_EQ(view.Pixel(52, 70), kMagenta);
  EXPECT_EQ(view.Pixel(147, 70), kMagenta);
}

/* The horizontal lines a recorded drawing made, as their y. */
std::vector<int32_t> RowLines(const RecordingDc& dc) {
  std::vector<int32_t> ys;
  for (const DcCall& c : dc.Named("Polyline")) {
    if (c.points.size() == 2 && c.points[0].y == c.points[1].y) ys.push_back(c.points[0].y);
  }
  return ys;
}

TEST_F(TableRenderer, ATableAtTheClampStopsFiftyUnitsAboveIt) {
  // The line under the first row lies at 2 + 29967 + 1 = 29970.
  const int32_t widths[] = {0, 50}, heights[] = {0, 29967, 20};
  SketchObject* table = f.Table({0, 0, 60, 30000}, 3, 2, widths, heights, {});
  RecordingPort port(100, 100);
  winport::DrawTable(&port.port, table);
  EXPECT_TRUE(RowLines(port.dc).empty());
  // One that ends short of the clamp draws its lines down to its bottom.
  table->bounds.bottom = 29999;
  port.dc.Clear();
  winport::DrawTable(&port.port, table);
  EXPECT_EQ(RowLines(port.dc), std::vector<int32_t>{29970});
}

TEST_F(TableRenderer, DamagedSizesNeitherWrapNorRunOn) {
  // Widths and heights far out of range, and many more rows and columns than the bounds hold.
  std::vector<int32_t> widths(500, INT_MAX), heights(2000, -5000);
  widths[0] = heights[0] = 0;
  widths[2] = -70000;
  SketchObject* table = f.Table({100, 100, 400, 300}, 2000, 500, widths, heights, {});
  RecordingPort port(500, 400);
  winport::DrawTable(&port.port, table);
  for (const DcCall& c : port.dc.calls) {
    for (const DcPoint& p : c.points) {
      ASSERT_LE(std::abs(p.x), 60000) << c.name;
      ASSERT_LE(std::abs(p.y), 60000) << c.name;
    }
  }
  for (int32_t y : RowLines(port.dc)) EXPECT_LE(y, 300) << "rows end at the table's bottom";
}

}  // namespace
