// The print layout: output scale, margin, tile size and centring, the tile
// grid and its stepping, refused layouts, the print bounds' fallback and
// the end of output mode.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/base/screen_rects.h"
#include "core/model/object_kinds.h"
#include "core/services/output_state.h"
#include "core/services/print_settings.h"
#include "tests/winport/test_view.h"
#include "winport/display_setup.h"
#include "winport/output/print_layout.h"

namespace {

// Every test gets its own page and freshly initialised settings, names a device and a page extent,
// and then asks for a layout. The layout calls write into settings_ and also into the global
// g_outputState, which outlives the fixture, so the destructor has to put that global back;
// otherwise the scale and origin of one test would reach the next.
class PrintLayout : public ::testing::Test {
 protected:
  PrintLayout() { winport::InitPrintSettings(&settings_); }
  ~PrintLayout() override {
    g_outputState = kScreenOutputState;
    winport::InitDisplayMetrics();  // the output scale's metrics go back to the screen's
  }

  /* A job of the device: resolution and printable size in pixels. */
  void Device(int32_t dpi, int16_t width, int16_t height) {
    // Just these three fields are set. InitPrintSettings leaves them as they are, which the tests
    // use: they call it again after Device and still lay out for the same paper.
    settings_.resolution = dpi;
    settings_.pageWidth = width;
    settings_.pageHeight = height;
  }
  void Extent(int16_t left, int16_t top, int16_t right, int16_t bottom) { f.page()->extent = {left, top, right, bottom}; }

