// Drags: the one move of planned objects that can run at a time, fed by the
// pointer and the arrow keys. A drag begins once (the plan kept, the start
// states saved, one undo step recorded, the page's tick started); later
// pointer moves only store the target; every motion frame puts the planned
// objects back to their start states and maps them by the transform that
// takes the start point to the target, so the result depends on the target
// alone. Ending the drag applies a target stored since the last frame, so
// the release point is never lost.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "interact/targets/pointer_point.h"

struct DragPlanEntry;
struct Sketch;
struct SketchObject;
struct UndoSpec;

// The globals of the drag in progress.
struct DragMoveState {
  bool dragging;
  bool remarkPending;        // the moving set must mark the plan's objects again
  bool markedAtStart;        // the moving list marked by the start's undo step is kept for the first frame
  Sketch* page;              // the page being dragged
  uint8_t* startStates;      // the geometry stream of every directly moved object, in plan order
  uint32_t startBytes;
  DragPlanEntry* plan;       // owned from BeginDragMove to EndDragMove
  PointD start;              // sketch units
  PointD target;
  bool targetApplied;        // no target was stored since the last frame
  PointD centre;             // rotate and dilate drags
  SketchObject* axis;        // the axis whose tick number is dragged, or null
  double tickValue;          // the grabbed tick's value, in units
  double grabDistance;       // the press's distance from the axis origin along the axis, in pixels
  int32_t mode;              // DragMode: 0 translate, 1 rotate, 2 dilate about the centre
};

/* The drag in progress (read-only outside the motion manager). */
const DragMoveState& CurrentDragMove();

/* True while a drag runs on the current page and it is the front page. */
bool DragInProgress();

/*
** Begins moving the planned objects from the pointer point in the current
** arrow tool's mode (BeginDragMoveInMode with ArrowMoveKind()). The drag
** owns the plan whatever the outcome. True when the drag started.
*/
bool BeginDragMove(PointerPoint point, DragPlanEntry* plan, const UndoSpec* spec, SketchObject* axis);

/*
** The same in a given mode (0 translate, 1 rotate, 2 dilate about the
** marked centre; an axis drag is always 0): with an axis, the tick number
** under the point is grabbed (none: false); rotate and dilate take the
** marked centre (none: false). The snap flag is set when no axis is dragged,
** the page snaps points and its marked coordinate system is set and
** defined. Controllers of the plan's objects are suspended, the start states
** saved and the undo step recorded (spec, with the selection); the tick
** starts. Any failure ends the drag and frees the plan.
*/
bool BeginDragMoveInMode(PointerPoint point, DragPlanEntry* plan, const UndoSpec* spec, SketchObject* axis,
                         int32_t mode);

/*
** Stores the target of the next frame: the point; for an axis drag, the
** point that rescales the axis so that the grabbed tick stays under the
** pointer (nothing while the axis is undefined).
*/
void StoreDragTarget(PointerPoint point);

/*
** One frame's move: the transform from start to target (translation,
** rotation or dilation about the centre; the identity when it cannot be
** had) given to every plan entry (its own, or its carrier's mapped through
** the carrier's transformation), and every directly moved object put back
** to its start state and mapped; snapping points when asked; their change
** counters raised.
*/
void MoveDraggedObjects();

/*
** Ends the drag: a target stored since the last frame is applied and
** recomputed first; controllers resume, the moving list goes stale, groups
** 7 and 8 are marked stale on the front page, the start states and the
** plan are freed.
*/
void EndDragMove();
