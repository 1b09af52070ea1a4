// Loci and transformed images on a page. A locus traces a point four
// constructions below a point on a circle (a segment from it, its midpoint,
// that midpoint rotated about a fixed point, then dilated about another) at
// 250, 1 000 and 10 000 samples; a drag frame moves the circle's centre with
// the 10 000-sample locus live. The images: n points rotated about one
// centre, and a drag frame of that centre recomputing all n images.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/dependent_chain.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "kinds/geometry/points.h"
#include "kinds/install_kinds.h"
#include "kinds/loci/loci.h"
#include "kinds/loci/locus_check.h"
#include "kinds/transforms/transforms.h"
#include "tests/support/test_constructions.h"

namespace {

/* The parameter block of a construction with fixed parameters. */
HandleList Block(const TransformParamBlock& block, int32_t code) {
  HandleList list = 0;
  const TransformVariant* v = GetTransformVariant(GetConstructionCodeRow(code)->transformVariant);
  if (!v || !MakeTransformParamList(block, *v, &list)) std::abort();
  return list;
}

class BenchPage {
 public:
  BenchPage() {
    ResetObjectKindOperations();
    ResetConstructionOps();
    InstallConstructionKinds();
    SetPrefsDefaults(&g_prefs);
    g_prefs.maxLocusSamples = 10000;
    page_ = NewSketch(0, nullptr);
    if (!page_) std::abort();
    SetCurrentPage(page_);
    page_->window = {0, 0, 1000, 800};
  }
  ~BenchPage() {
    DisposeSketch(page_);
    SetCurrentPage(nullptr);
    ResetObjectKindOperations();
    ResetConstructionOps();
  }

  SketchObject* FreePoint(double x, double y) {
    int32_t status = 0;
    SketchObject* p = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
    if (!p) std::abort();
    SetPointValue(p, x, y, 1, nullptr, 0);
    return p;
  }
  SketchObject* Build(int32_t code, std::initializer_list<SketchObject*> parents, HandleList values = 0) {
    int32_t status = 0;
    SketchObject* o = CreateObjectByCode(code, nullptr, MakeList(parents), values, true, false, &status);
    if (!o) std::abort();
    RecomputeObject(o, nullptr, true);
    return o;
  }
  SketchObject* Rotated(SketchObject* o, SketchObject* centre, double degrees) {
    TransformParamBlock block{};
    const double r = degrees * 0.017453292519943334;
    block.angle = {-std::sin(r), std::cos(r), degrees, 1, 0};
    return Build(kCodeRotateFixed, {o, centre}, Block(block, kCodeRotateFixed));
  }
  SketchObject* Dilated(SketchObject* o, SketchObject* centre, double ratio) {
    TransformParamBlock block{};
    block.ratio = ratio;
    return Build(kCodeDilateFixed, {o, centre}, Block(block, kCodeDilateFixed));
  }

  /* A drag frame: the point moves and its dependents are recomputed and redrawn in order. */
  static void Frame(SketchObject* point, double x, double y) {
    MoveAndRecompute(point, x, y);
  }

 private:
  Sketch* page_;
};

// The locus of a point four constructions below a point on a circle.
struct LocusScene {
  BenchPage page;
  SketchObject* centre;
  SketchObject* locus;

  explicit LocusScene(int32_t samples) {
    centre = page.FreePoint(400, 400);
    SketchObject* circle = page.Build(kCodeCircleByPoint, {centre, page.FreePoint(550, 400)});
    int32_t status = 0;
    HandleList at = 0;
    const double parameter[2] = {1, 0};
    if (!ListAlloc(4, 4, &at)) std::abort();
    std::memcpy(ListItems(at), parameter, sizeof parameter);
    SketchObject* driver = page.Build(kCodePointOnPath, {circle}, at);
    SketchObject* a = page.FreePoint(100, 120), *b = page.FreePoint(700, 500);
    SketchObject* middle = page.Build(kCodeMidpoint, {page.Build(kCodeSegment, {driver, a})});
    SketchObject* traced = page.Dilated(page.Rotated(middle, a, 30), b, 0.5);
    HandleList parents = 0;
    if (!MakeLocusParents(traced, driver, circle, &parents)) std::abort();
    locus = CreateObjectByCode(kCodeLocus, nullptr, parents, 0, true, false, &status);
    if (!locus || !SetLocusSampleCount(locus, samples)) std::abort();
  }
};

void BM_LocusSampling(benchmark::State& state) {
  LocusScene scene(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    RecomputeObject(scene.locus, nullptr, true);
    benchmark::DoNotOptimize(scene.locus->bounds);
  }
  if (!scene.locus->defined) state.SkipWithError("the locus is undefined");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LocusSampling)->Arg(250)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DragCircleWithLocus(benchmark::State& state) {
  LocusScene scene(10000);
  double x = 400;
  for (auto _ : state) {
    x = x > 500 ? 300 : x + 1;
    BenchPage::Frame(scene.centre, x, 400);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DragCircleWithLocus)->Unit(benchmark::kMillisecond);

// Dragging the centre of n rotated points.
void BM_DragCentreOfImages(benchmark::State& state) {
  BenchPage page;
  SketchObject* centre = page.FreePoint(0, 0);
  const int64_t n = state.range(0);
  for (int64_t i = 0; i < n; ++i) {
    page.Rotated(page.FreePoint(static_cast<double>(i % 997), static_cast<double>(i / 997)), centre, 45);
  }
  double x = 0;
  for (auto _ : state) {
    x = x > 50 ? -50 : x + 1;
    BenchPage::Frame(centre, x, 0);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DragCentreOfImages)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
