// Painting an output region tile by tile, and plain text in a style: the
// region-paint target that measuring uses while a tile is painted.
#include <gtest/gtest.h>

#include "core/model/sketch_object.h"
#include "core/services/colour_values.h"
#include "core/services/output_state.h"
#include "core/services/print_settings.h"
#include "tests/winport/test_view.h"
#include "winport/region_paint.h"
#include "winport/render_framework.h"
#include "winport/styled_text.h"
#include "winport/view_painting.h"

namespace {

// Paints one tile of a view into a recorder that plays the printer, then checks which calls
// arrived, in what order, and what pixels they left. The tile tests paint a TestView first, copy
// its port with PrinterPort and then open a region paint; the text tests at the end mostly work on
// a RecordingPort without one. Two globals link the parts: the region-paint target, which decides
// where text is measured, and g_outputState, which decides how things are drawn. Both must be
// reset before screen behaviour is checked again.
constexpr ColorRef kGrey = Rgb(128, 128, 128);
constexpr ColorRef kYellow = Rgb(255, 255, 0);

class RegionPaint : public ::testing::Test {
 protected:
  // The tile is smaller than the 120 by 100 view and the 150 by 120 printer surface, so a clip at
  // the tile's edge cannot be mistaken for the edge of either.
  RegionPaint() {
    settings_.tileWidth = 100;
    settings_.tileHeight = 80;
  }
  // A failed ASSERT leaves a test early, so the globals are reset here as well. EndRegionPaint
  // therefore also runs when no region paint is open.
  ~RegionPaint() override {
    winport::EndRegionPaint();
    g_outputState = kScreenOutputState;
  }

  /* A printing port over the view's buffers, drawing into the printer context. */
  void PrinterPort(TestView& view, RecordingDc* printer, DrawPort* port) {
    // The copy comes first, so that it cannot put the view's own context back over the printer.
    winport::CopyPortForOutput(*view.Port(), port);
    port->currentDc = printer;
    // This is global and not part of the port: all drawing counts as output until
    // kScreenOutputState is put back.
    g_outputState = {1, 1, 1.0, 0, 0, 0};
  }

  // Fields not set here keep their initial values. The size of 12 is used again below, where a
  // quarter of it gives the extra width of 3.
  static TextStyle Style() {
    TextStyle s{};
    s.font = 1;
    s.size = 12;
    return s;
  }