  PaintFixture f;
  // Value-initialised, so resolution and page size are zero until Device is called.
  PrintSettings settings_{};
};

TEST_F(PrintLayout, ScaleMarginAndTilesOfTheDevice) {
  Extent(0, 0, 300, 100);
  Device(600, 4800, 6600);
  ASSERT_TRUE(winport::SetPrintScale(f.page(), &settings_));
  // At 100 percent a page unit is a hundredth of an inch: 600 / 100 = 6 device pixels. The same
  // factor turns the paper into units, 4800 / 6 = 800 and 6600 / 6 = 1100.
  EXPECT_DOUBLE_EQ(g_outputState.outputScale, 6.0);
  EXPECT_EQ(settings_.margin, 25);  // 150 device pixels, a quarter inch
  EXPECT_EQ(settings_.tileWidth, 800);
  EXPECT_EQ(settings_.tileHeight, 1100);

  // Fitting: fit x = (4800 - 300) * 100 / (300 * 6) = 250, fit y = 1050.
  winport::InitPrintSettings(&settings_);
  // The 300 taken off the paper is the 150-pixel margin on both sides. The smaller of the two fits
  // wins, since at 1050 percent the width would run off the page.
  settings_.fitToPage = 1;
  ASSERT_TRUE(winport::SetPrintScale(f.page(), &settings_));
  EXPECT_DOUBLE_EQ(settings_.scalePercent, 250.0);
  // 6 pixels at 250 percent. The 300 units then take 4500 pixels, exactly the paper without its
  // margins.
  EXPECT_DOUBLE_EQ(g_outputState.outputScale, 15.0);
}

// SetPrintScale keeps the fraction of resolution / 100, while SetOutputScale drops it: 360 dpi
// gives 3.6 and then 3. At 96 and 72 dpi the quotient would be 0, so it is raised to 1.
TEST_F(PrintLayout, OutputScaleIsTheIntegerQuotientButAtLeastOne) {
  Extent(0, 0, 300, 100);
  struct Case {
    int32_t dpi;
    double printScale, outputScale;
  } cases[] = {{360, 3.6, 3.0}, {600, 6.0, 6.0}, {96, 0.96, 1.0}, {72, 0.72, 1.0}};
  for (const Case& c : cases) {
    Device(c.dpi, 2000, 2000);
    settings_.scalePercent = 100;
    ASSERT_TRUE(winport::SetPrintScale(f.page(), &settings_)) << c.dpi;
    EXPECT_DOUBLE_EQ(g_outputState.outputScale, c.printScale) << c.dpi;
    winport::SetOutputScale(&settings_);
    EXPECT_DOUBLE_EQ(g_outputState.outputScale, c.outputScale) << c.dpi;
    // SetOutputScale computes the tiles again for its own scale and rounds up, so that a tile is
    // never narrower than the paper: 2000 / 3 becomes 667.
    EXPECT_EQ(settings_.tileWidth, static_cast<int16_t>(std::ceil(2000 / c.outputScale))) << c.dpi;
    EXPECT_EQ(g_outputState.outputFlag, 1);
  }
  // Null settings are the way out of output mode: scale 1 and the flag cleared.
  winport::SetOutputScale(nullptr);
  EXPECT_DOUBLE_EQ(g_outputState.outputScale, 1.0);
  EXPECT_EQ(g_outputState.outputFlag, 0);
}

TEST_F(PrintLayout, GridWithoutMarginCentresTheArea) {
  // 100 dpi at 100 %: one device pixel per unit, tiles of 800.
  Extent(0, 0, 1000, 500);
  Device(100, 800, 800);
  settings_.noMargin = 1;
  ASSERT_TRUE(winport::SetPrintScale(f.page(), &settings_));
  int32_t cols = 0, rows = 0;
  winport::TileGrid(f.page(), &settings_, &cols, &rows);
  EXPECT_EQ(cols, 2);
  EXPECT_EQ(rows, 1);
  // Two tiles span 1600 units and the area 1000. Half of the 600 left over goes to each side, so
  // the first tile starts at -300 and the second at 500.
  EXPECT_EQ(settings_.centringX, 300);
  Rect16 first, second;
  ASSERT_TRUE(winport::TileRect(f.page(), &settings_, 1, &first));
  ASSERT_TRUE(winport::TileRect(f.page(), &settings_, 2, &second));
  EXPECT_EQ(first.left, -300);
  EXPECT_EQ(second.left - first.left, 800);
  // Page numbers start at 1 and end at columns times rows, here 2.
  EXPECT_FALSE(winport::TileRect(f.page(), &settings_, 3, &second));
}

TEST_F(PrintLayout, PageNumbersFollowTheGridRowByRow) {
  // A 2 x 2 grid: page 3 is the first tile of the second row.
  Extent(0, 0, 1400, 1400);
  Device(100, 800, 800);
  settings_.noMargin = 1;
  ASSERT_TRUE(winport::SetPrintScale(f.page(), &settings_));
  // The results of TileRect are not checked below, so a grid of exactly four pages must be certain
  // before the rectangles are compared.
  ASSERT_EQ(winport::PageCount(f.page(), &settings_), 4);
  Rect16 one, three, four;
  winport::TileRect(f.page(), &settings_, 1, &one);
  winport::TileRect(f.page(), &settings_, 3, &three);
  winport::TileRect(f.page(), &settings_, 4, &four);
  EXPECT_EQ(three.left, one.left);
  EXPECT_EQ(three.top, one.top + 800);
  EXPECT_EQ(four.left, one.left + 800);
}

TEST_F(PrintLayout, TilesWithMarginCoverEveryAreaAndLandOnTheirCells) {
  // 600 dpi: tiles 800 x 1100 with a margin of 25, so steps of 775 and 1075.
  Device(600, 4800, 6600);
  for (int32_t across = 1; across <= 5; ++across) {
    for (int32_t down = 1; down <= 5; ++down) {
      // An area that needs exactly that many tiles, a little short of full.
      const int16_t width = static_cast<int16_t>(800 + (across - 1) * 775 - 60 - 50);
      const int16_t height = static_cast<int16_t>(1100 + (down - 1) * 1075 - 70 - 50);
      // The area starts away from zero, so a tile position that ignored the area's own corner
      // would be noticed.
      Extent(10, 20, static_cast<int16_t>(10 + width), static_cast<int16_t>(20 + height));
      winport::InitPrintSettings(&settings_);
      ASSERT_TRUE(winport::SetPrintScale(f.page(), &settings_));
      int32_t cols = 0, rows = 0;
      winport::TileGrid(f.page(), &settings_, &cols, &rows);
      ASSERT_EQ(cols, across) << across << "x" << down;
      ASSERT_EQ(rows, down) << across << "x" << down;
      const Rect16 area = winport::PrintArea(f.page(), &settings_);
      Rect16 all;
      EmptyRect(&all);
      std::set<std::pair<int32_t, int32_t>> corners;
      for (int32_t n = 1; n <= cols * rows; ++n) {
        Rect16 t;
        ASSERT_TRUE(winport::TileRect(f.page(), &settings_, n, &t));
        // Column and row come from the page number counted from zero. In a grid three wide, page 5
        // is in column 4 % 3 = 1 and row 4 / 3 = 1.
        EXPECT_EQ(t.left, area.left - settings_.centringX + ((n - 1) % cols) * 775) << n;
        EXPECT_EQ(t.top, area.top - settings_.centringY + ((n - 1) / cols) * 1075) << n;
        corners.insert({t.left, t.top});
        UnionRect(t, &all);
      }
      // Two pages on the same cell would leave fewer corners than pages.
      EXPECT_EQ(corners.size(), static_cast<size_t>(cols * rows));
      // The union is merely a bounding box and would hide a gap between tiles; the step checks in
      // the loop rule that out.
      EXPECT_LE(all.left, area.left);
      EXPECT_LE(all.top, area.top);
      EXPECT_GE(all.right, area.right);
      EXPECT_GE(all.bottom, area.bottom);
    }
  }
}

TEST_F(PrintLayout, RefusedLayoutsCountNoPage) {
  struct Case {
    const char* what;
    int32_t dpi;
    int16_t width, height;
    double percent;
    Rect16 extent;
  } cases[] = {
      {"no resolution", 0, 800, 800, 100, {0, 0, 100, 100}},
      {"scale of zero", 600, 800, 800, 0, {0, 0, 100, 100}},
      {"tile within the margin", 600, 100, 100, 100, {0, 0, 100, 100}},
      {"no paper", 600, 0, 800, 100, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    f.page()->extent = c.extent;
    winport::InitPrintSettings(&settings_);
    Device(c.dpi, c.width, c.height);
    settings_.scalePercent = c.percent;
    EXPECT_FALSE(winport::SetPrintScale(f.page(), &settings_)) << c.what;
    // The count must be 0 even for a caller that ignored the refusal. In the margin case the tile
    // is 100 / 6, about 17 units, less than the margin of 25, so there is no step forward from
    // tile to tile.
    EXPECT_EQ(winport::PageCount(f.page(), &settings_), 0) << c.what;
    EXPECT_DOUBLE_EQ(g_outputState.outputScale, 1.0) << c.what;
  }
  // An empty print rectangle, also when fitting: nothing to divide by, no page.
  EmptyRect(&f.page()->extent);
  winport::InitPrintSettings(&settings_);
  Device(600, 4800, 6600);
  settings_.fitToPage = 1;
  // The result is left unchecked; what matters is that no page is counted and nothing is drawn.
  winport::SetPrintScale(f.page(), &settings_);
  EXPECT_EQ(winport::PageCount(f.page(), &settings_), 0);
  settings_.pageNumber = 1;
  RecordingPort port(100, 100);
  winport::PrintPage(f.page(), &port.port, &settings_);
  EXPECT_TRUE(port.dc.calls.empty());
}

TEST_F(PrintLayout, PrintPageMovesTheOriginToItsTile) {
  Extent(0, 0, 1400, 1400);
  Device(100, 800, 800);
  settings_.noMargin = 1;
  winport::BeginPrintOutput(f.page(), 1, &settings_);
  RecordingPort port(800, 800);
  settings_.pageNumber = 4;
  winport::PrintPage(f.page(), &port.port, &settings_);
  Rect16 four;
  winport::TileRect(f.page(), &settings_, 4, &four);
  // The tile starts at 700, 700: the second step of 800 less the centring of 100. An origin of
  // -700 brings that corner to the device's 0, 0.
  EXPECT_EQ(g_outputState.originX, -four.left);
  EXPECT_EQ(g_outputState.originY, -four.top);
  EXPECT_EQ(g_outputState.outputFlag, 1);  // output mode goes on until it ends
  ASSERT_FALSE(port.dc.Named("IntersectClipRect").empty());
  EXPECT_EQ(port.dc.Named("IntersectClipRect")[0].points[1].x, 800);
  winport::EndPrintOutput(f.page());
  EXPECT_EQ(g_outputState.outputFlag, 0);
  EXPECT_EQ(g_outputState.originX, 0);
  EXPECT_DOUBLE_EQ(g_outputState.outputScale, 1.0);
}

// The handler below is a lambda without captures, so its counter needs static storage.
int g_afterPrint = 0;

TEST_F(PrintLayout, EndOfOutputRunsTheAfterPrintHandlers) {
  // The kind's entry is shared beyond this test, so the old handler is kept and put back before
  // the checks.
  ObjectKind* kind = MutableObjectKind(kKindCaption);
  auto kept = kind->refreshTextMetrics;
  kind->refreshTextMetrics = [](SketchObject*) { ++g_afterPrint; };
  SketchObject* a = f.Text(kKindCaption, "a", 10, 10);
  SketchObject* b = f.Text(kKindCaption, "b", 10, 40);
  // In the page's order for the call, as made objects are.
  SketchObject* links[4] = {a->orderPrev, a->orderNext, b->orderPrev, b->orderNext};
  Sketch* page = f.page();
  page->firstObject = a;
  page->lastObject = b;
  a->orderPrev = nullptr;
  a->orderNext = b;
  b->orderPrev = a;
  b->orderNext = nullptr;
  g_afterPrint = 0;
  // Output mode is set by hand, without BeginPrintOutput, so the counted calls can come from
  // EndPrintOutput alone.
  g_outputState = {1, 1, 6.0, -5, -5, 0};
  winport::EndPrintOutput(page);
  page->firstObject = page->lastObject = nullptr;
  a->orderPrev = links[0];
  a->orderNext = links[1];
  b->orderPrev = links[2];
  b->orderNext = links[3];
  kind->refreshTextMetrics = kept;
  EXPECT_EQ(g_afterPrint, 2);
  EXPECT_EQ(g_outputState.toPrinter, 0);
}

}  // namespace
