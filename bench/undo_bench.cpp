// Undo and redo of one deletion of many objects: groups of two free points,
// their segment and its midpoint, all deleted as one step. Time per object
// should stay flat from 1 000 to 50 000 objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/undo/undo.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_constructions.h"
#include "tests/support/test_page.h"
#include "tests/support/undo_steps.h"

namespace {

void BM_UndoRedoDeletion(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  RecordingUi ui;
  SetPrefsDefaults(&g_prefs);
  TestConstructions constructions;
  TestPage page;
  std::vector<SketchObject*> points;
  for (int g = 0; g < objects / 4; ++g) {
    SketchObject* a = FreePoint(g, 0);
    SketchObject* b = FreePoint(g, 10);
    Construct(kCodeMidpoint, {Construct(kCodeSegment, {a, b})});
    points.push_back(a);
    points.push_back(b);
  }
  if (DeleteWithUndo(points) != kResultOk) state.SkipWithError("the deletion could not be recorded");
  for (auto _ : state) {
    ReplayUndoRecord(1);
    ReplayUndoRecord(0);
    ui.ClearCalls();
  }
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_UndoRedoDeletion)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
