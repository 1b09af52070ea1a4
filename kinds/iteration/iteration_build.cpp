// Building an iteration (constructions 16 and 17): the construction between
// the pre-images and the first images run level after level, its geometric
// objects recorded as the images of their iterated images, and everything
// put back as it was afterwards.
//
// The states that a build moves (a point's defined flag and position, a
// value's defined flags and value) are kept on one stack of k x ((m - 1) n
// + 2) entries: slot 0 the pre-images as they were, slot 1 the temporary
// slot of a shift, and for level a the first images of maps 2 .. m in
// slots a (m - 1) + 2 onwards, so that each map of a level starts from the
// same pre-images.
#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/base/screen_rects.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/value_kind_data.h"
#include "kinds/geometry/points.h"
#include "kinds/iteration/iteration_internal.h"
#include "kinds/iteration/iterations.h"
#include "kinds/tables/tables.h"
#include "kinds/paths/path_table.h"
#include "kinds/values/measurements.h"

namespace {

// Builds nested in this many samplings already (a locus of an iteration of
// an iteration) leave their images as they are, so that no document can
// nest iterations into hours of work.
constexpr int32_t kDeepestNestedBuild = 2;
constexpr uint64_t kLargestStackBytes = uint64_t{1} << 30;

struct StateEntry {
  int32_t defined;
  int32_t valueDefined;
  double a;  // x, or the value
  double b;  // y
};
static_assert(sizeof(StateEntry) == kIterationStateBytes, "a state entry is 24 bytes");

// An iterated image child of the rule, with what each step reads of it.
struct ImageChild {
  SketchObject* image;
  IteratedImageKindData* data;
  SketchObject* object;  // the iterated object (parent 0), or null
  bool viewClipped;      // the object's kind keeps a defining extent of its own
};

// A first image that is a point on a path, for random placement.
struct PathPoint {
  SketchObject* point;
  SketchObject* path;
  const PathRow* row;
};

void SaveState(const SketchObject* o, StateEntry* e) {
  *e = {o->defined, 0, 0, 0};
  if (o->kind == kKindPoint) {
    const PointKindData* p = KindData<PointKindData>(o);
    e->a = p->x;
    e->b = p->y;
  } else if (const ValueObjectData* v = ValueDataOf(o)) {
    e->valueDefined = v->valueDefined;
    e->a = v->value;
  }
}

void RestoreState(SketchObject* o, const StateEntry& e) {
  o->defined = e.defined;
  if (o->kind == kKindPoint) {
    PointKindData* p = KindData<PointKindData>(o);
    p->x = e.a;
    p->y = e.b;
    if (o->defined) UpdatePointScreenGeometry(o);
  } else if (ValueObjectData* v = ValueDataOf(o)) {
    v->valueDefined = e.valueDefined;
    v->value = e.a;
  }
}

class IterationBuild {
 public:
  IterationBuild(SketchObject* rule, IterationRuleData* d)
      : rule_(rule), d_(d), k_(d->preImages), m_(d->maps), n_(d->depth), shift_(FirstPreImageIndex(rule)) {}
  ~IterationBuild() { EngineFree(stack_); }
  IterationBuild(const IterationBuild&) = delete;
  IterationBuild& operator=(const IterationBuild&) = delete;

  /* Gathers the parents, images, tables and points on paths and makes the stack; false: nothing is built. */
  bool Prepare();
  /* Generates the levels and puts everything back. */
  void Run();

 private:
  SketchObject* PreImage(uint32_t i) { return parents_[shift_ + i]; }
  SketchObject* FirstImage(uint32_t map, uint32_t i) { return parents_[shift_ + map * k_ + i]; }
  StateEntry* Slot(uint32_t slot) { return stack_ + static_cast<size_t>(slot) * k_; }
  bool NeedsTemporarySlot(uint32_t map);
  void PrepareImages();
  void SaveParameters();
  void RestoreParameters();
  void CopyMapIntoPreImages(uint32_t map);
  void PlaceRandomly();
  void RecomputeConstruction();
  void RecordImages(int32_t level);
  void Step(uint32_t map, int32_t level);
  void Level(int32_t level);

