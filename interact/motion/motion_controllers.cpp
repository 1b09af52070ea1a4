/*
 * Runs the life of motion controllers on the current page: makes them for a chain of objects,
 * starts them, steps them every frame, and suspends or removes them. MakeMotionControllers hands
 * out a chain through temporaryLink, and StartMotionController validates each record, displaces
 * rivals for the same objects and pushes it onto the page's list. While a controller walk is open,
 * removal only marks a record; the outermost EndControllerWalk frees the marked ones.
 * ListControllers rewrites every temporaryLink on the page, so a chain it returned lasts only
 * until the next call.
 */
#include <algorithm>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_tick.h"
#include "core/prefs/prefs.h"
#include "core/services/command_refresh.h"
#include "core/services/deadlines.h"
#include "core/services/ui_services.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/motion/motion_internal.h"
#include "interact/targets/action_buttons.h"
#include "kinds/paths/path_table.h"

namespace {

// Counts linked controllers over all pages, raised at the end of a successful start and lowered in
// RemoveNow. A controller marked for removal still counts until it is purged, and one that fails
// validation never counts.
int32_t g_runningControllers = 0;

// The temporary link of a controller while ListControllers collects it.
MotionController* CollectingMark() { return reinterpret_cast<MotionController*>(~uintptr_t{0} - 1); }

const MotionControllerOps* OpsOf(const MotionController* c) { return GetMotionControllerOps(c->type); }

// Command states follow the front page, so a change on another page marks nothing here.
void MarkMotionGroupsStale(const Sketch* page) {
  if (page && page == FrontPage()) {
    MarkCommandStateStale(kMotionBarStateGroup);
    MarkCommandStateStale(kMotionStateGroup);
  }
}

/* Whether the controller drives the object (one of its driven objects). */
bool Drives(MotionController* c, const SketchObject* object) {
  SketchObject* o = nullptr;
  int32_t valueDriven = 0;
  for (int32_t i = 0; ControllerDrivenObject(c, i, &o, &valueDriven); ++i) {
    if (o == object) return true;
  }
  return false;
}

bool Involves(MotionController* c, const SketchObject* object) {
  const MotionControllerOps* ops = OpsOf(c);
  return ops && ops->involves ? ops->involves(c, object) : c->driven == object;
}

/* Unlinks and frees the controller now (depth 0). */
void RemoveNow(Sketch* page, MotionController* c) {
  // The type's free operation must come before FreeMotionController, because the type data it
  // reads lies in the same block as the record.
  const MotionControllerOps* ops = OpsOf(c);
  if (ops && ops->free) ops->free(c);
  MarkMotionGroupsStale(page);
  if (--g_runningControllers == 0) MarkCommandStateStale(kMotionStateGroup);
  InvalidateMovingList();
  for (MotionController** link = &page->motion.controllers; *link; link = &(*link)->next) {
    if (*link == c) {
      *link = c->next;
      break;
    }
  }
  FreeMotionController(c);
  // Tested after the unlinking, so the page's last controller takes the motion and paused modes
  // with it.
  if (!page->motion.controllers) ClearMotionModes(page);
}

void Suspend(MotionController* c, bool suspended) {
  c->suspended = suspended;
  const MotionControllerOps* ops = OpsOf(c);
  if (ops && ops->suspend) ops->suspend(c, suspended);
}

/* Suspends the controllers that drive the plan's directly moved objects. */
void SuspendDriversOf(const DragPlanEntry* plan) {
  // The page is used unchecked: the caller has already made sure that there is one.
  Sketch* page = CurrentPage();
  for (const DragPlanEntry* e = plan; e && e->object; ++e) {
    if (!(e->flags & kDragMovedDirectly)) continue;
    for (MotionController* c = page->motion.controllers; c; c = c->next) {
      // Skipping controllers already suspended means a type's suspend operation runs once per
      // controller, even when the plan moves several of its objects.
      if (!c->suspended && !c->removalPending && Drives(c, e->object)) Suspend(c, true);
    }
  }
}

/* The objects of a chain split, keeping their order, into points on paths, parameters and the rest. */
struct SplitChain {
  SketchObject* onPaths = nullptr;
  SketchObject* parameters = nullptr;
  SketchObject* rest = nullptr;
};

// Consumes the incoming chain: every scratch link is rewritten, and each of the three results ends
// in null. Each tail points at the link to fill next, so order is kept; a chain P1, C, P2 of two
// path points and a calculation becomes P1, P2 and C, with rest empty.
SplitChain Split(SketchObject* chain) {
  SplitChain s;
  SketchObject** tails[3] = {&s.onPaths, &s.parameters, &s.rest};
  for (SketchObject* o = chain; o && !IsNotLinked(o);) {
    SketchObject* next = o->scratchLink;
    int group = o->constructionCode == kCodePointOnPath ? 0 : o->kind == kKindCalculation ? 1 : 2;
    o->scratchLink = nullptr;
    *tails[group] = o;
    tails[group] = &o->scratchLink;
    o = next;
  }
  return s;
}

/* A controller along the point's path: back and forth on an open path, round and round on a closed one. */
MotionController* AlongPath(SketchObject* point, const double* speed) {
  SketchObject* path = ObjectAt(point->parents, 0);
  const PathRow* row = path ? PathRowOf(path) : nullptr;
  // A missing path, or a path kind that cannot tell its ends, counts as open and gets mode 1.
  bool closed = row && row->endKind && row->endKind(path) == kPathClosed;
  return NewMotionController(point, path, kMotionAlongPath, closed ? 0 : 1, 1, speed);
}

/* The controller for a point of a drag plan, or null when such a point does not animate. */
MotionController* ForPlannedPoint(SketchObject* point, const double* speed) {
  switch (point->constructionCode) {
    case kCodeIndependent:
      return NewMotionController(point, nullptr, kMotionRandomWalk, 0, 1, speed);
    case kCodePointOnPath:
      return AlongPath(point, speed);
    case kCodeUnitPointX:
    case kCodeUnitPointY:
    case kCodeSecondUnitPoint2:
      return NewMotionController(point, nullptr, kMotionUnitPoint, 0, 1, speed);
    default:
      return nullptr;
  }
}

// ListControllers' walk up from the selection.
int32_t CollectDrivers(SketchObject* o, intptr_t stamp) {
  // An object reached along two routes, or from two selected objects, is handled once per stamp.
  if (!StampVisit(o, static_cast<int32_t>(stamp))) return 0;
  int32_t state = o->motionState;
  if (state >= kMotionScreenPlacedDrag) {
    MotionController* c = FindControllerOf(o);
    // Null means chosen. Only a link still holding the collecting mark is changed, so a controller
    // of several objects is chosen once however many of them the walk meets.
    if (c && c->temporaryLink == CollectingMark()) c->temporaryLink = nullptr;
  }
  // The climb goes on only above objects that move because others do; past a still object there is
  // no driver to find on that route.
  return state >= kMotionRedrawnOnChange && state <= kMotionAllParentsMove;
}

}  // namespace

