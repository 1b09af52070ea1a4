// Axes and coordinate grids: number texts, tick layout, labels, grids of
// each form and line style, printing, and the spacings a damaged document
// could carry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "tests/winport/test_view.h"
#include "winport/axis_grid_renderers.h"
#include "winport/render_framework.h"

namespace {

constexpr ColorRef kGrid = Rgb(128, 128, 128);

class AxisGridRenderers : public ::testing::Test {
 protected:
  // Tests overwrite these process-wide states, so they are put back here, which also happens after
  // a failed ASSERT has left a test early.
  ~AxisGridRenderers() override {
    g_outputState = kScreenOutputState;
    g_displayMetrics = kScreenDisplayMetrics;
  }

  /* The texts of the labels an axis drew. */
  static std::vector<std::string> Labels(const RecordingDc& dc) {
    std::vector<std::string> out;
    for (const DcCall& c : dc.Named("DrawText")) out.push_back(c.text);
    return out;
  }

  PaintFixture f;
};

// The text and the exponent are separate strings, and an empty exponent means fixed form. 9999999
// still prints in full, while 12345678 switches form and is rounded to seven digits, 1.234568. NaN
// and infinity give two empty strings.
TEST_F(AxisGridRenderers, NumbersInFixedAndExponentForm) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
    const char* exponent;
  } cases[] = {
      {0.5, "0.5", ""},
      {1, "1", ""},
      {1.5, "1.5", ""},
      {1e-7, "1×10", "-7"},
      {12345678, "1.234568×10", "7"},
      {9999999, "9999999", ""},
      {-0.25, "-0.25", ""},
      {-3e9, "-3×10", "9"},
      {2.5e-12, "2.5×10", "-12"},
      {nan, "", ""},
      {inf, "", ""},
  };
  for (const Case& c : cases) {
    winport::AxisLabelText t;
    winport::FormatAxisNumber(&t, c.value);
    EXPECT_STREQ(t.text, c.text) << c.value;
    EXPECT_STREQ(t.exponent, c.exponent) << c.value;
  }
}

TEST_F(AxisGridRenderers, TickLayoutAcrossTheRange) {
  SketchObject* axis = f.Axis(100, 50, true, 10, 5, 20, 50);
  winport::AxisTickLayout t;
  g_outputState.outputFlag = 1;  // no widening by the number text
  ASSERT_TRUE(winport::LayoutAxisTicks(&t, axis, 0, 200));
  EXPECT_EQ(t.line, 50);
  EXPECT_EQ(t.origin, 100);
  // Indices count spacings from the origin and are positive to its left: (100 - 0) / 10 = 10. The
  // 200 units of range then hold 20 spacings.
  EXPECT_EQ(t.firstIndex, 10);
  EXPECT_EQ(t.tickCount, 20);
  // The counters are the first index modulo each period: 10 mod 5 = 0 and 10 mod 20 = 10.
  EXPECT_EQ(t.markCounter, 0);
  EXPECT_EQ(t.labelCounter, 10);
  // A mark reaches from 4 before the axis line at 50 to 5 past it.
  EXPECT_EQ(t.markFrom, 46);
  EXPECT_EQ(t.markTo, 55);
  EXPECT_EQ(t.absolute, 0);
  // On screen the range grows by half the number text at both ends; negative indices count from the right.
  g_outputState = kScreenOutputState;
  g_displayMetrics.NumberTextWidth = 40;
  ASSERT_TRUE(winport::LayoutAxisTicks(&t, axis, 130, 300));
  EXPECT_EQ(t.rangeStart, 110);
  EXPECT_EQ(t.rangeEnd, 320);
  EXPECT_EQ(t.firstIndex, -1);
  // A negative index still gives a remainder of zero or more: -1 becomes 4 for a period of 5 and
  // 19 for a period of 20.
  EXPECT_EQ(t.markCounter, 4);
  EXPECT_EQ(t.labelCounter, 19);
}

