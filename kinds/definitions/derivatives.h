// Derivatives: function objects (kind 11, construction row 80) whose first
// parent is the function they differentiate. A derivative is made at once
// as the approximate derivative (f(x + 0.005) - f(x - 0.005)) / 0.01 of its
// function (type 59) and then, where the symbolic rewriting succeeds,
// replaced by the exact derivative (type 58), written back as calculator
// tokens. It is never without a definition: whatever fails, the
// approximate one stays.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "kinds/calc/calc_tokens.h"

struct ProgressRecord;
struct SketchObject;

inline constexpr int32_t kTypeDerivative = 57;
inline constexpr int32_t kTypeExactDerivative = 58;
inline constexpr int32_t kTypeApproximateDerivative = 59;

/*
** The definition of the function's derivative: its form and calculator
** tokens, and the parents list its references index (the function first,
** then every object the expanded definition refers to). exact: the exact
** template D(f(x)) rewritten; otherwise the approximate template written
** out. 0, or the alert 100, 132 or 134 (the outputs then empty).
*/
int32_t DifferentiateFunction(CalcDefinition* definition, HandleList* parents, SketchObject* function, bool exact,
                              ProgressRecord* progress);

/*
** Differentiates the derivative's first parent again (exact or not) and
** applies the result at once as a one-record edit (no undo step of its
** own), with type 58 (exact) or 59. A result that does not compile leaves
** the object as it is. 0 or an alert code.
*/
int32_t ExactDerivative(SketchObject* derivative, bool exact, ProgressRecord* progress);

/*
** Rebuilds the listed derivatives exactly, the first one at a time (each
** rebuilt one leaves the list), until one fails. With progress the
** "Differentiating..." record runs and a failure shows its alert (out of
** memory as 132), once. Derivatives left in the list keep their
** approximate definitions. 0 or the code of the failure.
*/
int32_t RebuildDerivatives(HandleList* list, bool withProgress);

/* The Derivative command: one derivative of each selected function in one undo step, then rebuilt. */
int32_t DerivativeCommand(uint32_t parameter);

/*
** The creation callback of the command's transaction: the derivative of
** the index-th selected function (data: the command's state), made from its
** approximate definition; a new object joins the list to rebuild.
*/
SketchObject* CreateDerivative(int32_t index, void* data, int32_t* status);
