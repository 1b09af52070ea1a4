// The interaction's per-frame and per-command costs: one motion frame of an
// animate button over points on circles, and of parameter controllers each
// driving a point (through a circle of that radius), for 1 000 to 5 000
// controllers; merging two points and splitting one from its parents (each
// with its undo) on pages of 10 000 and 50 000 objects, the merge's slide
// on the harness's clock, which waits no real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/undo/undo.h"
#include "interact/buttons/buttons.h"
#include "interact/editing/split_merge.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/targets/action_buttons.h"
#include "kinds/values/measurements.h"
#include "tests/support/document_scenes.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/test_constructions.h"

namespace {

/* An animate button over `n` points, each on a circle of its own. */
void BM_AnimateButtonFrame(benchmark::State& state) {
  SketchHarness s;
  const int n = static_cast<int>(state.range(0));
  HandleList targets = 0;
  for (int i = 0; i < n; ++i) {
    double x = 50 + (i % 40) * 18, y = 50 + (i / 40) % 30 * 18;
    SketchObject* circle = s.Build(kCodeCircleByPoint, {s.Point(x, y), s.Point(x + 8, y)});
    ListAppendObject(&targets, s.Build(kCodePointOnPath, {circle}, {1, 0}));
  }
  SketchObject* button = CreateActionButton(kButtonAnimate, targets, 0, 0, 0);
  if (!button || PressActionButton(button) != kResultOk) std::abort();
  RunMotionFrame();  // the moving set is built once
  for (auto _ : state) benchmark::DoNotOptimize(RunMotionFrame());
  state.SetComplexityN(n);
}
BENCHMARK(BM_AnimateButtonFrame)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

/*
** `n` parameter controllers, each parameter the radius of a circle with a
** point on it; the parameters named by their definitions (the template), or
** by their labels as the New Parameter command makes them.
*/
void ParameterControllersFrame(benchmark::State& state, bool labelled) {
  SketchHarness s;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    SketchObject* radius = MakeParameter(20, 10, 30, 2, 1, 2, 63);
    if (labelled) SetValueNameLabel(radius);
    SketchObject* circle = s.Build(kCodeCircleByRadius, {s.Point(100 + i % 600, 100 + i / 600), radius});
    s.Build(kCodePointOnPath, {circle}, {1, 0});
    int32_t isNew = 0;
    if (StartMotionController(NewMotionController(radius, nullptr, kMotionParameter, 0, 1, nullptr), nullptr,
                              &isNew) != 0) {
      std::abort();
    }
  }
  RunMotionFrame();
  for (auto _ : state) benchmark::DoNotOptimize(RunMotionFrame());
  state.SetComplexityN(n);
}
void BM_ParameterControllersFrame(benchmark::State& state) { ParameterControllersFrame(state, false); }
void BM_LabelledParameterControllersFrame(benchmark::State& state) { ParameterControllersFrame(state, true); }
BENCHMARK(BM_ParameterControllersFrame)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelledParameterControllersFrame)
    ->Arg(1000)
    ->Arg(5000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

/* Merging two neighbouring points of a large page's chain (and taking it back). */
void BM_MergePoints(benchmark::State& state) {
  SketchHarness s;
  SketchObject* p = s.Point(5, 5);
  SketchObject* q = s.Point(50, 5);
  for (int i = 0; i < 4; ++i) {
    s.Build(kCodeMidpoint, {s.Build(kCodeSegment, {p, s.Point(5 + 10 * i, 80)})});
    s.Build(kCodeSegment, {q, s.Point(50 + 10 * i, 90)});
  }
  BuildLargePage(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    DeselectAll();
    SelectObject(q);
    SelectObject(p);
    const int32_t depth = s.UndoDepth();
    MergeCommand(0);
    if (s.UndoDepth() != depth + 1) std::abort();  // the merge must be done, not refused
    UndoCommand(0);
  }
}
BENCHMARK(BM_MergePoints)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

/* Splitting a point on a segment from it (and taking it back) on a large page. */
void BM_SplitFromParents(benchmark::State& state) {
  SketchHarness s;
  SketchObject* segment = s.Build(kCodeSegment, {s.Point(5, 5), s.Point(200, 5)});
  SketchObject* on = s.Build(kCodePointOnPath, {segment}, {0.5});
  for (int i = 0; i < 4; ++i) s.Build(kCodeSegment, {on, s.Point(10 * i, 80)});
  BuildLargePage(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    DeselectAll();
    SelectObject(on);
    const int32_t depth = s.UndoDepth();
    SplitCommand(1);
    if (s.UndoDepth() != depth + 1) std::abort();  // the split must be done, not refused
    UndoCommand(0);
  }
}
BENCHMARK(BM_SplitFromParents)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
