#include "core/model/recompute.h"

#include <span>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"

namespace {

// Parents are handed to a compute as an array; most objects have few.
constexpr uint32_t kInlineParents = 16;

// What a compute finds past the end of a parents list shorter than its
// construction takes (a damaged document's): an undefined object of no kind,
// zero-filled well past any kind's data, so that no compute reads past the
// array or through a null pointer.
struct AbsentParent {
  AbsentParent() { object.kind = kKindUnknown; }
  union {
    SketchObject object;
    alignas(16) uint8_t bytes[4096];
  };
};
AbsentParent g_absentParent;

}  // namespace

void RecomputeObject(SketchObject* object, Rect16* rect, bool bump) {
  if (object->givenIndex != -1) return;
  if (bump) ++object->changeCounter;
  const ConstructionCodeRow* row = GetConstructionCodeRow(object->constructionCode);
  const ConstructionOps* ops = GetConstructionOps(object->constructionCode);
  ConstructionComputeFn compute = ops ? ops->compute : nullptr;

  // The parents' handles, read in place: nothing below allocates in the pool.
  std::span<const uint32_t> handles = ListSpan(object->parents);
  uint32_t n = static_cast<uint32_t>(handles.size());
  SketchObject* inlineParents[kInlineParents];
  for (SketchObject*& p : inlineParents) p = &g_absentParent.object;
  SketchObject** parents = inlineParents;
  bool onHeap = false;
  if (n > kInlineParents && compute) {
    parents = static_cast<SketchObject**>(EngineAlloc(n * sizeof(SketchObject*), 0));
    onHeap = parents != nullptr;
  } else if (n > kInlineParents) {
    parents = nullptr;  // nothing will be called with them
  }
  int32_t defined = 1;
  bool allParents = row && (row->flags & kCcAllParentsDefined);
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* p = ObjectFromHandle(handles[i]);
    if (!p || IsNotLinked(p)) {
      defined = 0;  // a parent that names no object: never computed
    } else if (allParents && !p->defined) {
      defined = 0;
    }
    if (parents) parents[i] = p;
  }
  object->defined = defined;
  // Short of memory for a long parent array the object keeps its geometry.
  if (defined && compute && parents) compute(object, parents);
  if (onHeap) EngineFree(parents);

  if (bump && object->label.shown) {
    const ObjectKind* kind = GetObjectKind(object->kind);
    if (kind && kind->labelFollowsGeometry && kind->labelFollowsGeometry(object)) layers::PlaceLabel(object);
  }
  if (rect) AddObjectBounds(rect, object);
}

void RecomputeAndRedraw(SketchObject* object) {
  Sketch* page = CurrentPage();
  InvalidateObject(object);
  RecomputeObject(object, page ? &page->invalidRect : nullptr, true);
}

void RecomputeAndRedrawList(SketchObject* chain, bool isChain, SketchObject* const* array) {
  if (isChain) {
    for (SketchObject* o = chain; o; o = o->scratchLink) RecomputeAndRedraw(o);
  } else if (array) {
    for (SketchObject* const* p = array; *p; ++p) RecomputeAndRedraw(*p);
  }
}

void RecomputeTouchedObjects(const ChangeListEntry* entries, Rect16* out, bool skipOldAreas) {
  Rect16 local;
  EmptyRect(&local);
  for (const ChangeListEntry* e = entries; e && e->object; ++e) {
    bool redrawOnly = (e->flags & kChangeRedraw) && !(e->flags & kChangeRecompute);
    if (redrawOnly) {
      AddObjectBounds(&local, e->object);
      continue;
    }
    if (!skipOldAreas) AddObjectBounds(&local, e->object);
    RecomputeObject(e->object, &local, true);
  }
  UnionDirtyRect(&local);
  if (out) {
    UnionDirtyRect(out);
    *out = local;
  }
}

void AddObjectBounds(Rect16* rect, const SketchObject* object) {
  if (!object->defined || object->hidden) return;
  UnionRect(object->bounds, rect);
  // Most objects show no label: their rectangle is not asked for.
  Rect16 label;
  if (object->label.shown && layers::GetLabelRect(object, &label)) UnionRect(label, rect);
}
