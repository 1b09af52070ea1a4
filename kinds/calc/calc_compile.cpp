#include "kinds/calc/calc_compile.h"

#include <cmath>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/values/measurements.h"

namespace {

// Precedence classes: the operators 0-5, the end marker 6, an opening token
// (bracket, function, call) 7 and the closing bracket 8.
enum PrecedenceClass : int8_t {
  kClassEndMarker = 6,
  kClassOpening = 7,
  kClassClosing = 8,
};

enum ParseAction : int8_t {
  kPopEmit = 0,  // pop the top and emit it
  kPopMatch = 1, // pop: a matching bracket, or an operator of equal rank (emitted)
  kPush = 2,     // push the incoming token
};

// clang-format off
// Row: the class of the incoming token; column: the class of the stack's top.
constexpr int8_t kPrecedence[9][8] = {
  //               +  -  *  /  ^ neg end open
  /* +     */    { 1, 1, 0, 0, 0, 0, 2, 2 },
  /* -     */    { 1, 1, 0, 0, 0, 0, 2, 2 },
  /* *     */    { 2, 2, 1, 1, 0, 0, 2, 2 },
  /* /     */    { 2, 2, 1, 1, 0, 0, 2, 2 },
  /* ^     */    { 2, 2, 2, 2, 2, 2, 2, 2 },
  /* neg   */    { 2, 2, 2, 2, 0, 1, 2, 2 },
  /* end   */    { 0, 0, 0, 0, 0, 0, 1, 0 },
  /* open  */    { 0, 0, 0, 0, 0, 0, 2, 1 },
  /* close */    { 0, 0, 0, 0, 0, 0, 2, 1 },
};
// clang-format on
static_assert(sizeof(kPrecedence) == 9 * 8, "nine incoming classes by eight stack classes");

// How tightly an operator binds, for writing expressions back as text.
// clang-format off
//                                   +  -  *  /  ^  neg
constexpr int8_t kBindingStrength[6] = {1, 1, 2, 2, 4, 3};
// clang-format on

struct StackEntry {
  CalcToken token;
  int8_t precedence;
};

/*
** One compile: the input tokens, the operator stack, and (when outputs are
** wanted) the emitted postfix, the constant pool and the map from candidate
** indexes to parents. In check mode only the stack and the result are kept.
*/
class Compiler {
 public:
  Compiler(CalcDefinition* d, HandleList candidates, SketchObject* firstParent, bool outputs)
      : in_(d->tokens), count_(d->count), form_(d->form), candidates_(candidates), firstParent_(firstParent),
        outputs_(outputs) {}
  ~Compiler() {
    EngineFree(out_);
    EngineFree(pool_);
    EngineFree(map_);
    EngineFree(referenced_);
  }

  int32_t Run(int32_t* errorPosition);
  /* Hands the compiled record and the parents list over (outputs mode, after success). */
  bool Finish(CompiledExpression* compiled, HandleList* parents);

 private:
  bool Allocate();
  int32_t Operand(int32_t* i);
  int32_t Operator(int8_t incoming, CalcToken token, bool* done, bool* consumed);
  bool Emit(ExprToken t) {
    if (out_) out_[outCount_] = t;
    ++outCount_;
    return true;
  }
  int32_t PoolConstant(double value);
  int32_t Reference(CalcToken token, int32_t at, ExprToken* out);
  bool Push(CalcToken token, int8_t cls) {
    if (depth_ >= kExpressionStackSize) return false;
    stack_[depth_++] = {token, cls};
    return true;
  }

  CalcToken* in_;
  int32_t count_;
  int32_t form_;
  HandleList candidates_;
  SketchObject* firstParent_;
  bool outputs_;

