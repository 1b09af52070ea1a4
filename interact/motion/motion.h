// The motion manager: everything that changes a sketch over time. It keeps
// the running-modes word, the moving-object list of each page (the objects
// recomputed every frame, in construction order), the page's controllers,
// one motion frame per tick of the page, the undo step that makes a whole
// drag or animation one step, and the motion commands. The records are the
// core's (core/model/motion_state.h); drags are in interact/motion/drag_move.h and
// the controllers' record and table in interact/motion_controller.h.
//
// Everything acts on the current page; the commands entered from the user
// interface make the front page current first.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/base/result_code.h"
#include "core/model/motion_state.h"

struct MotionController;
struct Sketch;
struct SketchObject;
struct UndoSpec;

// Command-state groups the motion manager marks stale.
inline constexpr int32_t kMotionStateGroup = 7;     // the motion commands
inline constexpr int32_t kMotionBarStateGroup = 8;  // the Motion Controller bar

// --- Running modes ------------------------------------------------------------------

/* Ends one running mode (1, 2, 4 or 8) and clears its bit, with the front page current. */
void StopMode(int32_t mode);

/*
** Ends, in the order 1, 2, 4, 8, every running mode whose bit is not in the
** keep mask, stopping once none is left; refreshes the view when one
** stopped. Returns the modes left running.
*/
uint16_t StopModes(uint16_t keep);

/* Sets the motion and paused bits from the new front page's controllers (groups 7 and 8 stale on a change). */
void SyncMotionModes(Sketch* oldPage, Sketch* newPage);

/* Clears the page's pause and, on the front page, the motion and paused bits (its last controller went). */
void ClearMotionModes(Sketch* page);

// --- The moving set and the frame -----------------------------------------------------

/*
** One motion frame of the current page, called by its tick: the moving set
** rebuilt when stale, every controller stepped, the dragged objects moved,
** the moving objects recomputed and their old and new areas invalidated.
** True while something moves or the page is paused.
*/
bool RunMotionFrame();

/*
** Rebuilds the moving-object list: the dragged and driven objects and
** every object that depends on them, each with its MotionState, linked in
** construction order; remarkOnly marks only what asked to be marked again.
** Returns how many of the linked objects are moved directly, on their own
** or on their parents: those a motion undo record saves.
*/
uint32_t MarkMovingObjects(bool remarkOnly);

/* Rebuilds the moving-object list when it is stale or the page's structure changed. */
void UpdateMovingObjectsIfStale();

/* Empties the moving-object list (every object's state and link reset) and marks it stale. */
void InvalidateMovingList();

/*
** Adds the moving rectangle to the invalid rectangle, recomputes the moving
** objects in order (collecting their new areas) and adds those too; an
** object of construction flag 0x200 only where it appears or disappears.
*/
void RedrawMovingObjects();

/*
** Saves the state of what is about to move as one undo step (entry 21 the
** moved objects, 22 their geometry, 23 the value lists of objects moved
** directly on their parents, 24 the driven parameter values, 26 the chain's
** shown objects to select again): 0, or 100 when memory ran out.
*/
ResultCode RecordMotionUndo(const UndoSpec* spec, SketchObject* chain);

// --- Controllers ------------------------------------------------------------------------

/* Starts a controller (optionally for a button); 0 or the type's validation code (the controller is freed). */
int32_t StartMotionController(MotionController* controller, SketchObject* startingButton, int32_t* newMotion);

/* Removes a controller, or inside a walk only marks it for removal. */
void RemoveMotionController(MotionController* controller);

/* The controllers of the page, or those driving a selected object or an ancestor of one, chained through their temporary links. */
MotionController* ListControllers(bool selectionOnly);

/* The controller that drives the object, or null. */
MotionController* FindControllerOf(const SketchObject* object);

/* The page's number of controllers not marked for removal. */
int32_t PageControllerCount(const Sketch* page);

/* Started controllers not yet removed, over all pages. */
int32_t RunningControllerCount();

/*
** Changes the speed of the chosen controllers: with factor the value
** multiplies their speed, else it is a speed in units per second (value x
** base speed x 3).
*/
void SetMotionSpeed(double value, bool selectionOnly, bool factor);

/* Reverses the chosen controllers. */
void ReverseMotion(bool selectionOnly);

/* Removes controllers: flag 2 only the selection's, else all; flag 1 selects their shown driven objects first. */
void StopMotion(int32_t flags);

/* Pauses or resumes the current page's motion. */
void TogglePause();

/* StopMotion(0) on the current page of every open document. */
void StopAllDocumentsMotion();

/*
** The lowest and highest nonzero controller speeds (all, or only the
** selection's), each divided by the default speed (base speed x 3); the
** path flag tells that a path motion or a non-random parameter motion is
** among them. False with zeros when there is none.
*/
bool MotionSpeedRange(bool selectionOnly, double* low, double* high, int32_t* pathFlag);

/* A new list of the defined, shown objects the page's controllers drive, in controller order; false when memory ran out. */
bool ListMotionTargets(HandleList* list);

/*
** Controllers for the chained objects: a drag plan's free points walk at
** random, its points on paths move along them, its unit points rescale;
** other points on paths move along their paths and parameters change by
** their own settings; all at the default speed. A chain through the
** controllers' temporary links, or null.
*/
MotionController* MakeMotionControllers(SketchObject* chain);

/* Removes the controllers that involve the object (geometric ones, parameter ones, or both). */
void DropMotionOfObject(SketchObject* object, int32_t dropGeometric, int32_t dropParameters);

/* Removes every controller the button started. */
void StopMotionStartedBy(SketchObject* button);

// --- Commands -------------------------------------------------------------------------------

/* Animates the selection: its controllers started, one undo step when something new moves. */
int32_t AnimateSelectionCommand(uint32_t parameter);

/* Faster (flag 2) or slower by a third of an octave, the selection's controllers with flag 1. */
int32_t ChangeMotionSpeedCommand(uint32_t flags);

/* A Motion Controller bar button: 0 play, 1 stop, 2 pause, 3 faster, 4 slower, 7 reverse. */
void MotionBarCommand(int32_t code);

/* Shows (nonzero) or hides the Motion Controller bar. */
int32_t ShowMotionControllerBar(uint32_t show);

/*
** Fades the objects chained through their scratch links, inside the call:
** from fade level 1 up (mode 0, out from full) or 10 up (mode 1, out from
** half), from 10 down (mode 2, in from half) or 20 down (mode 3, in from
** nothing); level 20 is the background. Frames of 12 ms when fast, else
** 25 ms, each running an idle pass (fast: the page's tick) and repainting
** the objects; a frame that ran late makes the next steps larger, so the
** fade keeps its length on a slow display. The chain is the same afterwards.
** Nothing happens when the objects' array cannot be had.
*/
void FadeObjects(SketchObject* chain, int32_t mode, int32_t fast);

/* Registers the motion commands in the command table. */
void InstallMotionCommands();
