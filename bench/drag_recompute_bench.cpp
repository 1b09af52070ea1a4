// Dragging one free point in a sketch of 10 000 objects that depend on it:
// segments from it, their midpoints, circles through those, the segments'
// intersections with their circles and the intersections of neighbouring
// circles. One frame moves the point and recomputes every dependent in
// construction order through the construction-code table; the counter gives
// the time per recomputed object.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/construction_codes.h"
#include "core/engine_memory.h"
#include "core/list_pool.h"
#include "core/object_handle.h"
#include "core/object_kinds.h"
#include "core/sketch_object.h"
#include "kinds/install_kinds.h"
#include "kinds/point_kind_data.h"
#include "resources/construction_code_ids.h"

namespace {

class DragSketch {
 public:
  explicit DragSketch(int groups) {
    InstallConstructionKinds();
    if (!NewListPool(&pool_, 1 << 16)) std::abort();
    previous_ = SetCurrentListPool(pool_);
    drag_ = Make(kCodeIndependent, {});
    SketchObject* previousCircle = nullptr;
    for (int i = 0; i < groups; ++i) {
      double a = i * 0.01;
      SketchObject* anchor = Make(kCodeIndependent, {});
      *KindData<PointKindData>(anchor) = {400 * std::cos(a), 400 * std::sin(a)};
      SketchObject* segment = Make(kCodeSegment, {drag_, anchor});
      SketchObject* middle = Make(kCodeMidpoint, {segment});
      SketchObject* circle = Make(kCodeCircleByPoint, {anchor, middle});
      Make(kCodeIntersectStraightCircle1, {segment, circle});
      if (previousCircle) Make(kCodeIntersectCircles1, {circle, previousCircle});
      previousCircle = circle;
    }
  }
  ~DragSketch() {
    for (SketchObject* o : all_) {
      ReleaseObjectHandle(o->handle);
      EngineFree(o);
    }
    FreeCurrentListPool();
    SetCurrentListPool(previous_);
  }

  /* One frame: the dragged point moves, every dependent is recomputed in order. */
  void Frame(double x, double y) {
    *KindData<PointKindData>(drag_) = {x, y};
    for (SketchObject* o : dependents_) Recompute(o);
  }
  size_t DependentCount() const { return dependents_.size(); }

 private:
  SketchObject* Make(int32_t code, std::initializer_list<SketchObject*> parents) {
    const ConstructionCodeRow* row = GetConstructionCodeRow(code);
    const ObjectKind* kind = GetObjectKind(row->kind);
    auto* o = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(kind->recordSize), kAllocZeroFill));
    if (!o) std::abort();
    o->kind = row->kind;
    o->type = row->type;
    o->constructionCode = code;
    o->defined = 1;
    o->givenIndex = -1;
    RegisterObjectHandle(o);
    for (SketchObject* p : parents) {
      if (!ListAppendObject(&o->parents, p) || !ListAppendObject(&p->children, o)) std::abort();
    }
    all_.push_back(o);
    if (code != kCodeIndependent) {
      dependents_.push_back(o);
      Recompute(o);
    }
    return o;
  }

  /* As the object code recomputes: undefined with an undefined parent, else the row's compute. */
  static void Recompute(SketchObject* o) {
    SketchObject* parents[2];
    uint32_t n = ListCount(o->parents);
    int32_t defined = 1;
    for (uint32_t i = 0; i < n; ++i) {
      parents[i] = ObjectAt(o->parents, static_cast<uint16_t>(i));
      if (!parents[i]->defined) defined = 0;
    }
    o->defined = defined;
    if (defined) ComputeConstruction(o, parents);
  }

  ListPool* pool_ = nullptr;
  ListPool* previous_ = nullptr;
  SketchObject* drag_ = nullptr;
  std::vector<SketchObject*> all_;
  std::vector<SketchObject*> dependents_;
};

void BM_DragRecompute(benchmark::State& state) {
  DragSketch sketch(2000);  // 5 dependents per group, less the first group's circle intersection
  double t = 0;
  for (auto _ : state) {
    t += 0.01;
    sketch.Frame(50 * std::cos(t), 50 * std::sin(t));
  }
  state.counters["objects"] = static_cast<double>(sketch.DependentCount());
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(sketch.DependentCount()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragRecompute)->Unit(benchmark::kMicrosecond);

}  // namespace
