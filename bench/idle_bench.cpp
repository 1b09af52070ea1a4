// One idle pass over a queue of 50 tasks, the load of a busy document: a
// few page ticks at priority 0 and the refresh, check and scan tasks below.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/base/idle_tasks.h"

namespace {

int32_t KeepQueued(IdleTask*, int32_t) { return 1; }

void BM_IdlePassFiftyTasks(benchmark::State& state) {
  std::vector<IdleTask> tasks(50);
  const int32_t priorities[] = {0, 0, 0, 0, 0, 20, 10, 10, 5, 2};
  for (size_t i = 0; i < tasks.size(); ++i) AddIdleTask(&tasks[i], KeepQueued, priorities[i % 10]);
  for (auto _ : state) benchmark::DoNotOptimize(IdleTick());
  for (IdleTask& t : tasks) RemoveIdleTask(&t);
}
BENCHMARK(BM_IdlePassFiftyTasks);

}  // namespace
