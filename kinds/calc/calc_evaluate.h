// Evaluating compiled calculations: the postfix list over a fixed stack of
// doubles, with the page's angle and distance units, recursively through
// function objects. Evaluation never fails loudly: a domain error, an
// undefined parent or a damaged list gives an undefined result, which the
// ordinary recompute spreads to the dependents.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/list_pool.h"
#include "kinds/calc/calc_compile.h"

struct SketchObject;

// The parents a compiled list's references index: an array, or a list of the current page.
struct ExpressionParents {
  SketchObject* const* array;  // used when not null
  HandleList list;
  int32_t count;
};

inline ExpressionParents ParentsOfArray(SketchObject* const* array, int32_t count) { return {array, 0, count}; }
ExpressionParents ParentsOfList(HandleList list);

/*
** Evaluates the compiled list: true and the value when it is defined (an
** infinity is a value), false when it is undefined (a NaN, an undefined or
** missing parent, a call of something that is no function, a function that
** calls itself, an unknown token, a stack that overflows or runs empty).
*/
bool EvaluateCalculation(const CompiledExpression* compiled, ExpressionParents parents, double* value);

/*
** base^exponent as calculations compute it: a negative base with an
** exponent that is not whole tries the odd denominators 3 to 11 (an odd
** root); false (undefined) when none fits.
*/
bool CalcPower(double base, double exponent, double* out);

/*
** Evaluates a function object at an argument through its call cache: an
** argument equal to the cached one answers from it; otherwise the argument
** becomes the function's constant 0 and its list is evaluated with its own
** parents. False when undefined.
*/
bool CallFunctionObject(SketchObject* function, double argument, double* value);

/*
** A number or expression typed into a dialog field: each character becomes a
** token (signs of list 14 item 29, "p" and "i" together for pi, the
** characters of list 14 item 26, the decimal separator, list 3 item 31 for
** pi; blanks skipped), the list is compiled as a plain calculation without
** references and evaluated. True with the value when it is defined and
** finite; otherwise false and 0.
*/
bool EvaluateTypedNumber(std::string_view text, double* value);
