// What the command-state programs read besides the counts and flags: the
// summary's builder, the relation R of the first two selected objects, the
// sixteen predicates, and the eight controls of the Motion Controller bar
// that predicate 8 refreshes.
#pragma once

#include <cstdint>

/*
** Rebuilds the selection summary of the current page (installed as the
** command refresh's summary): first lets a custom tool being applied match
** the selection against its givens and brings the moving objects up to
** date; then counts, flags, line-style presence, the common type, text
** style and colour (given to the colour menus' mark unless a text is being
** edited). Costs what is selected, not the page. With no page only F25 is
** set and the colour mark cleared.
*/
void SummarizeSelection();

/*
** The relation of the first two selected objects: with one or two curves,
** the number of their intersection branches that exist when 0 or 2; with
** exactly one branch, or two straight objects that meet, 2 when either is
** an arc whose points are collinear and 1 otherwise; two straight objects
** that do not meet give 0.
*/
int32_t SelectionRelation();

// The predicates (index 0-15), each answering 0 or 1.
enum StatePredicate : int32_t {
  kPredLocusCheck = 0,        // restarts the background locus check for the entry; 1
  kPredCollinear = 1,         // the first three selected points are collinear
  kPredConcyclic = 2,         // the selected points lie on a circle
  kPredFarSide = 3,           // collinear, the third beyond the second away from the first
  kPredLinesMeet = 4,         // the first two selected straight objects intersect
  kPredNotPolar = 5,          // no coordinate system is marked, or the marked one is not polar
  kPredPlottedPoint = 6,      // the first selected object is a plotted point (code 71 or 72)
  kPredEvenCount = 7,         // an even number of objects is selected
  kPredMotionBar = 8,         // refreshes the Motion Controller bar's controls; 1
  kPredEditorActive = 9,      // the front page has a text being edited
  kPredEditorSelection = 10,  // ... with a non-empty selection
  kPredSystemMarked = 11,     // a defined coordinate system is marked
  kPredDefinesSystem = 12,    // the first selected object defines a coordinate system
  kPredIteratedImages = 13,   // every selected object is an iterated image of a point under a single map
  kPredValueAndFree = 14,     // the first is a value, the others free points or parameters
  kPredTableShrinks = 15,     // the first selected table can lose an entry
};

/* Predicate p for the menu entry being refreshed; 0 for an index outside 0-15. */
int32_t EvalStatePredicate(int32_t predicate, int32_t entry);

// --- The Motion Controller bar ---------------------------------------------------

inline constexpr int32_t kMotionBarControlCount = 8;

// Control states.
enum MotionBarControlState : int32_t {
  kControlEnabled = 0,
  kControlPressed = 1,
  kControlDisabled = 2,
};

/*
** Works out the eight controls' states from the summary (all disabled
** without a page) and tells the window side each one that changed
** (UpdateMotionBarItem); a new speed range of the controllers is kept as
** text and control 5 told.
*/
void RefreshMotionBarControls();

/* A control's state (2 outside 0-7). */
int32_t MotionBarControl(int32_t control);

/* The speed range last shown on the bar ("" when none). */
const char* MotionBarSpeedText();

/* Puts the bar's controls back to disabled and forgets the range (tests, shut-down). */
void ResetMotionBarControls();
