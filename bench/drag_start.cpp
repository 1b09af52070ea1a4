/*
 * Plans a translation of one point and begins a drag from that plan, aborting if either step
 * fails. The point's scratchLink is cleared before planning, so that no link left from earlier
 * work reaches PlanDrag.
 */
#include "bench/drag_start.h"

#include <cstdlib>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/drag_plan.h"

DragPlanEntry* PlanTranslateDrag(SketchObject* point) {
  point->scratchLink = nullptr;
  DragPlanEntry* plan = nullptr;
  MovedObject* moved = nullptr;
  if (!PlanDrag(point, kDragTranslate, &plan, &moved)) std::abort();
  EngineFree(moved);
  return plan;
}

void BeginTranslateDrag(SketchObject* point, PointerPoint at) {
  UndoSpec spec{kUndoActionTranslate, kUndoNoType, 0, nullptr};
  if (!BeginDragMoveInMode(at, PlanTranslateDrag(point), &spec, nullptr, kDragTranslate)) std::abort();
}
