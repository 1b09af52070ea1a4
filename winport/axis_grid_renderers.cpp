/*
 * Draws coordinate axes with numbered ticks, and rectangular or polar grids, through a device
 * context. For an axis, DrawAxis makes the pens and font, DrawTicks draws the line and walks the
 * positions that LayoutAxisTicks worked out, and each label is formatted, measured and then
 * placed. For a grid, the update rectangle is turned into a range of grid indices, and the
 * rectangular or polar routine draws what that range needs. The drawing routines take their pen
 * from what the caller has selected, so selection comes before the call, and the saved context is
 * restored before the pens and brushes are deleted.
 */
#include "winport/axis_grid_renderers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string_view>

#include "core/base/utf8_text.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "core/services/display_metrics.h"
#include "core/services/number_format.h"
#include "core/services/output_state.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/straight_kind_data.h"
#include "platform/draw_port.h"
#include "platform/raster_dc.h"
#include "winport/circle_arc_renderers.h"
#include "winport/display_setup.h"
#include "winport/page_access.h"
#include "winport/point_line_renderers.h"
#include "winport/render_framework.h"
#include "winport/resource_strings.h"
#include "winport/styled_text.h"

namespace winport {

namespace {

// Above this a first tick index would leave 32 bits while the ticks are counted.
constexpr double kMaxTickIndex = 1 << 30;
// Numbers printed in exponent form: below and above these magnitudes.
constexpr double kSmallestFixed = 9.9e-7;
constexpr double kLargestFixed = 9999999.0;
// The exponent marker is read with this limit.
constexpr size_t kMarkerLimit = 10;
// Grids printed in the default colour.
constexpr ColorRef kPrintedGridDotted = Rgb(0x60, 0x60, 0x60);
constexpr ColorRef kPrintedGridSolid = Rgb(0x90, 0x90, 0x90);
// Wide enough that the one-unit pen drawn over it leaves a rim of the selection colour on both
// sides.
constexpr int32_t kSelectedGridWidth = 3;
// Polar grids: 24 dots per ring, 12 rays, every 15 degrees.
constexpr double kDegree = std::numbers::pi / 180.0;
// Twelve angles cover the full turn because each ray is drawn as a whole line through the origin:
// the ray at -30 is also the one at 150.
constexpr int32_t kRayAngles[12] = {-30, -15, 0, 15, 30, 45, 60, 75, 90, 105, 120, 135};
constexpr int32_t kHorizontalRays = 5;  // the first five lie within 30 degrees of the horizontal

const AxisKindData* AxisData(const SketchObject* axis) { return KindDataOf<AxisKindData>(axis, kKindAxis); }

const CoordSystemKindData* SystemData(const SketchObject* system) {
  return KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
}

// Infinity and NaN fail here as well as zero and negatives, so a value that passes can be divided
// by.
bool PositiveFinite(double v) { return std::isfinite(v) && v > 0; }

// Saturates where a plain cast would not keep the value: 40000 becomes 32767.
int16_t Clamp16(double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }

/* a modulo a positive period, in 0 .. period - 1; -1 for a period that is not positive. */
int32_t CounterOf(int32_t index, int32_t period) {
  // The -1 is a lasting "never": NextCounter hands it on unchanged, so it does not reach 0, the
  // value at which a mark or label is drawn.
  if (period <= 0) return -1;
  // The remainder takes the sign of the index, so a negative one is moved up by a period: index -7
  // with period 5 gives -2, then 3.
  int64_t r = static_cast<int64_t>(index) % period;
  return static_cast<int32_t>(r < 0 ? r + period : r);
}

/* The next tick's counter: (counter, or the period when it is 0) - 1. */
int32_t NextCounter(int32_t counter, int32_t period) {
  if (counter < 0) return counter;
  // Counts down because the tick index falls by one per step. With period 5 the counter runs 3, 2,
  // 1, 0, 4, which stays equal to the index modulo 5 as the index passes from 0 to -1.
  return (counter == 0 ? period : counter) - 1;
}

/* Whether a polar coordinate system comes first among the axis's children. */
bool OnPolarSystem(const SketchObject* axis) {
  if (!axis->children) return false;
  uint16_t count = ListCount(axis->children);
  for (uint16_t i = 0; i < count; ++i) {
    const CoordSystemKindData* c = SystemData(ObjectAt(axis->children, i));
    // The first coordinate system found decides; children of other kinds before it are passed over
    // and later ones are not looked at.
    if (c) return c->gridForm == kGridPolar;
  }
  return false;
}

/* The value of tick n: n spacing / units (negated on a horizontal axis); NaN without units. */
double TickValue(const AxisKindData& a, int64_t n, bool absolute) {
  // NaN makes FormatAxisNumber give an empty text, and DrawAxisLabel then draws nothing.
  if (!PositiveFinite(a.pixelsPerUnit)) return std::nan("");
  double v = static_cast<double>(n) * a.tickSpacing / a.pixelsPerUnit;
  // Tick n lies at origin - n * spacing, so a positive n is left of a horizontal axis's origin but
  // above a vertical one's. With spacing 50 and 100 pixels per unit, tick 3 reads 1.5 on the
  // vertical axis and -1.5 on the horizontal one.
  if (a.horizontal) v = -v;
  return absolute ? std::fabs(v) : v;
}

/* Draws the exponent of a label in the small number font at (x, y). */
void DrawExponent(DeviceContext* dc, const AxisLabelText& label, int32_t x, int32_t y) {
  if (label.exponent[0] == '\0') return;
  // The save and restore bring back the large number font, which the next label's text needs.
  dc->SaveDc();
  if (DcObject small = SmallNumberFont()) dc->SelectObject(small);
  dc->TextOut(x, y, label.exponent);
  dc->RestoreDc(-1);
}

/* Formats, measures and draws the label of tick n with its text's left and top given by place. */
template <class Place>
void DrawAxisLabel(DrawPort* port, const SketchObject* axis, int64_t n, bool absolute, Place&& place) {
  const AxisKindData* a = AxisData(axis);
  if (!a) return;
  AxisLabelText label;
  FormatAxisNumber(&label, TickValue(*a, n, absolute));
  if (label.text[0] == '\0') return;
  int32_t width, height, exponentWidth;
  MeasureAxisLabel(port, label, &width, &height, &exponentWidth);
  // The position depends on the measured sizes, so place runs after measuring; it is the one thing
  // in which the two axis directions differ here.
  DcPoint at = place(width, height, exponentWidth);
  DcRect r{at.x, at.y, at.x + width, at.y + height};
  DrawSingleLine(port->currentDc, label.text, &r);
  // The exponent shares the text's top edge, which raises the smaller font like a superscript.
  DrawExponent(port->currentDc, label, at.x + width + 2, at.y);
}

/*
** The ticks of either axis: the line across the drawing limit (lineFrom to
** lineTo, with the axis pen), then the marks and labels of the layout with
** the tick pen in the large number font. mark(x) draws the mark at position
** p, label(n, p) the label.
*/
template <class Mark, class Label>
void DrawTicks(DrawPort* port, const SketchObject* axis, DcObject tickPen, int32_t rangeStart, int32_t rangeEnd,
               DcPoint lineFrom, DcPoint lineTo, Mark&& mark, Label&& label) {
  DeviceContext* dc = port->currentDc;
  const AxisKindData* a = AxisData(axis);
  if (!dc || !a) return;
  AxisTickLayout t;
  // When the spacing is unusable the layout returns false but has already filled in the line
  // position, so the axis line below is still drawn.
  bool ticks = LayoutAxisTicks(&t, axis, rangeStart, rangeEnd);
  bool horizontal = a->horizontal != 0;
  const DcPoint line[2] = {horizontal ? DcPoint{lineFrom.x, t.line} : DcPoint{t.line, lineFrom.y},
                           horizontal ? DcPoint{lineTo.x, t.line} : DcPoint{t.line, lineTo.y}};
  // Must come before the tick pen is selected: the line uses the pen the caller put in the
  // context.
  dc->Polyline(line);
  if (!ticks) return;
  dc->SaveDc();
  if (DcObject large = LargeNumberFont()) dc->SelectObject(large);
  dc->SelectObject(tickPen);
  // Position of the first tick, at or after the start of the widened range. With origin 200,
  // spacing 60 and start 0 the first index is 3 and p is 20; the next ticks are index 2 at 80 and
  // index 1 at 140.
  double p = t.origin - static_cast<double>(t.firstIndex) * a->tickSpacing;
  int64_t n = t.firstIndex;
  // Runs tickCount + 1 times, so a count of 0 still visits one position. The last one can fall
  // past the end of the range, which is why the mark callbacks test for it.
  for (int32_t i = 0; i <= t.tickCount; ++i) {
    // Only the copy is rounded; p keeps its fraction, so a spacing such as 33.3 does not drift
    // along the axis.
    int32_t at = RoundToDevice(p);
    if (t.markCounter == 0) mark(t, at);
    // Tick 0 is the origin itself and gets a mark but no number.
    if (n != 0 && t.labelCounter == 0) label(t, n, at);
    t.markCounter = NextCounter(t.markCounter, a->tickGroup);
    t.labelCounter = NextCounter(t.labelCounter, a->labelInterval);
    p += a->tickSpacing;
    --n;
  }
  dc->RestoreDc(-1);
}

}  // namespace

// --- Axes -----------------------------------------------------------------------------

bool LayoutAxisTicks(AxisTickLayout* t, const SketchObject* axis, int32_t rangeStart, int32_t rangeEnd) {
  *t = {};
  // Set before the checks below, so a false return leaves a layout with no ticks and no marks or
  // labels due.
  t->tickCount = -1;
  t->markCounter = t->labelCounter = -1;
  const AxisKindData* a = AxisData(axis);
  if (!a) return false;
  bool horizontal = a->horizontal != 0;
  int16_t x = RoundToDevice(a->originX), y = RoundToDevice(a->originY);
  t->line = horizontal ? y : x;
  t->origin = horizontal ? x : y;
  double start = rangeStart, end = rangeEnd;
  if (!g_outputState.outputFlag) {
    // Without the output flag the range grows by half a number's width or height at each end, so a
    // tick just outside the repainted part is still visited when its centred label reaches into
    // it.
    double half = (horizontal ? g_displayMetrics.NumberTextWidth : g_displayMetrics.NumberTextHeight) / 2;
    start -= half;
    end += half;
  }
  // The stored range is held to 16 bits, while the first index and the count below are computed
  // from the unclamped values.
  t->rangeStart = Clamp16(start);
  t->rangeEnd = Clamp16(end);
  int32_t tick = g_displayMetrics.TickHalfLength;
  // With a line at 100 and a half length of 4 the mark runs from 97 to 104.
  t->markFrom = Clamp16(t->line - tick + 1);
  t->markTo = Clamp16(t->line + tick);
  t->absolute = OnPolarSystem(axis) ? 1 : 0;
  // A damaged spacing draws no ticks rather than dividing by zero or counting without end.
  const double spacing = a->tickSpacing;
  if (!PositiveFinite(spacing)) return false;
  // Rounding down puts the first tick inside the range, not before it: origin 200, start -20 and
  // spacing 50 give floor(4.4) = 4, a tick at 0.
  double first = std::floor((t->origin - start) / spacing);
  double count = std::trunc((end - start) / spacing);
  // Both tests are written in the negative so that NaN is refused too. The first also keeps the
  // index within 32 bits; the second refuses a range whose end lies before its start.
  if (!(std::fabs(first) <= kMaxTickIndex) || !(count >= 0)) return false;
  t->firstIndex = static_cast<int32_t>(first);
  // The cap is applied while the count is still a double, since a tiny spacing could give a number
  // too large for the cast.
  t->tickCount = static_cast<int32_t>(std::min<double>(count, kMaxAxisTicks));
  t->markCounter = CounterOf(t->firstIndex, a->tickGroup);
  t->labelCounter = CounterOf(t->firstIndex, a->labelInterval);
  return true;
}

void DrawVerticalAxisTicks(DrawPort* port, const SketchObject* axis, DcObject tickPen) {
  const DcRect& u = port->updateRect;
  const DcRect& limit = port->drawLimit;
  DeviceContext* dc = port->currentDc;
  // The zero x of the two line ends is a filler: DrawTicks puts the axis line's own x in its
  // place.
  DrawTicks(
      port, axis, tickPen, u.top, u.bottom, {0, limit.bottom}, {0, limit.top},
      [&](const AxisTickLayout& t, int32_t y) {
        // The widened range and the extra last step reach below the update rectangle. Such a mark
        // is dropped, but the label callback has no such test because half of the text may still
        // be visible.
        if (y > u.bottom) return;
        const DcPoint mark[2] = {{t.markFrom, y}, {t.markTo, y}};
        dc->Polyline(mark);
      },
      [&](const AxisTickLayout& t, int64_t n, int32_t y) {
        // markFrom is the left end of the marks, so the number stands to the left of them.
        DrawVerticalAxisLabel(port, axis, static_cast<int32_t>(n), t.markFrom, y, t.absolute != 0);
      });
}

void DrawHorizontalAxisTicks(DrawPort* port, const SketchObject* axis, DcObject tickPen) {
  const DcRect& u = port->updateRect;
  const DcRect& limit = port->drawLimit;
  DeviceContext* dc = port->currentDc;
  DrawTicks(
      port, axis, tickPen, u.left, u.right, {limit.left, 0}, {limit.right, 0},
      [&](const AxisTickLayout& t, int32_t x) {
        if (x > u.right) return;
        const DcPoint mark[2] = {{x, t.markFrom}, {x, t.markTo}};
        dc->Polyline(mark);
      },
      [&](const AxisTickLayout& t, int64_t n, int32_t x) {
        // markTo is the lower end of the marks, so the number hangs below them.
        DrawHorizontalAxisLabel(port, axis, static_cast<int32_t>(n), x, t.markTo, t.absolute != 0);
      });
}

void DrawVerticalAxisLabel(DrawPort* port, const SketchObject* axis, int32_t n, int32_t x, int32_t y, bool absolute) {
  DrawAxisLabel(port, axis, n, absolute, [&](int32_t width, int32_t height, int32_t exponentWidth) {
    // Room for the exponent is kept between text and mark. With x 97, gap 3, exponent 10 and text
    // 30 wide, the text runs from 54 to 84.
    int32_t right = x - g_displayMetrics.LabelGap - exponentWidth;
    return DcPoint{right - width, y - height / 2};
  });
}

void DrawHorizontalAxisLabel(DrawPort* port, const SketchObject* axis, int32_t n, int32_t x, int32_t y,
                             bool absolute) {
  DrawAxisLabel(port, axis, n, absolute, [&](int32_t width, int32_t, int32_t exponentWidth) {
    // Text and exponent are centred as one: widths 30 and 10 at x 100 start the text at 80.
    return DcPoint{x - (width + exponentWidth) / 2, y + g_displayMetrics.LabelGap};
  });
}

void FormatAxisNumber(AxisLabelText* out, double value) {
  // Both texts are emptied first, so each early return leaves a label that DrawAxisLabel skips.
  out->text[0] = '\0';
  out->exponent[0] = '\0';
  if (!std::isfinite(value)) return;
  double magnitude = std::fabs(value);
  bool scientific = magnitude < kSmallestFixed || magnitude > kLargestFixed;
  // The C library's %e and %f in the C locale, whatever the process locale.
  char printed[kAxisTextBytes];
  // One byte is held back for the terminator, which to_chars does not write. Six digits follow the
  // point in both notations.
  auto result = std::to_chars(printed, printed + sizeof printed - 1, value,
                              scientific ? std::chars_format::scientific : std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return;
  *result.ptr = '\0';
  std::string_view all(printed, static_cast<size_t>(result.ptr - printed));
  // In fixed notation e is npos and the substring below is the whole number.
  size_t e = scientific ? all.find('e') : std::string_view::npos;
  std::string_view mantissa = all.substr(0, e);
  // The test for a point keeps zeros of the integer part from being stripped: 2.500000 becomes 2.5
  // and 100.000000 becomes 100.
  if (mantissa.find('.') != std::string_view::npos) {
    while (mantissa.ends_with('0')) mantissa.remove_suffix(1);
    if (mantissa.ends_with('.')) mantissa.remove_suffix(1);
  }
  size_t n = CopyUtf8(out->text, sizeof out->text, mantissa);
  // The separator is exchanged after the stripping, which looks for a plain point.
  if (char* point = static_cast<char*>(std::memchr(out->text, '.', n))) *point = NumberDecimalSeparator();
  if (!scientific) return;
  std::string_view marker = ResourceString(kStringAxisExponentMarker);
  // The marker is written straight after the mantissa, within the bytes that are left in the text.
  CopyUtf8(out->text + n, sizeof out->text - n, marker.substr(0, Utf8FitLength(marker, kMarkerLimit)));
  std::string_view exponent = all.substr(e + 1);
  bool negative = exponent.starts_with('-');
  // The sign is noted and removed before the leading zeros, and one digit is always kept. 12500000
  // prints as 1.250000e+07 and gives 1.25 with the marker and exponent 7; an ending of e-07 gives
  // -7.
  if (exponent.starts_with('-') || exponent.starts_with('+')) exponent.remove_prefix(1);
  while (exponent.size() > 1 && exponent.starts_with('0')) exponent.remove_prefix(1);
  char* w = out->exponent;
  if (negative) *w++ = '-';
  // A minus sign already takes one byte of the buffer, so the room is one less.
  CopyUtf8(w, sizeof out->exponent - (negative ? 1 : 0), exponent);
}

void MeasureAxisLabel(DrawPort* port, const AxisLabelText& label, int32_t* width, int32_t* height,
                      int32_t* exponentWidth) {
  *width = *height = *exponentWidth = 0;
  DeviceContext* dc = port->currentDc;
  std::unique_ptr<DeviceContext> desktop;
  if (g_outputState.windowsMetafile) {
    // A Windows metafile cannot measure: the measuring context in the large number font.
    desktop = CreateMeasureDc();
    dc = desktop.get();
    if (DcObject large = LargeNumberFont()) dc->SelectObject(large);
  }
  if (!dc) return;
  DcRect r{0, 0, 0, 0};
  // With the calculate flag nothing is drawn; the rectangle starts at 0, 0 and is grown to the
  // text, so its right and bottom are the width and height.
  dc->DrawText(label.text, &r, kDtCalcRect | kDtSingleLine | kDtNoPrefix);
  *width = r.right;
  *height = r.bottom;
  // Without an exponent its width stays 0, so the placing code needs no special case.
  if (label.exponent[0] == '\0') return;
  DcObject small = SmallNumberFont();
  DcObject previous = small ? dc->SelectObject(small) : 0;
  DcSize size{};
  dc->GetTextExtentPoint(label.exponent, &size);
  *exponentWidth = size.cx;
  // The text font goes back in, because the caller draws the number with this context right after
  // measuring.
  if (previous) dc->SelectObject(previous);
}

void DrawAxis(DrawPort* port, SketchObject* axis) {
  DeviceContext* dc = port->currentDc;
  if (!dc || !AxisData(axis)) return;
  if (dc == port->fadeDc) {
    // Into the fade layer an axis is only its line.
    DrawStraight(port, axis);
    return;
  }
  OutputFpuGuard guard;
  DcObject axisPen = CreateObjectPen(port, ObjectPenColor(axis), axis->drawFlags, axis->lineStyle,
                                     axis->constructionCode != kCodeColourByParameters);
  DcObject tickPen = CreateObjectPen(port, ObjectDrawColor(axis), 0, kLineNormal, true);
  DcObject font = CreateStyleFont(dc, axis->label.style);
  if (axisPen && tickPen) {
    dc->SaveDc();
    dc->SetBkMode(kBkTransparent);
    // This is the pen for the axis line; DrawTicks changes to the tick pen after drawing it.
    dc->SelectObject(axisPen);
    if (font) dc->SelectObject(font);
    dc->SetTextColor(ObjectDrawColor(axis));
    if (AxisData(axis)->horizontal) {
      DrawHorizontalAxisTicks(port, axis, tickPen);
    } else {
      DrawVerticalAxisTicks(port, axis, tickPen);
    }
    guard.AfterDeviceCall();
    // Takes the pens and font out of the context, which has to happen before they are deleted
    // below.
    dc->RestoreDc(-1);
  }
  for (DcObject o : {axisPen, tickPen, font}) {
    if (o) dc->DeleteObject(o);
  }
}

// --- Coordinate grids -----------------------------------------------------------------

void DrawRectangularGrid(DrawPort* port, const GridIndexRect& g, DcObject brush, double ox, double oy, GridUnits u,
                         bool lines, bool dots) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  const DcRect& up = port->updateRect;
  // Rows grow upwards, so top is the larger index. The 64-bit arithmetic keeps the differences
  // from overflowing, and a reversed range ends the drawing.
  int64_t columns = int64_t{g.right} - g.left + 1, rows = int64_t{g.top} - g.bottom + 1;
  if (columns <= 0 || rows <= 0) return;
  // Past a limit the lines or dots are dropped entirely, not cut short, and each is judged by
  // itself: 600 columns by 500 rows make 300000 dots, over the limit, yet the lines are still
  // drawn.
  lines = lines && columns <= kMaxGridLines && rows <= kMaxGridLines;
  dots = dots && columns * rows <= kMaxGridDots;
  const int32_t d = g_displayMetrics.GridDotSize;
  dc->SaveDc();
  dc->SelectObject(brush);
  if (lines) {
    for (int32_t i = g.left; i <= g.right; ++i) {
      // Worked out from the index each time, so no rounding error adds up across the grid.
      int32_t x = RoundToDevice(ox + i * u.x);
      // Indices are rounded, so the outermost line can lie up to about half a spacing outside the
      // update rectangle.
      if (x < up.left || x > up.right) continue;
      const DcPoint line[2] = {{x, up.top}, {x, up.bottom}};
      dc->Polyline(line);
    }
  }
  if (lines || dots) {
    for (int32_t j = g.bottom; j <= g.top; ++j) {
      // Subtracted because rows count upwards and device y downwards: with origin 300 and spacing
      // 50, row 2 is at 200.
      int32_t y = RoundToDevice(oy - j * u.y);
      if (y < up.top || y > up.bottom) continue;
      if (lines) {
        const DcPoint line[2] = {{up.left, y}, {up.right, y}};
        dc->Polyline(line);
      }
      if (!dots) continue;
      for (int32_t i = g.left; i <= g.right; ++i) {
        // Moves the corner back by half the dot so that it sits on the crossing: a dot of size 3
        // at 100 spans 99 to 102.
        int32_t x = RoundToDevice(ox + i * u.x) - d / 2, top = y - d / 2;
        dc->Ellipse(x, top, x + d, top + d);
      }
    }
  }
  dc->RestoreDc(-1);
}

namespace {

/* The largest t with t * t <= s (s >= 0). */
int64_t FloorSqrt(int64_t s) {
  // The floating-point root of a large value can be off by one either way; the two loops correct
  // it with exact integers.
  auto t = static_cast<int64_t>(std::sqrt(static_cast<double>(s)));
  while (t * t > s) --t;
  while ((t + 1) * (t + 1) <= s) ++t;
  return t;
}

/* The nearer of two indices to 0 (their smaller magnitude); 0 when they lie on either side. */
int64_t NearerIndex(int32_t a, int32_t b) {
  // A range that contains or touches 0 reaches the origin's row or column, so its distance is 0.
  if ((a <= 0 && b >= 0) || (a >= 0 && b <= 0)) return 0;
  return std::min(std::abs(int64_t{a}), std::abs(int64_t{b}));
}

}  // namespace

void DrawPolarGrid(DrawPort* port, const GridIndexRect& g, DcObject brush, double ox, double oy, GridUnits u,
                   bool lines, bool dots) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  // Distances are counted in grid steps, in which ring k is a circle of radius k even if the two
  // spacings differ. The farthest corner gives the last ring: 3 across and 4 up give 5, plus 1 to
  // spare.
  int64_t m = std::max(std::abs(int64_t{g.left}), std::abs(int64_t{g.right}));
  int64_t n = std::max(std::abs(int64_t{g.top}), std::abs(int64_t{g.bottom}));
  int64_t rings = FloorSqrt(m * m + n * n) + 1;
  int64_t h = NearerIndex(g.left, g.right), v = NearerIndex(g.bottom, g.top);
  // The innermost ring line worth drawing. It is 1 if the origin is within the range, the distance
  // along one axis if the range spans the other (0 and 7 give 7), and otherwise the nearest
  // corner's distance (3 and 4 give 5).
  int64_t firstRing = h == 0 && v == 0 ? 1 : h == 0 ? v : v == 0 ? h : std::max<int64_t>(1, FloorSqrt(h * h + v * v));
  lines = lines && rings <= kMaxGridLines;
  dots = dots && rings * 24 <= kMaxGridDots;
  const int32_t d = g_displayMetrics.GridDotSize;
  dc->SaveDc();
  for (int64_t k = 1; k <= rings; ++k) {
    double rx = static_cast<double>(k) * u.x, ry = static_cast<double>(k) * u.y;
    // The skipping of inner rings applies to the lines; dots are drawn from ring 1 outwards.
    if (lines && k >= firstRing) {
      // The hollow brush is selected anew for each ring because the dots of the previous one left
      // the solid brush in place, which would fill the ellipse.
      dc->SelectObject(dc->GetStockObject(kStockNullBrush));
      DrawEllipseShape(dc, {RoundToDevice(ox - rx), RoundToDevice(oy - ry), RoundToDevice(ox + rx), RoundToDevice(oy + ry)},
                       false);
    }
    if (!dots) continue;
    dc->SelectObject(brush);
    // Seven angles of one quadrant are mirrored into the others: the five between 0 and 90 give
    // four dots each, and 0 and 90 give two each, 24 in all.
    for (int32_t degrees = 0; degrees <= 90; degrees += 15) {
      double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
      // Each position once: the axes' points are not mirrored onto themselves.
      for (int32_t sx : {1, -1}) {
        if (degrees == 90 && sx < 0) continue;
        for (int32_t sy : {1, -1}) {
          if (degrees == 0 && sy < 0) continue;
          int32_t x = RoundToDevice(ox + sx * rx * c) - d / 2, y = RoundToDevice(oy - sy * ry * s) - d / 2;
          dc->Ellipse(x, y, x + d, y + d);
        }
      }
    }
  }
  // Also puts back the brush the caller had selected; the rays below use the caller's pen.
  dc->RestoreDc(-1);
  if (!lines) return;
  const DcRect& limit = port->drawLimit;
  const double limitAbs = kScreenLimit;
  for (int32_t r = 0; r < 12; ++r) {
    double a = kRayAngles[r] * kDegree;
    double x1, y1, x2, y2;
    if (r < kHorizontalRays) {
      // The ratio of the spacings bends the angle the same way as the ring dots, so each ray
      // passes through them when the rings are ellipses.
      double slope = std::tan(a) * u.y / u.x;
      x1 = limit.left;
      x2 = limit.right;
      y1 = oy + (x1 - ox) * slope;
      y2 = oy + (x2 - ox) * slope;
    } else {
      // For steep rays the tangent grows without bound, so y runs over the limit and x is solved
      // instead. At 90 degrees the factor is about 0 and x stays at the origin.
      double slope = std::cos(a) / std::sin(a) * u.x / u.y;
      y1 = limit.top - 1.0;
      y2 = limit.bottom + 2.0;
      x1 = ox + (y1 - oy) * slope;
      x2 = ox + (y2 - oy) * slope;
    }
    bool inside = std::fabs(x1) < limitAbs && std::fabs(y1) < limitAbs && std::fabs(x2) < limitAbs &&
                  std::fabs(y2) < limitAbs;
    // A ray with an end at or past the screen limit is left out whole, before its ends are
    // narrowed to 16 bits.
    if (!inside) continue;
    DrawClippedSegment(port, {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                              static_cast<int16_t>(y2)});
  }
}

