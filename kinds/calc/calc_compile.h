// Compiling calculations: the infix calculator tokens of a definition
// become a postfix list of expression tokens with a pool of constants and a
// list of the objects it refers to; the dimension of the result (powers of
// distance and angle) gives the object its type.
//
// Expression tokens (class in the high four bits):
//   0x1000 + n  operator n (0-5 as the calculator's)   0x2000 + n  built-in function n
//   0x3000 + i  constant i (in a function constant 0 is the variable)
//   0x4000 + i  constant i, an angle in radians         0x5000 + i  constant i, a distance in pixels
//   0x6000 + i  the value of parent i                   0x7000 + i  a call of parent i, a function
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "kinds/calc/calc_tokens.h"

struct SketchObject;

using ExprToken = uint16_t;

// Expression token classes.
inline constexpr ExprToken kExprOperator = 0x1000;
inline constexpr ExprToken kExprFunction = 0x2000;
inline constexpr ExprToken kExprConstant = 0x3000;
inline constexpr ExprToken kExprAngle = 0x4000;
inline constexpr ExprToken kExprDistance = 0x5000;
inline constexpr ExprToken kExprValue = 0x6000;
inline constexpr ExprToken kExprCall = 0x7000;

// The evaluated form of a calculation. Owns its two blocks.
struct CompiledExpression {
  ExprToken* tokens;
  double* constants;       // null when there are none
  int32_t tokenCount;
  int32_t constantCount;
  int32_t angleExponent;
  int32_t distanceExponent;
  int32_t dimensionInvalid;  // 1: the result's dimension cannot be given
};

// Compile results (also the calculator's compile status).
enum CompileResult : int32_t {
  kCompileOk = 0,
  kCompileOpenAtEnd = 1,         // a bracket (or function) is still open at the end
  kCompileUnmatchedClose = 2,    // a closing bracket without its opening one
  kCompileOperandExpected = 3,   // the list ends where an operand is expected
  kCompileMisplaced = 4,         // a token where it cannot stand
  kCompileOutOfMemory = 5,
  kCompileEmpty = 6,
  kCompileTooDeep = 7,           // the operator stack is full
};

// Operator and operand stacks of the compiler, the evaluator and the
// dimension analysis hold this many entries.
inline constexpr int32_t kExpressionStackSize = 25;

/* Frees the two blocks and empties the record. */
void FreeCompiledExpression(CompiledExpression* compiled);

/* A copy with blocks of its own; false when memory is short (the copy empty). */
bool CopyCompiledExpression(CompiledExpression* to, const CompiledExpression& from);

/*
** Reads the number literal at the start of tokens: an optional leading minus
** (0x1001 or 0x1005), digits with at most one point (a second point ends it),
** or else a single pi or e (*named set), then an optional unit suffix that
** converts it (distance units to pixels, class 0x5000; angle units to
** radians, class 0x4000; otherwise class 0x3000). A minus negates a nonzero
** value. False when no number starts there (a lone point among them).
*/
bool ParseNumberTokens(const CalcToken* tokens, int32_t count, int32_t* length, ExprToken* tokenClass,
                       double* value, bool* named);

/*
** Compiles the definition. With both compiled and parents given it fills the
** compiled record and makes the parents list (every referenced object once,
** in order of first appearance, firstParent at index 0 when given), and
** rewrites the definition's reference tokens to index that list; without
** them it only checks. References index the candidate list, and one beyond
** it stands where it cannot (4). On a code other than 0, *errorPosition is
** the token at which compiling stopped and nothing is left allocated. A plain
** calculation (form 4) has its dimension analysed.
*/
int32_t CompileCalculation(CalcDefinition* definition, HandleList candidates, SketchObject* firstParent,
                           CompiledExpression* compiled, HandleList* parents, int32_t* errorPosition);

// The dimension of a value: length^distance x angle^angle, or invalid.
struct ValueDimension {
  int32_t angle;
  int32_t distance;
  int32_t invalid;
};

/*
** Works out the dimension of the compiled expression over its parents (a
** measurement by its measure type, a calculation by its own record, a call
** by analysing the callee with the argument's dimension) and stores it in
** the record's three words. argument gives the variable's dimension of a
** function analysed for a call (null: dimensionless).
*/
void AnalyseDimension(CompiledExpression* compiled, HandleList parents, const ValueDimension* argument);

/* The dimension of a value object (measurement or calculation); dimensionless for any other. */
ValueDimension DimensionOfValue(const SketchObject* object);

/*
** Sets a calculation's type from its dimension: 46 (a parameter, types
** 62-64, 62); with a valid dimension angle 1 gives 44 (64), distance 1 gives
** 43 (63), distance 2 gives 45.
*/
void SetCalculationType(SketchObject* object);

/*
** Whether a compiled list is a parameter's definition: a single constant
** (class 0x3000, 0x4000 or 0x5000), or a constant times 10 raised to a
** constant (the exponent form), either optionally negated.
*/
bool IsParameterExpression(const CompiledExpression& compiled);

/*
** The type of a plain calculation with this compiled list: for a
** parameter's definition 62, 63 (a distance constant) or 64 (an angle
** constant) by its first token; otherwise by its dimension 46, 43, 44 or 45.
*/
int32_t PlainCalculationType(const CompiledExpression& compiled);

/*
** Inserts a times operator after every number literal (not pi or e) that is
** directly followed by an operand start, growing the token block. False when
** memory is short (the definition is as it was).
*/
bool MakeMultiplicationExplicit(CalcDefinition* definition);

// Which operand of the outer operator the inner expression is.
enum OperandSide : int32_t {
  kLeftOperand = 0,
  kRightOperand = 1,
};

/*
** Whether an expression whose top is the inner operator, written as the
** given operand of the outer one, needs brackets. An outer token 0 (none
** encloses it) never does, an inner token 0 always does, a token that is no
** operator never does; otherwise brackets are needed when the inner operator
** binds less tightly, and at equal strength for the right operand of minus
** and divide and the left operand of power (so 5 - (3 - 1) and (2^3)^2 keep
** theirs, and 2^3^2 needs none).
*/
bool TokensNeedSeparation(ExprToken inner, ExprToken outer, int32_t side);

/*
** The index of the first token of the operand that ends with token last of
** the postfix list (0 when the list is malformed and runs out).
*/
int32_t OperandSpan(const ExprToken* tokens, int32_t last);

/* The number of operands a postfix token takes: 2 for the binary operators, 1 for unary minus, functions and calls. */
int32_t Arity(ExprToken token);

/* The engine's own pi and e, as calculations store and show them. */
inline constexpr double kCalcPi = 3.1415926535898;
inline constexpr double kCalcE = 2.7182818284591;
