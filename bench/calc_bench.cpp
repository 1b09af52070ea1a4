// Evaluating a compiled calculation: a page recomputes each calculation
// once per frame of a drag, so the evaluator runs without allocating, on
// fixed stacks. The calculation is compiled once from 30 calculator tokens
// and evaluated 1 000 000 times per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/base/units.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/calc/calc_evaluate.h"

namespace {

// (1.5 + 2.25 * 3 - 4 / 8) ^ 2 - (7 - 5) * 3 + 9 / 2, as typed.
constexpr CalcToken kThirtyTokens[] = {
    11, 1, 10, 5, 0x1000, 2, 10, 2, 5, 0x1002, 3, 0x1001, 4, 0x1003, 8, 12, 0x1004, 2,
    0x1001, 11, 7, 0x1001, 5, 12, 0x1002, 3, 0x1000, 9, 0x1003, 2};
static_assert(sizeof(kThirtyTokens) / sizeof(kThirtyTokens[0]) == 30, "a 30-token calculation");

void BM_EvaluateCalculation(benchmark::State& state) {
  SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  CalcToken tokens[30];
  for (int i = 0; i < 30; ++i) tokens[i] = kThirtyTokens[i];
  CalcDefinition d = {kFormPlain, 30, tokens, 30};
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  if (CompileCalculation(&d, 0, nullptr, &compiled, &parents, &at) != kCompileOk) {
    state.SkipWithError("the calculation does not compile");
    return;
  }
  constexpr int64_t kEvaluations = 1000000;
  for (auto _ : state) {
    double sum = 0;
    for (int64_t i = 0; i < kEvaluations; ++i) {
      double v = 0;
      EvaluateCalculation(&compiled, ParentsOfList(0), &v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEvaluations);
  FreeCompiledExpression(&compiled);
}
BENCHMARK(BM_EvaluateCalculation)->Unit(benchmark::kMillisecond);

}  // namespace
