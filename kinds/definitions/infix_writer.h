// The infix writer: a rewritten expression (postfix expression tokens) back
// into calculator tokens, so that a derivative is compiled, evaluated,
// shown and stored like any function.
#pragma once

#include <cstdint>

#include "kinds/calc/calc_tokens.h"
#include "kinds/rewrite/rewrite.h"

/*
** Appends the subtree that ends at position as calculator tokens: the
** variable, pi and e as their tokens; other numbers by WriteNumberTokens;
** an angle constant in the page's angle unit with its suffix (0x100
** radians, 0x102 degrees), a distance constant in the page's distance unit
** with its suffix; value references as they are; a function or call, its
** argument and ")"; plus and times right operand first (3 x x ^ 2 rather
** than x ^ 2 x 3), minus, divide and power left operand first; unary minus
** and its operand, bracketed when the operand would start with a number
** (the compiler would read the minus into it). An operator is bracketed
** when the compiler's bracket test says so against the parent operator
** (0: none). False when memory is short, the tree is too deep to write or a
** constant is no finite number in the page's units.
*/
bool WriteInfixTokens(const RewriteBuffer& buffer, CalcDefinition* output, int32_t position, ExprToken parent);

/*
** A number as calculator tokens, from its shortest text that reads back as
** the same double (C locale; "%.7g" would round every constant of a
** derivative to 7 digits, and cancelling terms then lose every digit): the
** point, digits, a minus as unary minus; an exponent as times 1 0 power and
** the exponent without its plus sign or leading zeros, the whole in
** brackets (1e-06 gives (1 x 10 ^ -6)). False, nothing written, for a
** value that is no finite number; false when memory is short.
*/
bool WriteNumberTokens(double value, CalcDefinition* output);
