// Calculations as mathematics: a compiled expression rendered as a mark-up
// tree (fractions, powers, roots and function brackets built up at inline
// depth 0, written inline from depth 1, powers and roots as text from depth
// 3), with the names of the objects it refers to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/list_pool.h"
#include "kinds/calc/calc_compile.h"

struct MarkupNode;

/*
** The expression of a calculation or function (its form, its parents list
** and compiled list), after the function's name and the form's equals text
** ("(x) = " and the like) when a name is given (the tree is then the
** caller's). Appended to the parent when given. Null when memory is short.
*/
MarkupNode* CalculationTextTree(int32_t form, HandleList parents, const CompiledExpression* compiled,
                                MarkupNode* name, MarkupNode* parent);

/*
** The operand of the postfix list that ends at token last, rendered with
** the enclosing operator (0 for none) on the given side and appended to the
** parent when given. Null when memory is short or the list is malformed.
*/
MarkupNode* CalculationToMarkup(int32_t last, MarkupNode* parent, int32_t form, HandleList parents,
                                const CompiledExpression* compiled, ExprToken enclosing, int32_t side);

/*
** The calculation of a calculation object as mathematics (its definition's
** expression), appended to the parent when given; null for other objects.
*/
struct SketchObject;
MarkupNode* CalculationMarkupOf(SketchObject* object, MarkupNode* parent);

/*
** The text of the number run that an expression of one constant (its
** value, an angle or a distance in the page's units) is rendered as: the
** run alone, or the run before its unit in a row. False when the expression
** is not a single constant or the constant is rendered otherwise (pi as its
** symbol, a function's variable).
*/
bool SingleConstantText(const CompiledExpression* compiled, int32_t form, char* text, size_t size);
