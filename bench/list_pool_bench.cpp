// List pool: append, alloc/free churn and item access at page sizes of
// 1 000 to 50 000 objects. Time per object should stay flat as the page grows.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/engine_memory.h"
#include "core/list_pool.h"

namespace {

struct CurrentPool {
  CurrentPool() {
    NewListPool(&pool, kDefaultPoolWords);
    SetCurrentListPool(pool);
  }
  ~CurrentPool() { FreeCurrentListPool(); }
  ListPool* pool = nullptr;
};

// Per object: a parents list of 2, a children list of 3 and a value block of 2.
void BM_BuildObjectLists(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CurrentPool pool;
    std::vector<HandleList> lists(static_cast<size_t>(objects) * 3, 0);
    for (int i = 0; i < objects; ++i) {
      for (uint32_t k = 0; k < 2; ++k) ListAppend(&lists[3 * i], k + 1);
      for (uint32_t k = 0; k < 3; ++k) ListAppend(&lists[3 * i + 1], k + 1);
      for (uint32_t k = 0; k < 2; ++k) ListAppend(&lists[3 * i + 2], k + 1);
    }
    benchmark::DoNotOptimize(lists.data());
  }
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_BuildObjectLists)->Arg(1000)->Arg(10000)->Arg(50000);

// Free every other list, then allocate them again: fragmentation and merging.
void BM_FreeAndReallocate(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  CurrentPool pool;
  std::vector<HandleList> lists(static_cast<size_t>(objects), 0);
  for (auto& h : lists) ListAlloc(4, 4, &h);
  for (auto _ : state) {
    for (size_t i = 0; i < lists.size(); i += 2) ListFree(&lists[i]);
    for (size_t i = 0; i < lists.size(); i += 2) ListAlloc(4, 4, &lists[i]);
  }
  state.SetItemsProcessed(state.iterations() * objects / 2);
}
BENCHMARK(BM_FreeAndReallocate)->Arg(1000)->Arg(10000)->Arg(50000);

void BM_ListItemAt(benchmark::State& state) {
  CurrentPool pool;
  HandleList h = 0;
  for (uint32_t i = 0; i < 1000; ++i) ListAppend(&h, i);
  uint64_t sum = 0;
  for (auto _ : state) {
    for (uint16_t i = 0; i < 1000; ++i) sum += ListItemAt(h, i);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ListItemAt);

}  // namespace
