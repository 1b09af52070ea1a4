#include "kinds/calc/calc_evaluate.h"

#include <cmath>
#include <cstring>

#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/services/number_format.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/object_values.h"

namespace {

// Calls nested inside calls; a deeper chain (only a damaged document makes
// one, since parents precede their children) is undefined.
int32_t g_callDepth = 0;
constexpr int32_t kMaxCallDepth = 64;

SketchObject* ParentOf(const ExpressionParents& parents, int32_t i) {
  if (i >= parents.count) return nullptr;
  return parents.array ? parents.array[i] : ObjectAt(parents.list, static_cast<uint16_t>(i));
}

/* Built-in function n of x; false for a domain error or an unknown function. */
bool Builtin(int32_t n, double x, int32_t angleUnit, double* out) {
  switch (n) {
    case kFnSin: *out = std::sin(AngleToRadians(x, angleUnit)); return true;
    case kFnCos: *out = std::cos(AngleToRadians(x, angleUnit)); return true;
    case kFnTan: *out = std::tan(AngleToRadians(x, angleUnit)); return true;
    case kFnArcsin: *out = AngleInSketchUnits(std::asin(x), true); return true;
    case kFnArccos: *out = AngleInSketchUnits(std::acos(x), true); return true;
    case kFnArctan: *out = AngleInSketchUnits(std::atan(x), true); return true;
    case kFnAbs: *out = std::fabs(x); return true;
    case kFnSqrt: *out = std::sqrt(x); return !(x < 0);
    case kFnLn: *out = std::log(x); return !(x < 0);
    case kFnLog: *out = std::log10(x); return !(x < 0);
    case kFnSgn:
      if (std::isnan(x)) return false;
      *out = x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0;
      return true;
    case kFnRound: *out = std::floor(x + 0.5); return true;
    case kFnTrunc: *out = x >= 0 ? std::floor(x) : -std::floor(-x); return true;
    default: return false;  // the derivative operator and unknown numbers
  }
}

/*
** The evaluation loop. The top of the stack is kept in a register (top)
** and the entries below it in the array, so that an operator reads only
** what was stored long before. Constants and the four arithmetic operators,
** the bulk of every list, come first; a constant that is the right operand
** of one of them is applied at once (the same arithmetic, one step fewer).
*/
bool Evaluate(const CompiledExpression* c, const ExpressionParents& parents, double* value) {
  if (!c || !c->tokens) return false;
  const int32_t angleUnit = CurrentPageUnits().angleUnit;
  // below[k] holds entry k - 1 for k = 1 .. depth - 1; a push stores the
  // old top at below[depth] without testing for an empty stack.
  double below[kExpressionStackSize + 1];
  double top = 0;
  int32_t depth = 0;  // entries including the top
  const double* constants = c->constants;
  const int32_t constantCount = c->constantCount;
  auto push = [&](double v) {
    if (depth >= kExpressionStackSize) return false;
    below[depth] = top;
    top = v;
    ++depth;
    return true;
  };
  constexpr ExprToken kPlus = kExprOperator + kOpPlus, kMinus = kExprOperator + kOpMinus;
  constexpr ExprToken kTimes = kExprOperator + kOpTimes, kDivide = kExprOperator + kOpDivide;
  constexpr ExprToken kPower = kExprOperator + kOpPower, kNegate = kExprOperator + kOpNegate;
  for (const ExprToken *t = c->tokens, *end = t + c->tokenCount; t < end; ++t) {
    const ExprToken token = *t;
    const int32_t i = token & kTokenIndexMask;
    if ((token & 0xF000) == kExprConstant) {
      if (i >= constantCount) return false;
      const double k = constants[i];
      if (depth >= 1 && t + 1 < end) {
        switch (t[1]) {
          case kPlus: top += k; ++t; continue;
          case kMinus: top -= k; ++t; continue;
          case kTimes: top *= k; ++t; continue;
          case kDivide: top /= k; ++t; continue;
          default: break;
        }
      }
      if (!push(k)) return false;
      continue;
    }
    switch (token) {
      case kPlus: if (depth < 2) return false; top = below[--depth] + top; continue;
      case kMinus: if (depth < 2) return false; top = below[--depth] - top; continue;
      case kTimes: if (depth < 2) return false; top = below[--depth] * top; continue;
      case kDivide: if (depth < 2) return false; top = below[--depth] / top; continue;
      case kPower: {
        if (depth < 2) return false;
        const double base = below[--depth];
        if (top == 2) {
          top = base * base;  // the common square, exactly as pow gives it
        } else if (!CalcPower(base, top, &top)) {
          return false;
        }
        continue;
      }
      case kNegate:
        if (depth < 1) return false;
        top = -top;
        continue;
      default:
        break;
    }
    switch (token & 0xF000) {
      case kExprAngle:
        if (i >= constantCount || !push(AngleInSketchUnits(constants[i], true))) return false;
        break;
      case kExprDistance:
        if (i >= constantCount || !push(DistanceInSketchUnits(constants[i]))) return false;
        break;
      case kExprValue: {
        double v = 0;
        if (!ObjectValue(ParentOf(parents, i), &v) || !push(v)) return false;
        break;
      }
      case kExprCall: {
        SketchObject* f = ParentOf(parents, i);
        if (depth < 1 || !f || !CallFunctionObject(f, top, &top)) return false;
        break;
      }
      case kExprFunction:
        if (depth < 1 || !Builtin(i, top, angleUnit, &top)) return false;
        break;
      default:
        return false;  // an unknown operator or a token of no class
    }
  }
  if (depth != 1 || std::isnan(top)) return false;
  *value = top;
  return true;
}

}  // namespace

