// Constructing with the current tool: the point, compass, segment, ray and
// line tools and every custom tool construct objects through one
// construction run, a walk through steps that each ask for an object of a
// type. While the pointer moves the run shows live feedback (a preview
// point that snaps to points, intersections, paths and the grid, a preview
// of the object being built, a status prompt); each click fixes a step; when
// the last step is fixed the new objects are committed as one undo step and
// the tool is ready for the next construction.
//
// One run for the program, on the front page; running mode 1 is set while
// it runs and the pointer is in state 9, which hands every move to the
// feedback and every release to the click.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "interact/targets/pointer_point.h"

struct Sketch;
struct SketchObject;

// The built-in construction tools: what each constructs, from how many map
// slots (the object and the points drawn for it) and points.
struct BuiltInTool {
  int32_t tool;    // ToolId
  int32_t type;    // the type it constructs
  int32_t steps;   // map slots: the object, then the points made while drawing it
  int32_t points;  // the points placed for it
};

/* The row of a built-in construction tool (4-8), or null. */
const BuiltInTool* FindBuiltInTool(int32_t tool);

/* The construction code that builds an object of the drawing class from two points (classes 0-3), else -1. */
int32_t DrawingClassCode(int32_t givenClass);

/*
** Ends a run still running, then starts the run of the active tool on the
** front page (none without a front page: success at once). A failure is
** returned; with selectDefaultOnFailure the default tool is selected then.
*/
ResultCode PrepareConstructionTool(bool selectDefaultOnFailure);

/*
** Uses a custom tool's stored construction: ends text editing, makes tool
** 13 active with that tool, cursor 9, and prepares its run. True when it
** runs (or completed at once).
*/
bool StartCustomToolFromList(Sketch* tool);

/* The custom tool the construction tool 13 uses, or null. */
Sketch* ConstructionToolSketch();
void ForgetConstructionToolSketch();

/*
** A press of a construction tool: outside state 9 the feedback runs at the
** press point first (which may begin a run); then the click fixes a step.
*/
void ConstructMouseDown(int32_t flags, PointerPoint point);

/* The release of a press that left the pointer in state 9: the click, at the release point. */
void ConstructMouseUp(int32_t flags, PointerPoint point);

/*
** The hover and drag feedback: outside state 9 a run begins once the
** pointer left the remembered point by more than 6 pixels (not while the
** armed flag holds); Alt with the button up shows the scroll hint.
*/
void ConstructPointerStep(int32_t flags, PointerPoint point);

/* The feedback proper at the point, with Shift constraining after a first point. */
void ConstructToolMouse(PointerPoint point, bool shift);

/* Reruns the feedback at the point without Shift while a run waits (the window side's idle step). */
void RefreshConstructionFeedback(int32_t flags, PointerPoint point);

/* Fixes the current step at the point. */
void ConstructClick(PointerPoint point, bool shift);

/*
** Ends the run: removes the feedback highlight when aborting, commits
** (CommitConstruction), puts the pointer back to state 0 when asked, clears
** the prompt and running mode 1, selects the default tool when asked and
** ends the mapping.
*/
void EndConstruction(bool abort, bool resetPointer, bool selectDefault);

/*
** Keeps what the run made: when aborting the current step's previews go
** first; objects made only while drawing are kept unless aborting; one
** undo step lists what was created and shown again.
*/
void CommitConstruction(bool abort);

/* A point on a path (construction 15) takes its path's default place within the page's visible rectangle. */
void PlacePathPointInWindow(SketchObject* point);

/* Whether a run runs. */
bool ConstructionRunning();

/* The page a running run constructs on, or null. */
Sketch* ConstructionPage();

/* The object that step index of the running run maps to, or null when the run is for another tool. */
SketchObject* GetStepObject(Sketch* tool, int32_t index);

/* Forgets every reference the run keeps to the object (it is being deleted). */
void ForgetConstructionObject(SketchObject* object);

/*
** The 15-degree constraint: the offset from the anchor split into its larger
** and smaller component; the smaller, as a percentage of the larger, becomes
** 0 up to 13, 0.268 of the larger below 42, 0.577 of it up to 77 and the
** whole larger above, signs kept.
*/
PointerPoint ConstrainFromAnchor(PointerPoint anchor, PointerPoint point);

// --- Select All --------------------------------------------------------------------------

/* The state function of Select All (state function 6): text and type by the active tool, handler 23. */
int32_t SelectAllCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                              uint32_t* parameter);

/* Handler 23: selects every object of the type (the parameter) on the current page. */
int32_t SelectAllCommand(uint32_t type);

/* Registers Select All's state function and handler. */
void InstallSelectAllCommand();
