// The selection summary: counts and flags of the current selection from
// which the command-state programs decide the menus' states. It is rebuilt
// before the selection-dependent command groups (1, 7, 8 and 14) are
// refreshed, by the builder the engine's commands install
// (RegisterSelectionSummary, core/commands/command_state.h); the record and
// its readers live here, so that every layer reads it.
//
// N0 to N67: for each object type t, the number of selected objects whose
// type is t or lies below it (each object counts once at its own type and
// is rolled up to every ancestor; the union types 68-74 are not counted).
// F0 to F27: facts about the selection and the program's state.
#pragma once

#include <cstdint>

#include "core/base/text_style.h"
#include "core/services/colour_values.h"

struct Sketch;
struct SketchObject;

inline constexpr int32_t kSummaryCountCount = 68;  // N0-N67
inline constexpr int32_t kSummaryFlagCount = 28;   // F0-F27
inline constexpr int32_t kSummaryFirstObjects = 4; // the oldest selected objects kept in order

enum SummaryFlag : int32_t {
  kFlagShift = 0,               // the Shift state (SetCommandMode)
  kFlagAllTrace = 1,            // every selected object of a traceable kind traces
  kFlagSomeTrace = 2,           // some selected object of a traceable kind traces
  kFlagAllLabelsShown = 3,      // every selected object that can carry a label shows it
  kFlagSomeCarryLabel = 4,      // some selected object can carry a label
  kFlagTwoPointsApart = 5,      // exactly two objects selected, both points, at different positions
  kFlagMotionRunning = 6,       // running-modes bit 0x02
  kFlagMotionPaused = 7,        // running-modes bit 0x04
  kFlagValuesDefined = 8,       // every selected value is defined and finite
  kFlagSomeParents = 9,         // some selected object has parents
  kFlagSomeChildren = 10,       // some selected object has children
  kFlagOneCalculation = 11,     // exactly one object selected, a calculation (kind 11)
  kFlagAllShowText = 12,        // every selected object shows text (a shown label or text category 1-4)
  kFlagSomeShowText = 13,       // some selected object shows text; textStyle is their common style
  kFlagAllTransformable = 14,   // something is selected and all of it is of type 3 or 6 (or below)
  kFlagSomeTransformable = 15,  // some selected object is of type 3 or 6 (or below)
  kFlagSomeAnimating = 16,      // some selected object's motion state is 2 or more
  kFlagAllAnimating = 17,       // every selected object's motion state is 3 or more
  kFlagSomeAnimatable = 18,     // some selected object is of type 2 (or below) or a parameter
  kFlagMotionAnywhere = 19,     // some motion runs in any document
  kFlagMotionBarShown = 20,     // the Motion Controller bar is visible
  kFlagAllIterable = 21,        // every selected object is a free point or path point, or such a parameter
  kFlagSomeTraceable = 22,      // some selected object is of a traceable kind
  kFlagSomeNotTraceable = 23,   // some selected object is of a kind that is not traceable
  kFlagStyledAreSystems = 24,   // every selected object that carries a line style is a coordinate system
  kFlagNoPage = 25,             // there is no current page
  kFlagSelectedCount = 26,      // the number of selected objects
  kFlagCollinearKnown = 27,     // predicate 1 has been worked out for this summary
};

struct SelectionSummary {
  Sketch* page;                 // the page and its selection counter at the rebuild
  int32_t selectionCounter;
  bool built;                   // false until the first rebuild and after Invalidate
  uint16_t counts[kSummaryCountCount];
  uint32_t flags[kSummaryFlagCount];
  uint32_t lineStylePresent[3]; // dashed, thin, thick: some styled object has it
  int32_t commonType;           // nearest common ancestor type; 0 when nothing is selected
  TextStyle textStyle;          // with F13: the common style of the objects showing text
  bool sameColour;              // every selected object has the same colour
  ColorRef colour;              // that colour
  int32_t collinear;            // predicate 1 once worked out (F27)
  // The oldest selected objects, oldest first (the selection list's head):
  // what the relation and the predicates of the first objects read.
  SketchObject* first[kSummaryFirstObjects];
};

/* The summary as last built (all zero before the first build). */
const SelectionSummary& CurrentSelectionSummary();

/* The record for the builder to fill. */
SelectionSummary& MutableSelectionSummary();

/* Whether the summary describes the current page's selection as it is now. */
bool SelectionSummaryIsCurrent();

/*
** Rebuilds the summary for the current page's selection through the builder
** the engine's commands register (RegisterSelectionSummary) when it is not
** current; nothing without a builder.
*/
void RefreshSelectionSummary();

/* Forgets the summary (a page it describes goes away); it is rebuilt at the next refresh. */
void InvalidateSelectionSummary();

/*
** The selection's common type and the number of selected objects, while
** the summary is current; false (type 0, count 0) otherwise.
*/
bool GetSummarizedSelectionType(int32_t* type, int32_t* count);

/* Count N[index] (0-67) while the summary is current; 0 otherwise or outside the array. */
int32_t GetSelectionSummaryCount(int32_t index);

/* The common text style of the selected objects that show text; false when none does (F13 clear). */
bool GetSelectionTextStyle(TextStyle* style);
