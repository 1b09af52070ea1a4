/*
 * Draws points, straight objects and their highlights directly onto the port's current context,
 * giving up quietly when there is none. Draw flags on the object choose colours, pens and sizes,
 * and global output state changes the point radius and permits arrowheads. Segments pass through
 * one clipper, which cuts them in floating point before they become device points. Straight
 * objects normally go out with their pen in one call; with arrowheads, a pen is created, selected,
 * used for segment and heads, and released. A selected straight object is marked by two shifted
 * copies of its segment.
 */
#include "winport/point_line_renderers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/base/plane_geometry.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/data/point_kind_data.h"
#include "platform/draw_port.h"
#include "winport/page_access.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"

namespace winport {

namespace {

// Of the straight objects these two types can carry arrowheads: a ray at one end, a line at both.
constexpr int32_t kTypeLine = 12;
constexpr int32_t kTypeRay = 13;

}  // namespace

DrawnSegment DrawnSegmentOf(const SketchObject* object) {
  const Point16* d = KindData<StraightKindData>(object)->drawn;
  return {d[0].x, d[0].y, d[1].x, d[1].y};
}

void DrawPoint(DrawPort* port, SketchObject* point) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page) return;
  OutputFpuGuard guard;
  uint8_t state = point->drawFlags;
  ColorRef fill = ObjectDrawColor(point);
  // A preview is faded at its own level (the fill as well as the outline).
  if ((state & kDrawPreview) && !(state & kDrawFading)) fill = FadeColorAt(fill, kPreviewFadeLevel);
  DcLogPen pen{kPenSolid, 0, 0};
  int32_t radius = 2;
  // The order of these tests is the priority: a picked point drawn in the selection pass gets the
  // selection colour and the thin pen, not the pick highlight.
  if (state & kDrawSelectionPass) {
    pen.color = PageSelectionColour(page);
    radius = 4;
  } else if (state & kDrawPicked) {
    pen = {kPenSolid, 3, port->highlightColor};
    radius = 4;
  } else if ((state & kDrawGhost) && point->constructionCode != kCodeColourByParameters) {
    pen.style = kPenNull;
    // A ghost has no outline, and while the page has no fade time its fill is mixed with the
    // background instead.
    if (PageFadeTime(page) <= 0) fill = BlendColourWithBackground(fill, 128, true);
  } else {
    ColorRef outline = port->contrastColor;
    if (state & kDrawFading) {
      FadeColor(&outline);
    } else if (state & kDrawPreview) {
      outline = FadeColorAt(outline, kPreviewFadeLevel);
    }
    pen.color = outline;
  }
  const PointKindData* at = KindData<PointKindData>(point);
  int32_t x = RoundToDevice(at->x), y = RoundToDevice(at->y);
  // Output replaces the radius chosen above, so highlighted points lose their larger size too: a
  // scale of 4.0 gives 8 for each state.
  if (g_outputState.outputFlag) radius = static_cast<int32_t>(2.0 * g_outputState.outputScale);
  // The pen and brush are made, selected and deleted around the ellipse
  // (or, on a raster context, set for it alone).
  dc->SolidEllipse(x - radius, y - radius, x + radius + 1, y + radius + 1, pen, fill);
  guard.AfterDeviceCall();
}

// The selection pass is a bit on the object itself, set for this one call and cleared afterwards
// even if the caller had set it before.
void DrawPointSelected(DrawPort* port, SketchObject* point) {
  point->drawFlags |= kDrawSelectionPass;
  DrawPoint(port, point);
  point->drawFlags &= static_cast<uint8_t>(~kDrawSelectionPass);
}

namespace {

/*
** The ends of the segment's part inside the port's limit and two pixels
** around it, truncated to the device; false when no part is inside.
*/
bool ClipSegmentToPort(const DrawPort* port, const DrawnSegment& segment, DcPoint points[2]) {
  DcRect limit = port->drawLimit;
  // The limit may arrive with top and bottom exchanged; left and right are used as they stand.
  if (limit.bottom < limit.top) std::swap(limit.top, limit.bottom);
  double left = limit.left - 2.0, right = limit.right + 2.0;
  double top = limit.top - 2.0, bottom = limit.bottom + 2.0;
  double x1 = segment.x1, y1 = segment.y1, x2 = segment.x2, y2 = segment.y2;
  // Against the left and right edges.
  if (x1 != x2) {
    // Ordering the ends by x means only the first can lie past the left edge and only the second
    // past the right. The result may therefore run opposite to the input segment.
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    if (x2 < left || x1 > right) return false;
    double slope = (y2 - y1) / (x2 - x1);
    if (x1 < left) {
      // Moves y along the segment by the distance cut off. With left at -2, the segment (-12, 0)
      // to (8, 40) has slope 2, so its first end becomes (-2, 20).
      y1 += (left - x1) * slope;
      x1 = left;
    }
    if (x2 > right) {
      y2 -= (x2 - right) * slope;
      x2 = right;
    }
  } else if (x1 < left || x1 > right) {
    return false;
  }
  // Against the top and bottom edges.
  if (y1 != y2) {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // The ends may already be cut at the sides, so this also rejects a slanted segment that
    // overlaps the limit in x but passes a corner outside it.
    if (y2 < top || y1 > bottom) return false;
    double slope = (x2 - x1) / (y2 - y1);
    if (y1 < top) {
      x1 += (top - y1) * slope;
      y1 = top;
    }
    if (y2 > bottom) {
      x2 -= (y2 - bottom) * slope;
      y2 = bottom;
    }
  } else if (y1 < top || y1 > bottom) {
    return false;
  }
  points[0] = {static_cast<int32_t>(std::trunc(x1)), static_cast<int32_t>(std::trunc(y1))};
  points[1] = {static_cast<int32_t>(std::trunc(x2)), static_cast<int32_t>(std::trunc(y2))};
  return true;
}

}  // namespace

