// Display metrics: the pixel sizes of the drawing (point radii, tick marks,
// grid dots, button insets, text margins, table gaps), one process-wide set
// that the window side resets to the screen values (InitDisplayMetrics) and
// rescales for printing and picture export. Engine storage, so that engine
// code and its tests read them without a window system.
#pragma once

#include <cstdint>

struct DisplayMetrics {
  int32_t MarkupGapSmall;      // fraction bar thickness (text of 24 points or less)
  int32_t MarkupGapMedium;     // side inset of a fraction bar
  int32_t MarkupGapLarge;      // gap between a fraction bar and its parts
  int32_t PointMetric;         // point radius
  int32_t PlotSizeDashed;      // plotted locus samples by line style
  int32_t PlotSizeNormal;
  int32_t PlotSizeThick;
  int32_t ThickPenWidth;
  int32_t ArrowheadLength;
  int32_t EndMarkSize;         // square ends of open loci
  int32_t EndMarkSizeThick;
  int32_t TickHalfLength;      // axis tick marks
  double TickSpacingMinimum;   // tick spacing is kept between this and 2.5 times it
  double GridSpacingHigh;      // minimum grid spacing
  double GridSpacingArea;      // polar grid cell area
  double GridSpacingLow;       // minimum polar spacing
  int32_t NumberTextHeight;    // height and width of "-0.123456" in the large number font
  int32_t NumberTextWidth;
  int32_t LabelGap;            // between an axis and its numbers
  int32_t GridDotSize;
  int32_t ButtonTabWidth;      // colour tab and horizontal caption offset of buttons
  int32_t ButtonCaptionOffsetY;
  int32_t ButtonMarginX;
  int32_t ButtonMarginY;
  int32_t ButtonBorder;
  int32_t ButtonShadowX;
  int32_t ButtonShadowY;
  int32_t TextMarginX;         // text margins of captions and value objects
  int32_t TextMarginY;
  int32_t TextFrameOffsetX;
  int32_t TextFrameOffsetY;
  int32_t TableCellGap;
  int32_t TableMarginX;        // table cell paddings
  int32_t TableMarginY;
};

// The screen values. The number text size is measured in the number font by
// the window side and is 0 until then.
inline constexpr DisplayMetrics kScreenDisplayMetrics = {
    .MarkupGapSmall = 1,
    .MarkupGapMedium = 2,
    .MarkupGapLarge = 3,
    .PointMetric = 3,
    .PlotSizeDashed = 1,
    .PlotSizeNormal = 3,
    .PlotSizeThick = 5,
    .ThickPenWidth = 4,
    .ArrowheadLength = 8,
    .EndMarkSize = 3,
    .EndMarkSizeThick = 5,
    .TickHalfLength = 5,
    .TickSpacingMinimum = 3.5,
    .GridSpacingHigh = 35.0,
    .GridSpacingArea = 500.0,
    .GridSpacingLow = 15.0,
    .NumberTextHeight = 0,
    .NumberTextWidth = 0,
    .LabelGap = 2,
    .GridDotSize = 5,
    .ButtonTabWidth = 5,
    .ButtonCaptionOffsetY = 1,
    .ButtonMarginX = 3,
    .ButtonMarginY = 0,
    .ButtonBorder = 1,
    .ButtonShadowX = 1,
    .ButtonShadowY = 1,
    .TextMarginX = 4,
    .TextMarginY = 2,
    .TextFrameOffsetX = 4,
    .TextFrameOffsetY = 2,
    .TableCellGap = 1,
    .TableMarginX = 6,
    .TableMarginY = 2,
};

extern DisplayMetrics g_displayMetrics;
