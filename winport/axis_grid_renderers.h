// Renderers of axes (kind 9) and coordinate grids (kind 8). An axis is a
// line across the drawing limit with tick marks and numeric labels for the
// part being repainted; a grid is drawn as lines and dots (square and
// rectangular systems) or rings, dots and rays (polar systems). Spacings,
// periods and units that a damaged document could make zero, negative or
// tiny draw no ticks or grid instead of dividing by zero or looping without
// end, and the loops are bounded.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "platform/device_context.h"

struct DrawPort;
struct SketchObject;

namespace winport {

// At most this many tick positions per axis drawing.
inline constexpr int32_t kMaxAxisTicks = 1 << 14;
// At most this many grid lines each way, and grid dots, per drawing.
inline constexpr int64_t kMaxGridLines = 1 << 14;
inline constexpr int64_t kMaxGridDots = 1 << 18;

// The ticks of an axis for one drawing; device coordinates along and across it.
struct AxisTickLayout {
  int16_t line;        // the axis line: x of a vertical axis, y of a horizontal one
  int16_t origin;      // the axis origin along the axis
  int16_t rangeStart;  // the part of the axis to cover
  int16_t rangeEnd;
  int16_t markFrom;    // a tick mark across the axis: line - tick + 1 to line + tick
  int16_t markTo;
  int32_t firstIndex;  // index of the first tick: floor((origin - rangeStart) / spacing)
  int32_t tickCount;   // (rangeEnd - rangeStart) / spacing, truncated; -1 draws none
  int32_t markCounter;   // firstIndex modulo the mark period, non-negative; -1 never marks
  int32_t labelCounter;  // the same for the label period
  int32_t absolute;      // labels without sign (the axis of a polar system)
};

// An axis label: the number and, in exponent form, its exponent.
inline constexpr int32_t kAxisTextBytes = 40;
inline constexpr int32_t kAxisExponentBytes = 8;
struct AxisLabelText {
  char text[kAxisTextBytes];
  char exponent[kAxisExponentBytes];  // empty without an exponent
};

// The grid indices an update rectangle covers (rows grow upwards).
struct GridIndexRect {
  int32_t left, top, right, bottom;
};

// Grid spacings of a coordinate system, in window units.
struct GridUnits {
  double x, y;
};

/* The draw slot of kind 9 (its selection slot is DrawAxisSelected). */
void DrawAxis(DrawPort* port, SketchObject* axis);

/* Lays out the ticks of the axis over the range (device coordinates along it); false when it has none. */
bool LayoutAxisTicks(AxisTickLayout* layout, const SketchObject* axis, int32_t rangeStart, int32_t rangeEnd);

/* The axis line across the drawing limit, then the marks and labels over the update rectangle. */
void DrawVerticalAxisTicks(DrawPort* port, const SketchObject* axis, DcObject tickPen);
void DrawHorizontalAxisTicks(DrawPort* port, const SketchObject* axis, DcObject tickPen);

/* The label of tick n: left of (x, y) on a vertical axis, centred under it on a horizontal one. */
void DrawVerticalAxisLabel(DrawPort* port, const SketchObject* axis, int32_t n, int32_t x, int32_t y, bool absolute);
void DrawHorizontalAxisLabel(DrawPort* port, const SketchObject* axis, int32_t n, int32_t x, int32_t y,
                             bool absolute);

/*
** The text of an axis number, locale-independent: fixed notation with its
** trailing zeros and separator stripped, or, below 9.9e-7 or above 9999999,
** the mantissa followed by the exponent marker and the exponent without "+"
** and leading zeros. A value that is not finite gives empty texts.
*/
void FormatAxisNumber(AxisLabelText* out, double value);

/* The sizes of a label: the text in the selected font, the exponent in the small number font. */
void MeasureAxisLabel(DrawPort* port, const AxisLabelText& label, int32_t* width, int32_t* height,
                      int32_t* exponentWidth);

/* Slots of kind 8. */
void DrawCoordinateGrid(DrawPort* port, SketchObject* system);
void DrawCoordinateGridSelected(DrawPort* port, SketchObject* system);

/* The grid of the update rectangle with the selected pen and the brush; nothing for degenerate units. */
void DrawGridInRect(DrawPort* port, const SketchObject* system, DcObject brush);
void DrawRectangularGrid(DrawPort* port, const GridIndexRect& indices, DcObject brush, double originX,
                         double originY, GridUnits units, bool lines, bool dots);
void DrawPolarGrid(DrawPort* port, const GridIndexRect& indices, DcObject brush, double originX, double originY,
                   GridUnits units, bool lines, bool dots);

}  // namespace winport
