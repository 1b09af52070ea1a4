#include "core/model/recompute.h"

#include <cstddef>
#include <span>

#include "core/base/engine_memory.h"
#include "core/base/prefetch.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/motion_state.h"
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

/*
** Resolves the n parents named by handles into parents and answers whether
** the object is defined: not when a parent names no object (such a parent is
** passed on as it is, but no compute is called then), nor when allParents
** asks for defined parents and one is not.
*/
inline int32_t ResolveParents(const uint32_t* handles, uint32_t n, bool allParents, SketchObject** parents) {
  int32_t defined = 1;
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* p = ObjectFromHandle(handles[i]);
    if (!p || IsNotLinked(p)) {
      defined = 0;  // a parent that names no object: never computed
    } else if (allParents && !p->defined) {
      defined = 0;
    }
    parents[i] = p;
  }
  return defined;
}

/* The rare case of more parents than the inline array holds: a heap array, or no compute short of memory. */
[[gnu::noinline]] void ComputeWithManyParents(SketchObject* object, std::span<const uint32_t> handles, bool allParents,
                                              ConstructionComputeFn compute) {
  const uint32_t n = static_cast<uint32_t>(handles.size());
  SketchObject** parents = nullptr;
  if (compute) parents = static_cast<SketchObject**>(EngineAlloc(n * sizeof(SketchObject*), 0));
  if (!parents) {
    // Short of memory for a long parent array (or with nothing to call) the object keeps its geometry.
    int32_t defined = 1;
    for (uint32_t i = 0; i < n; ++i) {
      SketchObject* p = ObjectFromHandle(handles[i]);
      if (!p || IsNotLinked(p) || (allParents && !p->defined)) defined = 0;
    }
    object->defined = defined;
    return;
  }
  object->defined = ResolveParents(handles.data(), n, allParents, parents);
  if (object->defined) compute(object, parents);
  EngineFree(parents);
}

/* A shown label that follows the geometry is placed again. */
[[gnu::noinline]] void FollowWithLabel(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (kind && kind->labelFollowsGeometry && kind->labelFollowsGeometry(object)) layers::PlaceLabel(object);
}

/*
** RecomputeObject of an object that is not a given of a tool being applied.
** The common path (at most kInlineParents parents) resolves them into an
** array on the stack whose unused entries name the absent parent, and
** touches the object's header only where the frame-hot fields lie. Always
** inline: the moving-list walk below takes it with bump and a rectangle of
** its own, so that neither is tested again per object.
*/
[[gnu::always_inline]] inline void RecomputeOwnObject(SketchObject* object, Rect16* rect, bool bump) {
  if (bump) ++object->changeCounter;
  const int32_t code = object->constructionCode;
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  const ConstructionOps* ops = GetConstructionOps(code);
  const ConstructionComputeFn compute = ops ? ops->compute : nullptr;
  const bool allParents = row && (row->flags & kCcAllParentsDefined);

  // The parents' handles, read in place: nothing below allocates in the pool.
  std::span<const uint32_t> handles = ListSpan(object->parents);
  const uint32_t n = static_cast<uint32_t>(handles.size());
  if (n <= kInlineParents) [[likely]] {
    SketchObject* parents[kInlineParents];
    for (SketchObject*& p : parents) p = &g_absentParent.object;
    object->defined = ResolveParents(handles.data(), n, allParents, parents);
    if (object->defined && compute) compute(object, parents);
  } else {
    ComputeWithManyParents(object, handles, allParents, compute);
  }

  if (bump && object->label.shown) [[unlikely]] FollowWithLabel(object);
  if (rect) AddObjectBounds(rect, object);
}

/*
** Asks for the lines of a moving object's record that its recompute reads:
** the walks' fields, the change counter and given index, the label's shown
** flag and the kind data a compute reads and writes. Records start at any
** 16-byte boundary, so both ends of each range are asked for, but for ends
** that lie in one 16-byte block (never split between two lines).
*/
inline void FetchRecomputedLines(const SketchObject* object) {
  const char* record = reinterpret_cast<const char*>(object);
  FetchLine(record);
  FetchLine(record + offsetof(SketchObject, parents));
  FetchLine(record + offsetof(SketchObject, definingBounds) + sizeof(Rect16) - 1);
  // The given index ends in the change counter's 16 bytes, so on its line.
  static_assert(offsetof(SketchObject, changeCounter) / 16 ==
                (offsetof(SketchObject, givenIndex) + sizeof(int32_t) - 1) / 16);
  FetchLine(record + offsetof(SketchObject, changeCounter));
  FetchLine(record + offsetof(SketchObject, label) + offsetof(LabelBlock, shown));
  FetchLine(record + kKindDataOffset);
  FetchLine(record + kKindDataOffset + 64);
}

/*
** One object of a moving list: a given of a tool being applied is passed
** over; an object redrawn only on change adds its area only when it
** appeared or disappeared; any other adds its new area.
*/
[[gnu::always_inline]] inline void RecomputeMovingObject(SketchObject* o, Rect16* rect) {
  if (o->givenIndex != -1) [[unlikely]] return;
  if (o->motionState != kMotionRedrawnOnChange) [[likely]] {
    RecomputeOwnObject(o, rect, true);
    return;
  }
  int32_t wasDefined = o->defined;
  Rect16 own;
  EmptyRect(&own);
  if (wasDefined) AddObjectBounds(&own, o);
  RecomputeOwnObject(o, wasDefined ? nullptr : &own, true);
  if (o->defined != wasDefined) UnionRect(own, rect);
}

// How many objects ahead the array walk asks for the records' lines: the
// array's entries are known at once, so the fetches need not wait on links.
constexpr uint32_t kArrayFetchAhead = 4;

}  // namespace

void RecomputeObject(SketchObject* object, Rect16* rect, bool bump) {
  if (object->givenIndex != -1) return;
  RecomputeOwnObject(object, rect, bump);
}

void RecomputeMovingObjects(SketchObject* list, Rect16* movingRect) {
  Rect16 rect = *movingRect;
  // Two ahead: the next record's link was asked for one object ago.
  SketchObject* ahead = list && !IsNotLinked(list) ? list->movingLink : nullptr;
  if (list && !IsNotLinked(list)) FetchRecomputedLines(list);
  if (ahead && !IsNotLinked(ahead)) FetchRecomputedLines(ahead);
  for (SketchObject* o = list; o && !IsNotLinked(o); o = o->movingLink) {
    if (ahead && !IsNotLinked(ahead)) {
      ahead = ahead->movingLink;
      if (ahead && !IsNotLinked(ahead)) FetchRecomputedLines(ahead);
    }
    RecomputeMovingObject(o, &rect);
  }
  *movingRect = rect;
}

void RecomputeMovingArray(SketchObject* const* objects, uint32_t count, Rect16* movingRect) {
  Rect16 rect = *movingRect;
  for (uint32_t i = 0; i < count && i < kArrayFetchAhead; ++i) FetchRecomputedLines(objects[i]);
  for (uint32_t i = 0; i < count; ++i) {
    if (i + kArrayFetchAhead < count) FetchRecomputedLines(objects[i + kArrayFetchAhead]);
    RecomputeMovingObject(objects[i], &rect);
  }
  *movingRect = rect;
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
