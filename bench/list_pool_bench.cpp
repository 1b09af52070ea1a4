// List pool: append, alloc/free churn, compaction and item access at page
// sizes of 1 000 to 50 000 objects. Time per object should stay flat as the
// page grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"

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

// Lists of mixed sizes freed in a random order and made again with other
// sizes: first fit has to search past blocks that are too small, and freeing
// has to find neighbours anywhere in the pool.
void BM_FreeAndReallocateMixed(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  CurrentPool pool;
  std::vector<HandleList> lists(static_cast<size_t>(objects), 0);
  for (size_t i = 0; i < lists.size(); ++i) ListAlloc(2 + i * 7 % 30, 0, &lists[i]);
  std::vector<size_t> order(lists.size() / 2);
  std::iota(order.begin(), order.end(), size_t{0});
  for (size_t& i : order) i *= 2;
  std::shuffle(order.begin(), order.end(), std::mt19937(1));
  uint32_t round = 0;
  for (auto _ : state) {
    for (size_t i : order) ListFree(&lists[i]);
    for (size_t i : order) ListAlloc(2 + (i * 13 + round) % 40, 0, &lists[i]);
    ++round;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(order.size()));
}
BENCHMARK(BM_FreeAndReallocateMixed)->Arg(1000)->Arg(10000)->Arg(50000);

// Lists made with room to spare, then one compaction that trims them all.
void BM_CompactListPool(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CurrentPool pool;
    std::vector<HandleList> lists(static_cast<size_t>(objects), 0);
    for (auto& h : lists) ListAlloc(24, 9, &h);
    CompactListPool(kCompactMargin);
    benchmark::DoNotOptimize(lists.data());
  }
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_CompactListPool)->Arg(1000)->Arg(10000)->Arg(50000);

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
