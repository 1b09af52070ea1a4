// Hiding and showing objects on the current page.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct SketchObject;

/*
** Sets the object's hidden state (0 shown, 1 hidden by the user, 4 hidden by
** the system). An object outside the construction order only takes the
** state. Otherwise command-state group 12 goes stale on the front page, the
** old and new areas are invalidated, the page's hidden count follows every
** change into or out of state 1, a shown object is recomputed (unless it
** stands for a tool given) and its label placed; with recordUndo one undo
** step, "Hide" or "Show", lists the object; the hide and show buttons that
** control it follow. 100 when the undo step cannot be made (nothing changed).
*/
ResultCode SetObjectHidden(SketchObject* object, int32_t state, bool recordUndo);

/* SetObjectHidden only when the state differs. */
ResultCode ChangeObjectHidden(SketchObject* object, int32_t state, bool recordUndo);
