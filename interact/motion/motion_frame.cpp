#include <cstdint>
#include <cstring>
#include <span>

#include "core/base/engine_memory.h"
#include "core/base/prefetch.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/handle_guess.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/services/ui_services.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/motion/motion_internal.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_kind_data.h"

namespace {

/*
** Gives the objects their marked states (steps 2 and 3 of the marking)
** and chains them for the walk. The list was emptied first, so an object
** still in state 0 is not chained yet.
*/
struct Marker {
  SketchObject* chain = nullptr;
  int32_t count = 0;
  SketchObject* firstPoint = nullptr;

  void Mark(SketchObject* o, int32_t state) {
    if (o->motionState == kMotionStill) {
      o->scratchLink = chain;
      chain = o;
    }
    o->motionState = state;
    if (count++ == 0 && o->kind == kKindPoint) firstPoint = o;
  }
};

/* A locus of construction 39 driven by the sole dragged point over a closed or bounded range is left as it is. */
bool IsLocusOfDraggedPoint(const SketchObject* o, const SketchObject* soleDraggedPoint) {
  if (!soleDraggedPoint || o->constructionCode != kCodeLocus) return false;
  if (ObjectAt(o->parents, 2) != soleDraggedPoint) return false;
  const LocusKindData* locus = KindDataOf<LocusKindData>(o, kKindLocus);
  return locus && (locus->rangeMode == kLocusClosed || locus->rangeMode == kLocusBounded);
}

/*
** The state of an object from its parents' states: whether one of them
** moves (a parent in state 0 or 4 does not, nor one through which the
** object is not moved) and whether all of them do. Returns false when no
** parent moves.
*/
bool DecideState(SketchObject* o) {
  bool allMove = true, moving = false;
  for (uint32_t i = 0, n = ListCount(o->parents); i < n; ++i) {
    SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
    if (!p || IsNotLinked(p)) continue;
    if (p->motionState == kMotionStill || p->motionState == kMotionScreenPlacedDrag) {
      allMove = false;
      if (moving) break;
      continue;
    }
    if (DragRuleOf(o, static_cast<int32_t>(i), kDragTranslate) == kRuleNotThrough) continue;
    moving = true;
    if (!allMove) break;
  }
  if (!moving) return false;
  const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
  uint32_t flags = row ? row->flags : 0;
  switch (o->motionState) {
    case kMotionGeometryMoved:
      if (flags & kCcOwnParameter) o->motionState = kMotionDirectWithParent;
      break;
    case kMotionScreenPlacedDrag:
      o->motionState = kMotionGeometryMoved;
      break;
    default:
      o->motionState = allMove && !(flags & kCcOwnParameter) ? kMotionAllParentsMove : kMotionSomeParentsMove;
      if (flags & kCcFunction) o->motionState = kMotionRedrawnOnChange;
      break;
  }
  return true;
}

bool IsMarkedState(int32_t state) {
  return state == kMotionScreenPlacedDrag || state == kMotionGeometryMoved || state == kMotionParameterDriven ||
         state == kMotionDraggedAndDriven;
}

}  // namespace

// How many objects on the unlinking of the moving list asks for their lines.
constexpr uint32_t kUnlinkFetchAhead = 8;

void InvalidateMovingList() { InvalidateMovingListOf(CurrentPage()); }

void InvalidateMovingListOf(Sketch* page) {
  if (!page) return;
  SketchMotionRecord& m = page->motion;
  // The array holds the list's objects in its order: their lines are asked
  // for kUnlinkFetchAhead entries on, since the links tell only the next.
  uint32_t i = 0;
  for (SketchObject* o = m.movingList; o && !IsNotLinked(o); ++i) {
    if (m.movingArray && i + kUnlinkFetchAhead < m.movingCount) {
      const SketchObject* soon = m.movingArray[i + kUnlinkFetchAhead];
      FetchLine(&soon->movingLink);
      FetchLine(&soon->motionState);
    }
    SketchObject* next = o->movingLink;
    o->motionState = kMotionStill;
    o->movingLink = NotLinked();
    o = next;
  }
  m.movingList = nullptr;
  EngineFree(m.movingArray);
  m.movingArray = nullptr;
  m.movingCount = 0;
  m.movingParents = 0;
  EngineFree(m.keptParents);
  m.keptParents = nullptr;
  m.movingListStale = 1;
}

