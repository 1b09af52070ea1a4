// Action buttons at work: making a button with its type's defaults,
// pressing each of the eight types, presentations (one action after
// another on the page's button timers, or all at once with a stop
// condition), the move button's runner, the entries a new animate button
// gets, and pressing the buttons selected in a document that opens. The
// button's record, captions, run counts and timer list are in
// interact/targets/action_buttons.h, which this room's entries serve.
//
// Links open only when the user pressed: a press on opening, a press made
// by a link-to-page button, and a presentation's press never open a URL,
// and a link-to-page button pressed from inside another link press does
// nothing, so two pages that link to each other cannot press for ever.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/base/result_code.h"

struct SketchObject;

// Result codes of presses.
inline constexpr ResultCode kResultPathMissing = 102;
inline constexpr ResultCode kResultParameterNotAnimated = 103;
inline constexpr ResultCode kResultDestinationMissing = 106;
inline constexpr ResultCode kResultNothingMoves = 107;
inline constexpr ResultCode kResultLinkNotLast = 148;   // a link button not last in a sequential presentation
inline constexpr ResultCode kResultUrlPresented = 149;  // a URL button in a presentation
inline constexpr ResultCode kResultNoUrl = 403;

/*
** A new action button of the type over the targets (the list is the
** button's in every outcome; a move button's are (point, destination)
** pairs) with the per-target data (an animate button's entries), at the
** window's next free place: hide and show toggle, fade and select (options
** 7); a move goes at medium speed; a link to a page in a one-page document
** becomes a URL link, else it links to page 1 from page 0 and to page 0
** from the others; a presentation ending on a link-to-page button is
** sequential without pauses, others simultaneous for 60 seconds. With
** askProperties the button's properties are asked for; with recordUndo
** its creation is one undo step. Null on failure.
*/
SketchObject* CreateActionButton(int32_t type, HandleList targets, HandleList data, int32_t askProperties,
                                 int32_t recordUndo);

/*
** The targets and animation entries a new animate button over the chained
** objects would get: the objects the controllers made for them would
** drive, each with its default entry (speed 3; a path motion that bounces
** back and forth, a parameter from its settings). False (both null) when
** memory ran out.
*/
bool InitAnimationEntriesForTargets(SketchObject* chain, HandleList* targets, HandleList* entries);

/*
** Starts the motion of a move button: each (point, destination) pair gets a
** move toward its destination at a speed in proportion to its distance, so
** that all arrive on the same frame (speed index 0 slow, 1 medium, 2 fast,
** 3 instant); follow makes them follow moving destinations. 107 when no
** point has anywhere to go, 106 for a point or destination that is not
** there, else 0 once something moves (one undo step).
*/
ResultCode RunMoveButton(HandleList pairs, int32_t speedIndex, SketchObject* button, bool follow);

/* One step of a sequential presentation: the next targets pressed until one runs or a pause begins. */
ResultCode StepPresentation(SketchObject* button);

/* Serves the current page's due button timers (from the page's tick). */
void RunDueButtonTimers();

/*
** When every selected object of the page just opened is an action button,
** presses them in selection order until one fails, as a press on opening
** (no URL is opened). Whether any was pressed.
*/
bool PressButtonsOnOpen();

/* Fills the press and finishing entries of the buttons (interact/targets/action_buttons.h). */
void InstallButtonActions();
