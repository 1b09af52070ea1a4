/*
 * Keeps the fonts and measurements used for drawing numbers, and scales the display metrics for
 * output at another resolution. One font pair is in use at a time; while a device pair is
 * selected, the screen pair waits aside until RestoreNumberFonts brings it back. Number text is
 * measured once on the screen and the sizes are remembered, so the metrics can be reset to screen
 * values without measuring again. ScaleOutputMetrics starts from that reset and multiplies each
 * value by one of two factors.
 */
#include "winport/display_setup.h"

#include <cmath>
#include <memory>

#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "platform/raster_dc.h"

namespace winport {

namespace {

struct NumberFonts {
  DcObject large;
  DcObject small;
};

// Divides the device resolution in ScaleOutputMetrics, so the setter turns zero or negative values
// into 100.
int32_t g_sketchResolution = 100;
NumberFonts g_numberFonts = {};  // the pair in use
NumberFonts g_keptFonts = {};    // the screen pair while a device pair is in use
bool g_deviceFontsSelected = false;
// The number text measured on the screen; 0 until measured.
int32_t g_screenNumberHeight = 0;
int32_t g_screenNumberWidth = 0;
ReleaseHook g_textCacheRelease = nullptr;

// One context for making and measuring fonts; fonts are process-wide.
DeviceContext* MeasureContext() {
  static std::unique_ptr<DeviceContext> dc = CreateMeasureDc();
  return dc.get();
}

DcObject MakeNumberFont(int32_t characterHeight) {
  // A negative height asks for the character height rather than the cell height, which would
  // include internal leading.
  DcLogFont lf{};
  lf.height = -characterHeight;
  lf.weight = 400;
  lf.charSet = kCharsetAnsi;
  lf.pitchAndFamily = kPitchVariable | kFamilySwiss;
  return MeasureContext()->CreateFontIndirect(lf);
}

void DeletePair(NumberFonts* pair) {
  if (pair->large) MeasureContext()->DeleteObject(pair->large);
  if (pair->small) MeasureContext()->DeleteObject(pair->small);
  *pair = {};
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
int32_t RoundHalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

/* Where the screen pair lives: in use, or kept aside while a device pair is. */
NumberFonts& ScreenPair() { return g_deviceFontsSelected ? g_keptFonts : g_numberFonts; }

}  // namespace

int32_t SketchResolution() { return g_sketchResolution; }
void SetSketchResolution(int32_t dotsPerInch) { g_sketchResolution = dotsPerInch > 0 ? dotsPerInch : 100; }

bool CreateNumberFonts(int32_t dotsPerInch) {
  // Sizes are 10 and 8 at 96 dpi, with the fraction dropped: 300 dpi gives 31 and 25.
  NumberFonts pair{MakeNumberFont(10 * dotsPerInch / 96), MakeNumberFont(8 * dotsPerInch / 96)};
  // The old pair is deleted only once the new large font exists, so a failure leaves the current
  // fonts usable. A missing small font is not a failure.
  if (!pair.large) {
    DeletePair(&pair);
    return false;
  }
  DeletePair(&ScreenPair());
  ScreenPair() = pair;
  return true;
}

bool MeasureNumberText() {
  if (!CreateNumberFonts(ScreenDpi())) return false;
  DeviceContext* dc = MeasureContext();
  DcObject previous = dc->SelectObject(ScreenPair().large);
  DcRect r{0, 0, 1, 1};
  // With the calc flag nothing is drawn; the rectangle is resized to fit the sample text.
  dc->DrawText("-0.123456", &r, kDtSingleLine | kDtNoPrefix | kDtCalcRect);
  // The font must not stay selected in the shared context, because a later call may delete it.
  dc->SelectObject(previous);
  g_screenNumberHeight = r.bottom - r.top;
  g_screenNumberWidth = r.right - r.left;
  g_displayMetrics.NumberTextHeight = g_screenNumberHeight;
  g_displayMetrics.NumberTextWidth = g_screenNumberWidth;
  return true;
}

bool InitDisplayMetrics() {
  if (g_screenNumberHeight == 0 && !MeasureNumberText()) return false;
  // Overwrites the whole structure, dropping any earlier output scaling, so the measured number
  // sizes have to be put in again after it.
  g_displayMetrics = kScreenDisplayMetrics;
  g_displayMetrics.NumberTextHeight = g_screenNumberHeight;
  g_displayMetrics.NumberTextWidth = g_screenNumberWidth;
  return true;
}

bool SelectNumberFontsForDpi(int32_t dotsPerInch) {
  if (!g_deviceFontsSelected) {
    g_keptFonts = g_numberFonts;
    // Clearing the pair hands the screen fonts over to g_keptFonts; otherwise the DeletePair below
    // would destroy them. A second call without a restore skips this and replaces just the device
    // pair.
    g_numberFonts = {};
    g_deviceFontsSelected = true;
  }
  NumberFonts pair{MakeNumberFont(10 * dotsPerInch / 96), MakeNumberFont(8 * dotsPerInch / 96)};
  DeletePair(&g_numberFonts);
  g_numberFonts = pair;
  // Even when this is false the device pair stays selected, so RestoreNumberFonts is still needed.
  return pair.large != 0;
}

void RestoreNumberFonts() {
  if (!g_deviceFontsSelected) return;
  DeletePair(&g_numberFonts);
  g_numberFonts = g_keptFonts;
  g_keptFonts = {};
  g_deviceFontsSelected = false;
}

DcObject LargeNumberFont() { return g_numberFonts.large; }
DcObject SmallNumberFont() { return g_numberFonts.small; }

void ScaleOutputMetrics(int32_t dotsPerInch, double s) {
  // Resetting first keeps the factors from compounding: two calls with s = 2 scale by 2, not 4.
  InitDisplayMetrics();
  double r = static_cast<double>(dotsPerInch) / SketchResolution();
  DisplayMetrics& m = g_displayMetrics;
  auto byScale = [s](int32_t& v) { v = RoundHalfUp(v * s); };
  auto byRatio = [r](int32_t& v) { v = RoundHalfUp(v * r); };
  byScale(m.MarkupGapSmall);
  byScale(m.MarkupGapMedium);
  byScale(m.MarkupGapLarge);
  // Must come before the ratio is applied. At sketch resolution 100 the base is 3, and on a 600
  // dpi printer the ratio of 6 makes it 18.
  if (g_outputState.toPrinter) m.PointMetric = std::max(1, static_cast<int32_t>(SketchResolution() / 32.0 + 0.5));
  byRatio(m.PointMetric);
  byRatio(m.PlotSizeDashed);
  byRatio(m.PlotSizeNormal);
  byRatio(m.PlotSizeThick);
  byRatio(m.ArrowheadLength);
  byScale(m.EndMarkSize);
  byScale(m.EndMarkSizeThick);
  byRatio(m.TickHalfLength);
  m.TickSpacingMinimum *= s;
  m.GridSpacingHigh *= s;
  // An area grows with the square of the scale, unlike the spacings around it.
  m.GridSpacingArea *= s * s;
  m.GridSpacingLow *= s;
  byRatio(m.NumberTextHeight);
  byRatio(m.NumberTextWidth);
  byScale(m.LabelGap);
  byScale(m.GridDotSize);
  byScale(m.ButtonTabWidth);
  byScale(m.ButtonCaptionOffsetY);
  byScale(m.ButtonMarginX);
  byScale(m.ButtonMarginY);
  byScale(m.ButtonBorder);
  byScale(m.ButtonShadowX);
  byScale(m.ButtonShadowY);
  byScale(m.TextMarginX);
  byScale(m.TextMarginY);
  byScale(m.TextFrameOffsetX);
  byScale(m.TextFrameOffsetY);
  byScale(m.TableCellGap);
  byScale(m.TableMarginX);
  byScale(m.TableMarginY);
  // The thick pen: base 4, or 2 when 4 would make it thinner than 2.
  double base = std::floor(4 * r / 2 + 1.5) < 2 ? 2.0 : 4.0;
  // At ratio 1 this gives floor(2 + 1.5) = 3, at ratio 6 floor(12 + 1.5) = 13.
  m.ThickPenWidth = static_cast<int32_t>(std::floor(base * r / 2 + 1.5));
}

void SetTextCacheReleaseHook(ReleaseHook hook) { g_textCacheRelease = hook; }

void ReleaseDisplayResources() {
  if (g_textCacheRelease) g_textCacheRelease();
  // Frees any device pair and makes the screen pair current, so the DeletePair after it reaches
  // the screen fonts; in the reverse order they would be left behind.
  RestoreNumberFonts();
  DeletePair(&g_numberFonts);
}

}  // namespace winport
