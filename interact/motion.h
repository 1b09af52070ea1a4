// Running modes and motion: the global word of long-lived activities, the
// per-object motion marker, the motion part of every page, and the motion
// services the rest of the engine calls. The motion manager itself (drags,
// controllers, frames) is built on these records.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/idle_tasks.h"
#include "core/base/result_code.h"

struct MotionController;
struct Sketch;
struct SketchObject;
struct UndoSpec;

// RunningModes: one global 16-bit word of independent bits. Bits 2 and 4
// always describe the front page.
enum RunningModeBit : uint16_t {
  kModeConstruction = 1,  // a construction with the mouse is under way
  kModeMotion = 2,        // motion running on the front page
  kModePaused = 4,        // motion paused on the front page
  kModeTextEditing = 8,   // a text is being edited in the sketch
};

extern uint16_t g_runningModes;

// MotionState: the per-object motion marker (SketchObject::motionState).
enum MotionState : int32_t {
  kMotionStill = 0,
  kMotionRedrawnOnChange = 1,    // depends on moving objects, construction flag 0x200
  kMotionSomeParentsMove = 2,    // depends on moving objects; not every relevant parent moves
  kMotionAllParentsMove = 3,     // every relevant parent moves, construction flag 4 clear
  kMotionScreenPlacedDrag = 4,   // a screen-placed object moved directly by a drag
  kMotionDirectWithParent = 5,   // moved directly, construction flag 4, with a moving parent
  kMotionGeometryMoved = 6,      // geometry moved directly (drag plan or controller types 0-4)
  kMotionParameterDriven = 7,    // value driven by a parameter controller
  kMotionDraggedAndDriven = 8,   // a state-4 object whose value a parameter controller also drives
};

// SketchMotionRecord: the motion part of every page. It begins with the
// page's tick task, so that the tick callback finds its record (and the
// page) from the task it is called with.
struct SketchMotionRecord {
  IdleTask tickTask;                // the page's tick idle task; first
  Sketch* page;
  uint32_t frameDeadline;           // tick of the next frame
  uint32_t latenessDeadline;        // a frame after this tick ran late
  int32_t frameCounter;             // incremented once per motion frame
  int32_t fadeCountdown;            // ticks until the next fade step
  int32_t movingListStale;          // nonzero: the moving-object list must be rebuilt
  int32_t changeStamp;              // the page's structure-change counter when it was built
  Rect16 movingRect;                // union of the moving objects' drawn bounds
  SketchObject* movingList;         // linked through each object's movingLink
  MotionController* controllers;    // new controllers go to the head
  int32_t paused;                   // nonzero while the page's motion is paused
  int32_t snapWhileDragging;        // dragged points snap to the grid
  int32_t walkDepth;                // nesting of walks over the controller list
  int32_t removalPending;           // a controller was marked for removal during a walk
};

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

/* Initialises the page's motion record: its tick task, empty lists, empty moving rectangle. */
void InitSketchMotionRecord(Sketch* page);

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
