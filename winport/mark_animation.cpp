/*
 * Flashes the objects of a mark slot by inverting shapes on top of the painted page for 6 or 10
 * short frames. PrepareMarkAnimation turns the slot's objects into a MarkAnimation record holding
 * points, radius and area; AnimateMark registers that record as a paint observer and advances its
 * frame number. Each repaint that reaches MarkObserver then draws the record's current frame
 * through DrawMarkFrame. Nothing is erased by drawing: old shapes go when the area is repainted,
 * so the area has to cover the largest shape a figure can reach.
 */
#include "winport/mark_animation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "core/base/idle_tasks.h"
#include "core/base/screen_rects.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "platform/draw_port.h"
#include "winport/page_access.h"
#include "winport/point_line_renderers.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"
#include "winport/view_registry.h"

namespace winport {

namespace {

// Only SetMarkFrameMilliseconds changes this; AnimateMark reads it again for each frame.
int32_t g_frameMilliseconds = 50;
CoordinateSystemGeometry g_coordinateGeometry = nullptr;

// The first slot read for a slot: the group's first slot.
int32_t FirstSlotRead(int32_t slot) {
  // A slot that completes a group pulls in the earlier ones: 8 reads 6, 7 and 8, while 4 reads 3
  // and 4. Slots not listed read just themselves.
  switch (slot) {
    case 4:
      return 3;
    case 8:
      return 6;
    case 13:
      return 12;
    case 17:
      return 15;
    default:
      return slot;
  }
}

// Slots that fall to the default, such as 3 or 6, make PrepareMarkAnimation return false, so
// marking them shows no flash.
MarkFigure FigureOf(int32_t slot) {
  switch (slot) {
    case 0:
      return kMarkRings;
    case 1:
      return kMarkMirror;
    case 9:
    case 10:
    case 18:
    case 19:
      return kMarkBoxes;
    case 4:
    case 13:
    case 17:
      return kMarkPieces;
    case 8:
      return kMarkAngle;
    case 20:
      return kMarkAxes;
    default:
      return kMarkNothing;
  }
}

// Where an object is on the screen for the animation: a point's position,
// else the centre of its bounds (the screen anchor of a marked value).
PointD AnchorOf(const SketchObject* o) {
  if (o->kind == kKindPoint) {
    const PointKindData* p = KindData<PointKindData>(o);
    return {p->x, p->y};
  }
  return {(o->bounds.left + o->bounds.right) / 2.0, (o->bounds.top + o->bounds.bottom) / 2.0};
}

// Rounds halves upward (2.5 gives 3, -2.5 gives -2). The limit of 30000 leaves headroom below
// 32767, so the later widening by up to 229 pixels cannot overflow 16 bits.
int16_t Clamp16(double v) { return static_cast<int16_t>(std::clamp(std::floor(v + 0.5), -30000.0, 30000.0)); }

Rect16 Widened(Rect16 r, int32_t by) {
  // A negative inset moves all four sides outward.
  InsetRect(&r, static_cast<int16_t>(-by), static_cast<int16_t>(-by));
  return r;
}

Rect16 AroundPoint(PointD p, double by) {
  // The extra 1 on the right and bottom keeps the rectangle from being empty: by = 0 around (10,
  // 10) gives 10, 10, 11, 11.
  return {Clamp16(p.x - by), Clamp16(p.y - by), Clamp16(p.x + by + 1), Clamp16(p.y + by + 1)};
}

// Fractions j / (frames + 1) of frame f: j = 1 .. 2f - 1 in the first half,
// 2(f - half) - 1 .. frames in the second.
void FractionRange(const MarkAnimation& a, int32_t* first, int32_t* last) {
  // With 10 frames and half 5, frame 3 gives j 1 to 5, frame 6 gives 1 to 10 and frame 10 gives 9
  // to 10. The row grows away from its start, then empties from the start towards the end.
  if (a.frame <= a.half) {
    *first = 1;
    *last = 2 * a.frame - 1;
  } else {
    *first = 2 * (a.frame - a.half) - 1;
    *last = a.frames;
  }
}

// The record must be the MarkAnimation registered by AnimateMark, since the cast is unchecked.
void MarkObserver(void* record, const Rect16& /*rect*/, DrawPort* port) {
  DrawMarkFrame(port, *static_cast<MarkAnimation*>(record));
}

}  // namespace

void SetMarkFrameMilliseconds(int32_t milliseconds) { g_frameMilliseconds = std::max(0, milliseconds); }
void SetCoordinateSystemGeometry(CoordinateSystemGeometry geometry) { g_coordinateGeometry = geometry; }

int32_t MarkFrameCount(const MarkAnimation& a, int32_t frame) {
  // For 10 frames the counts run 1 2 3 4 5 5 4 3 2 1, so the result stays within 1 to half for any
  // valid frame.
  return frame <= a.half ? frame : a.frames - frame + 1;
}

// Clearing the record leaves frame at 0, which DrawMarkFrame refuses, so nothing is drawn until
// AnimateMark sets a frame. On false the record may be partly filled and should not be used.
bool PrepareMarkAnimation(int32_t slot, MarkAnimation* a) {
  *a = {};
  Sketch* page = CurrentPage();
  if (!page || slot < 0 || slot > 20) return false;
  a->slot = slot;
  a->figure = FigureOf(slot);
  bool shortRun = slot == 9 || slot == 10 || slot == 18 || slot == 19;
  a->frames = shortRun ? 6 : 10;
  a->half = shortRun ? 3 : 5;
  // Empty slots are skipped and the objects packed together, so an index here does not tell which
  // slot an object came from. Figures that need several objects test count below.
  for (int32_t s = FirstSlotRead(slot); s <= slot && a->count < 3; ++s) {
    if (SketchObject* o = page->marks.slot[s].object) a->objects[a->count++] = o;
  }
  if (a->count == 0 || a->figure == kMarkNothing) return false;
  SketchObject* first = a->objects[0];
  switch (a->figure) {
    case kMarkRings:
    case kMarkBoxes:
      // The outermost outline lies 4 * half pixels out, 20 for rings and 12 for boxes; this must
      // stay in step with the spacing in DrawMarkFrame.
      a->area = Widened(first->bounds, 4 * a->half);
      return true;
    case kMarkMirror: {
      if (first->kind != kKindStraight && first->kind != kKindAxis) return false;
      Rect16 window = page->window;
      // An empty page window skips the overlap test rather than counting as out of view.
      if (!first->defined || (!IsEmptyRect(window) && !RectsOverlap(first->bounds, window))) return false;
      DrawnSegment d = DrawnSegmentOf(first);
      // The squares sit at one third and two thirds of the drawn segment: x from 0 to 90 gives 30
      // and 60.
      for (int i = 1; i <= 2; ++i) {
        a->points[i - 1] = {d.x1 + (d.x2 - d.x1) * i / 3.0, d.y1 + (d.y2 - d.y1) * i / 3.0};
      }
      a->pointCount = 2;
      Rect16 both = AroundPoint(a->points[0], 0);
      UnionRect(AroundPoint(a->points[1], 0), &both);
      a->area = Widened(both, 4 * a->half);
      return true;
    }
    case kMarkPieces: {
      // Two objects are enough, even for slot 17, which can supply three.
      if (a->count < 2) return false;
      EmptyRect(&a->area);
      for (int32_t i = 0; i < a->count; ++i) {
        a->points[i] = AnchorOf(a->objects[i]);
        UnionRect(a->objects[i]->bounds, &a->area);
      }
      a->pointCount = a->count;
      a->area = Widened(a->area, 4);
      return true;
    }
    case kMarkAngle: {
      if (a->count < 3) return false;
      PointD arm1 = AnchorOf(a->objects[0]), vertex = AnchorOf(a->objects[1]), arm2 = AnchorOf(a->objects[2]);
      double d1x = arm1.x - vertex.x, d1y = arm1.y - vertex.y, d2x = arm2.x - vertex.x, d2y = arm2.y - vertex.y;
      // An arm lying on the vertex has no direction, so no angle can be drawn.
      if ((d1x == 0 && d1y == 0) || (d2x == 0 && d2y == 0)) return false;
      double first2 = d1x * d1x + d1y * d1y;
      // The first arm's length is used if it is about 25 to 225 pixels (the test is on squares);
      // otherwise the second arm's, forced into that range. Arms of 10 and 300 give 225; arms of
      // 100 and 300 give 100.
      a->radius = first2 > 624 && first2 <= 50625 ? std::sqrt(first2) : std::clamp(std::hypot(d2x, d2y), 25.0, 225.0);
      a->arm1 = std::atan2(d1y, d1x);
      a->arm2 = std::atan2(d2y, d2x);
      a->points[0] = vertex;
      a->pointCount = 1;
      // Widened past the radius so that the pen's width is erased too.
      a->area = Widened(a->objects[1]->bounds, static_cast<int32_t>(std::ceil(a->radius)) + 4);
      return true;
    }
    case kMarkAxes: {
      PointD origin;
      double unit;
      // A missing geometry function, its refusal or a unit that is not positive all end the
      // animation before it starts.
      if (!g_coordinateGeometry || !g_coordinateGeometry(first, &origin, &unit) || unit <= 0) return false;
      a->points[0] = origin;
      a->pointCount = 1;
      a->unitPixels = unit;
      a->area = AroundPoint(origin, unit + 4);
      return true;
    }
    default:
      return false;
  }
}

int32_t DrawMarkFrame(DrawPort* port, const MarkAnimation& a) {
  DeviceContext* dc = port->currentDc;
  // Frame 0 stops here, which is how AnimateMark gets a last repaint without shapes.
  if (!dc || a.frame < 1 || a.frame > a.frames) return 0;
  int32_t n = MarkFrameCount(a, a.frame);
  bool wide = a.figure == kMarkPieces || a.figure == kMarkAngle || a.figure == kMarkAxes;
  DcObject pen = dc->CreatePen(kPenSolid, wide ? 4 : 0, kBlack);
  if (!pen) return 0;
  // Saving first lets RestoreDc deselect the pen before it is deleted.
  dc->SaveDc();
  dc->SelectObject(pen);
  // Without the null brush, ellipses and rectangles would affect their interiors, not just their
  // outlines.
  dc->SelectObject(dc->GetStockObject(kStockNullBrush));
  // Inverting shows on any background, but drawing the same shape twice cancels it, so each frame
  // needs freshly painted ground.
  dc->SetRop2(kRop2Not);
  int32_t shapes = 0;
  auto line = [&](PointD p, PointD q) {
    DcPoint pts[2] = {{RoundToDevice(p.x), RoundToDevice(p.y)}, {RoundToDevice(q.x), RoundToDevice(q.y)}};
    dc->Polyline(pts);
    ++shapes;
  };
  switch (a.figure) {
    case kMarkRings:
    case kMarkBoxes:
      // Outlines are nested 4 pixels apart: n = 3 draws them 4, 8 and 12 pixels out.
      for (int32_t i = 1; i <= n; ++i) {
        Rect16 r = Widened(a.objects[0]->bounds, 4 * i);
        if (a.figure == kMarkRings) {
          dc->Ellipse(r.left, r.top, r.right, r.bottom);
        } else {
          dc->Rectangle(r.left, r.top, r.right, r.bottom);
        }
        ++shapes;
      }
      break;
    case kMarkMirror:
      for (int32_t k = 0; k < a.pointCount; ++k) {
        for (int32_t i = 1; i <= n; ++i) {
          Rect16 r = AroundPoint(a.points[k], 4 * i);
          dc->Rectangle(r.left, r.top, r.right, r.bottom);
          ++shapes;
        }
      }
      break;
    case kMarkPieces: {
      int32_t firstJ, lastJ;
      FractionRange(a, &firstJ, &lastJ);
      double step = 1.0 / (a.frames + 1);
      for (int32_t k = 0; k + 1 < a.pointCount; ++k) {
        PointD p = a.points[k], q = a.points[k + 1];
        for (int32_t j = firstJ; j <= lastJ; ++j) {
          // Each piece fills the first half of its step, leaving a gap as long as itself. With 10
          // frames a step is 1/11, so j = 1 runs from 1/11 to 1.5/11 of the way.
          double t0 = j * step, t1 = (j + 0.5) * step;
          line({p.x + (q.x - p.x) * t0, p.y + (q.y - p.y) * t0}, {p.x + (q.x - p.x) * t1, p.y + (q.y - p.y) * t1});
        }
      }
      break;
    }
    case kMarkAngle: {
      int32_t firstJ, lastJ;
      FractionRange(a, &firstJ, &lastJ);
      // The smaller turn from the first arm to the second.
      double sweep = std::remainder(a.arm2 - a.arm1, 2 * std::numbers::pi);
      PointD v = a.points[0];
      for (int32_t j = firstJ; j <= lastJ; ++j) {
        double angle = a.arm1 + sweep * j / (a.frames + 1);
        double c = std::cos(angle), s = std::sin(angle);
        // Two ticks per direction, from the radius to 8 pixels inside it and from 16 to 24 inside;
        // the minimum radius of about 25 keeps them from crossing the vertex.
        for (double inner : {0.0, 16.0}) {
          line({v.x + c * (a.radius - inner), v.y + s * (a.radius - inner)},
               {v.x + c * (a.radius - inner - 8), v.y + s * (a.radius - inner - 8)});
        }
      }
      break;
    }
    case kMarkAxes: {
      // At n = half the outer square reaches unit - 2, leaving room for the wide pen. A unit of
      // 102 with half 5 gives steps of 20, so n = 3 draws squares at 40 and 60.
      double step = (a.unitPixels - 2) / a.half;
      PointD o = a.points[0];
      for (double h : {(n - 1) * step, n * step}) {
        Rect16 r = AroundPoint(o, h);
        dc->Rectangle(r.left, r.top, r.right, r.bottom);
        ++shapes;
      }
      break;
    }
    default:
      break;
  }
  // Must precede DeleteObject, as a pen should not be deleted while selected.
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
  return shapes;
}

// Blocks the calling thread for the whole run, about 500 ms for 10 frames at the default time.
void AnimateMark(int32_t slot) {
  MarkAnimation a;
  Sketch* page = CurrentPage();
  if (!page || !PrepareMarkAnimation(slot, &a)) return;
  // The observer list holds the address of a local, so it must be removed before this function
  // returns.
  AddPaintObserver(&a, MarkObserver);
  using Clock = std::chrono::steady_clock;
  for (int32_t f = 1; f <= a.frames; ++f) {
    // Taken before the idle pass and repaint, so their time counts towards the frame; if they
    // overrun, the sleep returns at once.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(g_frameMilliseconds);
    a.frame = f;
    IdleTick();
    // Adds the area to what is already invalid, so that other pending repaints are kept.
    UnionRect(a.area, PageInvalidRect(page));
    RefreshView(1);
    UnionRect(a.area, PageInvalidRect(page));  // so that the next repaint erases this frame
    // Sleep to the deadline instead of spinning on it.
    std::this_thread::sleep_until(deadline);
  }
  // The area is still invalid from the last frame, so this repaint removes its shapes while the
  // observer draws nothing.
  a.frame = 0;
  RefreshView(1);
  RemovePaintObserver(&a);
}

}  // namespace winport