TEST_F(AxisGridRenderers, DamagedSpacingsDrawTheLineAndBoundedTicks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double spacing;
    int32_t markPeriod, labelPeriod;
    double units;
    bool ticks;
  } cases[] = {
      {0, 5, 20, 50, false},
      {-10, 5, 20, 50, false},
      {nan, 5, 20, 50, false},
      {1e-300, 5, 20, 50, false},   // a first index past 32 bits
      {1e-3, 1, 1000, 50, true},    // far too many ticks: capped
      {10, 0, -3, 50, true},        // no marks and no labels
      {10, 5, 20, 0, true},         // no units: no labels
      {10, 5, 20, nan, true},
  };
  for (const Case& c : cases) {
    PaintFixture g;
    SketchObject* axis = g.Axis(100, 100, false, c.spacing, c.markPeriod, c.labelPeriod, c.units);
    winport::AxisTickLayout t;
    EXPECT_EQ(winport::LayoutAxisTicks(&t, axis, 0, 200), c.ticks) << c.spacing;
    // Checked after a refused layout as well, so the count must hold a bounded value even when the
    // function returns false.
    EXPECT_LE(t.tickCount, winport::kMaxAxisTicks);
    RecordingPort rec(200, 200);
    winport::DrawAxis(&rec.port, axis);
    std::vector<DcCall> lines = rec.dc.Named("Polyline");
    ASSERT_FALSE(lines.empty()) << c.spacing;  // the axis line always
    EXPECT_EQ(lines[0].points[0].x, 100);
    // The axis line is a Polyline too, so the limit is the tick cap plus that line and one more.
    EXPECT_LE(lines.size(), static_cast<size_t>(winport::kMaxAxisTicks) + 2);
    // Written as a negated comparison so that NaN units count as no units; units <= 0 would be
    // false for NaN.
    bool noLabels = c.labelPeriod <= 0 || !(c.units > 0);
    if (noLabels) {
      EXPECT_TRUE(Labels(rec.dc).empty()) << c.spacing;
    }
    if (c.markPeriod <= 0) {
      EXPECT_EQ(lines.size(), 1u);
    }
  }
}

TEST_F(AxisGridRenderers, OriginTickIsMarkedButNotLabelled) {
  // A vertical axis: ticks every 10, a mark on each, a label every 5th; 50 units per axis unit.
  SketchObject* axis = f.Axis(100, 100, false, 10, 1, 5, 50);
  RecordingPort rec(200, 200);
  winport::DrawAxis(&rec.port, axis);
  std::vector<std::string> labels = Labels(rec.dc);
  // Ticks run from the top down. Labels fall at y = 0, 50, 150 and 200, and (100 - y) / 50 gives
  // 2, 1, -1 and -2; y = 100 is the origin and has none.
  EXPECT_EQ(labels, (std::vector<std::string>{"2", "1", "-1", "-2"}));
  bool originMark = false;
  for (const DcCall& c : rec.dc.Named("Polyline")) {
    originMark |= c.points.size() == 2 && c.points[0].y == 100 && c.points[1].y == 100 && c.points[0].x == 96;
  }
  EXPECT_TRUE(originMark);
  // Labels sit left of the marks, centred on their tick.
  for (const DcCall& c : rec.dc.Named("DrawText")) {
    EXPECT_LT(c.points[1].x, 96);
    EXPECT_NEAR((c.points[0].y + c.points[1].y) / 2.0, c.text == "1" ? 50 : c.text == "2" ? 0 : c.text == "-1" ? 150 : 200, 1);
  }
  // A horizontal axis labels the left side negative.
  SketchObject* across = f.Axis(100, 100, true, 10, 1, 5, 50);
  RecordingPort h(200, 200);
  winport::DrawAxis(&h.port, across);
  EXPECT_EQ(Labels(h.dc), (std::vector<std::string>{"-2", "-1", "1", "2"}));
}

TEST_F(AxisGridRenderers, AxesOfAPolarSystemLabelMagnitudes) {
  SketchObject* axis = f.Axis(100, 100, true, 10, 1, 5, 50);
  SketchObject* system = f.CoordinateSystem(100, 100, 40, 40, kGridPolar);
  // DrawAxis receives only the axis, so the polar form can reach it only through this link.
  // Without it the labels would be -2, -1, 1, 2, as for the plain horizontal axis.
  f.Link(system, axis);
  RecordingPort rec(200, 200);
  winport::DrawAxis(&rec.port, axis);
  EXPECT_EQ(Labels(rec.dc), (std::vector<std::string>{"2", "1", "1", "2"}));
}