  StackEntry stack_[kExpressionStackSize];
  int32_t depth_ = 0;
  ExprToken* out_ = nullptr;
  int32_t outCount_ = 0;
  double* pool_ = nullptr;
  int32_t poolCount_ = 0;
  int16_t* map_ = nullptr;            // candidate index -> parent index, -1 none
  SketchObject** referenced_ = nullptr;  // parents in order of first appearance
  int32_t referencedCount_ = 0;
};

bool Compiler::Allocate() {
  // Each input token emits at most one token and a literal one times
  // operator more; constants are at most one per token, plus the variable.
  const size_t tokens = static_cast<size_t>(count_) * 2 + 2;
  out_ = static_cast<ExprToken*>(EngineAlloc(tokens * sizeof(ExprToken), 0));
  pool_ = static_cast<double*>(EngineAlloc((static_cast<size_t>(count_) + 1) * sizeof(double), 0));
  const uint32_t candidates = ListCount(candidates_);
  map_ = static_cast<int16_t*>(EngineAlloc((candidates + 1) * sizeof(int16_t), 0));
  referenced_ = static_cast<SketchObject**>(EngineAlloc((static_cast<size_t>(count_) + 2) * sizeof(SketchObject*), 0));
  if (!out_ || !pool_ || !map_ || !referenced_) return false;
  for (uint32_t i = 0; i <= candidates; ++i) map_[i] = -1;
  if (FormHasVariable(form_)) pool_[poolCount_++] = 0.0;  // constant 0 is the variable
  if (firstParent_) {
    referenced_[referencedCount_++] = firstParent_;
    for (uint32_t i = 0; i < candidates; ++i) {
      if (ObjectAt(candidates_, static_cast<uint16_t>(i)) == firstParent_) map_[i] = 0;
    }
  }
  return true;
}

/* The pool index of a constant, reusing an equal one (never the variable's slot). */
int32_t Compiler::PoolConstant(double value) {
  if (!outputs_) return 0;
  const int32_t first = FormHasVariable(form_) ? 1 : 0;
  for (int32_t i = first; i < poolCount_; ++i) {
    if (pool_[i] == value) return i;
  }
  pool_[poolCount_] = value;
  return poolCount_++;
}

/*
** A reference token: its candidate index must lie in the candidate list (4
** otherwise). With outputs, the candidate gets the next parent index the
** first time it is met, and the definition's token is rewritten to it.
*/
int32_t Compiler::Reference(CalcToken token, int32_t at, ExprToken* out) {
  const uint32_t index = static_cast<uint32_t>(TokenIndex(token));
  if (index >= ListCount(candidates_)) return kCompileMisplaced;
  SketchObject* object = ObjectAt(candidates_, static_cast<uint16_t>(index));
  if (!object) return kCompileMisplaced;
  if (!outputs_) {
    *out = token;
    return kCompileOk;
  }
  if (map_[index] < 0) {
    map_[index] = static_cast<int16_t>(referencedCount_);
    referenced_[referencedCount_++] = object;
  }
  const CalcToken cls = TokenClass(token);
  in_[at] = static_cast<CalcToken>(cls + map_[index]);
  *out = static_cast<ExprToken>(cls + map_[index]);
  return kCompileOk;
}

/*
** The parser expecting an operand at token *i: values, the variable, number
** literals (a plain number followed by an operand start gets a times
** operator), unary minus and opening tokens. Answers a compile code, or -1
** to go on expecting an operator, or -2 to go on expecting an operand.
*/
int32_t Compiler::Operand(int32_t* i) {
  if (*i >= count_) return -3;  // the end marker, handled by the caller
  const CalcToken t = in_[*i];
  const CalcToken cls = TokenClass(t);
  if (cls == kClassValue) {
    ExprToken e = 0;
    if (int32_t r = Reference(t, *i, &e); r != kCompileOk) return r;
    Emit(e);
    ++*i;
    return -1;
  }
  if (cls == kClassCall) {
    ExprToken e = 0;
    if (int32_t r = Reference(t, *i, &e); r != kCompileOk) return r;
    if (!Push(static_cast<CalcToken>(e), kClassOpening)) return kCompileTooDeep;
    ++*i;
    return -2;
  }
  if (cls == kClassFunction) {
    if (TokenIndex(t) >= kBuiltinFunctionCount) return kCompileMisplaced;
    if (!Push(t, kClassOpening)) return kCompileTooDeep;
    ++*i;
    return -2;
  }
  if (t == kTokenOpen) {
    if (!Push(t, kClassOpening)) return kCompileTooDeep;
    ++*i;
    return -2;
  }
  if (t == kTokenVariable) {
    if (!FormHasVariable(form_)) return kCompileMisplaced;
    Emit(kExprConstant + 0);
    ++*i;
    return -1;
  }
  const bool startsNumber = IsDigitToken(t) || t == kTokenPoint || t == kTokenPi || t == kTokenE;
  if (t == OperatorToken(kOpNegate) && *i + 1 < count_) {
    int32_t length = 0;
    ExprToken numberClass = 0;
    double value = 0;
    bool named = false;
    const CalcToken next = in_[*i + 1];
    if ((IsDigitToken(next) || next == kTokenPoint || next == kTokenPi || next == kTokenE) &&
        ParseNumberTokens(in_ + *i, count_ - *i, &length, &numberClass, &value, &named)) {
      Emit(static_cast<ExprToken>(numberClass + PoolConstant(value)));
      *i += length;
      return -1;  // a negative constant is no plain number: no times after it
    }
  }
  if (t == OperatorToken(kOpMinus) || t == OperatorToken(kOpNegate)) {
    if (!Push(OperatorToken(kOpNegate), kOpNegate)) return kCompileTooDeep;
    ++*i;
    return -2;
  }
  if (startsNumber) {
    int32_t length = 0;
    ExprToken numberClass = 0;
    double value = 0;
    bool named = false;
    if (!ParseNumberTokens(in_ + *i, count_ - *i, &length, &numberClass, &value, &named)) {
      return *i == count_ - 1 ? kCompileOperandExpected : kCompileMisplaced;  // a lone point
    }
    Emit(static_cast<ExprToken>(numberClass + PoolConstant(value)));
    *i += length;
    if (!named && *i < count_ && IsOperandStart(in_[*i])) {
      bool done = false, consumed = false;
      const int32_t r = Operator(kOpTimes, OperatorToken(kOpTimes), &done, &consumed);
      if (r != kCompileOk) return r;
      return -2;
    }
    return -1;
  }
  return kCompileMisplaced;
}

/*
** One incoming operator, closing bracket or end marker against the stack, by
** the precedence table. *done is set when the end marker met the stack's
** bottom; *consumed when a closing bracket matched (an operand stands then).
*/
int32_t Compiler::Operator(int8_t incoming, CalcToken token, bool* done, bool* consumed) {
  for (;;) {
    const StackEntry top = stack_[depth_ - 1];
    switch (kPrecedence[incoming][top.precedence]) {
      case kPopEmit:
        if (top.precedence == kClassOpening) return kCompileOpenAtEnd;
        if (top.precedence == kClassEndMarker) return kCompileMisplaced;  // cannot happen by the table
        --depth_;
        Emit(top.token);
        continue;
      case kPopMatch:
        if (top.precedence == kClassEndMarker) {
          --depth_;
          *done = true;
          return kCompileOk;
        }
        --depth_;
        if (top.precedence == kClassOpening) {
          if (top.token != kTokenOpen) Emit(top.token);  // a function after its argument
          *consumed = true;
          return kCompileOk;
        }
        Emit(top.token);  // an operator of equal rank groups to the left
        continue;
      default:
        if (incoming == kClassClosing) return kCompileUnmatchedClose;
        if (!Push(token, incoming)) return kCompileTooDeep;
        return kCompileOk;
    }
  }
}

int32_t Compiler::Run(int32_t* errorPosition) {
  *errorPosition = 0;
  if (count_ <= 0) return kCompileEmpty;
  if (outputs_ && !Allocate()) return kCompileOutOfMemory;
  stack_[depth_++] = {0, kClassEndMarker};
  bool expectOperand = true;
  int32_t i = 0;
  for (;;) {
    *errorPosition = i;
    if (expectOperand) {
      const int32_t r = Operand(&i);
      if (r == -1) {
        expectOperand = false;
      } else if (r == -3) {
        return stack_[depth_ - 1].precedence == kClassOpening ? kCompileOpenAtEnd : kCompileOperandExpected;
      } else if (r != -2) {
        return r;
      }
      continue;
    }
    const bool atEnd = i >= count_;
    const CalcToken t = atEnd ? 0 : in_[i];
    int8_t incoming = kClassEndMarker;
    if (!atEnd) {
      if (t == kTokenClose) {
        incoming = kClassClosing;
      } else if (TokenClass(t) == kClassOperator && TokenIndex(t) <= kOpPower) {
        incoming = static_cast<int8_t>(TokenIndex(t));
      } else {
        return kCompileMisplaced;
      }
    }
    bool done = false, consumed = false;
    const int32_t r = Operator(incoming, t, &done, &consumed);
    if (r != kCompileOk) return r;
    if (done) return kCompileOk;
    ++i;
    expectOperand = !consumed;
  }
}

bool Compiler::Finish(CompiledExpression* compiled, HandleList* parents) {
  HandleList list = 0;
  for (int32_t k = 0; k < referencedCount_; ++k) {
    if (!ListAppendObject(&list, referenced_[k])) {
      ListFree(&list);
      return false;
    }
  }
  // Shrink the blocks to what they hold; an empty pool is no block.
  ExprToken* tokens = out_;
  EngineReallocT(&tokens, static_cast<size_t>(outCount_) * sizeof(ExprToken), false);
  double* pool = nullptr;
  if (poolCount_ > 0) {
    pool = pool_;
    EngineReallocT(&pool, static_cast<size_t>(poolCount_) * sizeof(double), false);
    pool_ = nullptr;
  }
  out_ = nullptr;
  *compiled = CompiledExpression{tokens, pool, outCount_, poolCount_, 0, 0, 0};
  *parents = list;
  return true;
}

}  // namespace