  PaintFixture f;
  PrintSettings settings_{};
};

TEST_F(RegionPaint, BackgroundAndMaskPassByThePageColour) {
  // A page that is not white gets a fill, and one that is neither white nor black also gets the
  // mask pass. The raster mode goes by lightness instead: 9 for white and the lighter grey, 15 for
  // black and the darker one.
  struct Case {
    ColorRef background;
    bool filled, masked;
    int32_t rop;
  } cases[] = {
      {kWhite, false, false, 9},
      {kBlack, true, false, 15},
      {kGrey, true, true, 9},
      {Rgb(40, 40, 40), true, true, 15},
  };
  for (const Case& c : cases) {
    PaintFixture g;
    g.SetBackground(c.background);
    g.Disc(50, 40, 20, kYellow);
    TestView view(g.page(), 120, 100);
    view.Paint();
    RecordingDc printer(150, 120);
    DrawPort port;
    PrinterPort(view, &printer, &port);
    winport::PaintRegionToTarget(&port, &settings_);
    EXPECT_EQ(printer.Named("FillRect").size(), c.filled ? 1u : 0u) << std::hex << c.background;
    // Every page has a disc, yet white and black pages give no ellipse, so an ellipse here comes
    // from the mask pass and not from drawing the disc in colour.
    EXPECT_EQ(printer.Named("Ellipse").size(), c.masked ? 1u : 0u) << std::hex << c.background;
    EXPECT_EQ(port.interiorRop, c.rop) << std::hex << c.background;
    // The tile: drawing limit, update rectangle and clip.
    ASSERT_EQ(printer.Named("IntersectClipRect").size(), 1u);
    EXPECT_EQ(printer.Named("IntersectClipRect")[0].points[1].x, 100);
    EXPECT_EQ(port.updateRect.bottom, 80);
    EXPECT_EQ(port.drawLimit.right, 100);
    // The target stays set after the paint returns, so that later measuring finds the printer. It
    // must be ended before this round's printer is destroyed, or it would point to a dead object.
    EXPECT_EQ(winport::RegionPaintTarget(), &printer);
    winport::EndRegionPaint();
    EXPECT_EQ(winport::RegionPaintTarget(), nullptr);
    g_outputState = kScreenOutputState;
  }
}

TEST_F(RegionPaint, TracesGoUnderTheMaskPass) {
  f.SetBackground(kGrey);
  f.Disc(30, 30, 12, kYellow);
  SketchObject* p = f.Point(80, 30);
  TestView view(f.page(), 120, 100);
  view.Paint();
  winport::BeginObjectFade(view.Port(), p);
  f.page()->traceArea = p->bounds;
  RecordingDc printer(150, 120);
  DrawPort port;
  PrinterPort(view, &printer, &port);
  winport::PaintRegionToTarget(&port, &settings_);
  std::vector<std::string> order;
  // Other calls, such as the clip, are skipped so that only the three layers are compared.
  for (const DcCall& c : printer.calls) {
    if (c.name == "FillRect" || c.name == "StretchBlt" || c.name == "Ellipse") order.push_back(c.name);
  }
  // The fill must come first or it would cover the trace, and the mask last so that the trace
  // cannot cover the punched shapes.
  EXPECT_EQ(order, (std::vector<std::string>{"FillRect", "StretchBlt", "Ellipse"}));
  EXPECT_EQ(printer.GetPixel(30, 30), kWhite);  // punched for the colour pass
  EXPECT_NE(printer.GetPixel(80, 30), kGrey);   // the trace
  EXPECT_EQ(printer.GetPixel(90, 70), kGrey);
  // Still inside the 150 by 120 surface but right of the tile's edge at 100, so this also shows
  // that the clip stays in force after the paint.
  EXPECT_EQ(printer.GetPixel(110, 70), kDcInvalidColor);  // outside the tile's clip
}

TEST_F(RegionPaint, MeasuringUsesThePrinterOnlyWhileATileIsPainted) {
  TestView view(f.page(), 120, 100);
  view.Paint();
  RecordingDc printer(150, 120), screen(10, 10);
  DrawPort port;
  PrinterPort(view, &printer, &port);
  TextStyle style = Style();
  int16_t w = 0, h = 0;
  {
    // The region paint ends at the closing brace, which is why the target is null right after it
    // without a call to EndRegionPaint.
    winport::RegionPaintScope tile(&port, &settings_);
    winport::MeasureStyledText("abc", 3, &style, &w, &h);
    EXPECT_EQ(printer.Named("MeasureText").size(), 1u);
  }
  EXPECT_EQ(winport::RegionPaintTarget(), nullptr);
  g_outputState = kScreenOutputState;
  view.Port()->currentDc = &screen;  // the current view's context
  int16_t w2 = 0, h2 = 0;
  winport::MeasureStyledText("abc", 3, &style, &w2, &h2);
  EXPECT_EQ(screen.Named("MeasureText").size(), 1u);
  EXPECT_EQ(w2, w);
  // Guards the comparison above, which two zero widths would also pass.
  EXPECT_GT(w, 10);
  // A Windows metafile measures on the measuring context, not the view's.
  g_outputState.windowsMetafile = 1;
  winport::MeasureStyledText("abc", 3, &style, &w2, &h2);
  // Still the one call from before: the metafile measurement added none.
  EXPECT_EQ(screen.Named("MeasureText").size(), 1u);
  EXPECT_EQ(w2, w);
  g_outputState = kScreenOutputState;
  // The screen recorder is destroyed before the view, so the view's port must not be left pointing
  // to it.
  view.Port()->currentDc = view.WindowDc();
}

TEST_F(RegionPaint, TwoLineLabelsMeasureBothLinesButDrawOnOne) {
  TextStyle style = Style();
  int16_t w1, h1, w2, h2;
  winport::MeasureStyledText("ab", 2, &style, &w1, &h1);
  winport::MeasureStyledText("ab\ncd", 5, &style, &w2, &h2);
  EXPECT_EQ(h2, 2 * h1);
  // Widths of lines do not add up, while heights do.
  EXPECT_EQ(w2, w1);
  winport::MeasureStyledText(nullptr, 0, &style, &w2, &h2);
  EXPECT_EQ(w2, 0);
  RecordingPort rec(200, 80);
  winport::DrawStyledText(&rec.port, "ab\ncd", 5, &style, 10, 20, nullptr);
  std::vector<DcCall> drawn = rec.dc.Named("DrawText");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_TRUE(drawn[0].format & kDtSingleLine);
  EXPECT_TRUE(drawn[0].format & kDtNoPrefix);
  // The rectangle runs a quarter of the font height past the text.
  std::vector<DcCall> measured = rec.dc.Named("MeasureText");
  ASSERT_EQ(measured.size(), 1u);
  // Integer division: 12 / 4 = 3, so a measured right edge of 40 would give a drawn one of 43.
  EXPECT_EQ(drawn[0].points[1].x, measured[0].points[1].x + 12 / 4);
  EXPECT_EQ(drawn[0].points[0].x, 10);
  EXPECT_EQ(drawn[0].points[0].y, 20);
}

TEST_F(RegionPaint, StyledTextTakesItsColourAndFadesWithItsObject) {
  TextStyle style = Style();
  ColorToTriple(Rgb(255, 0, 0), &style);
  SketchObject* owner = f.Point(0, 0);
  // Finds the largest excess of red over green. White, grey and black all give 0, so the result
  // tells red ink from plain background, and the threshold of 150 leaves room for smoothed edges.
  auto reddest = [&](RecordingDc& dc) {
    int best = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 80; ++x) {
        ColorRef c = dc.GetPixel(x, y);
        best = std::max(best, static_cast<int>(RedOf(c)) - static_cast<int>(GreenOf(c)));
      }
    }
    return best;
  };
  RecordingPort plain(80, 40);
  winport::DrawStyledText(&plain.port, "Ab", 2, &style, 5, 5, owner);
  EXPECT_GT(reddest(plain.dc), 150);
  owner->drawFlags = kDrawFading;
  // The level is global, so it goes back to 0 right after the drawing.
  winport::SetDrawFadeLevel(20);  // faded all the way to the background
  RecordingPort faded(80, 40);
  winport::DrawStyledText(&faded.port, "Ab", 2, &style, 5, 5, owner);
  winport::SetDrawFadeLevel(0);
  EXPECT_EQ(reddest(faded.dc), 0);
  // A Windows metafile gets a plain text-out at (x, y).
  g_outputState.windowsMetafile = 1;
  RecordingPort metafile(80, 40);
  // x and y differ, so swapped coordinates would be noticed.
  winport::DrawStyledText(&metafile.port, "Ab", 2, &style, 5, 7, nullptr);
  g_outputState = kScreenOutputState;
  ASSERT_EQ(metafile.dc.Named("TextOut").size(), 1u);
  EXPECT_EQ(metafile.dc.Named("TextOut")[0].points[0].y, 7);
}

}  // namespace
