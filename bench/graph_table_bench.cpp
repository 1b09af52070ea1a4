// Coordinate systems and tables: a drag frame of a point whose five
// segments' lengths a table tabulates, with 20 and with 2 000 entries (the
// whole frame, and the table's own compute and layout alone); the table as
// clipboard text and Plot Table Data over 2 000 entries of 5 columns; a
// table given 200 to 8 000 entries one at a time (and the same two with the
// text colour's fade answered, not recorded by the recording UI); and
// snapping to and hitting the grid of each form.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/dependent_chain.h"
#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"
#include "kinds/coords/grid_geometry.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/geometry/points.h"
#include "kinds/install_kinds.h"
#include "kinds/tables/table_commands.h"
#include "kinds/tables/table_layout.h"
#include "kinds/tables/tables.h"
#include "tests/support/fixed_text_port.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sketch_harness.h"
#include "text/drawing/text_drawing.h"
#include "text/markup/leaf_nodes.h"

namespace {

constexpr int kValues = 5;

// A page of a dragged point, five segments from it, their lengths and a table of the lengths.
class TablePage {
 public:
  /*
  ** recordFades false answers the text colour's fade as the program does with
  ** no fade running (the colour unchanged) instead of recording each call:
  ** the recording UI keeps every call, some fifteen a frame, which grows the
  ** heap between the table's cells.
  */
  explicit TablePage(int entries, bool recordFades = true) {
    if (!recordFades) {
      unrecordedFades_ = *InstalledUiServices();
      unrecordedFades_.FadeColor = [](ColorRef*) {};
      InstallUiServices(&unrecordedFades_);
    }
    ResetObjectKindOperations();
    ResetConstructionOps();
    InstallConstructionKinds();
    SetPrefsDefaults(&g_prefs);
    SetDesktopTextPort(&port_);
    ui_.SetStandingAnswer("RunModalDialog", 1);
    page_ = NewSketch(0, nullptr);
    if (!page_) std::abort();
    SetCurrentPage(page_);
    drag_ = MakeFreePoint(0, 0);
    std::vector<SketchObject*> lengths;
    for (int i = 0; i < kValues; ++i) {
      SketchObject* segment = MakeObject(kCodeSegment, {drag_, MakeFreePoint(100 + 10 * i, 50 * i)});
      lengths.push_back(MakeObject(kCodeMeasureLength, {segment}));
    }
    table_ = MakeObject(kCodeTable, {lengths[0], lengths[1], lengths[2], lengths[3], lengths[4]});
    if (!table_) std::abort();
    for (int i = 1; i < entries; ++i) {
      Frame(0.5 * i, 0.25 * i);
      AppendTableEntry(table_);
    }
  }
  ~TablePage() {
    DisposeSketch(page_);
    SetCurrentPage(nullptr);
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
    ResetObjectKindOperations();
    ResetConstructionOps();
  }

  /* One frame of the drag: the point moves, its dependents (lengths, table) are recomputed and redrawn. */
  void Frame(double x, double y) {
    MoveAndRecompute(drag_, x, y);
  }
  /* The table's compute alone, after its values changed. */
  void TableCompute() {
    for (int i = 0; i < kValues; ++i) ++ParentAt(table_, static_cast<uint16_t>(i))->changeCounter;
    RecomputeObject(table_, nullptr, true);
  }
  SketchObject* table() { return table_; }

 private:
  RecordingUi ui_;
  UiServices unrecordedFades_{};
  FixedTextPort port_;
  Sketch* page_ = nullptr;
  SketchObject* drag_ = nullptr;
  SketchObject* table_ = nullptr;
};

void BM_DragFrameThroughATableOfFiveValues(benchmark::State& state) {
  TablePage page(static_cast<int>(state.range(0)));
  double t = 0;
  for (auto _ : state) {
    t += 0.01;
    page.Frame(50 * std::cos(t), 50 * std::sin(t));
  }
}
BENCHMARK(BM_DragFrameThroughATableOfFiveValues)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_TableComputeAndLayoutOfFiveChangedValues(benchmark::State& state) {
  TablePage page(static_cast<int>(state.range(0)));
  for (auto _ : state) page.TableCompute();
}
BENCHMARK(BM_TableComputeAndLayoutOfFiveChangedValues)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

/* A table of five lengths given n entries, one Add Table Data at a time (and disposed of). */
void BM_AppendTableEntries(benchmark::State& state) {
  for (auto _ : state) {
    TablePage page(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(page.table());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AppendTableEntries)->Arg(200)->Arg(2000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

/* The same with the fade of the text colour answered, not recorded: the engine's own growth. */
void BM_AppendTableEntriesFadesUnrecorded(benchmark::State& state) {
  for (auto _ : state) {
    TablePage page(static_cast<int>(state.range(0)), false);
    benchmark::DoNotOptimize(page.table());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendTableEntriesFadesUnrecorded)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

/* The clipboard text of a table built with the fades unrecorded: its cells' trees without the recorded calls between them. */
void BM_TableToTextFadesUnrecorded(benchmark::State& state) {
  TablePage page(static_cast<int>(state.range(0)), false);
  for (auto _ : state) {
    size_t length = 0;
    char* text = TableToText(page.table(), true, false, "\t", "\r\n", &length);
    benchmark::DoNotOptimize(text);
    EngineFree(text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TableToTextFadesUnrecorded)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_TableToText(benchmark::State& state) {
  TablePage page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    size_t length = 0;
    char* text = TableToText(page.table(), true, false, "\t", "\r\n", &length);
    benchmark::DoNotOptimize(text);
    EngineFree(text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TableToText)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_PlotTableData(benchmark::State& state) {
  TablePage page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    DeselectAll();
    SelectObject(page.table());
    state.ResumeTiming();
    PlotTableData(0);
    state.PauseTiming();
    UndoCommand(0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlotTableData)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// A system object of each form, outside any page.
struct Grids {
  Grids() {
    ResetObjectKindOperations();
    InstallConstructionKinds();
    for (int32_t form = kGridPolar; form <= kGridRectangular; ++form) {
      const ObjectKind* k = GetObjectKind(kKindCoordinateSystem);
      auto* o = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(k->recordSize), kAllocZeroFill));
      o->kind = kKindCoordinateSystem;
      o->defined = 1;
      *KindData<CoordSystemKindData>(o) = {400, 300, 30, 30.0 + 10 * form, 0, 0, form, 0, 1};
      GridTickSpacing(o);
      systems[form] = o;
    }
  }
  ~Grids() {
    for (SketchObject* o : systems) EngineFree(o);
    ResetObjectKindOperations();
  }
  SketchObject* systems[3] = {};
};

void BM_SnapToGrid(benchmark::State& state) {
  Grids grids;
  const SketchObject* system = grids.systems[state.range(0)];
  double x = 0;
  for (auto _ : state) {
    x += 0.37;
    if (x > 400) x = 0;
    benchmark::DoNotOptimize(SnapToGrid({200 + x, 500 - x}, system));
  }
}
BENCHMARK(BM_SnapToGrid)->DenseRange(kGridPolar, kGridRectangular);

void BM_HitGrid(benchmark::State& state) {
  Grids grids;
  SketchObject* system = grids.systems[state.range(0)];
  double x = 0;
  for (auto _ : state) {
    x += 0.37;
    if (x > 400) x = 0;
    benchmark::DoNotOptimize(HitGrid(system, {200 + x, 500 - x}));
  }
}
BENCHMARK(BM_HitGrid)->DenseRange(kGridPolar, kGridRectangular);

}  // namespace