void FreeCompiledExpression(CompiledExpression* compiled) {
  EngineFree(compiled->tokens);
  EngineFree(compiled->constants);
  *compiled = CompiledExpression{};
}

bool CopyCompiledExpression(CompiledExpression* to, const CompiledExpression& from) {
  CompiledExpression copy = from;
  copy.tokens = nullptr;
  copy.constants = nullptr;
  if (from.tokenCount > 0) {
    copy.tokens = static_cast<ExprToken*>(EngineAlloc(static_cast<size_t>(from.tokenCount) * sizeof(ExprToken), 0));
    if (!copy.tokens) return (*to = CompiledExpression{}, false);
    std::memcpy(copy.tokens, from.tokens, static_cast<size_t>(from.tokenCount) * sizeof(ExprToken));
  }
  if (from.constantCount > 0) {
    copy.constants = static_cast<double*>(EngineAlloc(static_cast<size_t>(from.constantCount) * sizeof(double), 0));
    if (!copy.constants) {
      EngineFree(copy.tokens);
      return (*to = CompiledExpression{}, false);
    }
    std::memcpy(copy.constants, from.constants, static_cast<size_t>(from.constantCount) * sizeof(double));
  }
  *to = copy;
  return true;
}

bool ParseNumberTokens(const CalcToken* tokens, int32_t count, int32_t* length, ExprToken* tokenClass,
                       double* value, bool* named) {
  int32_t i = 0;
  bool negative = false;
  if (i < count && (tokens[i] == OperatorToken(kOpMinus) || tokens[i] == OperatorToken(kOpNegate))) {
    negative = true;
    ++i;
  }
  double v = 0, scale = 1;
  bool digits = false, point = false;
  *named = false;
  while (i < count) {
    const CalcToken t = tokens[i];
    if (IsDigitToken(t)) {
      if (point) {
        scale *= 0.1;
        v += t * scale;
      } else {
        v = v * 10 + t;
      }
      digits = true;
    } else if (t == kTokenPoint && !point) {
      point = true;
    } else {
      break;
    }
    ++i;
  }
  if (!digits) {
    if (point) return false;  // a lone point
    if (i < count && tokens[i] == kTokenPi) {
      v = kCalcPi;
    } else if (i < count && tokens[i] == kTokenE) {
      v = kCalcE;
    } else {
      return false;
    }
    *named = true;
    ++i;
  }
  ExprToken cls = kExprConstant;
  if (i < count && IsDistanceUnitToken(tokens[i])) {
    v = UnitToPixels(v, tokens[i] - kClassDistanceUnit);
    cls = kExprDistance;
    ++i;
  } else if (i < count && IsAngleUnitToken(tokens[i])) {
    v = AngleToRadians(v, tokens[i] == kClassAngleUnit ? kAngleRadians : kAngleDegrees);
    cls = kExprAngle;
    ++i;
  }
  if (negative && v != 0) v = -v;
  *length = i;
  *tokenClass = cls;
  *value = v;
  return true;
}

