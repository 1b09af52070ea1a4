// What the motion manager's files share among themselves and nobody else
// calls: the drag's mutable state, the walks over a page's controllers and
// suspending the controllers a drag takes over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/result_code.h"
#include "interact/motion/drag_move.h"

struct DragPlanEntry;
struct Sketch;
struct UndoRecord;

/* The drag in progress, for the motion manager's own files. */
DragMoveState& MutableDragMove();

/* Ends the drag on the page without applying anything (an object of the page is being deleted). */
void CancelDragOnPage(const Sketch* page);

/* A walk over the current page's controllers begins; removals only mark until it ends. */
void BeginControllerWalk();

/* The walk ends; at depth 0 the controllers marked for removal are removed. */
void EndControllerWalk();

/* The walk ends without removing anything yet. */
void LeaveControllerWalk();

/* Removes the controllers marked for removal, when any were. */
void PurgeRemovedControllers();

/*
** Suspends every controller that drives a directly moved object of the
** plan, and for a dragged point on a path the controllers of its path's
** plan as well.
*/
void SuspendControllersOfPlan(const DragPlanEntry* plan);

/* Resumes every suspended controller of the current page. */
void ResumeSuspendedControllers();

/*
** Moves the plan's objects by (dx, dy) now: each entry's move is the
** translation, or its carrier's mapped through the carrier's transformation
** (taken about the reference point); each directly moved object is mapped.
** *reReadPosition is set when one of them is held on a path or axis.
*/
void MovePlanBy(DragPlanEntry* plan, PointD reference, double dx, double dy, int32_t* reReadPosition);

/* InvalidateMovingList for a page that need not be the current one. */
void InvalidateMovingListOf(Sketch* page);

/*
** The motion undo record of the current page's moving list as it stands
** (each object's motion state says what it saves), with the selected
** objects' handles last; made, not linked. Null when memory is short.
** When the list was just marked, direct is the count of its objects moved
** directly that the marking returned: the walk ends at the last of them,
** as nothing after it saves anything.
*/
UndoRecord* NewMotionUndoRecord(const UndoSpec* spec, SketchObject* const* selected, size_t selectedCount,
                                uint32_t direct = UINT32_MAX);

/*
** The undo step of a drag's start (RecordMotionUndo's record), keeping the
** moving set it marks for the first frame when that frame would mark the
** same set (no controller on the page); the drag's markedAtStart says so.
*/
ResultCode RecordDragUndo(const UndoSpec* spec, SketchObject* chain);

/* One step of every running controller of the current page; true when one of them moved something. */
bool StepControllers();