// --- Walks over the controller list -----------------------------------------------------

void BeginControllerWalk() {
  // Walks nest. While the depth is above 0 no controller is freed by RemoveMotionController, so a
  // loop may read c->next after removing c.
  if (Sketch* page = CurrentPage()) ++page->motion.walkDepth;
}

// Lowers the depth without purging, so marked controllers stay listed until
// PurgeRemovedControllers runs at depth 0. The test keeps an unmatched call from taking the depth
// below 0.
void LeaveControllerWalk() {
  if (Sketch* page = CurrentPage(); page && page->motion.walkDepth > 0) --page->motion.walkDepth;
}

void PurgeRemovedControllers() {
  Sketch* page = CurrentPage();
  if (!page || page->motion.walkDepth != 0 || !page->motion.removalPending) return;
  page->motion.removalPending = 0;
  for (MotionController* c = page->motion.controllers; c;) {
    // Read first, since RemoveNow frees the record.
    MotionController* next = c->next;
    if (c->removalPending) RemoveNow(page, c);
    c = next;
  }
}

// With two walks nested, the inner call takes the depth from 2 to 1 and the purge returns at once;
// the outer call takes it to 0 and frees what both marked.
void EndControllerWalk() {
  LeaveControllerWalk();
  PurgeRemovedControllers();
}