int32_t CompileCalculation(CalcDefinition* definition, HandleList candidates, SketchObject* firstParent,
                           CompiledExpression* compiled, HandleList* parents, int32_t* errorPosition) {
  int32_t unused = 0;
  if (!errorPosition) errorPosition = &unused;
  const bool outputs = compiled && parents;
  Compiler compiler(definition, candidates, firstParent, outputs);
  const int32_t result = compiler.Run(errorPosition);
  if (result != kCompileOk || !outputs) return result;
  if (!compiler.Finish(compiled, parents)) return kCompileOutOfMemory;
  *errorPosition = definition->count;
  if (definition->form == kFormPlain) AnalyseDimension(compiled, *parents, nullptr);
  return kCompileOk;
}

// --- Dimensions -----------------------------------------------------------------------

namespace {

bool HasDimension(const ValueDimension& d) { return d.angle != 0 || d.distance != 0; }

// Calls analysed inside calls: a function that reaches itself is invalid.
int32_t g_dimensionDepth = 0;
constexpr int32_t kMaxCallDepth = 64;

/* The dimension of a call of the function with an argument of the dimension. */
ValueDimension CallDimension(SketchObject* function, const ValueDimension& argument) {
  const CalculationKindData* data = KindDataOf<CalculationKindData>(function, kKindCalculation);
  if (!data || data->inCall || g_dimensionDepth >= kMaxCallDepth) return {0, 0, 1};
  auto* mutableData = const_cast<CalculationKindData*>(data);
  mutableData->inCall = 1;
  ++g_dimensionDepth;
  AnalyseDimension(&mutableData->compiled, function->parents, &argument);
  --g_dimensionDepth;
  mutableData->inCall = 0;
  return {data->compiled.angleExponent, data->compiled.distanceExponent, data->compiled.dimensionInvalid};
}

}  // namespace

