// The engine's own command handlers (entries of the CommandTable) over the
// selection: constructing by recipe, connecting points, points on objects,
// intersections and equations (each one construction transaction that makes
// the new objects the selection and records one undo step), marking,
// hiding and showing, deleting, tracing, selecting relatives, labels, line
// styles, action buttons and the Toolbox. Each masks its parameter to the
// bits it reads: rows with flag 0x08 deliver bits 30 and 31 set.
//
// InstallEngineCommands registers them, state function 1 (the command-state
// programs) and the selection summary, so that every menu row whose code is
// built runs.
#pragma once

#include <cstdint>

// Handler 0: the recipe of the parameter (see recipes.cpp) over the selection; 0 for an unknown recipe.
int32_t ConstructByRecipe(uint32_t parameter);

/* Whether the recipe exists and its construction is computed (its kind is built). */
bool RecipeCanRun(uint32_t parameter);

/*
** Handler 1: the selected points joined by objects of the construction
** (2 segments, 67 lines, 68 rays): two points give one, n of three or more
** give n, the last joined to the first.
*/
int32_t ConnectPointsCommand(uint32_t parameter);

/*
** Handler 2: the intersection of the first two selected paths, the
** straight one first: code 11 for a straight object and a curve, 13 for two
** curves. Both branches are made when both exist or neither does; else only
** the one that exists.
*/
int32_t ConstructIntersection(uint32_t parameter);

/* Handler 3: a point on each selected path at a random place in its visible part. */
int32_t PointOnObjectCommand(uint32_t parameter);

/*
** Handler 5: marks the selection from the most recently selected object on,
** starting at the parameter's slot; slot 20 marks the coordinate system the
** first selected object defines.
*/
int32_t MarkCommand(uint32_t parameter);

/* Handler 10: hides the selection (faded out) as one undo step done by the undo machinery. */
int32_t HideCommand(uint32_t parameter);

/* Handler 11: shows every object the user hid, selects the defined ones; one undo step. */
int32_t ShowAllHiddenCommand(uint32_t parameter);

/* Handler 19: turns tracing off for the selection when all its traceable objects trace, else on. */
int32_t TraceCommand(uint32_t parameter);

/* Handler 21: deletes the editor's selected text, or the selection with what goes with it (one undo step). */
int32_t ClearCommand(uint32_t parameter);

/* Handler 24: the selection's shown, defined parents (parameter 0) or children (1) become the selection. */
int32_t SelectRelativesCommand(uint32_t parameter);

/* Handler 25: a new action button of the parameter's type over the selection (52: a link to a page). */
int32_t ActionButtonCommand(uint32_t parameter);

/* Handler 34: shows (parameter 1) or hides (0) the labels of the selected objects that carry one. */
int32_t ShowLabelsCommand(uint32_t parameter);

/* Handler 37: shows (parameter 1) or hides (0) the Toolbox. */
int32_t ToolboxCommand(uint32_t parameter);

/* Handler 38: the selection's line style (0 dashed, 1 thin, 2 thick); bit 7 keeps the default for new objects. */
int32_t LineStyleCommand(uint32_t parameter);

/* Handler 40: the equation of each selected line or circle in the marked (or a new) coordinate system. */
int32_t EquationCommand(uint32_t parameter);

/* Registers the handlers above, state function 1 and the selection summary; idempotent. */
void InstallEngineCommands();