bool StepControllers() {
  Sketch* page = CurrentPage();
  bool moved = false;
  for (MotionController* c = page ? page->motion.controllers : nullptr; c;) {
    // Read before stepping, because a finished controller is freed at once when no walk is open.
    MotionController* next = c->next;
    if (!c->suspended && !c->removalPending) {
      bool timeUp = c->timeLimited && DeadlinePassed(c->deadline);
      SketchObject* o = nullptr;
      int32_t valueDriven = 0;
      for (int32_t i = 0; ControllerDrivenObject(c, i, &o, &valueDriven); ++i) {
        // Counted before the step, and also when the controller's time is up or this step turns
        // out to be its last.
        if (o) ++o->changeCounter;
      }
      const MotionControllerOps* ops = OpsOf(c);
      // An expired deadline removes the controller without a further step. A step that answers
      // false also removes it and does not count as movement, so the function returns true only if
      // some controller means to go on.
      if (timeUp || (ops && ops->step && !ops->step(c))) {
        RemoveMotionController(c);
      } else if (ops && ops->step) {
        moved = true;
      }
    }
    c = next;
  }
  return moved;
}

// --- Starting and removing --------------------------------------------------------------

int32_t StartMotionController(MotionController* controller, SketchObject* startingButton, int32_t* newMotion) {
  // Takes ownership of the controller in every case: it ends up either in the page's list or
  // freed. A null controller is reported as lack of memory, so the result of NewMotionController
  // can be passed on unchecked.
  if (newMotion) *newMotion = 0;
  Sketch* page = CurrentPage();
  if (!controller) return kResultOutOfMemory;
  if (!page) {
    FreeMotionController(controller);
    return kResultDataMissing;
  }
  MarkMotionGroupsStale(page);
  controller->suspended = 0;
  controller->remark = 1;
  controller->startingButton = startingButton;
  // Begun before validation, because FreeMotionController ends the run of whatever button the
  // record names; the two stay paired when validation fails.
  if (startingButton) BeginButtonRun(startingButton);
  const MotionControllerOps* ops = OpsOf(controller);
  if (int32_t code = ops && ops->validate ? ops->validate(controller) : 0; code != 0) {
    FreeMotionController(controller);
    return code;
  }
  SketchObject* o = nullptr;
  int32_t valueDriven = 0;
  // An object has one driver at a time, so a rival found here is removed and its remark flag taken
  // over. newMotion becomes 1 only if some driven index had no rival: restarting the motion of a
  // point that already moves leaves it 0, and the animate command then records no undo step.
  for (int32_t i = 0; ControllerDrivenObject(controller, i, &o, &valueDriven); ++i) {
    MotionController* other = o ? FindControllerOf(o) : nullptr;
    if (other && other != controller) {
      controller->remark = other->remark;
      RemoveMotionController(other);
    } else if (newMotion) {
      *newMotion = 1;
    }
  }
  InvalidateMovingList();
  // Must follow the removals above, which may have emptied the list and cleared the motion mode,
  // and must precede the linking below, which makes the list non-empty.
  if (page == FrontPage() && !page->motion.controllers) g_runningModes |= kModeMotion;
  controller->next = page->motion.controllers;
  page->motion.controllers = controller;
  // A start in the middle of a drag must not fight the drag over an object. The controller has to
  // be linked by now, as the suspension searches the page's list.
  if (DragInProgress()) SuspendControllersOfPlan(CurrentDragMove().plan);
  StartSketchTick(page);
  if (++g_runningControllers == 1) MarkCommandStateStale(kMotionStateGroup);
  return 0;
}

