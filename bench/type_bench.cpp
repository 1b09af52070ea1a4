// Type tests and type names: called for every selected object by the
// command-state refresh.
#include <benchmark/benchmark.h>

#include "core/model/type_hierarchy.h"

namespace {

void BM_TypeIsA(benchmark::State& state) {
  int hits = 0;
  for (auto _ : state) {
    for (int32_t a = 0; a < kTypeCount; ++a) {
      for (int32_t b = 0; b < kTypeCount; ++b) hits += TypeIsA(a, b);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kTypeCount * kTypeCount);
}
BENCHMARK(BM_TypeIsA);

void BM_TypeNameCycling(benchmark::State& state) {
  InitTypeNames();
  char buffer[256];
  int32_t t = 1;
  for (auto _ : state) {
    TypeName(t, false, 1, buffer, sizeof buffer);
    t = t % 74 + 1;
  }
  benchmark::DoNotOptimize(buffer);
}
BENCHMARK(BM_TypeNameCycling);

}  // namespace
