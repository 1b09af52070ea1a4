// Defining a custom tool from the selection: the chosen objects that other
// chosen objects are built on become the tool's givens, what is built on
// them its steps.
#pragma once

#include "core/base/result_code.h"

struct Sketch;
struct ToolList;

// "Your selection does not define a tool."
inline constexpr ResultCode kResultNoToolDefined = 200;
// "Your selection defines one or more objects that do not presently exist. ..." (a question)
inline constexpr ResultCode kQuestionIncludeUndefined = 201;

/*
** Defines a tool from the selection of the current page: 0 and the new
** tool's stored construction in *tool (named by the user, the names of the
** list's tools excepted, and made the Script View's current tool); 200 when
** the selection defines no tool, 104 when naming is cancelled (the tool
** that was current before comes back), 100 when memory is short. Shown
** objects that the selection defines but that do not exist are included
** when the user says so, asked once.
*/
ResultCode DefineToolFromSelection(const ToolList* names, Sketch** tool);