void DrawGridInRect(DrawPort* port, const SketchObject* system, DcObject brush) {
  const CoordSystemKindData* c = SystemData(system);
  if (!c) return;
  GridUnits u{c->gridXSpacing, c->gridYSpacing};
  // Units that are not positive would divide by zero: no grid.
  if (!PositiveFinite(u.x) || !PositiveFinite(u.y)) return;
  const DcRect& up = port->updateRect;
  auto index = [](double v) { return int32_t{RoundToDevice(v)}; };
  // Top and bottom are negated so that rows grow upwards. With the origin at 300, 300 and spacing
  // 50, a left edge of 130 gives -3.4 and column -3, and a top edge of 40 gives -5.2 and row 5.
  GridIndexRect g{index((up.left - c->originX) / u.x), -index((up.top - c->originY) / u.y),
                  index((up.right - c->originX) / u.x), -index((up.bottom - c->originY) / u.y)};
  // The line style picks the parts: normal draws lines alone, dashed draws dots alone, and other
  // styles draw both.
  bool lines = system->lineStyle != kLineDashed;
  bool dots = system->lineStyle != kLineNormal;
  if (c->gridForm == kGridPolar) {
    DrawPolarGrid(port, g, brush, c->originX, c->originY, u, lines, dots);
  } else {
    DrawRectangularGrid(port, g, brush, c->originX, c->originY, u, lines, dots);
  }
}

