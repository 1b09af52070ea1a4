// Calculator tokens: the 16-bit words in which every calculation, function
// and parameter is typed and stored. The high four bits give the class, the
// low twelve the index:
//
//   0-9        the digit            10  decimal point     11 "("  12 ")"
//   13         pi                   14  e                 15  the function's variable
//   0x100 + i  angle-unit suffix of the number before it (0 radians, 1 and 2 degrees)
//   0x200 + i  distance-unit suffix (0 pixels, 1 centimetres, 2 inches)
//   0x1000 + n operator (0 plus, 1 minus, 2 times, 3 divide, 4 power, 5 unary minus)
//   0x2000 + n built-in function n (0-12; 13 the derivative operator, internal)
//   0x6000 + i value of reference i       0x7000 + i call of reference i (a function object)
//   0x8000 + n pop-up menu commands of the calculator, never stored
//
// A definition is the growable token array of one expression with its
// function form. References index the editor's candidate list while an
// expression is edited, and the object's parents list once it is compiled.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"

using CalcToken = uint16_t;

enum CalcTokenCode : CalcToken {
  kTokenPoint = 10,
  kTokenOpen = 11,
  kTokenClose = 12,
  kTokenPi = 13,
  kTokenE = 14,
  kTokenVariable = 15,
};

// Token classes (the high four bits, kept in place); units are class 0 with a second byte.
inline constexpr CalcToken kClassPlain = 0x0000;  // digits, point, brackets, pi, e, the variable
inline constexpr CalcToken kClassAngleUnit = 0x0100;
inline constexpr CalcToken kClassDistanceUnit = 0x0200;
inline constexpr CalcToken kClassOperator = 0x1000;
inline constexpr CalcToken kClassFunction = 0x2000;
inline constexpr CalcToken kClassValue = 0x6000;
inline constexpr CalcToken kClassCall = 0x7000;
inline constexpr CalcToken kClassCommand = 0x8000;

enum CalcOperator : int32_t {
  kOpPlus = 0,
  kOpMinus = 1,
  kOpTimes = 2,
  kOpDivide = 3,
  kOpPower = 4,
  kOpNegate = 5,
  kOpEnd = 6,  // the compiler's end marker; never stored
};

enum BuiltinFunction : int32_t {
  kFnSin = 0,
  kFnCos = 1,
  kFnTan = 2,
  kFnArcsin = 3,
  kFnArccos = 4,
  kFnArctan = 5,
  kFnAbs = 6,
  kFnSqrt = 7,
  kFnLn = 8,
  kFnLog = 9,
  kFnSgn = 10,
  kFnRound = 11,
  kFnTrunc = 12,
  kFnDerivative = 13,
};
inline constexpr int32_t kBuiltinFunctionCount = 13;  // the ones a user can type

// Function forms (the editor's modes): forms 0-3 may use the variable token.
enum FunctionForm : int32_t {
  kFormYOfX = 0,
  kFormXOfY = 1,
  kFormROfTheta = 2,
  kFormThetaOfR = 3,
  kFormPlain = 4,
};
inline constexpr int32_t kFunctionFormCount = 5;

inline constexpr CalcToken kTokenIndexMask = 0x0FFF;

/* The class of a token: its high four bits (units are class 0 with a second byte). */
constexpr CalcToken TokenClass(CalcToken t) { return t & 0xF000; }
constexpr int32_t TokenIndex(CalcToken t) { return t & kTokenIndexMask; }
constexpr CalcToken OperatorToken(int32_t n) { return static_cast<CalcToken>(kClassOperator + n); }
constexpr CalcToken FunctionToken(int32_t n) { return static_cast<CalcToken>(kClassFunction + n); }
constexpr CalcToken ValueToken(int32_t i) { return static_cast<CalcToken>(kClassValue + i); }
constexpr CalcToken CallToken(int32_t i) { return static_cast<CalcToken>(kClassCall + i); }

constexpr bool IsDigitToken(CalcToken t) { return t <= 9; }
constexpr bool IsAngleUnitToken(CalcToken t) { return t >= 0x100 && t <= 0x102; }
constexpr bool IsDistanceUnitToken(CalcToken t) { return t >= 0x200 && t <= 0x202; }
constexpr bool IsUnitToken(CalcToken t) { return IsAngleUnitToken(t) || IsDistanceUnitToken(t); }
/* An opening token: "(", a built-in function or a function call (each opens a bracket). */
constexpr bool IsOpeningToken(CalcToken t) {
  return t == kTokenOpen || TokenClass(t) == kClassFunction || TokenClass(t) == kClassCall;
}
/* A token that can start an operand after a number: "(", pi, e, the variable, a function, a value, a call. */
constexpr bool IsOperandStart(CalcToken t) {
  return t == kTokenOpen || t == kTokenPi || t == kTokenE || t == kTokenVariable ||
         TokenClass(t) == kClassFunction || TokenClass(t) == kClassValue || TokenClass(t) == kClassCall;
}
/* Whether the form allows the variable token (the function forms 0-3). */
constexpr bool FormHasVariable(int32_t form) { return form >= kFormYOfX && form <= kFormThetaOfR; }

// One expression: its form and its tokens in a growable engine block.
struct CalcDefinition {
  int32_t form;        // FunctionForm
  int32_t count;       // tokens in use
  CalcToken* tokens;   // engine memory, owned by the definition's holder
  int32_t capacity;    // tokens the block holds
};

/* Makes room for at least n tokens (keeping the ones there); false when memory is short (unchanged). */
bool ReserveCalcTokens(CalcDefinition* definition, int32_t n);

/* Inserts a token before index at (0 .. count); false when memory is short (unchanged). */
bool InsertCalcTokenAt(CalcDefinition* definition, int32_t at, CalcToken token);

/* Removes n tokens from index at on (cut to what there is). */
void RemoveCalcTokens(CalcDefinition* definition, int32_t at, int32_t n);

/* A copy of the tokens into a fresh block (capacity = count, at least 1); false when memory is short. */
bool CopyCalcDefinition(CalcDefinition* to, const CalcDefinition& from);

/* Frees the token block and empties the definition. */
void FreeCalcDefinition(CalcDefinition* definition);

/*
** The bracket balance of tokens [0, count): +1 for each opening token, -1
** for each closing bracket.
*/
int32_t BracketBalance(const CalcToken* tokens, int32_t count);

/*
** The plain text of one token (string lists 14 and 7), written into buffer
** (size bytes, cut on a character boundary, always terminated when size is
** above 0) and answering the full length. A value or call names the label of
** item i of the references list (a call followed by "("); a built-in
** function is followed by "(" when withBracket is set. A null buffer only
** measures.
*/
int32_t CalcTokenText(CalcToken token, int32_t form, char* buffer, int32_t size, bool withBracket,
                      HandleList references);
