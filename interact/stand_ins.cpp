/*
 * Reads and changes parameters, the calculations of types 62 to 64. Limits pass directly between
 * the caller and the settings in the calculation's data, and are brought into order on the way in.
 * A new value takes a longer path: it is written out as calculation tokens, compiled and then
 * recomputed, so the number shown comes from evaluating a definition. Stepping joins the two,
 * taking the key step from the settings and sending the current value plus or minus that step
 * through the setter.
 */
#include "interact/targets/stand_ins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/values/calculations.h"

namespace {

// The three types must stay consecutive, because IsParameter tests them as a range.
constexpr int32_t kTypeFirstParameter = 62;
constexpr int32_t kTypeDistanceParameter = 63;
constexpr int32_t kTypeAngleParameter = 64;
constexpr uint16_t kSettingsDirectionMask = 3;  // bits 0-1: the direction
constexpr uint16_t kSettingsDiscrete = 4;       // bit 2: changes in steps

}  // namespace

bool IsParameter(const SketchObject* object) {
  return object && object->kind == kKindCalculation && object->type >= kTypeFirstParameter &&
         object->type <= kTypeAngleParameter && CalculationDataOf(object);
}

// Each output pointer may be null, so a caller asks only for what it needs; on false none of them
// is written.
bool GetParameterLimits(SketchObject* parameter, double* low, double* high, double* amount, double* seconds,
                        double* keyStep, int32_t* continuous, int32_t* direction, int32_t) {
  if (!IsParameter(parameter)) return false;
  const ParameterSettings& s = CalculationDataOf(parameter)->settings;
  if (low) *low = s.rangeStart;
  if (high) *high = s.rangeEnd;
  if (amount) *amount = s.speed;
  if (seconds) *seconds = s.period;
  if (keyStep) *keyStep = s.increment;
  if (continuous) *continuous = (s.flags & kSettingsDiscrete) ? 0 : 1;
  if (direction) *direction = s.flags & kSettingsDirectionMask;
  return true;
}

bool ValidateParameterLimits(SketchObject* parameter, double start, double end, double speed, double seconds,
                             double keyStep, int32_t continuous, int32_t direction) {
  if (!IsParameter(parameter)) return false;
  auto finite = [](double v, double otherwise) { return std::isfinite(v) ? v : otherwise; };
  start = finite(start, 0);
  // The fallback depends on the start already being finite: a start of 3 with an infinite end
  // gives 3 to 4.
  end = finite(end, start + 1);
  if (start > end) std::swap(start, end);
  // An empty range is widened downwards by one: 5 to 5 becomes 4 to 5.
  if (start == end) start = end - 1;
  start = std::max(start, -1e6);
  end = std::min(end, 1e6);
  speed = finite(speed, 1);
  // A negative speed is turned into its size with directions 0 and 1 exchanged, so -3 in direction
  // 0 is stored as 3 in direction 1. Directions 2 and 3 keep their value.
  if (speed < 0) {
    speed = -speed;
    if (direction == 0 || direction == 1) direction ^= 1;
  }
  if (speed == 0) speed = 1;
  speed = std::min(speed, 500000.0);
  seconds = std::clamp(finite(seconds, 1), 0.001, 3600.0);
  keyStep = finite(keyStep, 1);
  if (keyStep == 0) keyStep = 1;
  ParameterSettings& s = CalculationDataOf(parameter)->settings;
  s.rangeStart = start;
  s.rangeEnd = end;
  s.speed = speed;
  s.period = seconds;
  s.increment = std::fabs(keyStep);
  // The discrete bit is the inverse of the continuous argument: continuous 0 with direction 2
  // gives 4 | 2 = 6.
  s.flags = static_cast<uint16_t>((continuous ? 0 : kSettingsDiscrete) | (direction & kSettingsDirectionMask));
  return true;
}

double GetParameterValue(const SketchObject* parameter) {
  const CalculationKindData* d = IsParameter(parameter) ? CalculationDataOf(parameter) : nullptr;
  return d && d->value.valueDefined ? d->value.value : 0;
}

bool SetParameterValue(SketchObject* parameter, double value, int32_t) {
  if (!IsParameter(parameter) || !std::isfinite(value)) return false;
  char digits[64];
  // Ten decimals are printed and the zeros at the end cut: 2.5 leaves "2.5", and 3 leaves "3." and
  // then "3". The point stops the cutting, so 100 keeps its own zeros. A number too long for the
  // buffer is refused.
  int n = std::snprintf(digits, sizeof digits, "%.10f", std::fabs(value));
  if (n <= 0 || n >= static_cast<int>(sizeof digits)) return false;
  while (n > 1 && digits[n - 1] == '0') --n;
  if (digits[n - 1] == '.') --n;
  CalculationDefinition def = {};
  def.definition.form = kFormPlain;
  // The two extra places are for the minus sign and one unit token.
  if (!ReserveCalcTokens(&def.definition, n + 2)) return false;
  CalcToken* t = def.definition.tokens;
  int32_t count = 0;
  if (value < 0) t[count++] = OperatorToken(kOpNegate);
  for (int i = 0; i < n; ++i) t[count++] = digits[i] == '.' ? CalcToken{kTokenPoint} : static_cast<CalcToken>(digits[i] - '0');
  PageUnits units = CurrentPageUnits();
  if (parameter->type == kTypeAngleParameter) t[count++] = static_cast<CalcToken>(kClassAngleUnit + units.angleUnit);
  if (parameter->type == kTypeDistanceParameter) {
    t[count++] = static_cast<CalcToken>(kClassDistanceUnit + units.distanceUnit);
  }
  def.definition.count = count;
  CalculationKindData* d = CalculationDataOf(parameter);
  if (d->form == kFormPlain && ListCount(parameter->parents) == 0) {
    // The new number replaces the definition in place, so the shown text keeps
    // its value slot and only the number in it is formatted again.
    CompiledExpression compiled = {};
    HandleList parents = 0;
    int32_t at = 0;
    // Compiling comes before the old tokens are freed, so a failure leaves the parameter as it
    // was.
    if (CompileCalculation(&def.definition, 0, nullptr, &compiled, &parents, &at) != kCompileOk) {
      EngineFree(def.definition.tokens);
      return false;
    }
    ListFree(&parents);
    EngineFree(d->tokens);
    FreeCompiledExpression(&d->compiled);
    d->tokens = def.definition.tokens;
    d->tokenCount = def.definition.count;
    d->compiled = compiled;
    // Cached results belong to the replaced expression.
    d->cache = {};
  } else {
    // The init receives a whole definition, so the present settings go in with the new number.
    def.settings = d->settings;
    const ObjectKind* kind = GetObjectKind(kKindCalculation);
    if (!kind || !kind->initData || !kind->initData(parameter, &def)) return false;
  }
  RecomputeObject(parameter, nullptr, true);
  return true;
}

bool StepSelectedParameters(int32_t up) {
  bool changed = false;
  Sketch* page = CurrentPage();
  for (SketchObject* o = page ? page->selectionHead : nullptr; o && !IsNotLinked(o); o = o->selectionLink) {
    double step = 0;
    if (!GetParameterLimits(o, nullptr, nullptr, nullptr, nullptr, &step, nullptr, nullptr, 0)) continue;
    // An undefined value counts as 0 here, so stepping up by 0.5 gives 0.5.
    changed |= SetParameterValue(o, GetParameterValue(o) + (up ? step : -step), 1);
  }
  return changed;
}
