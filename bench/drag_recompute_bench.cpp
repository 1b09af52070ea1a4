// Dragging one free point in a sketch of 10 000 objects that depend on it:
// segments from it, their midpoints, circles through those, the segments'
// intersections with their circles and the intersections of neighbouring
// circles, made by their construction codes on a page. One frame moves the
// point as a drag does (SetPointValue), collects its dependents and
// recomputes and redraws them in construction order; the counter gives the
// time per recomputed object.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench/dependent_chain.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "kinds/geometry/points.h"
#include "kinds/install_kinds.h"

namespace {

class DragPage {
 public:
  explicit DragPage(int groups) {
    ResetObjectKindOperations();
    ResetConstructionOps();
    InstallConstructionKinds();
    SetPrefsDefaults(&g_prefs);
    page_ = NewSketch(0, nullptr);
    if (!page_) std::abort();
    SetCurrentPage(page_);
    drag_ = BuildDependentChain(groups, 0, 0, 400);
    SketchObject* head = drag_;
    dependents_ = CollectDependents(&head, true);
  }
  ~DragPage() {
    DisposeSketch(page_);
    SetCurrentPage(nullptr);
    ResetObjectKindOperations();
    ResetConstructionOps();
  }

  /* One frame of the drag: the point moves, its dependents are recomputed and redrawn. */
  void Frame(double x, double y) {
    MoveAndRecompute(drag_, x, y);
  }
  uint32_t Dependents() const { return dependents_; }

 private:
  Sketch* page_ = nullptr;
  SketchObject* drag_ = nullptr;
  uint32_t dependents_ = 0;
};

void BM_DragOnePointThroughItsDependents(benchmark::State& state) {
  DragPage page(2000);  // 5 dependents per group, less the first group's circle intersection
  double t = 0;
  for (auto _ : state) {
    t += 0.01;
    page.Frame(50 * std::cos(t), 50 * std::sin(t));
  }
  state.counters["objects"] = page.Dependents();
  state.counters["per_object"] = benchmark::Counter(
      page.Dependents(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragOnePointThroughItsDependents)->Unit(benchmark::kMicrosecond);

}  // namespace
