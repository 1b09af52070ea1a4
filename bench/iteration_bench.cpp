// Dragging the pre-image of an iteration through the motion manager: one
// tick per frame recomputes the construction between the pre-image and the
// first images, then the rule builds every image again and the images take
// them up. One map at depths up to 2 500 and two maps at depth 10 (2 046
// images), with 5 or 20 intermediate objects (points, each a rotation of the
// one before about a fixed centre; with two maps the last two are a rotation
// and a dilation of the same point, the two maps' first images). The
// counters give the images and the time per image; the buffers must stay
// where they are between frames at an unchanged depth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench/drag_start.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/motion.h"
#include "kinds/iteration/iterations.h"
#include "kinds/transforms/transforms.h"
#include "tests/support/installed_kinds.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/test_constructions.h"

namespace {

SketchObject* Made(SketchObject* o) {
  if (!o) std::abort();
  return o;
}

/* A fixed rotation (in degrees) or dilation of the point about the centre. */
SketchObject* Transformed(SketchObject* p, SketchObject* centre, double degrees, double ratio) {
  TransformParamBlock block{};
  const int32_t code = ratio != 0 ? kCodeDilateFixed : kCodeRotateFixed;
  const double r = AngleToRadians(degrees, kAngleDegrees);
  block.angle = {-std::sin(r), std::cos(r), degrees, kAngleDegrees, 0};
  block.ratio = ratio;
  HandleList values = 0;
  if (!MakeTransformParamList(block, *GetTransformVariant(GetConstructionCodeRow(code)->transformVariant), &values)) {
    std::abort();
  }
  int32_t status = 0;
  SketchObject* o = Made(CreateObjectByCode(code, nullptr, MakeList({p, centre}), values, true, false, &status));
  RecomputeObject(o, nullptr, true);
  return o;
}

class IterationPage {
 public:
  IterationPage(int32_t maps, int32_t depth, int32_t intermediates) {
    SetPrefsDefaults(&g_prefs);
    page_ = NewSketch(0, nullptr);
    if (!page_) std::abort();
    SetCurrentPage(page_);
    page_->window = {0, 0, 800, 600};
    ActivateCurrentPage();
    drag_ = Made(MakeFreePoint(300, 200));
    SketchObject* centre = Made(MakeFreePoint(400, 300));
    SketchObject* last = drag_;
    const int32_t chain = intermediates - maps;
    for (int32_t i = 0; i < chain; ++i) last = Transformed(last, centre, 0.5, 0);
    HandleList mapping = 0;
    bool ok = ListAppendObject(&mapping, drag_);
    for (int32_t j = 0; j < maps; ++j) ok = ok && ListAppendObject(&mapping, Transformed(last, centre, 7, j ? 0.9 : 0));
    if (!ok) std::abort();
    IterationSpec spec{};
    spec.mapping = mapping;
    spec.preImages = 1;
    spec.maps = static_cast<uint16_t>(maps);
    spec.depth = depth;
    IterationOffer offer{};
    rule_ = Made(CreateIteration(spec, &offer));
    ListFree(&mapping);
    image_ = ObjectFromHandle(ListItemAt(rule_->children, 0));
  }
  ~IterationPage() {
    if (CurrentDragMove().dragging) EndDragMove();
    DisposeSketch(page_);
    SetCurrentPage(nullptr);
    ActivateCurrentPage();
  }

  void BeginDrag() {
    BeginTranslateDrag(drag_, {300, 200});
    Tick(301, 201);  // the first frame builds the moving set
  }
  void Tick(int16_t x, int16_t y) {
    StoreDragTarget({x, y});
    RunMotionFrame();
  }
  int32_t Images() const { return RuleData(rule_)->imageCount; }
  const uint8_t* Buffer() const { return ImageData(image_)->images; }

 private:
  InstalledKinds kinds_;
  Sketch* page_ = nullptr;
  SketchObject* drag_ = nullptr;
  SketchObject* rule_ = nullptr;
  SketchObject* image_ = nullptr;
};

void DragFrames(benchmark::State& state, int32_t maps, int32_t depth, int32_t intermediates) {
  IterationPage page(maps, depth, intermediates);
  page.BeginDrag();
  const uint8_t* buffer = page.Buffer();
  int16_t t = 0;
  for (auto _ : state) {
    ++t;
    page.Tick(static_cast<int16_t>(300 + t % 97), static_cast<int16_t>(200 + t % 89));
  }
  if (page.Buffer() != buffer) state.SkipWithError("an image buffer moved at an unchanged depth");
  state.counters["images"] = page.Images();
  state.counters["per_image"] =
      benchmark::Counter(page.Images(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/* One map: the depth (the image count) and the intermediate objects. */
void BM_IterationDragOneMap(benchmark::State& state) {
  DragFrames(state, 1, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
}
BENCHMARK(BM_IterationDragOneMap)
    ->Args({500, 5})
    ->Args({1000, 5})
    ->Args({2500, 5})
    ->Args({2500, 20})
    ->Unit(benchmark::kMicrosecond);

/* Two maps at depth 10: 2 046 images. */
void BM_IterationDragTwoMaps(benchmark::State& state) {
  DragFrames(state, 2, 10, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_IterationDragTwoMaps)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
