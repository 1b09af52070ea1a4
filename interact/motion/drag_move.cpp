#include "interact/motion/drag_move.h"

#include <cmath>

#include "core/base/engine_memory.h"
#include "core/base/plane_geometry.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_tick.h"
#include "core/model/transfer_context.h"
#include "core/services/command_refresh.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_internal.h"
#include "interact/toolbox/toolbox.h"
#include "kinds/coords/grid_snap.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/geometry/points.h"
#include "kinds/geometry/straights.h"
#include "kinds/transforms/transforms.h"

namespace {

DragMoveState g_drag = {};

constexpr DragMove kIdentityMove = {1, 0, 0, 0};

/*
** The geometry mapping of a plan entry's per-move data, a similarity: count
** points (count > 0), one length (0: times the ratio) or one direction
** (count < 0: turned by the angle, into (-pi, pi]), from source to
** destination.
*/
void MapByDragMove(const void* source, void* destination, int32_t count, const void* argument) {
  const auto* m = static_cast<const DragMove*>(argument);
  if (count == 0 || count < 0) {
    double v = *static_cast<const double*>(source);
    *static_cast<double*>(destination) =
        count == 0 ? v * std::hypot(m->a, m->b) : WrapAngle(v + std::atan2(m->b, m->a));
    return;
  }
  const auto* from = static_cast<const PointD*>(source);
  auto* to = static_cast<PointD*>(destination);
  for (int32_t i = 0; i < count; ++i) {
    PointD p = from[i];
    to[i] = {m->a * p.x - m->b * p.y + m->tx, m->b * p.x + m->a * p.y + m->ty};
  }
}

/* The similarity about the centre with linear part (a, b): the centre stays where it is. */
DragMove AboutCentre(double a, double b, PointD centre) {
  return {a, b, centre.x - (a * centre.x - b * centre.y), centre.y - (b * centre.x + a * centre.y)};
}

/*
** The drag's own transform: the vector from start to target; the rotation
** turning start - centre into target - centre; the ratio of their
** distances from the centre. The identity when it cannot be had.
*/
DragMove DragTransform(const DragMoveState& d) {
  switch (d.mode) {
    case kDragRotate: {
      double angle = 0;
      if (!PointLineRelation(d.start, d.centre, d.target, &angle, nullptr, nullptr, nullptr, nullptr)) {
        return kIdentityMove;
      }
      return AboutCentre(std::cos(angle), std::sin(angle), d.centre);
    }
    case kDragDilate: {
      double from = std::hypot(d.start.x - d.centre.x, d.start.y - d.centre.y);
      double to = std::hypot(d.target.x - d.centre.x, d.target.y - d.centre.y);
      if (!(from > 0) || !std::isfinite(to / from)) return kIdentityMove;
      return AboutCentre(to / from, 0, d.centre);
    }
    default:
      return {1, 0, d.target.x - d.start.x, d.target.y - d.start.y};
  }
}

/*
** Maps a carrier's per-move data through the transformation of the
** carrier's object, for an entry in another transformation group. The image
** moves by the similarity M, so its pre-image must move by T^-1 M T, a
** similarity again (a reflection on both sides of M turns M's sense twice).
** It is had from two points near the reference (the drag's start), w0 and w1: it takes
** T^-1(w) to T^-1(M(w)), where TransformPointsByImage maps a target point
** through the full inverse. The data stays as the carrier's when the object
** is no transformation image or its parents cannot be had; when the
** transformation's parameters fail the image becomes undefined.
*/
void MapMoveThroughImage(SketchObject* image, DragMove* move, PointD reference) {
  if (!TransformVariantOf(image)) return;
  constexpr uint16_t kMaxParents = 8;  // an image has its pre-image and at most five parameter objects
  uint16_t count = ListCount(image->parents);
  if (count == 0 || count > kMaxParents) return;
  SketchObject* parents[kMaxParents] = {};
  for (uint16_t i = 0; i < count; ++i) {
    parents[i] = ObjectAt(image->parents, i);
    if (!parents[i]) return;
  }
  auto inverse = [&](PointD w) {
    TransformMove m{0, 0, 0, w.x, w.y};
    TransformPointsByImage(1, image, parents, &m);
    return PointD{m.targetX, m.targetY};
  };
  auto moved = [&](PointD w) {
    return PointD{move->a * w.x - move->b * w.y + move->tx, move->b * w.x + move->a * w.y + move->ty};
  };
  const PointD w0 = reference, w1{reference.x + 100, reference.y};
  const PointD u0 = inverse(w0), u1 = inverse(w1), v0 = inverse(moved(w0)), v1 = inverse(moved(w1));
  if (!image->defined) return;
  // The similarity z -> m z + t with m = (v1 - v0) / (u1 - u0), t = v0 - m u0, in complex numbers.
  const double ux = u1.x - u0.x, uy = u1.y - u0.y, vx = v1.x - v0.x, vy = v1.y - v0.y;
  const double norm = ux * ux + uy * uy;
  if (!(norm > 0)) return;
  const double a = (vx * ux + vy * uy) / norm, b = (vy * ux - vx * uy) / norm;
  DragMove mapped{a, b, v0.x - (a * u0.x - b * u0.y), v0.y - (b * u0.x + a * u0.y)};
  if (std::isfinite(mapped.a) && std::isfinite(mapped.b) && std::isfinite(mapped.tx) && std::isfinite(mapped.ty)) {
    *move = mapped;
  }
}

/* The geometry stream of one object between the live object and the block. */
ResultCode StreamStartState(SketchObject* o, uint8_t* at, int32_t room, bool save) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  if (!kind || !kind->streamGeometry) return kResultOk;
  TransferContext context;
  context.operation = kTransferCopy;
  if (save) {
    context.source = LiveEnd(o);
    context.target = ImageEnd(at, room);
  } else {
    context.source = ImageEnd(at, room);
    context.target = LiveEnd(o);
  }
  return kind->streamGeometry(&context);
}

