// Dragging through the motion manager, as the pointer drags: the plan and
// the drag start made once, then one tick per frame (the target stored, the
// dragged point moved from its start state, the moving objects recomputed in
// construction order and their areas invalidated). The point's dependents
// are a chain (each depends on the one before: a segment from the previous
// midpoint to an anchor and its midpoint, over and over) or a fan (segments
// from the point to anchors). Besides the per-frame cost, the cost of
// planning, and a tick on pages of 1 000 and 50 000 objects whose dragged
// point has 100 dependents: objects a drag does not touch cost nothing per
// frame; and the ticks again with the caches flushed before each, as the
// running program's frames come after the pointer's pause.
// bench/drag_recompute_bench.cpp is the same drag without the motion
// manager, collecting and invalidating again on every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench/cold_caches.h"
#include "bench/drag_start.h"
#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "tests/support/installed_kinds.h"
#include "tests/support/sketch_harness.h"

namespace {

enum Shape { kChain, kFan };

class MotionPage {
 public:
  /*
  ** A page with the dragged point and `dependents` objects depending on it
  ** in the shape, plus `others` free points nobody drags.
  */
  MotionPage(Shape shape, int dependents, int others) {
    SetPrefsDefaults(&g_prefs);
    page_ = NewSketch(0, nullptr);
    if (!page_) std::abort();
    SetCurrentPage(page_);
    page_->window = {0, 0, 800, 600};
    ActivateCurrentPage();
    drag_ = FreePoint(0, 0);
    SketchObject* last = drag_;
    for (int i = 0; i < dependents; ++i) {
      double a = i * 0.001;
      SketchObject* anchor = FreePoint(400 * std::cos(a), 400 * std::sin(a));
      if (shape == kFan) {
        Build(kCodeSegment, {drag_, anchor});
        continue;
      }
      SketchObject* segment = Build(kCodeSegment, {last, anchor});
      if (++i < dependents) last = Build(kCodeMidpoint, {segment});
    }
    for (int i = 0; i < others; ++i) FreePoint(i % 800, i / 800);
  }
  ~MotionPage() {
    if (CurrentDragMove().dragging) EndDragMove();
    DisposeSketch(page_);
    SetCurrentPage(nullptr);
    ActivateCurrentPage();
  }

  /* The plan of a drag of the point; the moved list is freed at once, as the pointer does. */
  DragPlanEntry* Plan() { return PlanTranslateDrag(drag_); }
  void BeginDrag() {
    BeginTranslateDrag(drag_, {0, 0});
    Tick(1, 1);  // the first frame builds the moving set
  }
  void Tick(int16_t x, int16_t y) {
    StoreDragTarget({x, y});
    RunMotionFrame();
  }
  int32_t Moving() const {
    int32_t n = 0;
    for (SketchObject* o = page_->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) ++n;
    return n;
  }

 private:
  static SketchObject* FreePoint(double x, double y) { return Made(MakeFreePoint(x, y)); }
  static SketchObject* Build(int32_t code, std::initializer_list<SketchObject*> parents) {
    return Made(MakeObject(code, parents));
  }
  static SketchObject* Made(SketchObject* o) {
    if (!o) std::abort();
    return o;
  }

  InstalledKinds kinds_;
  Sketch* page_ = nullptr;
  SketchObject* drag_ = nullptr;
};

/* Ticks of a drag begun on the page, the target wandering; the counter gives the moving objects. */
void RunTicks(benchmark::State& state, MotionPage& page) {
  page.BeginDrag();
  int16_t t = 0;
  for (auto _ : state) {
    ++t;
    page.Tick(static_cast<int16_t>(t % 97), static_cast<int16_t>(t % 89));
  }
  state.counters["moving"] = page.Moving();
}

/* The time per moving object, as a counter. */
void CountPerObject(benchmark::State& state, const MotionPage& page) {
  state.counters["per_object"] =
      benchmark::Counter(page.Moving(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void DragTick(benchmark::State& state, Shape shape) {
  MotionPage page(shape, static_cast<int>(state.range(0)), 0);
  RunTicks(state, page);
  CountPerObject(state, page);
}

void PlanOnly(benchmark::State& state, Shape shape) {
  MotionPage page(shape, static_cast<int>(state.range(0)), 0);
  for (auto _ : state) {
    DragPlanEntry* plan = page.Plan();
    benchmark::DoNotOptimize(plan);
    EngineFree(plan);
  }
}

void BM_DragTickChain(benchmark::State& state) { DragTick(state, kChain); }
void BM_DragTickFan(benchmark::State& state) { DragTick(state, kFan); }
void BM_PlanDragChain(benchmark::State& state) { PlanOnly(state, kChain); }
void BM_PlanDragFan(benchmark::State& state) { PlanOnly(state, kFan); }
BENCHMARK(BM_DragTickChain)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragTickFan)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanDragChain)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanDragFan)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

/* The whole start of a drag: plan, start states, undo step and the first frame's moving set. */
void BM_BeginDragFan(benchmark::State& state) {
  MotionPage page(kFan, static_cast<int>(state.range(0)), 0);
  for (auto _ : state) {
    page.BeginDrag();
    EndDragMove();
  }
}
BENCHMARK(BM_BeginDragFan)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

/* A tick whose point has 100 dependents (segments to 100 anchors), on a page of that many objects in all. */
void BM_DragTickOnLargePage(benchmark::State& state) {
  MotionPage page(kFan, 100, static_cast<int>(state.range(0)) - 201);
  RunTicks(state, page);
}
BENCHMARK(BM_DragTickOnLargePage)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

/*
** Ticks as the running program makes them, one every 20 ms with other work
** between: before each tick (outside the timing) a buffer larger than the
** processor's last cache is written over, so that the moving records, their
** parents and the handle slots come from memory, as in a frame after the
** pointer's pause. The counter gives the cost per moving object.
*/
void DragTickCold(benchmark::State& state, Shape shape) {
  MotionPage page(shape, static_cast<int>(state.range(0)), 0);
  ColdCaches cold;
  page.BeginDrag();
  int16_t t = 0;
  for (auto _ : state) {
    cold.Evict(state);
    ++t;
    page.Tick(static_cast<int16_t>(t % 97), static_cast<int16_t>(t % 89));
  }
  CountPerObject(state, page);
}
void BM_DragTickFanCold(benchmark::State& state) { DragTickCold(state, kFan); }
void BM_DragTickChainCold(benchmark::State& state) { DragTickCold(state, kChain); }
BENCHMARK(BM_DragTickFanCold)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragTickChainCold)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