ValueDimension DimensionOfValue(const SketchObject* object) {
  if (!object) return {0, 0, 0};
  if (object->kind == kKindMeasurement) {
    int32_t distance = 0, angle = 0, flag = 0;
    MeasurementUnits(object, &distance, &angle, &flag);
    return {angle, distance, flag};
  }
  if (const CalculationKindData* data = KindDataOf<CalculationKindData>(object, kKindCalculation)) {
    return {data->compiled.angleExponent, data->compiled.distanceExponent, data->compiled.dimensionInvalid};
  }
  return {0, 0, 0};
}

/*
** Walks the postfix list with one dimension per stack entry. A stack that
** would overflow or run empty (a damaged list) gives an invalid dimension.
*/
void AnalyseDimension(CompiledExpression* compiled, HandleList parents, const ValueDimension* argument) {
  ValueDimension stack[kExpressionStackSize];
  int32_t depth = 0;
  bool broken = false;
  const bool variableSlot = argument != nullptr;
  for (int32_t k = 0; k < compiled->tokenCount && !broken; ++k) {
    const ExprToken t = compiled->tokens[k];
    const int32_t index = t & kTokenIndexMask;
    ValueDimension d = {0, 0, 0};
    switch (t & 0xF000) {
      case kExprConstant:
        if (variableSlot && index == 0) d = *argument;
        break;
      case kExprAngle: d = {1, 0, 0}; break;
      case kExprDistance: d = {0, 1, 0}; break;
      case kExprValue: d = DimensionOfValue(ObjectAt(parents, static_cast<uint16_t>(index))); break;
      case kExprCall: {
        if (depth < 1) {
          broken = true;
          break;
        }
        const ValueDimension arg = stack[--depth];
        SketchObject* f = ObjectAt(parents, static_cast<uint16_t>(index));
        d = f ? CallDimension(f, arg) : ValueDimension{0, 0, 1};
        break;
      }
      case kExprFunction: {
        if (depth < 1) {
          broken = true;
          break;
        }
        const ValueDimension a = stack[--depth];
        switch (index) {
          case kFnSin: case kFnCos: case kFnTan: case kFnSgn: d = {0, 0, 0}; break;
          case kFnArcsin: case kFnArccos: case kFnArctan: d = {1, 0, 0}; break;
          case kFnSqrt:
            d = {a.angle / 2, a.distance / 2, a.invalid};
            if (a.angle % 2 != 0 || a.distance % 2 != 0) d.invalid = 1;
            break;
          case kFnLn: case kFnLog: d = {0, 0, a.invalid || HasDimension(a) ? 1 : 0}; break;
          default: d = a; break;  // abs, round, trunc, the derivative operator
        }
        break;
      }
      case kExprOperator: {
        if (index == kOpNegate) {
          if (depth < 1) broken = true;
          else d = stack[--depth];
          break;
        }
        if (depth < 2) {
          broken = true;
          break;
        }
        const ValueDimension r = stack[--depth];
        const ValueDimension l = stack[--depth];
        const int32_t invalid = l.invalid | r.invalid;
        switch (index) {
          case kOpPlus:
          case kOpMinus:
            d = {l.angle, l.distance, invalid | (l.angle != r.angle || l.distance != r.distance ? 1 : 0)};
            break;
          case kOpTimes: d = {l.angle + r.angle, l.distance + r.distance, invalid}; break;
          case kOpDivide: d = {l.angle - r.angle, l.distance - r.distance, invalid}; break;
          case kOpPower: {
            const ExprToken before = compiled->tokens[k - 1];
            const bool integerConstant =
                (before & 0xF000) == kExprConstant && !(variableSlot && (before & kTokenIndexMask) == 0) &&
                (before & kTokenIndexMask) < compiled->constantCount;
            double n = integerConstant ? compiled->constants[before & kTokenIndexMask] : 0.5;
            if (integerConstant && n == std::floor(n) && std::fabs(n) < 1073741823.0) {
              const int32_t m = static_cast<int32_t>(n);
              d = {l.angle * m, l.distance * m, invalid};
            } else {
              d = {0, 0, invalid | (HasDimension(l) || HasDimension(r) ? 1 : 0)};
            }
            break;
          }
          default: d = {0, 0, 1}; break;
        }
        break;
      }
      default: d = {0, 0, 1}; break;
    }
    if (broken) break;
    if (depth >= kExpressionStackSize) {
      broken = true;
      break;
    }
    stack[depth++] = d;
  }
  if (broken || depth != 1) {
    compiled->angleExponent = compiled->distanceExponent = 0;
    compiled->dimensionInvalid = 1;
    return;
  }
  compiled->angleExponent = stack[0].angle;
  compiled->distanceExponent = stack[0].distance;
  compiled->dimensionInvalid = stack[0].invalid ? 1 : 0;
}