void DrawCoordinateGrid(DrawPort* port, SketchObject* system) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page || !SystemData(system)) return;
  OutputFpuGuard guard;
  ColorRef colour = ObjectDrawColor(system);
  ColorRef penColour = colour;
  int32_t penStyle = kPenSolid;
  // Being picked goes before the grey of printing, and it recolours pen and brush alike.
  if (system->drawFlags & kDrawPicked) {
    penColour = colour = port->highlightColor;
  } else if (g_outputState.outputFlag && g_outputState.toPrinter &&
             SameColor(colour, g_prefs.document.colours.colours[kColourCoordinates]) &&
             SameColor(colour, PageCoordinateColour(page))) {
    // A grid left in the default colour prints grey.
    bool styled = dc->GetDeviceCaps(kCapLineCaps) != 0;
    // The greys apply to the pen only; the brush keeps the grid's own colour. A device without
    // line capabilities gets a solid pen in the lighter grey.
    penStyle = styled ? kPenDot : kPenSolid;
    penColour = styled ? kPrintedGridDotted : kPrintedGridSolid;
  }
  DcObject pen = dc->CreatePen(penStyle, 0, penColour);
  DcObject brush = dc->CreateSolidBrush(colour);
  if (pen && brush) {
    dc->SaveDc();
    dc->SelectObject(pen);
    DrawGridInRect(port, system, brush);
    guard.AfterDeviceCall();
    // Deselects the pen before it is deleted below; the deletions also cover the case where just
    // one of the two could be made.
    dc->RestoreDc(-1);
  }
  if (pen) dc->DeleteObject(pen);
  if (brush) dc->DeleteObject(brush);
}

void DrawCoordinateGridSelected(DrawPort* port, SketchObject* system) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page || !SystemData(system)) return;
  OutputFpuGuard guard;
  ColorRef selection = PageSelectionColour(page);
  DcObject wide = dc->CreatePen(kPenSolid, kSelectedGridWidth, selection);
  DcObject brush = dc->CreateSolidBrush(selection);
  DcObject pen = dc->CreatePen(kPenSolid, 0, ObjectDrawColor(system));
  if (wide && brush && pen) {
    dc->SaveDc();
    dc->SelectObject(wide);
    // First pass: the whole grid with the wide pen and filled dots in the selection colour, as a
    // backing for the second.
    DrawGridInRect(port, system, brush);
    dc->SelectObject(pen);
    // Second pass: the same grid with the thin pen in its own colour. The hollow brush leaves the
    // dot centres of the first pass showing.
    DrawGridInRect(port, system, dc->GetStockObject(kStockNullBrush));
    dc->RestoreDc(-1);
  }
  // The stock brush is not in this list, since it belongs to the system and was not created here.
  for (DcObject o : {wide, brush, pen}) {
    if (o) dc->DeleteObject(o);
  }
}

}  // namespace winport
