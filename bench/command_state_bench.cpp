// The menus' state after a selection change: refreshing command-state
// groups 1, 7 and 8 (the selection summary rebuilt for each, then every
// program of their rows) with 1 and with 10 000 objects selected, on pages of
// 1 000 and 50 000 objects: it costs what is selected, not the page. And two
// commands over the whole page: Select All points, and Show All Hidden.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/model/construction_codes.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/undo/undo.h"
#include "interact/commands/engine_commands.h"
#include "tests/support/sketch_harness.h"

namespace {

// A page of `objects` objects: free points, every tenth one joined to the
// one before by a segment; a menu entry bound to every command row.
class CommandPage {
 public:
  explicit CommandPage(int objects) {
    SketchObject* previous = nullptr;
    for (int i = 0; i < objects; ++i) {
      SketchObject* p = harness_.Point(i % 700 + 10, (i / 700) % 500 + 10);
      points_.push_back(p);
      if (i % 10 == 9 && previous && ++i < objects) harness_.Build(kCodeSegment, {previous, p});
      previous = p;
    }
    if (!ReserveMenuEntries(kCommandRowCount)) std::abort();
    for (int32_t row = 0; row < kCommandRowCount; ++row) {
      MenuItemSpec item{static_cast<uint32_t>(row), nullptr, row};
      AddMenuEntry(&item, row);
    }
    FlushCommandState();
  }
  ~CommandPage() { FreeMenuEntries(); }
  void Select(int count) {
    DeselectAll();
    for (int i = 0; i < count && i < static_cast<int>(points_.size()); ++i) SelectObject(points_[i]);
    FlushCommandState();
  }
  SketchHarness& harness() { return harness_; }

 private:
  SketchHarness harness_;
  std::vector<SketchObject*> points_;
};

void BM_RefreshSelectionGroups(benchmark::State& state) {
  CommandPage page(static_cast<int>(state.range(1)));
  page.Select(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MarkCommandStateStale(1);
    MarkCommandStateStale(7);
    MarkCommandStateStale(8);
    FlushCommandState();
  }
  state.counters["selected"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RefreshSelectionGroups)
    ->Args({1, 1000})
    ->Args({1, 50000})
    ->Args({1000, 50000})
    ->Args({10000, 50000})
    ->Unit(benchmark::kMicrosecond);

void BM_SelectAllPoints(benchmark::State& state) {
  CommandPage page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    DeselectAll();
    state.ResumeTiming();
    benchmark::DoNotOptimize(SelectAllOfType(4));
  }
}
BENCHMARK(BM_SelectAllPoints)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ShowAllHidden(benchmark::State& state) {
  CommandPage page(static_cast<int>(state.range(0)));
  Sketch* sketch = page.harness().page();
  for (SketchObject* o = sketch->firstObject; o; o = o->orderNext) SetObjectHidden(o, kHiddenByUser, false);
  for (auto _ : state) {
    if (!ShowAllHiddenCommand(0)) std::abort();
    state.PauseTiming();
    ReplayUndoRecord(1);  // hidden again for the next round
    DeselectAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowAllHidden)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