  SketchObject* rule_;
  IterationRuleData* d_;
  uint32_t k_, m_;
  int32_t n_;
  uint32_t shift_;
  WorkArray<SketchObject*, 32> parents_;  // null where a list item names no object
  WorkArray<ImageChild, 8> images_;
  WorkArray<SketchObject*, 4> tables_;
  WorkArray<PathPoint, 4> pathPoints_;
  StateEntry* stack_ = nullptr;
  Rect16* preImageBounds_ = nullptr;  // after the stack, in its block
  bool random_ = false;
  uint32_t savedSeed_ = 0;
  int32_t count_ = 0;                 // images made so far
};

bool IterationBuild::NeedsTemporarySlot(uint32_t map) {
  for (uint32_t i = 1; i < k_; ++i) {
    for (uint32_t h = 0; h < i; ++h) {
      if (FirstImage(map, i) == PreImage(h)) return true;
    }
  }
  return false;
}

bool IterationBuild::Prepare() {
  for (uint32_t item : ListSpan(rule_->parents)) {
    SketchObject* p = ObjectFromHandle(item);
    if (!parents_.Push(p && !IsNotLinked(p) ? p : nullptr)) return false;
  }
  if (!RuleParentsHold(rule_, k_, m_)) return false;
  for (uint32_t item : ListSpan(rule_->children)) {
    SketchObject* child = ObjectFromHandle(item);
    if (!child || IsNotLinked(child) || RuleOf(child) != rule_) continue;
    SketchObject* object = ParentAt(child, 0);
    const ObjectKind* kind = object ? GetObjectKind(object->kind) : nullptr;
    const ImageChild image{child, ImageData(child), object, kind && kind->viewClippedExtent};
    const bool pushed = child->kind == kKindIteratedImage ? images_.Push(image)
                        : child->constructionCode == kCodeIteratedTable ? tables_.Push(child)
                                                                        : true;
    if (!pushed) return false;
  }
  for (uint32_t i = k_; i < k_ * (m_ + 1); ++i) {
    SketchObject* p = parents_[shift_ + i];
    SketchObject* path = p->constructionCode == kCodePointOnPath ? ParentAt(p, 0) : nullptr;
    const PathRow* row = path ? PathRowOf(path) : nullptr;
    if (!row) continue;
    bool seen = false;
    for (size_t j = 0; j < pathPoints_.Size(); ++j) seen |= pathPoints_[j].point == p;
    if (!seen && !pathPoints_.Push({p, path, row})) return false;
  }
  // The random buffer holds each point's stored parameter.
  const int32_t bytes = static_cast<int32_t>(pathPoints_.Size() * sizeof(PathParameter));
  if (bytes != d_->randomBytes) {
    if (bytes == 0) {
      EngineFree(d_->randomBuffer);
      d_->randomBuffer = nullptr;
    } else if (!EngineReallocT(&d_->randomBuffer, static_cast<size_t>(bytes), false)) {
      return false;
    }
    d_->randomBytes = bytes;
  }
  random_ = d_->randomPlacement && !pathPoints_.Empty();

  // Slot 0 and the temporary slot, then m - 1 slots per level (none without maps).
  const uint64_t slots = (m_ > 0 ? uint64_t{m_} - 1 : 0) * static_cast<uint64_t>(std::max(n_, 0)) + 2;
  const uint64_t stackBytes = slots * k_ * sizeof(StateEntry);
  const uint64_t total = stackBytes + uint64_t{k_} * sizeof(Rect16) + 1;
  if (total > kLargestStackBytes || !CanAllocate()) return false;
  stack_ = static_cast<StateEntry*>(EngineAlloc(static_cast<size_t>(total), kAllocNoReserve));
  if (!stack_) return false;
  preImageBounds_ = reinterpret_cast<Rect16*>(reinterpret_cast<uint8_t*>(stack_) + stackBytes);
  return true;
}

void IterationBuild::PrepareImages() {
  for (size_t i = 0; i < images_.Size(); ++i) {
    const ImageChild& c = images_[i];
    IteratedImageKindData* d = c.data;
    const ObjectKind* kind = c.object ? GetObjectKind(c.object->kind) : nullptr;
    const LocusElementDescriptor* row = kind ? LocusElementDescriptorOf(kind->geometryCategory) : nullptr;
    d->store = nullptr;
    d->cursor = d->images;
    d->needsUpdate = 1;
    d->anyDefined = 0;
    EmptyRect(&d->bounds);
    EmptyRect(&c.image->definingBounds);
    // An image whose buffer is missing or whose elements no longer fit its stride stays empty.
    if (!row || !d->images || row->sampleSize(c.object, 1) + (d->perImageColour ? 4 : 0) > d->stride) continue;
    d->store = row->prepare(c.object, d->elementData, d->capacity, 1);
  }
}

void IterationBuild::SaveParameters() {
  auto* saved = reinterpret_cast<PathParameter*>(d_->randomBuffer);
  for (size_t i = 0; i < pathPoints_.Size(); ++i) {
    PathParameter p{};
    ReadPointParameter(pathPoints_[i].point, pathPoints_[i].row->parameterWords, &p);
    std::memcpy(&saved[i], &p, sizeof p);
  }
  savedSeed_ = GetRandomSeed();
  SetRandomSeed(static_cast<uint32_t>(d_->seed));
}

void IterationBuild::RestoreParameters() {
  const auto* saved = reinterpret_cast<const PathParameter*>(d_->randomBuffer);
  for (size_t i = 0; i < pathPoints_.Size(); ++i) {
    PathParameter p;
    std::memcpy(&p, &saved[i], sizeof p);
    WritePointParameter(pathPoints_[i].point, pathPoints_[i].row->parameterWords, p);
    RecomputeObject(pathPoints_[i].point, nullptr, false);
  }
  SetRandomSeed(savedSeed_);
}

/*
** The first images of the map become the pre-images. When one of them is
** an earlier pre-image (a shift: P1 -> P0), copying in order would read a
** pre-image already overwritten, so the states go through the temporary
** slot.
*/
void IterationBuild::CopyMapIntoPreImages(uint32_t map) {
  if (NeedsTemporarySlot(map)) {
    StateEntry* temporary = Slot(1);
    for (uint32_t i = 0; i < k_; ++i) SaveState(FirstImage(map, i), &temporary[i]);
    for (uint32_t i = 0; i < k_; ++i) RestoreState(PreImage(i), temporary[i]);
    return;
  }
  for (uint32_t i = 0; i < k_; ++i) {
    SketchObject* from = FirstImage(map, i);
    SketchObject* to = PreImage(i);
    const ObjectKind* kind = GetObjectKind(to->kind);
    if (from != to && kind && kind->copyGeometry) kind->copyGeometry(from, to);
  }
}

void IterationBuild::PlaceRandomly() {
  Sketch* page = CurrentPage();
  const Rect16 window = page ? page->window : Rect16{0, 0, 0, 0};
  for (size_t i = 0; i < pathPoints_.Size(); ++i) {
    const PathPoint& p = pathPoints_[i];
    PathParameter stored{};
    PointD position;
    p.row->newPoint(p.path, false, &window, &stored, &position);
    WritePointParameter(p.point, p.row->parameterWords, stored);
    RecomputeObject(p.point, nullptr, false);
  }
}

void IterationBuild::RecomputeConstruction() {
  for (size_t i = shift_ + k_ * (m_ + 1); i < parents_.Size(); ++i) {
    if (SketchObject* o = parents_[i]) RecomputeObject(o, nullptr, false);
  }
}

void IterationBuild::RecordImages(int32_t level) {
  for (size_t i = 0; i < images_.Size(); ++i) {
    const ImageChild& c = images_[i];
    IteratedImageKindData* d = c.data;
    if (!d->store || count_ >= d->capacity) continue;
    SketchObject* o = c.object;
    if (o->defined) {
      d->anyDefined = 1;
      UnionRect(o->bounds, &d->bounds);
      if (c.viewClipped) UnionRect(o->definingBounds, &c.image->definingBounds);
    }
    uint8_t* element = d->images + static_cast<size_t>(count_) * d->stride;
    uint8_t* end = d->store(o, element, 0);
    if (d->perImageColour) std::memcpy(end, &o->colour, sizeof o->colour);
    d->cursor = element + d->stride;
  }
  if (g_samplingDepth < 2) {
    for (size_t i = 0; i < tables_.Size(); ++i) FillIterationTableRow(tables_[i], count_ + 1, level + 1);
  }
  ++count_;
}

/* One node of the tree: map `map` (0-based) applied at the level. */
void IterationBuild::Step(uint32_t map, int32_t level) {
  CopyMapIntoPreImages(map + 1);
  if (random_) PlaceRandomly();
  RecomputeConstruction();
  RecordImages(level);
}

/* Level `level` of several maps, depth first: each map, then the next level below it. */
void IterationBuild::Level(int32_t level) {
  StateEntry* pushed = Slot(static_cast<uint32_t>(level) * (m_ - 1) + 2);
  for (uint32_t j = 1; j < m_; ++j) {
    for (uint32_t i = 0; i < k_; ++i) SaveState(FirstImage(j + 1, i), &pushed[(j - 1) * k_ + i]);
  }
  for (uint32_t j = 0; j < m_; ++j) {
    if (j > 0) {
      for (uint32_t i = 0; i < k_; ++i) RestoreState(FirstImage(j + 1, i), pushed[(j - 1) * k_ + i]);
    }
    Step(j, level);
    if (level + 1 < n_) Level(level + 1);
  }
}

void IterationBuild::Run() {
  if (random_) SaveParameters();
  PrepareImages();
  StateEntry* original = Slot(0);
  for (uint32_t i = 0; i < k_; ++i) {
    SaveState(PreImage(i), &original[i]);
    preImageBounds_[i] = PreImage(i)->bounds;
  }
  if (g_samplingDepth < 2) {
    for (size_t i = 0; i < tables_.Size(); ++i) FillIterationTableRow(tables_[i], 0, 0);
  }
  if (n_ > 0 && k_ > 0 && m_ > 0) {
    if (m_ == 1) {
      for (int32_t level = 0; level < n_; ++level) Step(0, level);
    } else {
      Level(0);
    }
  }
  for (size_t i = 0; i < images_.Size(); ++i) {
    IteratedImageKindData* d = images_[i].data;
    const SketchObject* o = images_[i].object;
    d->finalDefined = 0;
    if (m_ == 1 && o && o->kind == kKindPoint) {
      const PointKindData* p = KindData<PointKindData>(o);
      d->finalDefined = o->defined;
      d->finalX = p->x;
      d->finalY = p->y;
    }
  }
  for (uint32_t i = 0; i < k_; ++i) {
    RestoreState(PreImage(i), original[i]);
    PreImage(i)->bounds = preImageBounds_[i];
  }
  for (size_t i = 0; i < images_.Size(); ++i) {
    if (!images_[i].viewClipped) images_[i].image->definingBounds = images_[i].data->bounds;
  }
  if (random_) RestoreParameters();
  RecomputeConstruction();
}

}  // namespace

/*
** Construction 16. With the sampling depth raised for its duration: the
** depth is clamped, the rule emptied and marked undefined; then, when the
** parents hold the counts and the stack can be had, the build.
*/
int BuildIteratedImages(SketchObject* rule, SketchObject* const*) {
  IterationRuleData* d = RuleData(rule);
  if (!d || g_samplingDepth >= kDeepestNestedBuild) return 0;
  ++g_samplingDepth;
  int32_t depth = d->depth;
  ClampIterationDepth(rule, &depth);
  EmptyRect(&rule->bounds);
  rule->defined = 0;
  {
    IterationBuild build(rule, d);
    if (build.Prepare()) build.Run();
  }
  --g_samplingDepth;
  return 0;
}

/* Construction 17: the depth its value gives, stored when it changed, then the build. */
int ComputeDepthRule(SketchObject* rule, SketchObject* const* parents) {
  IterationRuleData* d = RuleData(rule);
  if (!d) return 0;
  const int32_t depth = DepthFromValue(ListCount(rule->parents) > 0 ? parents[0] : nullptr, d->maps);
  if (depth != d->depth) d->depth = depth;
  return BuildIteratedImages(rule, parents);
}
