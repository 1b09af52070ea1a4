// Display metrics: screen values, the measured number text, and their
// rescaling for printing and picture export.
#include <gtest/gtest.h>

#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "platform/raster_dc.h"
#include "winport/display_setup.h"

namespace {

class DisplaySetup : public ::testing::Test {
 protected:
  void SetUp() override {
    winport::SetSketchResolution(100);
    ASSERT_TRUE(winport::InitDisplayMetrics());
  }
  void TearDown() override {
    g_outputState = kScreenOutputState;
    winport::SetSketchResolution(100);
    winport::InitDisplayMetrics();
  }
};

TEST_F(DisplaySetup, ScreenValuesWithTheMeasuredNumber) {
  EXPECT_EQ(g_displayMetrics.PointMetric, 3);
  EXPECT_EQ(g_displayMetrics.ThickPenWidth, 4);
  EXPECT_EQ(g_displayMetrics.ArrowheadLength, 8);
  EXPECT_GT(g_displayMetrics.NumberTextHeight, 8);
  EXPECT_GT(g_displayMetrics.NumberTextWidth, g_displayMetrics.NumberTextHeight);
  // The number was measured in the large font: 10 pixels at 96 dots per inch.
  std::unique_ptr<DeviceContext> dc = CreateMeasureDc();
  DcLogFont lf{};
  ASSERT_NE(winport::LargeNumberFont(), 0u);
  ASSERT_TRUE(dc->GetLogFont(winport::LargeNumberFont(), &lf));
  EXPECT_EQ(lf.height, -10 * ScreenDpi() / 96);
  ASSERT_TRUE(dc->GetLogFont(winport::SmallNumberFont(), &lf));
  EXPECT_EQ(lf.height, -8 * ScreenDpi() / 96);
  EXPECT_EQ(lf.weight, 400);
  EXPECT_EQ(lf.pitchAndFamily & 0xF0, kFamilySwiss);
  EXPECT_EQ(lf.faceName[0], '\0');
}

TEST_F(DisplaySetup, PrinterAtThreeTimesTheSketchResolution) {
  g_outputState.outputFlag = 1;
  g_outputState.toPrinter = 1;
  winport::ScaleOutputMetrics(300, 3.0);
  EXPECT_EQ(g_displayMetrics.TickHalfLength, 15);
  EXPECT_EQ(g_displayMetrics.ArrowheadLength, 24);
  EXPECT_EQ(g_displayMetrics.ThickPenWidth, 7);
  EXPECT_EQ(g_displayMetrics.PointMetric, 9);
  int32_t height = g_displayMetrics.NumberTextHeight;
  winport::InitDisplayMetrics();
  EXPECT_EQ(g_displayMetrics.TickHalfLength, 5);
  EXPECT_EQ(g_displayMetrics.ArrowheadLength, 8);
  EXPECT_EQ(g_displayMetrics.ThickPenWidth, 4);
  EXPECT_EQ(g_displayMetrics.NumberTextHeight * 3, height);
}

TEST_F(DisplaySetup, PictureExportAtScaleTwo) {
  g_outputState.outputFlag = 1;
  winport::ScaleOutputMetrics(200, 2.0);
  EXPECT_EQ(g_displayMetrics.GridDotSize, 10);
  EXPECT_DOUBLE_EQ(g_displayMetrics.GridSpacingArea, 2000.0);
  EXPECT_DOUBLE_EQ(g_displayMetrics.TickSpacingMinimum, 7.0);
  EXPECT_EQ(g_displayMetrics.TextMarginX, 8);
}

TEST_F(DisplaySetup, ThickPenOfASmallRatioAndAZeroResolution) {
  winport::ScaleOutputMetrics(20, 1.0);  // r = 0.2
  EXPECT_EQ(g_displayMetrics.ThickPenWidth, 1);
  // A resolution preference of 0 would divide by zero: it counts as 100.
  winport::SetSketchResolution(0);
  EXPECT_EQ(winport::SketchResolution(), 100);
  winport::ScaleOutputMetrics(100, 1.0);
  EXPECT_EQ(g_displayMetrics.TickHalfLength, 5);
}

TEST_F(DisplaySetup, DevicePairIsSwappedInAndOut) {
  DcObject screen = winport::LargeNumberFont();
  ASSERT_TRUE(winport::SelectNumberFontsForDpi(600));
  DcObject device = winport::LargeNumberFont();
  EXPECT_NE(device, screen);
  std::unique_ptr<DeviceContext> dc = CreateMeasureDc();
  DcLogFont lf{};
  ASSERT_TRUE(dc->GetLogFont(device, &lf));
  EXPECT_EQ(lf.height, -62);
  winport::RestoreNumberFonts();
  EXPECT_EQ(winport::LargeNumberFont(), screen);
  EXPECT_EQ(dc->GetObjectType(device), kDcObjectNone);  // the device pair was deleted
  winport::RestoreNumberFonts();                         // a second restore changes nothing
  EXPECT_EQ(winport::LargeNumberFont(), screen);
}

// An export that measures the number text while its own pair is in use (the
// first output before the screen was measured) makes the screen pair aside:
// the device pair stays in use and the restore brings back a live screen pair.
TEST_F(DisplaySetup, MeasuringDuringOutputKeepsBothPairs) {
  std::unique_ptr<DeviceContext> dc = CreateMeasureDc();
  DcLogFont lf{};
  ASSERT_TRUE(winport::SelectNumberFontsForDpi(600));
  DcObject device = winport::LargeNumberFont();
  ASSERT_TRUE(winport::MeasureNumberText());
  EXPECT_EQ(winport::LargeNumberFont(), device);
  ASSERT_TRUE(dc->GetLogFont(device, &lf));
  EXPECT_EQ(lf.height, -62);
  winport::RestoreNumberFonts();
  ASSERT_NE(winport::LargeNumberFont(), 0u);
  ASSERT_TRUE(dc->GetLogFont(winport::LargeNumberFont(), &lf));
  EXPECT_EQ(lf.height, -10 * ScreenDpi() / 96);
  EXPECT_EQ(dc->GetObjectType(device), kDcObjectNone);
}

}  // namespace
