// Symbolic rewriting over plain expressions for tests: calculator text
// compiled as a function of x, rewritten (optionally inside D), read back as
// postfix text ("x 2 ^ 3 *"), written out as calculator tokens and
// evaluated at a value of x.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/definitions/infix_writer.h"
#include "kinds/rewrite/rewrite.h"
#include "tests/kinds/calc/calc_test_tokens.h"

/* The expression's buffer: the text compiled in form y = f(x), inside D when asked. */
inline RewriteBuffer ExpressionBuffer(std::string_view text, bool inD) {
  std::vector<CalcToken> tokens = Tokens(text);
  CalcDefinition d = DefinitionOf(tokens, kFormYOfX);
  CompiledExpression c = {};
  HandleList parents = 0;
  int32_t at = 0;
  EXPECT_EQ(CompileCalculation(&d, 0, nullptr, &c, &parents, &at), kCompileOk) << text;
  RewriteBuffer b;
  EXPECT_TRUE(LoadRewriteBuffer(&b, c, true));
  FreeCompiledExpression(&c);
  if (inD) {
    EngineReallocT(&b.tokens, static_cast<size_t>(b.count + 1) * sizeof(ExprToken), false);
    b.tokens[b.count++] = kExprFunction + kFnDerivative;
    b.capacity = b.count;
  }
  return b;
}

/* The buffer as postfix text: x, numbers (%g), operators, function names by number, references. */
inline std::string PostfixText(const RewriteBuffer& b) {
  static const char* const kOps[] = {"+", "-", "*", "/", "^", "neg"};
  static const char* const kFns[] = {"sin", "cos", "tan", "asin", "acos", "atan", "abs",
                                     "sqrt", "ln", "log", "sgn", "round", "trunc", "D"};
  std::ostringstream out;
  for (int32_t k = 0; k < b.count; ++k) {
    if (k) out << ' ';
    const ExprToken t = b.tokens[k];
    const int32_t i = t & kTokenIndexMask;
    switch (t & 0xF000) {
      case kExprOperator: out << (i <= 5 ? kOps[i] : "?op"); break;
      case kExprFunction: out << (i <= 13 ? kFns[i] : "?fn"); break;
      case kExprConstant:
        if (b.functionMode && i == 0) {
          out << 'x';
        } else {
          out << (i < b.constantCount ? b.constants[i] : NAN);
        }
        break;
      case kExprValue: out << 'm' << i; break;
      case kExprCall: out << 'f' << i << "()"; break;
      default: out << "?"; break;
    }
  }
  return out.str();
}

/* The buffer's value at x (false: undefined), its references indexing the parents. */
inline bool EvaluateBuffer(RewriteBuffer& b, double x, double* value, ExpressionParents parents = ParentsOfArray(nullptr, 0)) {
  if (b.constantCount > 0 && b.functionMode) b.constants[0] = x;
  CompiledExpression c = {b.tokens, b.constants, b.count, b.constantCount, 0, 0, 0};
  return EvaluateCalculation(&c, parents, value);
}

/* The calculator tokens the infix writer makes of the buffer. */
inline std::vector<CalcToken> WrittenTokens(const RewriteBuffer& b) {
  CalcDefinition out = {kFormYOfX, 0, nullptr, 0};
  EXPECT_TRUE(WriteInfixTokens(b, &out, b.count - 1, 0));
  std::vector<CalcToken> tokens(out.tokens, out.tokens + out.count);
  FreeCalcDefinition(&out);
  return tokens;
}