TEST_F(AxisGridRenderers, ExponentsInTheSmallFont) {
  SketchObject* axis = f.Axis(100, 100, true, 10, 1, 1, 1e8);  // ticks of 1e-7
  RecordingPort rec(200, 200);
  winport::DrawAxis(&rec.port, axis);
  bool exponent = false;
  // A number in exponent form takes two calls, TextOut for the exponent and DrawText for the rest,
  // so each list is searched for its own half.
  for (const DcCall& c : rec.dc.Named("TextOut")) exponent |= c.text == "-7";
  EXPECT_TRUE(exponent);
  std::vector<std::string> labels = Labels(rec.dc);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "1×10"), labels.end());
}

TEST_F(AxisGridRenderers, AxisShowsOnScreen) {
  // Marks come every 5 ticks of 8, which is 40 or one axis unit; labels come every 25 ticks, which
  // is 200 or five units.
  f.Axis(100, 100, true, 8, 5, 25, 40);
  f.Axis(100, 100, false, 8, 5, 10, 40);
  TestView view(f.page(), 300, 200);
  view.Paint();
  SaveTestImage(view, "axes");
  // 150 from the origin is no multiple of 8, so no tick falls here and the pixel shows the axis
  // line itself.
  EXPECT_EQ(view.Pixel(250, 100), Rgb(0, 0, 128));
  EXPECT_EQ(view.Pixel(100, 180), Rgb(0, 0, 128));
  EXPECT_EQ(view.Pixel(140, 96), Rgb(0, 0, 128));  // the mark one unit along
}

// With the origin at 80 and units of 40, grid positions are 0, 40, 80, 120 and 160, both edges
// included. That makes 5 + 5 lines and 5 x 5 dots.
TEST_F(AxisGridRenderers, RectangularGridPartsByLineStyle) {
  struct Case {
    int32_t lineStyle;
    size_t lines, dots;
  } cases[] = {
      {kLineDashed, 0, 25},  // dots only
      {kLineNormal, 10, 0},  // lines only
      {kLineThick, 10, 25},  // both
  };
  for (const Case& c : cases) {
    PaintFixture g;
    SketchObject* system = g.CoordinateSystem(80, 80, 40, 40, kGridRectangular, kGrid);
    system->lineStyle = c.lineStyle;
    RecordingPort rec(160, 160);
    winport::DrawCoordinateGrid(&rec.port, system);
    EXPECT_EQ(rec.dc.Named("Polyline").size(), c.lines) << c.lineStyle;
    EXPECT_EQ(rec.dc.Named("Ellipse").size(), c.dots) << c.lineStyle;
  }
}

TEST_F(AxisGridRenderers, PolarGridHasRingsDotsAndRays) {
  SketchObject* system = f.CoordinateSystem(80, 80, 40, 40, kGridPolar, kGrid);
  system->lineStyle = kLineThick;
  RecordingPort rec(160, 160);
  winport::DrawCoordinateGrid(&rec.port, system);
  // The index rectangle reaches ring 3: 3 rings and 24 dots on each.
  std::vector<DcCall> ellipses = rec.dc.Named("Ellipse");
  int rings = 0, dots = 0;
  // The smallest ring is 80 wide, so a width of 10 separates rings from dots.
  for (const DcCall& e : ellipses) (e.points[1].x - e.points[0].x > 10 ? rings : dots)++;
  EXPECT_EQ(rings, 3);
  EXPECT_EQ(dots, 3 * 24);
  // A ray is one line through the origin to both sides, so steps of 15 degrees need only a half
  // turn: 180 / 15 = 12.
  EXPECT_EQ(rec.dc.Named("Polyline").size(), 12u);
  // Dots on the first ring lie every 15 degrees around the origin.
  int onFirst = 0;
  for (const DcCall& e : ellipses) {
    double x = (e.points[0].x + e.points[1].x) / 2.0, y = (e.points[0].y + e.points[1].y) / 2.0;
    // Dot boxes have whole coordinates, so a centre can miss the radius of 40 slightly. The next
    // ring, at 80, is far outside the tolerance.
    if (e.points[1].x - e.points[0].x <= 10 && std::fabs(std::hypot(x - 80, y - 80) - 40) < 1.5) ++onFirst;
  }
  EXPECT_EQ(onFirst, 24);
  TestView view(f.page(), 160, 160);
  view.Paint();
  SaveTestImage(view, "polar_grid");
}