namespace {

/*
** The parent of a moving object whose record its recompute will find
** farthest away: its last parent that does not move, or the object itself
** when every parent moves (a moving parent was recomputed just before it,
** so its lines are at hand). Asked while the list is marked, in
** construction order: a parent moves when it is linked, which it is exactly
** when it holds a motion state, and a parent's state is final before its
** children's are decided. Only a fetch hint. The number of parents is
** added to *parents.
*/
SketchObject* StillParentHint(SketchObject* o, uint32_t* parents) {
  SketchObject* hint = o;
  std::span<const uint32_t> handles = ListSpan(o->parents);
  *parents += static_cast<uint32_t>(handles.size());
  for (uint32_t handle : handles) {
    SketchObject* p = ObjectFromHandle(handle);
    if (p && !IsNotLinked(p) && p->motionState == kMotionStill) hint = p;
  }
  return hint;
}

/*
** The array the frame's recompute walks by index: room for every object of
** the collected chain (the list links at most that many) and as many hints
** after them. Null without memory; the frame then walks the list.
*/
SketchObject** NewMovingArray(uint32_t collected) {
  if (collected == 0) return nullptr;
  return static_cast<SketchObject**>(EngineAlloc(2 * collected * sizeof(SketchObject*), kAllocNoReserve));
}

/*
** Keeps the array of the list's count objects, their hints moved down to
** follow them at once, and the number of their parents.
*/
void KeepMovingArray(SketchMotionRecord& m, SketchObject** array, uint32_t collected, uint32_t count,
                     uint32_t parents) {
  if (!array) return;
  if (count == 0) {
    EngineFree(array);
    return;
  }
  if (count < collected) std::memmove(array + count, array + collected, count * sizeof(SketchObject*));
  m.movingArray = array;
  m.movingCount = count;
  m.movingParents = parents;
}

}  // namespace

/*
** Marks the dragged and driven objects, then walks them and everything
** that depends on them in construction order, deciding each one's state
** from its parents' and linking the moving ones. The walk goes through
** the dependents alone, so it costs what moves, not the page. The count of
** objects moved directly is taken as each is linked, its state final then.
*/
uint32_t MarkMovingObjects(bool remarkOnly) {
  Sketch* page = CurrentPage();
  if (!page) return 0;
  SketchMotionRecord& m = page->motion;
  if (!m.movingListStale) InvalidateMovingList();
  m.changeStamp = page->structureCounter;
  EmptyRect(&m.movingRect);

  Marker marker;
  DragMoveState& drag = MutableDragMove();
  if (DragInProgress() && (!remarkOnly || drag.remarkPending)) {
    drag.remarkPending = false;
    for (DragPlanEntry* e = drag.plan; e && e->object; ++e) {
      if (!(e->flags & kDragMovedDirectly)) continue;
      const ObjectKind* kind = GetObjectKind(e->object->kind);
      marker.Mark(e->object, kind && kind->screenPlaced ? kMotionScreenPlacedDrag : kMotionGeometryMoved);
    }
  }
  for (MotionController* c = m.controllers; c; c = c->next) {
    if (c->removalPending || (remarkOnly && !c->remark)) continue;
    c->remark = 0;
    SketchObject* o = nullptr;
    int32_t valueDriven = 0;
    for (int32_t i = 0; ControllerDrivenObject(c, i, &o, &valueDriven); ++i) {
      if (!o) continue;
      int32_t state = kMotionGeometryMoved;
      if (valueDriven) state = o->motionState == kMotionScreenPlacedDrag ? kMotionDraggedAndDriven : kMotionParameterDriven;
      marker.Mark(o, state);
    }
  }
  SketchObject* soleDraggedPoint = marker.count == 1 ? marker.firstPoint : nullptr;
  uint32_t direct = 0;

  if (marker.chain) {
    SketchObject* head = marker.chain;
    const uint32_t collected = CollectDependents(&head, false);
    SketchObject** array = NewMovingArray(collected);
    SketchObject** tail = &m.movingList;
    uint32_t count = 0;
    uint32_t parents = 0;  // of the array's objects
    // The walk goes up the construction order along links, reading each
    // object's still parents too; made just before it, they are fetched
    // with it, by handle.
    HandleRangeFetch ahead;
    for (SketchObject* o = head; o; o = o->scratchLink) {
      ahead.Step(o->handle);
      bool linked = IsMarkedState(o->motionState);
      if (!IsLocusOfDraggedPoint(o, soleDraggedPoint) && DecideState(o)) linked = true;
      if (!linked) continue;
      if (IsMarkedState(o->motionState) || o->motionState == kMotionDirectWithParent) ++direct;
      *tail = o;
      tail = &o->movingLink;
      if (array && count < collected) {
        array[count] = o;
        array[collected + count] = StillParentHint(o, &parents);
      }
      ++count;
      if (o->motionState != kMotionRedrawnOnChange) AddObjectBounds(&m.movingRect, o);
    }
    *tail = nullptr;
    if (count > collected) {  // never: the list links objects of the chain
      EngineFree(array);
      array = nullptr;
    }
    KeepMovingArray(m, array, collected, count, parents);
  }
  m.movingListStale = 0;
  return direct;
}

