#include "core/model/object_queries.h"

#include "core/base/engine_memory.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"

int32_t g_samplingDepth = 0;

namespace {

/* A set of objects in engine memory (open addressing), for walks that may not use visit stamps. */
class ObjectSet {
 public:
  ~ObjectSet() { EngineFree(slots_); }
  /* Adds o; false when it was there already or memory ran out (*failed tells which). */
  bool Insert(const SketchObject* o, bool* failed) {
    if ((size_ + 1) * 2 > capacity_ && !Rehash(capacity_ ? capacity_ * 2 : 32)) {
      *failed = true;
      return false;
    }
    size_t i = Hash(o) & (capacity_ - 1);
    while (slots_[i]) {
      if (slots_[i] == o) return false;
      i = (i + 1) & (capacity_ - 1);
    }
    slots_[i] = o;
    ++size_;
    return true;
  }

 private:
  static size_t Hash(const SketchObject* o) {
    auto v = reinterpret_cast<uintptr_t>(o);
    return static_cast<size_t>((v >> 4) * 0x9E3779B97F4A7C15ull);
  }
  bool Rehash(size_t capacity) {
    auto* fresh = static_cast<const SketchObject**>(EngineAlloc(capacity * sizeof(void*), kAllocZeroFill));
    if (!fresh) return false;
    for (size_t k = 0; k < capacity_; ++k) {
      if (!slots_[k]) continue;
      size_t i = Hash(slots_[k]) & (capacity - 1);
      while (fresh[i]) i = (i + 1) & (capacity - 1);
      fresh[i] = slots_[k];
    }
    EngineFree(slots_);
    slots_ = fresh;
    capacity_ = capacity;
    return true;
  }
  const SketchObject** slots_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

bool DisplaysOthers(const SketchObject* o) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
  return row && (row->flags & kCcDisplaysOthers);
}

}  // namespace

bool IsHiddenFromDisplay(const SketchObject* object) {
  if (object->hidden == kShown && g_samplingDepth == 0) return false;
  if (g_samplingDepth >= 2) return true;
  return !HasShownDisplayDependent(object);
}

bool HasShownDisplayDependent(const SketchObject* object) {
  // Depth first through the display children; a stack of objects whose
  // children are still to be looked at.
  ObjectSet seen;
  WorkArray<const SketchObject*, 32> stack;
  stack.Push(object);
  while (!stack.Empty()) {
    const SketchObject* o = stack.Back();
    stack.Pop();
    for (uint32_t item : ListSpan(o->children)) {
      SketchObject* c = ObjectFromHandle(item);
      if (!c || IsNotLinked(c) || !DisplaysOthers(c)) continue;
      if (c->hidden == kShown) return true;
      bool failed = false;
      // Looked at already. (Short of memory for the set an object may be
      // looked at twice; the graph has no cycles, so the walk still ends.)
      if (!seen.Insert(c, &failed) && !failed) continue;
      if (!stack.Push(c)) return false;  // short of memory: answer what is known
    }
  }
  return false;
}

bool CanIntersect(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (!kind) return false;
  switch (kind->intersectionRule) {
    case kIntersectNever:
      return false;
    case kIntersectAlways:
      return true;
    default:
      return kind->intersectionTest && kind->intersectionTest(object) != 0;
  }
}

int32_t KindDataSize(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (!kind || !kind->streamGeometry) return 0;
  TransferContext context;
  context.operation = kTransferMeasure;
  context.source = LiveEnd(object);
  context.target = ImageEnd(nullptr);
  context.target.length = -1;
  if (kind->streamGeometry(&context) != kResultOk || context.target.length < 0) return 0;
  return context.target.length;
}
