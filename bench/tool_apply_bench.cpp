// Applying a custom tool all at once: a tool of n steps (a chain of
// segments and midpoints from two given points: P0 = A, P1 = B, then the
// segment of the last two points and its midpoint, again and again)
// applied to two selected points of a fresh page.
// The Script View and the display are stubbed and the clock runs fast, so
// the tail after the last step costs one idle pass. The 10 000-step run
// should stay within 0.5 s and within 12 times the 1 000-step run: the
// display catch-ups between batches must not make it quadratic.
#include <benchmark/benchmark.h>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_definition.h"
#include "tests/support/sketch_harness.h"

namespace {

uint32_t g_tick = 1000;
uint32_t FastTick() { return g_tick += 100; }

/* A chain tool of about `steps` steps, defined from the harness page's selection. */
Sketch* ChainTool(SketchHarness& s, int steps) {
  DeselectAll();
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(700, 100);
  SelectObject(a);
  SelectObject(b);
  SketchObject* before = a;
  SketchObject* last = b;
  for (int i = 0; i < steps / 2; ++i) {
    SketchObject* segment = s.Build(kCodeSegment, {before, last});
    before = last;
    last = s.Build(kCodeMidpoint, {segment});
    SelectObject(segment);
    SelectObject(last);
  }
  s.ui().QueueAnswerFor("RunNewToolDialog", 1);
  Sketch* tool = nullptr;
  DefineToolFromSelection(nullptr, &tool);
  return tool;
}

void BM_ApplyToolAll(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  SketchHarness s;
  UiServices& ui = s.ui().Services();
  ui.GetTickCount = FastTick;
  // The Script View, the display and the interrupt poll do nothing.
  ui.RefreshView = nullptr;
  ui.ShowToolInScriptView = nullptr;
  ui.RefreshScriptViewList = nullptr;
  ui.RefreshScriptViewStatus = nullptr;
  ui.SetScriptViewTitle = nullptr;
  ui.PollUserInterrupt = nullptr;
  ui.InvalidateAllViews = nullptr;
  Sketch* tool = ChainTool(s, steps);
  if (!tool) {
    state.SkipWithError("the tool could not be defined");
    return;
  }
  SetCurrentTool(tool, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    Sketch* page = NewSketch(0, nullptr);
    SetCurrentPage(page);
    page->window = {0, 0, 800, 600};
    ActivateCurrentPage();
    SelectObject(s.Point(50, 300));
    SelectObject(s.Point(750, 300));
    state.ResumeTiming();
    ApplyToolSteps(true);
    state.PauseTiming();
    if (CurrentToolUse().state != kToolMatching || page->lastObject->constructionCode != kCodeMidpoint) {
      state.SkipWithError("the tool was not applied to the end");
    }
    DisposeSketch(page);
    SetCurrentPage(s.page());
    ActivateCurrentPage();
    s.ui().ClearCalls();
    state.ResumeTiming();
  }
  SetCurrentTool(nullptr, nullptr);
  FreeStoredConstruction(tool);
  state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_ApplyToolAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
