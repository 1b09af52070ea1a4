// What the construction run's files share: the run record and the steps
// the pointer feedback and the clicks drive.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/commands/status_line.h"
#include "core/model/label_block.h"
#include "interact/targets/pointer_point.h"
#include "interact/tools/construction.h"
#include "interact/tools/construction_mapping.h"

struct Sketch;
struct SketchObject;

// Step states.
enum StepState : int32_t {
  kStepPoint = 0,        // a point step
  kStepFirstPoint = 1,   // the first point of an object drawn from points
  kStepMorePoints = 2,   // its further points
  kStepMatch = 3,        // an existing object, matched by clicking it
};

// Feedback kinds.
enum FeedbackKind : int32_t {
  kFeedbackClicked = 0,       // just clicked: frozen until the pointer moves 7 pixels
  kFeedbackExisting = 1,      // over an existing point or an object of the needed type
  kFeedbackOnPath = 2,        // on a path: a point on it
  kFeedbackIntersection = 3,  // over an intersection of two paths
  kFeedbackEmpty = 4,         // empty space: a free point
  kFeedbackNone = 5,          // no feedback yet
};

// Prompt items of string list 15; 12 shows none.
enum PromptItem : int32_t {
  kPromptMatch = 0,
  kPromptConstruct = 1,
  kPromptFromPoint = 2,
  kPromptFromIntersection = 3,
  kPromptFromPointOn = 4,
  kPromptTo = 5,
  kPromptToIntersection = 6,
  kPromptToPointOn = 7,
  kPromptAtPoint = 8,
  kPromptOfIntersection = 9,
  kPromptOn = 10,
  kPromptNone = 12,
};

inline constexpr int16_t kNoRememberedPointer = -32768;
inline constexpr int32_t kFeedbackFreeze = 7;  // pixels a click freezes the feedback for
inline constexpr int32_t kGridSnapReach = 15;  // pixels in x and y

// The status provider of the prompt: its id changes with the prompt, the type and the object.
struct PromptProvider {
  StatusProvider base;
  int32_t item;
  int32_t type;
  int32_t givenNumber;  // ^B of prompt 0
  SketchObject* given;  // the given whose type and label prompt 0 names
};

struct ConstructionRun {
  bool running;
  Sketch* page;               // the front page the run began on
  Sketch* tool;               // the custom tool's stored construction; null for a built-in tool
  const BuiltInTool* builtIn;
  ConstructionMapping mapping;
  int32_t stepState;          // StepState
  int32_t neededType;         // 0 before the first step
  int32_t stepIndex;          // the map entry of the current step; -1 none
  int32_t pointsLeft;
  int16_t chainHead;          // the map entries in fixing order
  int16_t chainTail;
  int32_t nextExtra;          // the next free extra slot of the map
  int32_t stepFirstExtra;     // the first extra slot of the current step
  int32_t feedback;           // FeedbackKind
  SketchObject* feedbackObjects[2];
  SketchObject* highlighted[2];  // the objects drawn with the pick highlight
  int32_t intersectionCode;
  PointD feedbackPoint;       // the projected or intersection point
  SketchObject* previewPoint; // the free point that follows the pointer
  Rect16 previewRect;
  PointerPoint anchor;        // the last fixed point
  PointerPoint clickPoint;    // where the last click was (the freeze)
  PointerPoint remembered;    // the pointer the feedback last ran at
  LabelSequence savedLabels[kLabelSequenceCount];
  uint32_t savedSeed;
  bool firstClick;
  bool clicked;               // a click was made in this run
  bool previousWasPointStep;
  bool constrain;
  bool recomputePending;
  PromptProvider prompt;
};

ConstructionRun& Run();

/* The object of the current step's map entry, or null. */
inline SketchObject* StepObject() {
  ConstructionRun& r = Run();
  return r.stepIndex >= 0 && r.mapping.map ? r.mapping.map[r.stepIndex].object : nullptr;
}

// --- Steps (construction_run.cpp) ----------------------------------------------------

/*
** Moves to the next step: for a custom tool the first given not matched
** yet, for a built-in tool its one step; 203 when the construction is
** complete. Prepares the step's state and preview point.
*/
ResultCode NextStep();

/* A free point for the pointer, hidden from hit tests; null when memory is short. */
SketchObject* NewPreviewPoint();

/* Enters an object as the object of a map entry, with its map flags. */
void EnterStepObject(int32_t index, SketchObject* object, uint16_t flags);

/* Appends a map entry to the chain of fixed entries. */
void AppendToChain(int32_t index);

/* The next free extra slot of the map, -1 when none is left. */
int32_t TakeExtraSlot();

/*
** The dependent previews of the current step: the stored objects (custom
** tools) whose parents are all mapped are made, previewed and recomputed.
** False when one cannot be made (the result in *result).
*/
bool BuildDependentPreviews(ResultCode* result);

/* Recomputes and redraws the current step's object and the entries after it (the pointer moved). */
void RecomputeStepPreviews();

/*
** Discards the current step's previews: along the chain from the current
** step, objects made for it are deleted, objects shown for it hidden again,
** the entries cleared. With the points, the points placed for the step go
** too and the random seed and label sequences come back; without, only
** the step's object and what was previewed on it.
*/
void DiscardStepPreviews(bool withPoints = true);

/* Clears the preview marks of the chain's objects from a map entry on. */
void ClearPreviewFlags(int32_t from);

/* Deletes a preview object made by the run (its dependents made by the run first). */
void DeleteRunObject(SketchObject* object);

/* Sets a free point's position (and shows it), recomputing it. */
void MovePreviewPoint(SketchObject* point, PointD at);

/* Shows or hides the preview point while an existing point is matched. */
void ShowPreviewPoint(bool shown);

/* Whether the type is entered by points (the point types). */
bool IsPointType(int32_t type);

/* The drawing class of a type (0-3 drawn from two points, 5 others). */
int32_t DrawingClassOf(int32_t type);

/*
** Makes the point the click stands for: a point on the path with its
** parameter (feedback 2) or the intersection (3). Its label is shown when
** the page labels new points; *flags are its map flags.
*/
SketchObject* MakeFeedbackPoint(uint16_t* flags, ResultCode* result);

// --- The prompt (construction_feedback.cpp) ---------------------------------------------------

void SetPrompt(int32_t item);
void ClearPrompt();

/* Highlights the feedback objects (display flag 1), taking the highlight off the previous ones. */
void SetFeedbackHighlight(SketchObject* first, SketchObject* second);
