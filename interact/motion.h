// Running modes and motion: the motion services the rest of the engine
// calls, over the records the core holds (core/model/motion_state.h: the
// running-mode word, the per-object motion marker and the motion part of
// every page). The motion manager itself (drags, controllers, frames) is
// built on these records.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "core/model/motion_state.h"

struct MotionController;
struct Sketch;
struct SketchObject;
struct UndoSpec;

/* Ends one running mode (1, 2, 4 or 8) and clears its bit. */
void StopMode(int32_t mode);

/*
** Ends, in the order 1, 2, 4, 8, every running mode whose bit is not in the
** keep mask, stopping once none is left; refreshes the view when one
** stopped. Returns the modes left running.
*/
uint16_t StopModes(uint16_t keep);

/* Sets the motion and paused bits from the new front page's controllers. */
void SyncMotionModes(Sketch* oldPage, Sketch* newPage);

/* One motion frame of the current page; true while motion continues. */
bool RunMotionFrame();

/* Removes the current page's motion controllers (flags 0: all of them). */
void StopMotion(int32_t flags);

/* Removes the controllers that involve the object (before it is deleted or its state swapped). */
void DropMotionOfObject(SketchObject* object, int32_t dropGeometric, int32_t dropParameters);

/* A new controller of a motion type over the object; null when memory is short. */
MotionController* NewMotionController(SketchObject* object, void* target, int32_t type, int32_t mode,
                                      int32_t forward, const double* speed);

/* Starts a controller (optionally for an action button); 0 or the type's validation code. */
int32_t StartMotionController(MotionController* controller, SketchObject* startingButton, int32_t* newMotion);

/* Saves the moving objects' state as one undo step; 0, or 100 when memory ran out. */
ResultCode RecordMotionUndo(const UndoSpec* spec, SketchObject* chain);

/*
** The lowest and highest nonzero controller speeds (all, or only the
** selection's), each divided by 3 times the unit scale; false with zeros
** when there is none.
*/
bool MotionSpeedRange(int32_t selectionOnly, double* low, double* high, int32_t* pathFlag);

/* Rebuilds the page's list of moving objects when the page changed. */
void UpdateMovingObjectsIfStale();

/* Fades the chained objects out (mode 0) or in (mode 3). */
void FadeObjects(SketchObject* chain, int32_t mode, int32_t fast);