void UpdateMovingObjectsIfStale() {
  Sketch* page = CurrentPage();
  if (page && (page->motion.movingListStale || page->motion.changeStamp != page->structureCounter)) {
    MarkMovingObjects(false);
  }
}

/*
** The old areas (the moving rectangle of the last frame) are invalidated,
** every moving object is recomputed into a fresh moving rectangle, and the
** new areas are invalidated too. An object redrawn only on change takes a
** rectangle of its own, added only when it appeared or disappeared. The
** objects are taken from the array copied when the list was marked (it is
** freed whenever the list is invalidated), with their parents kept from the
** first frame's resolving, or from the list without it. The first frame
** (or the first after a change of what the handles name) keeps the parents
** as its own walk resolves them, so that starting a drag walks the moving
** records once.
*/
void RedrawMovingObjects() {
  Sketch* page = CurrentPage();
  if (!page) return;
  SketchMotionRecord& m = page->motion;
  UnionDirtyRect(&m.movingRect);
  EmptyRect(&m.movingRect);
  if (m.movingArray) {
    // The objects' parents are resolved on the first frame and kept while
    // the structure and the handles hold; should memory be short the
    // handles are resolved on every frame.
    SketchObject* const* hints = m.movingArray + m.movingCount;
    if (KeptParentsHold(m.keptParents, m.movingArray, m.movingCount)) {
      RecomputeMovingKept(m.movingArray, *m.keptParents, &m.movingRect, hints);
    } else {
      EngineFree(m.keptParents);
      m.keptParents = nullptr;
      RecomputeMovingArrayKeeping(m.movingArray, m.movingCount, m.movingParents, &page->structureCounter,
                                  &m.keptParents, &m.movingRect, hints);
    }
  } else {
    RecomputeMovingObjects(m.movingList, &m.movingRect);
  }
  UnionDirtyRect(&m.movingRect);
}

namespace {

/*
** The first frame on the drag's page after its start kept the moving set
** its undo step marked: that frame counts it as re-marked, as when it marked
** the set itself. Should the drag no longer be in progress there (the page
** not at the front) or a controller have been added since, the kept set is
** not the one the frame would mark, and it is let go to be marked afresh.
*/
bool TakeMovingSetMarkedAtStart(Sketch* page) {
  DragMoveState& drag = MutableDragMove();
  if (!drag.markedAtStart || drag.page != page) return false;
  drag.markedAtStart = false;
  if (!DragInProgress() || page->motion.controllers) InvalidateMovingList();
  return true;
}

}  // namespace

// The page and visible rectangle of the last drag frame that moved the
// dragged objects: a frame on another page, or after the view scrolled,
// moves and recomputes them again.
namespace {
struct LastDragFrame {
  const Sketch* page;
  Rect16 window;
};
LastDragFrame g_lastDragFrame{};
}  // namespace

/*
** One frame: the moving set brought up to date; unless paused, the visible
** rectangle refreshed and the controllers stepped; the dragged objects
** moved; the moving objects recomputed when anything moved.
**
** A drag counts as moving on every frame, but a frame that finds no new
** target since the last one (the pointer rests while the button is held),
** nothing re-marked, no controller stepped and the visible rectangle as it
** was would put every dragged object back where it already is and compute
** the same values again: that frame skips the move and the recompute, and
** the page and its pixels are as the work would have left them.
*/
bool RunMotionFrame() {
  Sketch* page = CurrentPage();
  if (!page) return false;
  SketchMotionRecord& m = page->motion;
  bool remarked = TakeMovingSetMarkedAtStart(page) || m.movingListStale || m.changeStamp != page->structureCounter;
  UpdateMovingObjectsIfStale();
  bool dragging = DragInProgress();
  if (!dragging && !m.controllers) return false;

  BeginControllerWalk();
  bool moved = false;
  if (!m.paused) {
    UpdateVisibleRect(page);
    moved = StepControllers();
  }
  bool recompute = moved;
  if (dragging) {
    bool sameWindow = g_lastDragFrame.page == page &&
                      std::memcmp(&g_lastDragFrame.window, &page->window, sizeof page->window) == 0;
    if (moved || remarked || !sameWindow || !CurrentDragMove().targetApplied) {
      MoveDraggedObjects();
      recompute = true;
      g_lastDragFrame = {page, page->window};
    }
    moved = true;
  }
  LeaveControllerWalk();
  if (recompute || m.removalPending) RedrawMovingObjects();
  if (m.walkDepth == 0) PurgeRemovedControllers();
  return moved || m.paused;
}
