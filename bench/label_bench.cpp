// Labels: lettering new points on a page that already holds many (the
// sequence lookup does not grow with the page), and renaming a point on a
// page of many objects (only the labels and texts that derive from it are
// made again). Reported per object at 1 000, 10 000 and 50 000 objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/model/construction_codes.h"
#include "core/prefs/prefs.h"
#include "tests/support/test_constructions.h"
#include "tests/support/test_page.h"
#include "text/labels/auto_labels.h"

namespace {

struct FactoryPrefs {
  FactoryPrefs() { SetPrefsDefaults(&g_prefs); }
};

// A page of free points, each with a segment to the next one.
struct SegmentPage {
  explicit SegmentPage(int n) {
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) points.push_back(FreePoint(i, i % 7));
    for (int i = 0; i + 1 < n; ++i) segments.push_back(Construct(kCodeSegment, {points[i], points[i + 1]}));
  }
  FactoryPrefs prefs;
  TestConstructions constructions;
  TestPage page;
  std::vector<SketchObject*> points, segments;
};

void BM_LabelNewPoints(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      SegmentPage page(n);
      state.ResumeTiming();
      for (SketchObject* p : page.points) AssignAutoLabel(p, kLabelLetter, {}, false, false);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LabelNewPoints)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_RelabelAfterARename(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SegmentPage page(n / 2);
  for (SketchObject* s : page.segments) GetLabelText(s, kLabelDerived);
  SketchObject* renamed = page.points[page.points.size() / 2];
  bool flip = false;
  for (auto _ : state) {
    SetLabelText(renamed, flip ? "Q" : "R", false);
    flip = !flip;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RelabelAfterARename)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