void RemoveMotionController(MotionController* controller) {
  Sketch* page = CurrentPage();
  if (!page || !controller) return;
  if (page->motion.walkDepth != 0) {
    controller->removalPending = 1;
    page->motion.removalPending = 1;
    // The button's run ends now rather than at the purge. Clearing the field keeps
    // FreeMotionController from ending it a second time.
    if (controller->startingButton) {
      EndButtonRun(controller->startingButton);
      controller->startingButton = nullptr;
    }
    return;
  }
  RemoveNow(page, controller);
}

void SuspendControllersOfPlan(const DragPlanEntry* plan) {
  Sketch* page = CurrentPage();
  if (!page || !page->motion.controllers) return;
  SuspendDriversOf(plan);
  for (const DragPlanEntry* e = plan; e && e->object; ++e) {
    // A dragged point on a path would still be disturbed by motion of the path itself, so the
    // drivers of whatever a translation of the path would move are suspended too.
    if (!(e->flags & kDragMovedDirectly) || e->object->constructionCode != kCodePointOnPath) continue;
    SketchObject* path = ObjectAt(e->object->parents, 0);
    if (!path) continue;
    // Makes the path a chain of one for PlanDrag.
    path->scratchLink = nullptr;
    DragPlanEntry* pathPlan = nullptr;
    MovedObject* moved = nullptr;
    if (PlanDrag(path, kDragTranslate, &pathPlan, &moved)) SuspendDriversOf(pathPlan);
    EngineFree(pathPlan);
    EngineFree(moved);
  }
}

void ResumeSuspendedControllers() {
  Sketch* page = CurrentPage();
  for (MotionController* c = page ? page->motion.controllers : nullptr; c; c = c->next) {
    if (c->suspended) Suspend(c, false);
  }
}

// --- Choosing controllers ---------------------------------------------------------------

MotionController* FindControllerOf(const SketchObject* object) {
  Sketch* page = CurrentPage();
  for (MotionController* c = page ? page->motion.controllers : nullptr; c; c = c->next) {
    if (!c->removalPending && Drives(c, object)) return c;
  }
  return nullptr;
}

/*
** All controllers in list order, or those that drive a selected object or
** an ancestor of one: from each selected object the walk climbs through
** the objects that merely depend on moving ones and collects the
** controller of every moved object it meets, stopping once all are.
*/
MotionController* ListControllers(bool selectionOnly) {
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  // The ancestor walk decides by each object's motionState, so the moving list has to be current
  // first.
  UpdateMovingObjectsIfStale();
  for (MotionController* c = page->motion.controllers; c; c = c->next) {
    // During collection a link holds either the collecting mark, for not reached, or null, for
    // chosen. Without selectionOnly all start out chosen.
    c->temporaryLink = selectionOnly ? CollectingMark() : nullptr;
  }
  if (selectionOnly) {
    int32_t stamp = NextVisitStamp();
    for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
      WalkAncestors(true, o, CollectDrivers, stamp);
    }
  }
  MotionController* head = nullptr;
  MotionController** tail = &head;
  for (MotionController* c = page->motion.controllers; c; c = c->next) {
    // Controllers not reached or awaiting removal leave the chain with an unlinked mark. From A, B
    // and C, with B pending and C not reached, the result is A alone.
    if (c->temporaryLink == CollectingMark() || c->removalPending) {
      c->temporaryLink = NotLinkedController();
      continue;
    }
    *tail = c;
    tail = &c->temporaryLink;
  }
  *tail = nullptr;
  return head;
}

int32_t PageControllerCount(const Sketch* page) {
  int32_t n = 0;
  for (const MotionController* c = page ? page->motion.controllers : nullptr; c; c = c->next) {
    if (!c->removalPending) ++n;
  }
  return n;
}

int32_t RunningControllerCount() { return g_runningControllers; }

// --- Speed, direction, stop and pause ----------------------------------------------------