/*
** One block holding the geometry of every directly moved object, in plan
** order, each at the size its stream measures; a stream that would write
** more than it measured is refused there, never past the block.
*/
ResultCode SaveDragStartStates() {
  uint64_t total = 0;
  for (DragPlanEntry* e = g_drag.plan; e && e->object; ++e) {
    if (e->flags & kDragMovedDirectly) total += static_cast<uint32_t>(KindDataSize(e->object));
  }
  if (total > UINT32_MAX / 2) return kResultOutOfMemory;
  g_drag.startStates = static_cast<uint8_t*>(EngineAlloc(total ? total : 1, 0));
  if (!g_drag.startStates) return kResultOutOfMemory;
  g_drag.startBytes = static_cast<uint32_t>(total);
  uint8_t* at = g_drag.startStates;
  for (DragPlanEntry* e = g_drag.plan; e && e->object; ++e) {
    if (!(e->flags & kDragMovedDirectly)) continue;
    int32_t size = KindDataSize(e->object);
    ResultCode r = StreamStartState(e->object, at, size, true);
    if (IsFatalError(r)) return r;
    at += size;
  }
  return kResultOk;
}

/* The axis-rescale target: the grabbed tick follows the pointer along the axis. */
bool AxisTarget(PointerPoint point, PointD* target) {
  const AxisKindData* axis = KindDataOf<AxisKindData>(g_drag.axis, kKindAxis);
  if (!axis || !g_drag.axis->defined || g_drag.tickValue == 0) return false;
  if (axis->horizontal) {
    *target = {g_drag.start.x + (point.x - axis->originX - g_drag.grabDistance) / g_drag.tickValue,
               static_cast<double>(point.y)};
  } else {
    *target = {static_cast<double>(point.x),
               g_drag.start.y + (g_drag.grabDistance + axis->originY - point.y) / g_drag.tickValue};
  }
  return true;
}

void FreeDragBlocks() {
  EngineFree(g_drag.startStates);
  EngineFree(g_drag.plan);
  g_drag.startStates = nullptr;
  g_drag.startBytes = 0;
  g_drag.plan = nullptr;
}

}  // namespace

const DragMoveState& CurrentDragMove() { return g_drag; }
DragMoveState& MutableDragMove() { return g_drag; }

bool DragInProgress() { return g_drag.dragging && g_drag.page && g_drag.page == CurrentPage() && CurrentIsFront(); }

bool BeginDragMove(PointerPoint point, DragPlanEntry* plan, const UndoSpec* spec, SketchObject* axis) {
  return BeginDragMoveInMode(point, plan, spec, axis, ArrowMoveKind());
}

bool BeginDragMoveInMode(PointerPoint point, DragPlanEntry* plan, const UndoSpec* spec, SketchObject* axis,
                         int32_t mode) {
  Sketch* page = CurrentPage();
  if (g_drag.dragging) EndDragMove();
  if (!page) {
    EngineFree(plan);
    return false;
  }
  PointD at{static_cast<double>(point.x), static_cast<double>(point.y)};
  g_drag.axis = axis;
  g_drag.mode = kDragTranslate;
  if (axis) {
    if (!HitAxisTickNumber(axis, at, &g_drag.tickValue, &g_drag.grabDistance)) {
      EngineFree(plan);
      return false;
    }
  } else if (mode == kDragRotate || mode == kDragDilate) {
    SketchObject* centre = GetMarkedCenter(mode == kDragRotate ? kCentreForRotation : kCentreForDilation);
    if (!centre || !PointPosition(centre, &g_drag.centre)) {
      EngineFree(plan);
      return false;
    }
    g_drag.mode = mode;
  }

  g_drag.dragging = true;
  g_drag.remarkPending = true;
  g_drag.markedAtStart = false;
  g_drag.page = page;
  g_drag.plan = plan;
  page->motion.snapWhileDragging = !axis && page->gridSnapping && MarkedCoordinateSystem();
  g_drag.start = g_drag.target = at;
  g_drag.targetApplied = true;

  InvalidateMovingList();
  SuspendControllersOfPlan(plan);
  if (SaveDragStartStates() != kResultOk || RecordDragUndo(spec, ChainSelection()) != kResultOk) {
    EndDragMove();
    return false;
  }
  StartSketchTick(page);
  return true;
}