void DrawClippedSegment(DrawPort* port, const DrawnSegment& segment) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  DcPoint points[2];
  if (ClipSegmentToPort(port, segment, points)) dc->Polyline(points);
}

void DrawArrowhead(DrawPort* port, Point16 tip, double angle) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  double length = g_displayMetrics.ArrowheadLength;
  // d and s are half the length along the direction. Each stroke starts a full length behind the
  // tip and half a length to one side: with length 8, angle 0 and tip (100, 50), they start at
  // (92, 46) and (92, 54).
  double d = length * std::cos(angle) / 2, s = length * std::sin(angle) / 2;
  double x = tip.x, y = tip.y;
  DcPoint first[2] = {{RoundToDevice(x - 2 * d + s), RoundToDevice(y - 2 * s - d)}, {tip.x, tip.y}};
  DcPoint second[2] = {{RoundToDevice(x - 2 * d - s), RoundToDevice(y - 2 * s + d)}, {tip.x, tip.y}};
  dc->Polyline(first);
  dc->Polyline(second);
}

void DrawStraight(DrawPort* port, SketchObject* object) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  OutputFpuGuard guard;
  uint8_t state = object->drawFlags;
  const DcLogPen values = ObjectPen(ObjectPenColor(object), state, object->lineStyle,
                                    object->constructionCode != kCodeColourByParameters, port->highlightColor);
  bool ray = TypeIsA(object->type, kTypeRay);
  bool line = TypeIsA(object->type, kTypeLine);
  const bool arrowheads = g_outputState.outputFlag && g_arrowheadPreference && (ray || line);
  if (!arrowheads) {
    // The segment goes with its pen in one call (a raster context makes no
    // pen for it); a segment clipped away passes no points.
    DcPoint points[2];
    const bool visible = ClipSegmentToPort(port, DrawnSegmentOf(object), points);
    dc->PolylineWithPen(std::span<const DcPoint>(points, visible ? 2 : 0), values);
    guard.AfterDeviceCall();
    return;
  }
  DcObject pen = dc->CreatePen(values.style, values.width, values.color);
  if (!pen) return;
  // Saving before the pen is selected lets RestoreDc take it out again, since a pen must not be
  // deleted while selected.
  dc->SaveDc();
  dc->SelectObject(pen);
  const StraightKindData* data = KindData<StraightKindData>(object);
  DrawClippedSegment(port, DrawnSegmentOf(object));
  guard.AfterDeviceCall();
  const LineRecord& l = data->line;
  double angle;
  if (l.dx != 0) {
    // The arctangent covers only directions with positive dx, so a leftward line is turned by half
    // a circle: dx -3 with slope 0 gives pi.
    angle = std::atan(l.slope) + (l.dx < 0 ? std::numbers::pi : 0.0);
  } else {
    // A vertical line has no usable slope, so the sign of dy alone picks the direction.
    angle = l.dy >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  }
  // The limit is 32 bits wide and the rectangle 16. A bare cast would wrap 40000 to -25536 and
  // turn the rectangle inside out.
  auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  Rect16 limit{clamp16(port->drawLimit.left), clamp16(port->drawLimit.top), clamp16(port->drawLimit.right),
               clamp16(port->drawLimit.bottom)};
  Point16 tip;
  // The tip is used only when the clip succeeds. For a line, the second call exchanges the two
  // points and turns the angle by pi, giving the head at the other end.
  if (ClipLineToRect({l.x1, l.y1}, {l.x2, l.y2}, l.slope, limit, &tip)) DrawArrowhead(port, tip, angle);
  if (line && ClipLineToRect({l.x2, l.y2}, {l.x1, l.y1}, l.slope, limit, &tip)) {
    DrawArrowhead(port, tip, angle + std::numbers::pi);
  }
  guard.AfterDeviceCall();
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
}

void DrawOffsetSegmentPair(DrawPort* port, int32_t offset, const DrawnSegment& segment) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page) return;
  DcObject pen = CreateObjectPen(port, PageSelectionColour(page), 0, kLineNormal, true);
  if (!pen) return;
  dc->SaveDc();
  dc->SelectObject(pen);
  // The copies move across the segment's longer extent, so they lie beside it. Equal extents count
  // as vertical: (0, 0) to (10, 10) is shifted in x.
  bool horizontal = std::abs(segment.y2 - segment.y1) < std::abs(segment.x2 - segment.x1);
  for (int32_t sign : {-1, 1}) {
    DrawnSegment copy = segment;
    // The sum is formed in 32 bits and clamped before narrowing, so 32766 shifted by 3 stays at
    // 32767 instead of wrapping to the far side.
    auto shift = [&](int16_t v) { return static_cast<int16_t>(std::clamp(v + sign * offset, -32768, 32767)); };
    if (horizontal) {
      copy.y1 = shift(copy.y1);
      copy.y2 = shift(copy.y2);
    } else {
      copy.x1 = shift(copy.x1);
      copy.x2 = shift(copy.x2);
    }
    DrawClippedSegment(port, copy);
  }
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
}

void DrawStraightSelected(DrawPort* port, SketchObject* object) {
  OutputFpuGuard guard;
  // A thick line has its two copies one pixel further out than other styles.
  DrawOffsetSegmentPair(port, object->lineStyle == kLineThick ? 3 : 2, DrawnSegmentOf(object));
}

void DrawAxisSelected(DrawPort* port, SketchObject* axis) { DrawStraightSelected(port, axis); }

}  // namespace winport
