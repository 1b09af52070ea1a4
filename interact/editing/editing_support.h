// Editing services of the interaction layer that the rest of the engine
// calls: construction order after re-parenting, the split and merge menu
// state, and the compute of independent objects (the Edit and Display
// commands are in interact/editing/edit_commands.h).
#pragma once

#include <cstdint>

#include "core/services/colour_values.h"

struct SketchObject;

/*
** Puts the object back in dependency order after re-parenting: when asked,
** it moves just after its latest parent when that comes after it; then each
** dependent that now comes before a moved object moves after its own latest
** parent, and so on for those that moved. The order stamps are brought up
** to date first unless told not to.
*/
void RestoreDependencyOrder(SketchObject* object, int32_t moveAfterParents, int32_t skipRenumbering);

/* Numbers the order stamps of the current page again. */
void RenumberObjects();

/*
** The state of the Split/Merge command row when the selection is about
** points: the text item of string list 1, the argument form, the handler
** (14 split, 15 merge) and its parameter. False when no point variant applies.
*/
bool SplitMergeMenuState(int32_t* textItem, int32_t* argumentForm, int32_t* handler, int32_t* parameter);

/*
** The compute of construction row 0: recomputes an independent calculation
** or parameter from its definition or value; nothing for other kinds.
*/
void ComputeIndependentObject(SketchObject* object, SketchObject* const* parents);
