// Objects: recomputing a chain of dependents after its free point moved,
// creating objects, and collecting dependents, reported per object. A chain
// of 1 000 to 50 000 objects should cost the same per object; collecting the
// few dependents of a point should not depend on the size of the page.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/dependent_chain.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "kinds/geometry/points.h"
#include "tests/support/test_constructions.h"
#include "tests/support/test_page.h"

namespace {

// The factory preferences, which a page copies when it is made.
struct FactoryPrefs {
  FactoryPrefs() { SetPrefsDefaults(&g_prefs); }
};

// A page with a free point and a chain of reflections of it in two mirrors
// taken in turn (each image depends on the one before).
struct ChainPage {
  explicit ChainPage(int length) {
    SketchObject* mirrors[2] = {Construct(kCodeSegment, {FreePoint(0, -1000), FreePoint(0, 1000)}),
                                Construct(kCodeSegment, {FreePoint(-1000, 7), FreePoint(1000, 3)})};
    start = FreePoint(10, 20);
    SketchObject* last = start;
    for (int i = 0; i < length; ++i) last = Construct(kCodeReflect, {last, mirrors[i & 1]});
  }
  FactoryPrefs prefs;
  TestConstructions constructions;
  TestPage page;
  SketchObject* start = nullptr;
};

void BM_RecomputeChainAfterADrag(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  ChainPage chain(length);
  double x = 10;
  for (auto _ : state) {
    x += 1;
    MoveAndRecompute(chain.start, x, 20);
  }
  state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_RecomputeChainAfterADrag)->Arg(1000)->Arg(10000)->Arg(50000);

void BM_CollectDependents(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  ChainPage chain(length);
  for (auto _ : state) {
    SketchObject* head = chain.start;
    benchmark::DoNotOptimize(CollectDependents(&head, true));
  }
  state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_CollectDependents)->Arg(1000)->Arg(10000)->Arg(50000);

// The three dependents of the first point of a page of n objects.
void BM_CollectFewDependentsOnALargePage(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  ChainPage chain(0);
  SketchObject* a = chain.start;
  SketchObject* b = FreePoint(5, 5);
  Construct(kCodeMidpoint, {Construct(kCodeSegment, {a, b})});
  for (int i = 0; i < objects; ++i) FreePoint(i, i);
  for (auto _ : state) {
    SketchObject* head = a;
    benchmark::DoNotOptimize(CollectDependents(&head, true));
  }
}
BENCHMARK(BM_CollectFewDependentsOnALargePage)->Arg(1000)->Arg(10000)->Arg(50000);

// Free points and segments between consecutive ones, each a new object.
void BM_CreateObjects(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  FactoryPrefs prefs;
  TestConstructions constructions;
  std::optional<TestPage> page;
  for (auto _ : state) {
    state.PauseTiming();
    page.emplace();
    state.ResumeTiming();
    SketchObject* previous = FreePoint(0, 0);
    for (int i = 1; i < objects; i += 2) {
      SketchObject* p = FreePoint(i, i % 97);
      Construct(kCodeSegment, {previous, p});
      previous = p;
    }
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_CreateObjects)->Arg(1000)->Arg(10000)->Arg(50000);

// Disposing of a page of n objects.
void BM_DisposePage(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  FactoryPrefs prefs;
  TestConstructions constructions;
  std::optional<TestPage> page;
  for (auto _ : state) {
    state.PauseTiming();
    page.emplace();
    SketchObject* hub = FreePoint(0, 0);
    for (int i = 1; i < objects; i += 2) Construct(kCodeSegment, {hub, FreePoint(i, i % 97)});
    state.ResumeTiming();
    page.reset();
  }
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_DisposePage)->Arg(1000)->Arg(10000)->Arg(50000);

}  // namespace