TEST_F(AxisGridRenderers, PolarRaysNeedBothEndsOnTheDevice) {
  // Rings ten times as tall as wide: the rays near the horizontal turn steep and leave the device.
  SketchObject* system = f.CoordinateSystem(80, 80, 4, 40, kGridPolar, kGrid);
  RecordingPort rec(160, 160);
  rec.port.drawLimit = {-29000, -29000, 29000, 29000};
  winport::DrawCoordinateGrid(&rec.port, system);
  // Four of the twelve are dropped: 15, 30, 150 and 165 degrees. At 15 degrees the stretch gives a
  // slope of 10 x tan 15, about 2.7, so a line running to x = 29000 would pass y = 77000.
  EXPECT_EQ(rec.dc.Named("Polyline").size(), 8u);  // the horizontal ray and the seven near the vertical
}

TEST_F(AxisGridRenderers, DamagedUnitsDrawNoGrid) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int32_t form : {kGridPolar, kGridRectangular}) {
    // Only the horizontal unit is damaged, and that alone must stop or bound the grid. A unit of
    // 1e-3 would ask for about 160,000 columns of dots across the device.
    for (double unit : {0.0, -40.0, nan, 1e-9, 1e-3}) {
      PaintFixture g;
      SketchObject* system = g.CoordinateSystem(80, 80, unit, 40, form, kGrid);
      system->lineStyle = kLineThick;
      RecordingPort rec(160, 160);
      winport::DrawCoordinateGrid(&rec.port, system);
      EXPECT_LE(rec.dc.Named("Ellipse").size(), static_cast<size_t>(winport::kMaxGridDots)) << unit;
      if (!(unit > 0)) {
        EXPECT_TRUE(rec.dc.calls.empty()) << unit;
      }
    }
  }
}

TEST_F(AxisGridRenderers, DefaultColouredGridPrintsGrey) {
  SketchObject* system = f.CoordinateSystem(80, 80, 40, 40, kGridRectangular, kGrid);
  // The fixture does not restore g_prefs, so this test does so at its end. An ASSERT failing in
  // between would return early and leave the changed colour to later tests.
  ColorRef kept = g_prefs.document.colours.colours[kColourCoordinates];
  g_prefs.document.colours.colours[kColourCoordinates] = kGrid;
  f.page()->prefs.colours.colours[kColourCoordinates] = kGrid;
  g_outputState = {1, 1, 1.0, 0, 0, 0};
  // A device that reports line capabilities gets a dotted line in the darker grey; one reporting
  // none gets a solid line in the lighter grey.
  for (int32_t caps : {0xFE, 0}) {
    RecordingPort rec(160, 160);
    rec.dc.lineCaps = caps;
    winport::DrawCoordinateGrid(&rec.port, system);
    int dotted = 0, solid = 0, white = 0;
    for (int x = 0; x < 160; ++x) {
      // Row 40 is a horizontal grid line, one unit above the origin. Vertical lines cross it, so
      // the dotted case checks minimum counts instead of an exact pattern.
      ColorRef p = rec.dc.GetPixel(x, 40);
      dotted += p == Rgb(0x60, 0x60, 0x60);
      solid += p == Rgb(0x90, 0x90, 0x90);
      white += p == kWhite;
    }
    if (caps) {
      EXPECT_GT(dotted, 40);
      EXPECT_GT(white, 40);
    } else {
      EXPECT_EQ(solid, 160);
    }
  }
  // In another colour it prints as itself.
  system->colour = static_cast<int32_t>(Rgb(200, 0, 0));
  RecordingPort rec(160, 160);
  winport::DrawCoordinateGrid(&rec.port, system);
  EXPECT_EQ(rec.dc.GetPixel(10, 40), Rgb(200, 0, 0));
  g_prefs.document.colours.colours[kColourCoordinates] = kept;
}

TEST_F(AxisGridRenderers, SelectedGridIsWideInTheSelectionColourUnderTheGrid) {
  SketchObject* system = f.CoordinateSystem(80, 80, 40, 40, kGridRectangular, kGrid);
  RecordingPort rec(160, 160);
  winport::DrawCoordinateGridSelected(&rec.port, system);
  // Column 10 is clear of the vertical lines at 0 and 40, so these three pixels cut across one
  // horizontal line: grid colour in the middle, selection colour showing on either side.
  EXPECT_EQ(rec.dc.GetPixel(10, 40), kGrid);
  EXPECT_EQ(rec.dc.GetPixel(10, 41), Rgb(255, 0, 255));
  EXPECT_EQ(rec.dc.GetPixel(10, 39), Rgb(255, 0, 255));
}

}  // namespace