void StoreDragTarget(PointerPoint point) {
  if (!g_drag.dragging) return;
  PointD target{static_cast<double>(point.x), static_cast<double>(point.y)};
  if (g_drag.axis && !AxisTarget(point, &target)) return;
  // The same target again (each idle pass delivers the pointer where it
  // rests) is nothing new: a frame that applied it need not apply it again.
  if (target.x == g_drag.target.x && target.y == g_drag.target.y) return;
  g_drag.target = target;
  g_drag.targetApplied = false;
}

void MoveDraggedObjects() {
  DragPlanEntry* plan = g_drag.plan;
  if (!g_drag.dragging || !plan) return;
  DragMove own = DragTransform(g_drag);
  for (DragPlanEntry* e = plan; e->object; ++e) {
    if ((e->flags & kDragDrivenAsUnit) || e->carrierIndex < 0) {
      e->move = own;
    } else {
      const DragPlanEntry& carrier = plan[e->carrierIndex];
      e->move = carrier.move;
      if (e->otherGroup) MapMoveThroughImage(carrier.object, &e->move, g_drag.start);
    }
  }
  uint8_t* at = g_drag.startStates;
  uint8_t* end = at + g_drag.startBytes;
  bool snap = g_drag.page && g_drag.page->motion.snapWhileDragging;
  for (DragPlanEntry* e = plan; e->object; ++e) {
    if (!(e->flags & kDragMovedDirectly)) continue;
    SketchObject* o = e->object;
    int32_t size = KindDataSize(o);
    if (size > end - at) break;  // the block was saved for exactly these objects
    StreamStartState(o, at, size, false);
    at += size;
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (kind && kind->mapGeometry) kind->mapGeometry(o, o, &e->move, MapByDragMove);
    if (snap && o->kind == kKindPoint) SnapFreePointToGrid(o, kGridSnapTolerance);
    ++o->changeCounter;
  }
  g_drag.targetApplied = true;
}

/*
** Ends the drag. A target stored after the last frame (a release within a
** frame of the last move) is moved to and recomputed first, so the objects
** end where the pointer was released.
*/
void EndDragMove() {
  if (!g_drag.dragging) {
    FreeDragBlocks();
    return;
  }
  Sketch* page = g_drag.page;
  if (page == CurrentPage() && !g_drag.targetApplied) {
    UpdateMovingObjectsIfStale();
    MoveDraggedObjects();
    RedrawMovingObjects();
  }
  ResumeSuspendedControllers();
  // A moving set kept from the start for a first frame that never ran on
  // the drag's page is let go there, whichever page is current now.
  if (g_drag.markedAtStart) InvalidateMovingListOf(page);
  g_drag.dragging = false;
  g_drag.markedAtStart = false;
  g_drag.page = nullptr;
  g_drag.axis = nullptr;
  InvalidateMovingList();
  if (page && page == FrontPage()) {
    MarkCommandStateStale(kMotionStateGroup);
    MarkCommandStateStale(kMotionBarStateGroup);
  }
  FreeDragBlocks();
}

void MovePlanBy(DragPlanEntry* plan, PointD reference, double dx, double dy, int32_t* reReadPosition) {
  const DragMove own{1, 0, dx, dy};
  for (DragPlanEntry* e = plan; e && e->object; ++e) {
    if ((e->flags & kDragDrivenAsUnit) || e->carrierIndex < 0) {
      e->move = own;
    } else {
      const DragPlanEntry& carrier = plan[e->carrierIndex];
      e->move = carrier.move;
      if (e->otherGroup) MapMoveThroughImage(carrier.object, &e->move, reference);
    }
  }
  for (DragPlanEntry* e = plan; e && e->object; ++e) {
    if (!(e->flags & kDragMovedDirectly)) continue;
    SketchObject* o = e->object;
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (kind && kind->mapGeometry) kind->mapGeometry(o, o, &e->move, MapByDragMove);
    const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
    if (row && (row->flags & kCcOwnParameter) && reReadPosition) *reReadPosition = 1;
    ++o->changeCounter;
  }
}

void CancelDragOnPage(const Sketch* page) {
  if (!g_drag.dragging || g_drag.page != page) return;
  g_drag.targetApplied = true;
  EndDragMove();
}