void SetMotionSpeed(double value, bool selectionOnly, bool factor) {
  // A factor is passed on as it stands; otherwise the value is a multiple of the default speed.
  // With a base speed of 2, a value of 1.5 becomes 1.5 x 2 x 3 = 9.
  double speed = factor ? value : value * g_prefs.motionSpeed * 3;
  for (MotionController* c = ListControllers(selectionOnly); c; c = c->temporaryLink) {
    const MotionControllerOps* ops = OpsOf(c);
    if (ops && ops->setSpeed) ops->setSpeed(c, speed, factor);
  }
}

void ReverseMotion(bool selectionOnly) {
  for (MotionController* c = ListControllers(selectionOnly); c; c = c->temporaryLink) {
    const MotionControllerOps* ops = OpsOf(c);
    if (ops && ops->reverse) ops->reverse(c);
  }
}

void StopMotion(int32_t flags) {
  Sketch* page = CurrentPage();
  if (!page || !page->motion.controllers) return;
  // Chosen before anything is selected below, so the new selections cannot widen the choice.
  MotionController* chosen = ListControllers((flags & 2) != 0);
  if (flags & 1) {
    for (MotionController* c = chosen; c; c = c->temporaryLink) {
      SketchObject* o = nullptr;
      int32_t valueDriven = 0;
      for (int32_t i = 0; ControllerDrivenObject(c, i, &o, &valueDriven); ++i) {
        if (o && o->hidden == kShown && o->defined && !IsSelected(o)) SelectObject(o);
      }
    }
  }
  // The open walk keeps every chosen record allocated while the chain is followed; they are freed
  // together at the end.
  BeginControllerWalk();
  for (MotionController* c = chosen; c;) {
    MotionController* next = c->temporaryLink;
    if (!c->removalPending) RemoveMotionController(c);
    c = next;
  }
  EndControllerWalk();
}

void TogglePause() {
  Sketch* page = CurrentPage();
  if (!page) return;
  page->motion.paused = !page->motion.paused;
  if (page == FrontPage()) {
    // The mode word describes the front page, so pausing another page changes only that page's own
    // flag.
    g_runningModes = static_cast<uint16_t>(page->motion.paused ? g_runningModes | kModePaused
                                                               : g_runningModes & ~kModePaused);
  }
  MarkMotionGroupsStale(page);
  if (page->motion.paused) StartSketchTick(page);
}

void StopAllDocumentsMotion() {
  Sketch* previous = CurrentPage();
  ForEachDocument(
      [](SketchDocument*, Sketch* page, void*) {
        if (!page) return;
        // StopMotion works on the current page, so each page is made current in turn and the
        // caller's page is restored afterwards.
        SetCurrentPage(page);
        StopMotion(0);
      },
      nullptr);
  SetCurrentPage(previous);
}

bool MotionSpeedRange(bool selectionOnly, double* low, double* high, int32_t* pathFlag) {
  *low = *high = 0;
  *pathFlag = 0;
  double unit = g_prefs.motionSpeed * 3;
  bool any = false;
  for (MotionController* c = ListControllers(selectionOnly); c; c = c->temporaryLink) {
    // Set even by a controller whose speed is 0, but withdrawn at the end if no controller had a
    // usable speed.
    if (c->type == kMotionAlongPath || (c->type == kMotionParameter && !c->randomMotion)) *pathFlag = 1;
    if (c->speed == 0 || unit == 0) continue;
    // With a base speed of 2 the unit is 6, so speeds of 3 and 12 give a low of 0.5 and a high of
    // 2.
    double s = c->speed / unit;
    *low = any ? std::min(*low, s) : s;
    *high = any ? std::max(*high, s) : s;
    any = true;
  }
  if (!any) *pathFlag = 0;
  return any;
}

bool ListMotionTargets(HandleList* list) {
  *list = 0;
  Sketch* page = CurrentPage();
  for (MotionController* c = page ? page->motion.controllers : nullptr; c; c = c->next) {
    if (c->removalPending) continue;
    SketchObject* o = nullptr;
    int32_t valueDriven = 0;
    for (int32_t i = 0; ControllerDrivenObject(c, i, &o, &valueDriven); ++i) {
      if (o && o->defined && o->hidden == kShown && !ListAppendObject(list, o)) {
        // A failed append drops the partial list, so the caller has nothing to free.
        ListFree(list);
        return false;
      }
    }
  }
  return true;
}

