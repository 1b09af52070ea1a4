// Derivatives: the two templates, differentiating a function, the
// Derivative command and rebuilding derivatives after their functions
// changed.
#include "kinds/definitions/derivatives.h"

#include <iterator>

#include "core/base/engine_memory.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "core/services/progress_record.h"
#include "core/services/ui_dialogs.h"
#include "core/services/ui_views.h"
#include "kinds/definitions/calc_edits.h"
#include "kinds/definitions/infix_writer.h"
#include "kinds/rewrite/rewrite.h"
#include "kinds/values/calculations.h"

namespace {

constexpr ExprToken C(int i) { return static_cast<ExprToken>(kExprConstant + i); }
constexpr ExprToken Op(int n) { return static_cast<ExprToken>(kExprOperator + n); }
constexpr ExprToken kCallOfParent0 = kExprCall + 0;

// The exact template D(f(x)): rewritten.
constexpr ExprToken kExactTokens[] = {C(0), kCallOfParent0, kExprFunction + kFnDerivative};
constexpr double kExactConstants[] = {0};

// The approximate template (f(x + 0.005) - f(x - 0.005)) / 0.01: written out
// as it stands. The writer puts the right operand of plus first, so the sum
// holds 0.005 on the left to read x + 0.005.
constexpr ExprToken kApproximateTokens[] = {
    C(1), C(0), Op(kOpPlus),  kCallOfParent0, C(0), C(1), Op(kOpMinus), kCallOfParent0,
    Op(kOpMinus), C(2), Op(kOpDivide),
};
constexpr double kApproximateConstants[] = {0, 0.005, 0.01};

CompiledExpression Template(bool exact) {
  CompiledExpression c = {};
  c.tokens = const_cast<ExprToken*>(exact ? kExactTokens : kApproximateTokens);
  c.tokenCount = exact ? static_cast<int32_t>(std::size(kExactTokens)) : static_cast<int32_t>(std::size(kApproximateTokens));
  c.constants = const_cast<double*>(exact ? kExactConstants : kApproximateConstants);
  c.constantCount =
      exact ? static_cast<int32_t>(std::size(kExactConstants)) : static_cast<int32_t>(std::size(kApproximateConstants));
  return c;
}

// The Derivative command's state while its transaction runs.
struct DerivativeCommandState {
  HandleList functions;  // the selected functions, in selection order
  HandleList built;      // the new derivatives, to be rebuilt exactly
};

constexpr int16_t kUndoOneDerivative = 2 * kTypeDerivative - 2;  // string list 0 item 112
constexpr int16_t kUndoDerivatives = 2 * kTypeDerivative - 1;    // item 113

}  // namespace

int32_t DifferentiateFunction(CalcDefinition* definition, HandleList* parents, SketchObject* function, bool exact,
                              ProgressRecord* progress) {
  *parents = 0;
  const CalculationKindData* d = IsFunctionObject(function) ? CalculationDataOf(function) : nullptr;
  *definition = CalcDefinition{d ? d->form : kFormYOfX, 0, nullptr, 0};
  if (!d) return kAlertTooComplex;
  if (!ListAppendObject(parents, function)) return kAlertOutOfMemory;
  RewriteBuffer buffer;
  if (!LoadRewriteBuffer(&buffer, Template(exact), true)) {
    ListFree(parents);
    return kAlertOutOfMemory;
  }
  if (exact) {
    const int32_t r = ApplyRewriteRules(&buffer, parents, true, true, progress);
    if (r != 0) return r;  // the buffer and the list are freed
  }
  const bool written = WriteInfixTokens(buffer, definition, buffer.count - 1, 0);
  FreeRewriteBuffer(&buffer);
  if (!written) {
    FreeCalcDefinition(definition);
    ListFree(parents);
    return kAlertTooComplex;  // out of memory, too deep or a constant that cannot be written: too complex
  }
  return 0;
}