void SetCalculationType(SketchObject* object) {
  const CalculationKindData* data = KindDataOf<CalculationKindData>(object, kKindCalculation);
  if (!data || data->form != kFormPlain) return;
  const bool parameter = object->type >= 62 && object->type <= 64;
  const CompiledExpression& c = data->compiled;
  int32_t type = parameter ? 62 : 46;
  if (!c.dimensionInvalid) {
    if (c.angleExponent == 1 && c.distanceExponent == 0) type = parameter ? 64 : 44;
    if (c.angleExponent == 0 && c.distanceExponent == 1) type = parameter ? 63 : 43;
    if (c.angleExponent == 0 && c.distanceExponent == 2 && !parameter) type = 45;
  }
  object->type = type;
}

bool IsParameterExpression(const CompiledExpression& c) {
  const ExprToken* t = c.tokens;
  int32_t n = c.tokenCount;
  if (!t || n < 1) return false;
  if (t[n - 1] == kExprOperator + kOpNegate) --n;  // optionally negated
  auto isConstant = [&](ExprToken token, bool plainOnly) {
    const ExprToken cls = token & 0xF000;
    const bool classOk = plainOnly ? cls == kExprConstant
                                   : cls == kExprConstant || cls == kExprAngle || cls == kExprDistance;
    return classOk && (token & kTokenIndexMask) < c.constantCount;
  };
  if (n == 1) return isConstant(t[0], false);
  return n == 5 && isConstant(t[0], false) && isConstant(t[1], true) && c.constants[t[1] & kTokenIndexMask] == 10 &&
         isConstant(t[2], true) && t[3] == kExprOperator + kOpPower && t[4] == kExprOperator + kOpTimes;
}