/*
** base^exponent. A negative base with an exponent that is not whole tries
** the odd denominators 3 to 11: for the first d with d |exponent| within
** 2e-13 above a whole number n (after adding 1e-13), (-base)^exponent,
** negated for odd n; none fits: undefined.
*/
bool CalcPower(double base, double exponent, double* out) {
  if (base < 0 && exponent != std::floor(exponent)) {
    const double e = std::fabs(exponent);
    for (int32_t d = 3; d <= 11; d += 2) {
      const double x = d * e + 1e-13;
      const double n = std::floor(x);
      if (x - n < 2e-13) {
        const double r = std::pow(-base, exponent);
        *out = std::fmod(n, 2.0) != 0 ? -r : r;
        return true;
      }
    }
    return false;
  }
  *out = std::pow(base, exponent);
  return true;
}

ExpressionParents ParentsOfList(HandleList list) {
  return {nullptr, list, static_cast<int32_t>(ListCount(list))};
}

bool EvaluateCalculation(const CompiledExpression* compiled, ExpressionParents parents, double* value) {
  return Evaluate(compiled, parents, value);
}

bool CallFunctionObject(SketchObject* function, double argument, double* value) {
  const CalculationKindData* constData = KindDataOf<CalculationKindData>(function, kKindCalculation);
  if (!constData || !FormHasVariable(constData->form) || !function->defined) return false;
  auto* data = const_cast<CalculationKindData*>(constData);
  CallCache& cache = data->cache;
  if (cache.valid && cache.lastArgument == argument) {
    *value = cache.lastResult;
    return cache.lastDefined != 0;
  }
  if (data->inCall || g_callDepth >= kMaxCallDepth || data->compiled.constantCount < 1) return false;
  data->compiled.constants[0] = argument;
  data->inCall = 1;
  ++g_callDepth;
  double result = 0;
  const bool defined = Evaluate(&data->compiled, ParentsOfList(function->parents), &result);
  --g_callDepth;
  data->inCall = 0;
  cache = {defined ? result : 0.0, argument, defined ? 1 : 0, 1};
  *value = result;
  return defined;
}

bool EvaluateTypedNumber(std::string_view text, double* value) {
  *value = 0;
  const std::string_view operators = ListString(14, 29);
  const std::string_view keys = ListString(14, 26);
  const std::string_view piText = ListString(3, 31);
  const char separator = NumberDecimalSeparator();
  CalcDefinition d = {kFormPlain, 0, nullptr, 0};
  if (!ReserveCalcTokens(&d, static_cast<int32_t>(text.size()) + 1)) return false;
  bool number = true;
  for (size_t i = 0; i < text.size() && number;) {
    const char c = text[i];
    CalcToken token = 0;
    size_t used = 1;
    if (c == ' ') {
      ++i;
      continue;
    }
    if ((c == 'p' || c == 'P') && i + 1 < text.size() && (text[i + 1] == 'i' || text[i + 1] == 'I')) {
      token = kTokenPi;
      used = 2;
    } else if (size_t at = operators.find(c); at != std::string_view::npos) {
      token = OperatorToken(static_cast<int32_t>(at));
    } else if (size_t k = keys.find(c); k != std::string_view::npos) {
      token = static_cast<CalcToken>(k);
    } else if (c == separator) {
      token = kTokenPoint;
    } else if (!piText.empty() && text.substr(i, piText.size()) == piText) {
      token = kTokenPi;
      used = piText.size();
    } else {
      number = false;
      break;
    }
    d.tokens[d.count++] = token;
    i += used;
  }
  bool defined = false;
  if (number && d.count > 0) {
    CompiledExpression compiled = {};
    HandleList parents = 0;
    int32_t at = 0;
    if (CompileCalculation(&d, 0, nullptr, &compiled, &parents, &at) == kCompileOk) {
      double v = 0;
      defined = EvaluateCalculation(&compiled, ParentsOfList(0), &v) && std::isfinite(v);
      if (defined) *value = v;
      FreeCompiledExpression(&compiled);
    }
  }
  FreeCalcDefinition(&d);
  return defined;
}