int32_t ExactDerivative(SketchObject* derivative, bool exact, ProgressRecord* progress) {
  SketchObject* function = FirstParent(derivative);
  if (!CalculationDataOf(derivative) || !IsFunctionObject(function)) return kAlertTooComplex;
  CalcDefinition definition = {};
  HandleList references = 0;
  const int32_t r = DifferentiateFunction(&definition, &references, function, exact, progress);
  if (r != 0) return r;
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  const int32_t compiledResult = CompileCalculation(&definition, references, function, &compiled, &parents, &at);
  ListFree(&references);
  if (compiledResult != kCompileOk) {
    // Too deep for the calculator to read back: the object keeps its definition.
    FreeCalcDefinition(&definition);
    return exact ? kAlertTooComplex : 0;
  }
  CalcEditRecord record = {derivative->handle, parents, definition.form, definition.count, definition.tokens,
                           compiled, exact ? kTypeExactDerivative : kTypeApproximateDerivative};
  auto* records = static_cast<CalcEditRecord*>(EngineAlloc(sizeof record, 0));
  if (!records) {
    ListFree(&parents);
    FreeCalcDefinition(&definition);
    FreeCompiledExpression(&compiled);
    return kAlertOutOfMemory;
  }
  *records = record;
  CalcEditBlock block = {1, records};
  const bool swapped = SwapFunctionEditRecords(&block, false, false);
  FreeFunctionEditRecords(&block);  // the replaced definition, or the new one when nothing was swapped
  return swapped ? 0 : kAlertOutOfMemory;
}

int32_t RebuildDerivatives(HandleList* list, bool withProgress) {
  ProgressRecord* progress = nullptr;
  if (withProgress) BeginProgress(kProgressDifferentiating, 0, 1, &progress);
  int32_t result = 0;
  while (ListCount(*list) > 0) {
    SketchObject* d = ObjectAt(*list, 0);
    if (d && InOrder(d)) {
      RefreshView(0);
      result = ExactDerivative(d, true, progress);
      if (result != 0) break;
    }
    ListRemove(*list, ListItemAt(*list, 0), true);
  }
  if (withProgress) {
    EndProgress(progress);
    if (result != 0) ShowEngineAlert(result == kAlertOutOfMemory ? kAlertTooComplex : result);
  }
  return result;
}

SketchObject* CreateDerivative(int32_t index, void* data, int32_t* status) {
  auto* state = static_cast<DerivativeCommandState*>(data);
  SketchObject* function = ObjectAt(state->functions, static_cast<uint16_t>(index));
  CalculationDefinition def = {};
  if (DifferentiateFunction(&def.definition, &def.parents, function, false, nullptr) != 0) return nullptr;
  HandleList parents = 0;
  if (!ListAppendObject(&parents, function)) {
    FreeCalculationDefinition(&def);
    return nullptr;
  }
  SketchObject* made = CreateObjectByCode(kCodeDerivative, &def, parents, 0, true, false, status);
  if (made && *status == kCreationNew && !ListAppendObject(&state->built, made)) {
    // Short of memory it stays approximate, which is a derivative still.
  }
  return made;
}

int32_t DerivativeCommand(uint32_t) {
  if (!CurrentPage()) return 0;
  DerivativeCommandState state = {};
  HandleList selection = 0;
  uint32_t count = 0;
  if (!SnapshotSelection(&count, &selection, 0)) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    SketchObject* o = ObjectAt(selection, static_cast<uint16_t>(i));
    if (IsFunctionObject(o) && !ListAppendObject(&state.functions, o)) {
      ListFree(&selection);
      ListFree(&state.functions);
      return 0;
    }
  }
  ListFree(&selection);
  const int32_t n = static_cast<int32_t>(ListCount(state.functions));
  SketchObject* last = nullptr;
  if (n > 0) {
    last = ConstructTransaction(true, false, n, CreateDerivative, nullptr, &state,
                                n > 1 ? kUndoDerivatives : kUndoOneDerivative);
  }
  if (last) RebuildDerivatives(&state.built, true);
  ListFree(&state.functions);
  ListFree(&state.built);
  return last ? 1 : 0;
}
