// The calculations of previous-version documents: their stored 16-bit
// tokens converted into today's calculator tokens (kinds/calc/calc_tokens.h).
//
//   0 - 0x7FFF       a small integer: its decimal digits
//   0xFF39 - 0xFF9C  the value of reference 0xFF9C - token
//   0xFFE6, 7, 8     a distance, an angle or a number: a 32-bit float in the
//                    next two words, printed "%.7g" in brackets with the
//                    page's unit after it
//   0xFFE4           a constant (next word 0xFFF8 pi, 0xFFF5 e) and a unit
//                    code (below 128 a distance unit, 128-130 an angle unit)
//   0xFED3, 0xFED2   the abscissa or ordinate (hidden, made or reused) of
//                    the first parent of the object that the next word,
//                    a reference, names, in the file's coordinate system
//   0xFF2C - 0xFFFF  operators, brackets, pi, e and functions (a table)
//
// The words after a token (floats, constants, references) count among the
// stored tokens: no look-ahead passes the end of the list.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/list_pool.h"
#include "core/base/result_code.h"
#include "kinds/calc/calc_tokens.h"

struct SketchObject;

inline constexpr int32_t kOldCalcTokenLimit = 40;

// What the conversion reads besides the tokens.
struct OldCalcContext {
  int32_t distanceUnit;   // the page's (DistanceUnit)
  int32_t angleUnit;      // the page's (AngleUnit)
  double pixelsPerInch;   // of the writer's stored pixels
  bool swapped;           // a float's first word is its high half
  SketchObject* system;   // the file's coordinate system, or null
};

/*
** Converts the old tokens into *out (a fresh block, the caller's) over the
** references (the calculation's parents; hidden coordinate measurements
** are appended to them). 9 for a token or constant this version does not
** know, 35 for a list that ends inside a token, a reference beyond the
** references, a coordinate token without the file's coordinate system or
** naming an object without exactly two parents, 100 when memory is short
** (nothing is kept then).
*/
ResultCode ConvertOldCalcTokens(std::span<const uint16_t> old, const OldCalcContext& context, HandleList* references,
                                CalcDefinition* out);