// --- Controllers for objects -------------------------------------------------------------

MotionController* MakeMotionControllers(SketchObject* chain) {
  // Uses up the caller's chain, whose scratch links now form three separate ones.
  SplitChain s = Split(chain);
  double speed = g_prefs.motionSpeed * 3;
  MotionController* head = nullptr;
  MotionController** tail = &head;
  auto append = [&](MotionController* c) {
    // Points that do not animate, and allocations that fail, arrive as null and are left out
    // without breaking the chain.
    if (!c) return;
    c->temporaryLink = nullptr;
    *tail = c;
    tail = &c->temporaryLink;
  };
  if (s.rest) {
    DragPlanEntry* plan = nullptr;
    MovedObject* moved = nullptr;
    // Nothing has been appended yet, so giving up here loses no controller.
    if (!PlanDrag(s.rest, kDragTranslate, &plan, &moved)) return nullptr;
    EngineFree(moved);
    for (DragPlanEntry* e = plan; e->object; ++e) {
      SketchObject* o = e->object;
      // Only points the plan moves directly get a controller: animating a segment animates the
      // free points it is built from.
      if (!(e->flags & kDragMovedDirectly) || o->kind != kKindPoint) continue;
      if (o->constructionCode == kCodePointOnPath) {
        // Handled here: taken out of the points on paths.
        for (SketchObject** link = &s.onPaths; *link; link = &(*link)->scratchLink) {
          // A path point that was both in the chain and reached by the plan would otherwise get a
          // second controller from the loop over onPaths.
          if (*link == o) {
            *link = o->scratchLink;
            break;
          }
        }
      }
      append(ForPlannedPoint(o, &speed));
    }
    EngineFree(plan);
  }
  for (SketchObject* o = s.onPaths; o; o = o->scratchLink) append(AlongPath(o, &speed));
  for (SketchObject* o = s.parameters; o; o = o->scratchLink) {
    append(NewMotionController(o, nullptr, kMotionParameter, 0, 1, &speed));
  }
  return head;
}

/*
** The controllers the object's going takes along are removed; the moving
** list is only marked stale (the next frame rebuilds it), since the object
** may be leaving in the middle of an undo step that chains objects through
** their scratch links, which rebuilding the list would take over.
*/
void DropMotionOfObject(SketchObject* object, int32_t dropGeometric, int32_t dropParameters) {
  Sketch* page = CurrentPage();
  if (!page || !object) return;
  CancelDragOnPage(page);
  bool wasMoving = object->motionState != kMotionStill || !IsNotLinked(object->movingLink);
  // Comes before the early return, because an object can be in the moving list while the page has
  // no controllers.
  if (wasMoving) InvalidateMovingList();
  if (!page->motion.controllers) return;
  BeginControllerWalk();
  for (MotionController* c = page->motion.controllers; c; c = c->next) {
    if (c->removalPending) continue;
    bool parameter = c->type == kMotionParameter;
    // The controller's type picks which of the two flags applies. With only dropGeometric set, a
    // parameter controller involving the object keeps running.
    if ((parameter ? dropParameters : dropGeometric) && Involves(c, object)) {
      RemoveMotionController(c);
    } else if (c->startingButton == object) {
      EndButtonRun(object);
      c->startingButton = nullptr;
    }
  }
  EndControllerWalk();
}

void StopMotionStartedBy(SketchObject* button) {
  Sketch* page = CurrentPage();
  if (!page || !button) return;
  // The walk defers the freeing, which lets the loop read c->next after a removal.
  BeginControllerWalk();
  for (MotionController* c = page->motion.controllers; c; c = c->next) {
    if (!c->removalPending && c->startingButton == button) RemoveMotionController(c);
  }
  EndControllerWalk();
}
