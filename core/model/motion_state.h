// The motion manager's records that the core holds: the running-mode word
// of long-lived activities, the per-object motion marker and the motion part
// of every page. The motion manager (interact/motion/motion.h) keeps them; the page
// and the command code read them.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/idle_tasks.h"

struct KeptParents;
struct MotionController;
struct Sketch;
struct SketchObject;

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
  SketchObject** movingArray;       // the moving list's objects in its order, then a fetch hint for each; or null
                                    // (then the list is walked)
  uint32_t movingCount;             // the number of objects in movingArray
  uint32_t movingParents;           // the number of their parents (the first frame's room to keep them)
  KeptParents* keptParents;         // movingArray's objects' parents resolved (core/model/recompute.h); or null
  MotionController* controllers;    // new controllers go to the head
  int32_t paused;                   // nonzero while the page's motion is paused
  int32_t snapWhileDragging;        // dragged points snap to the grid
  int32_t walkDepth;                // nesting of walks over the controller list
  int32_t removalPending;           // a controller was marked for removal during a walk
};

/* Initialises the page's motion record: its tick task, empty lists, empty moving rectangle. */
void InitSketchMotionRecord(Sketch* page);
