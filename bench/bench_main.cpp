// The main of the benchmarks: the core's layer hooks are filled as at the
// program's start-up (so creating an object gives it its label, as in the
// program), then the benchmarks run.
#include <benchmark/benchmark.h>

#include "tests/support/engine_layers.h"

int main(int argc, char** argv) {
  InstallEngineLayerHooks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