int32_t PlainCalculationType(const CompiledExpression& c) {
  if (IsParameterExpression(c)) {
    const ExprToken cls = c.tokens[0] & 0xF000;
    return cls == kExprDistance ? 63 : cls == kExprAngle ? 64 : 62;
  }
  if (!c.dimensionInvalid) {
    if (c.angleExponent == 1 && c.distanceExponent == 0) return 44;
    if (c.angleExponent == 0 && c.distanceExponent == 1) return 43;
    if (c.angleExponent == 0 && c.distanceExponent == 2) return 45;
  }
  return 46;
}

// --- Rewriting and writing back ------------------------------------------------------

bool MakeMultiplicationExplicit(CalcDefinition* definition) {
  // Count first, so that the block grows once or not at all.
  int32_t inserts = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < definition->count;) {
      const CalcToken t = definition->tokens[i];
      int32_t length = 0;
      ExprToken cls = 0;
      double value = 0;
      bool named = false;
      if ((IsDigitToken(t) || t == kTokenPoint) &&
          ParseNumberTokens(definition->tokens + i, definition->count - i, &length, &cls, &value, &named)) {
        i += length;
        if (!named && i < definition->count && IsOperandStart(definition->tokens[i])) {
          if (pass == 0) {
            ++inserts;
          } else {
            InsertCalcTokenAt(definition, i, OperatorToken(kOpTimes));  // room is reserved
            ++i;
          }
        }
      } else {
        ++i;
      }
    }
    if (pass == 0 && (inserts == 0 || !ReserveCalcTokens(definition, definition->count + inserts))) {
      return inserts == 0;
    }
  }
  return true;
}

bool TokensNeedSeparation(ExprToken inner, ExprToken outer, int32_t side) {
  if (outer == 0) return false;
  if (inner == 0) return true;
  if ((inner & 0xF000) != kExprOperator || (outer & 0xF000) != kExprOperator) return false;
  const int32_t i = inner & kTokenIndexMask, o = outer & kTokenIndexMask;
  if (i > kOpNegate || o > kOpNegate) return false;
  const int8_t a = kBindingStrength[i], b = kBindingStrength[o];
  if (a != b) return a < b;
  if (o == kOpNegate) return false;
  if (side == kRightOperand) return o == kOpMinus || o == kOpDivide;
  return o == kOpPower;
}

/* How many operands a postfix token takes. */
int32_t Arity(ExprToken t) {
  switch (t & 0xF000) {
    case kExprOperator: return (t & kTokenIndexMask) == kOpNegate ? 1 : 2;
    case kExprFunction:
    case kExprCall: return 1;
    default: return 0;
  }
}

int32_t OperandSpan(const ExprToken* tokens, int32_t last) {
  int32_t needed = 1;
  for (int32_t k = last; k >= 0; --k) {
    needed += Arity(tokens[k]) - 1;
    if (needed == 0) return k;
  }
  return 0;
}
