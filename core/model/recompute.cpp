#include "core/model/recompute.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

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
** Gathers the n parents that load(i) gives (resolved from their handles, or
** kept from a resolving before) into parents and answers whether
** the object is defined: not when a parent names no object (such a parent is
** passed on as it is, but no compute is called then), nor when allParents
** asks for defined parents and one is not.
*/
template <bool allParents, class Load>
inline int32_t GatherParentsOf(uint32_t n, SketchObject** parents, Load load) {
  int32_t defined = 1;
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* p = load(i);
    // Null or NotLinked() (all bits set) in one test: both lie within one of zero.
    if (reinterpret_cast<uintptr_t>(p) + 1 <= 1) {
      defined = 0;  // a parent that names no object: never computed
    } else if (allParents && !p->defined) {
      defined = 0;
    }
    parents[i] = p;
  }
  return defined;
}
inline int32_t ResolveParents(const uint32_t* handles, uint32_t n, bool allParents, SketchObject** parents) {
  auto load = [handles](uint32_t i) { return ObjectFromHandle(handles[i]); };
  return allParents ? GatherParentsOf<true>(n, parents, load) : GatherParentsOf<false>(n, parents, load);
}
/* ResolveParents of parents resolved before (a moving array's kept parents). */
inline int32_t TakeParents(SketchObject* const* kept, uint32_t n, bool allParents, SketchObject** parents) {
  auto load = [kept](uint32_t i) { return kept[i]; };
  return allParents ? GatherParentsOf<true>(n, parents, load) : GatherParentsOf<false>(n, parents, load);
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
** The parents array a compute is handed: the first entries the resolved
** parents, every entry past them the absent parent. A walk keeps one for
** all its objects, so that only the entries the last object used beyond
** the next one's parents are put back to the absent parent, not all of
** them for every object.
*/
struct ParentsArray {
  SketchObject* entries[kInlineParents];
  uint32_t used = 0;  // entries [used, kInlineParents) name the absent parent

  ParentsArray() {
    for (SketchObject*& p : entries) p = &g_absentParent.object;
  }
  /* Resolves the n <= kInlineParents handles into the first n entries; the rest stay absent. */
  int32_t Resolve(const uint32_t* handles, uint32_t n, bool allParents) {
    Use(n);
    return ResolveParents(handles, n, allParents, entries);
  }
  /* Resolve of n <= kInlineParents parents resolved before. */
  int32_t Take(SketchObject* const* kept, uint32_t n, bool allParents) {
    Use(n);
    return TakeParents(kept, n, allParents, entries);
  }

 private:
  void Use(uint32_t n) {
    // Usually none or one: a walk's objects mostly have as many parents as the one before.
    while (used > n) entries[--used] = &g_absentParent.object;
    used = n;
  }
};

// Where a recompute finds the parents: from the object's handles, or kept
// (n <= kInlineParents of them, resolved before from the same handles).
struct FromHandles {};
struct FromKept {
  SketchObject* const* parents;
  uint32_t n;
};

/*
** The union of the areas a walk collects, held as one 64-bit vector of the
** four sides (the compiler's generic vectors: no header, plain code where
** the processor has no vector registers) so that each area is added by one
** maximum: left and top are kept complemented (~v = -1 - v reverses the
** order of 16-bit values and never overflows), so the maximum of the
** complements is the complement of the minimum. Begun at the smallest value
** in every lane, which is no area. An empty area adds nothing, as in
** UnionRect; minimum and maximum do not depend on the order, so the union
** is what UnionRect would make of the same areas in turn.
*/
struct AreaUnion {
  using Sides = int16_t __attribute__((vector_size(8)));
  static constexpr Sides kComplemented = {-1, -1, 0, 0};  // left and top
  Sides sides = {INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN};

  void Add(const Rect16& r) {
    Sides v;
    static_assert(sizeof v == sizeof r);
    std::memcpy(&v, &r, sizeof v);
    // Not empty: left < right and top < bottom, the first two lanes against the last two.
    const Sides ordered = v < __builtin_shufflevector(v, v, 2, 3, 0, 1);
    if (!(ordered[0] & ordered[1])) return;
    const Sides flipped = v ^ kComplemented;
    sides = flipped > sides ? flipped : sides;
  }
  /* UnionRect of the collected union into destination (nothing when no area was added). */
  void Into(Rect16* destination) const {
    if (sides[2] == INT16_MIN) return;  // an added area's right side lies above its left, so above the smallest
    const Sides plain = sides ^ kComplemented;
    Rect16 u;
    std::memcpy(&u, &plain, sizeof u);
    UnionRect(u, destination);
  }
};

/* AddObjectBounds, into either form of the collected area. */
inline void AddBounds(Rect16* rect, const SketchObject* object) { AddObjectBounds(rect, object); }
inline void AddBounds(AreaUnion* area, const SketchObject* object) {
  if (!object->defined || object->hidden) return;
  area->Add(object->bounds);
  Rect16 label;
  if (object->label.shown && layers::GetLabelRect(object, &label)) area->Add(label);
}
inline void AddArea(Rect16* rect, const Rect16& r) { UnionRect(r, rect); }
inline void AddArea(AreaUnion* area, const Rect16& r) { area->Add(r); }

/*
** RecomputeObject of an object that is not a given of a tool being applied.
** The common path (at most kInlineParents parents) resolves them into the
** walk's parents array (or takes them kept from a resolving before: source),
** and touches the object's header only where the
** frame-hot fields lie. Always inline: the moving-list walks below take it
** with bump and a rectangle of their own, so that neither is tested again
** per object.
*/
template <class Area, class Source = FromHandles>
[[gnu::always_inline]] inline void RecomputeOwnObject(SketchObject* object, Area* rect, bool bump,
                                                      ParentsArray& parents, Source source = {}) {
  if (bump) ++object->changeCounter;
  const int32_t code = object->constructionCode;
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  const ConstructionOps* ops = GetConstructionOps(code);
  const ConstructionComputeFn compute = ops ? ops->compute : nullptr;
  const bool allParents = row && (row->flags & kCcAllParentsDefined);

  if constexpr (std::is_same_v<Source, FromKept>) {
    object->defined = parents.Take(source.parents, source.n, allParents);
    if (object->defined && compute) compute(object, parents.entries);
  } else {
    // The parents' handles, read in place: nothing below allocates in the pool.
    std::span<const uint32_t> handles = ListSpan(object->parents);
    const uint32_t n = static_cast<uint32_t>(handles.size());
    if (n <= kInlineParents) [[likely]] {
      object->defined = parents.Resolve(handles.data(), n, allParents);
      if (object->defined && compute) compute(object, parents.entries);
    } else {
      ComputeWithManyParents(object, handles, allParents, compute);
    }
  }

  // A shown label is read once on the common path: most objects show none.
  if (object->label.shown) [[unlikely]] {
    if (bump) FollowWithLabel(object);
    if (rect) AddBounds(rect, object);
    return;
  }
  if (rect && object->defined && !object->hidden) AddArea(rect, object->bounds);
}

/*
** Asks for the lines of a moving object's record that its recompute reads:
** the walks' fields (from the parents' handles on, or without handles from
** the motion state on), the change counter and given index, the label's
** shown flag and the kind data a compute reads and writes. Records start at any
** 16-byte boundary, so both ends of each range are asked for, but for ends
** that lie in one 16-byte block (never split between two lines).
*/
template <bool handles = true>
inline void FetchRecomputedLines(const SketchObject* object) {
  const char* record = reinterpret_cast<const char*>(object);
  FetchLine(record);
  // A walk with kept parents reads no handle: from the walk fields' second
  // part only the motion state on (on the line of the parents or of the
  // defining bounds' end, so the parents' line is needed only when it is
  // the motion state's).
  FetchLine(record + (handles ? offsetof(SketchObject, parents) : offsetof(SketchObject, motionState)));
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
** Asks for the lines a compute reads of a parent point that does not move:
** its kind and defined flag (one 16-byte block, so one line) and the start
** of its kind data (a point's position lies in its first 16 bytes, so on
** one line).
*/
inline void FetchParentLines(const SketchObject* parent) {
  const char* record = reinterpret_cast<const char*>(parent);
  FetchLine(record + offsetof(SketchObject, kind));
  FetchLine(record + kKindDataOffset);
}

/*
** One object of a moving list: a given of a tool being applied is passed
** over; an object redrawn only on change adds its area only when it
** appeared or disappeared; any other adds its new area.
*/
template <class Source = FromHandles>
[[gnu::always_inline]] inline void RecomputeMovingObject(SketchObject* o, AreaUnion* area, ParentsArray& parents,
                                                         Source source = {}) {
  if (o->givenIndex != -1) [[unlikely]] return;
  if (o->motionState != kMotionRedrawnOnChange) [[likely]] {
    RecomputeOwnObject(o, area, true, parents, source);
    return;
  }
  int32_t wasDefined = o->defined;
  Rect16 own;
  EmptyRect(&own);
  if (wasDefined) AddObjectBounds(&own, o);
  RecomputeOwnObject(o, wasDefined ? nullptr : &own, true, parents, source);
  if (o->defined != wasDefined) area->Add(own);
}

// How many objects ahead the array walk asks for the records' lines: the
// array's entries are known at once, so the fetches need not wait on links.
constexpr uint32_t kArrayFetchAhead = 4;
// How many objects ahead the kept walk (a drag's every tick after the first)
// asks for them: it reads no handles, so each object's step is shorter and
// more of them pass in one fetch's latency from memory.
constexpr uint32_t kKeptFetchAhead = 6;

}  // namespace

void RecomputeObject(SketchObject* object, Rect16* rect, bool bump) {
  if (object->givenIndex != -1) return;
  NoteAreaChange();
  ParentsArray parents;
  RecomputeOwnObject(object, rect, bump, parents);
}

void RecomputeMovingObjects(SketchObject* list, Rect16* movingRect) {
  NoteAreaChange();
  AreaUnion area;
  ParentsArray parents;
  // Two ahead: the next record's link was asked for one object ago.
  SketchObject* ahead = list && !IsNotLinked(list) ? list->movingLink : nullptr;
  if (list && !IsNotLinked(list)) FetchRecomputedLines(list);
  if (ahead && !IsNotLinked(ahead)) FetchRecomputedLines(ahead);
  for (SketchObject* o = list; o && !IsNotLinked(o); o = o->movingLink) {
    if (ahead && !IsNotLinked(ahead)) {
      ahead = ahead->movingLink;
      if (ahead && !IsNotLinked(ahead)) FetchRecomputedLines(ahead);
    }
    RecomputeMovingObject(o, &area, parents);
  }
  area.Into(movingRect);
}

void RecomputeMovingArray(SketchObject* const* objects, uint32_t count, Rect16* movingRect,
                          SketchObject* const* hints) {
  NoteAreaChange();
  AreaUnion area;
  ParentsArray parents;
  if (!hints) hints = objects;  // the records themselves: their lines are asked for anyway
  for (uint32_t i = 0; i < count && i < kArrayFetchAhead; ++i) {
    FetchRecomputedLines(objects[i]);
    FetchParentLines(hints[i]);
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (i + kArrayFetchAhead < count) {
      FetchRecomputedLines(objects[i + kArrayFetchAhead]);
      FetchParentLines(hints[i + kArrayFetchAhead]);
    }
    RecomputeMovingObject(objects[i], &area, parents);
  }
  area.Into(movingRect);
}

namespace {

/*
** A kept-parents block for the count objects with room for total parents,
** stamped with *structure and the handle generation of now; its entries are
** the caller's to fill. Null when memory is short.
*/
KeptParents* NewKeptParents(SketchObject* const* objects, uint32_t count, uint64_t total, const int32_t* structure) {
  static_assert(sizeof(KeptParents) % alignof(SketchObject*) == 0, "the parents follow the header");
  const uint64_t bytes = sizeof(KeptParents) + total * sizeof(SketchObject*) + count;
  if (bytes > UINT32_MAX) return nullptr;
  auto* kept = static_cast<KeptParents*>(EngineAlloc(static_cast<size_t>(bytes), kAllocNoReserve));
  if (!kept) return nullptr;
  kept->array = objects;
  kept->count = count;
  kept->structure = structure;
  kept->structureStamp = *structure;
  kept->handleGeneration = ObjectHandleGeneration();
  kept->total = static_cast<uint32_t>(total);
  kept->parents = reinterpret_cast<SketchObject**>(kept + 1);
  kept->counts = reinterpret_cast<uint8_t*>(kept->parents + total);
  return kept;
}

}  // namespace

KeptParents* KeepMovingParents(SketchObject* const* objects, uint32_t count, const int32_t* structure) {
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = ListCount(objects[i]->parents);
    if (n <= kInlineParents) total += n;
  }
  KeptParents* kept = NewKeptParents(objects, count, total, structure);
  if (!kept) return nullptr;
  SketchObject** at = kept->parents;
  for (uint32_t i = 0; i < count; ++i) {
    std::span<const uint32_t> handles = ListSpan(objects[i]->parents);
    if (handles.size() > kInlineParents) {
      kept->counts[i] = kParentsNotKept;
      continue;
    }
    kept->counts[i] = static_cast<uint8_t>(handles.size());
    for (uint32_t handle : handles) *at++ = ObjectFromHandle(handle);
  }
  return kept;
}

namespace {

/* Whether the kept pointers are still the ones the handles name. */
inline bool KeptStillNamed(const KeptParents& kept) {
  return kept.handleGeneration == ObjectHandleGeneration() && *kept.structure == kept.structureStamp;
}

}  // namespace

bool KeptParentsHold(const KeptParents* kept, SketchObject* const* objects, uint32_t count) {
  return kept && kept->array == objects && kept->count == count && KeptStillNamed(*kept);
}

namespace {

/* Whether an object's kept parents are still the ones its handles name (the builds with checks ask it of every object). */
[[maybe_unused]] bool KeptAsNamed(const SketchObject* object, SketchObject* const* kept, uint32_t n) {
  std::span<const uint32_t> handles = ListSpan(object->parents);
  if (handles.size() != n) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (kept[i] != ObjectFromHandle(handles[i])) return false;
  }
  return true;
}

}  // namespace

void RecomputeMovingKept(SketchObject* const* objects, const KeptParents& kept, Rect16* movingRect,
                         SketchObject* const* hints) {
  NoteAreaChange();
  AreaUnion area;
  ParentsArray parents;
  const uint32_t count = kept.count;
  const uint8_t* counts = kept.counts;
  SketchObject* const* at = kept.parents;  // the parents of the object recomputed next
  // The stamps in registers: a compute may write any memory, so fields of
  // the block would be loaded again after each call.
  const uint32_t generation = kept.handleGeneration;
  const int32_t* structure = kept.structure;
  const int32_t stamp = kept.structureStamp;
  if (!hints) hints = objects;
  auto fetch = [&](uint32_t i) {
    FetchRecomputedLines<false>(objects[i]);
    FetchParentLines(hints[i]);
  };
  for (uint32_t i = 0; i < count && i < kKeptFetchAhead; ++i) fetch(i);
  for (uint32_t i = 0; i < count; ++i) {
    if (i + kKeptFetchAhead < count) fetch(i + kKeptFetchAhead);
    SketchObject* o = objects[i];
    const uint32_t n = counts[i];
    // Two loads a compute may have moved: no kept pointer is read past a change.
    const bool named = ObjectHandleGeneration() == generation && *structure == stamp;
    if (n == kParentsNotKept || !named) [[unlikely]] {
      RecomputeMovingObject(o, &area, parents);
      if (n != kParentsNotKept) at += n;
      continue;
    }
    assert(KeptAsNamed(o, at, n));
    RecomputeMovingObject(o, &area, parents, FromKept{at, n});
    at += n;
  }
  area.Into(movingRect);
}

void RecomputeMovingArrayKeeping(SketchObject* const* objects, uint32_t count, uint32_t bound,
                                 const int32_t* structure, KeptParents** kept, Rect16* movingRect,
                                 SketchObject* const* hints) {
  NoteAreaChange();
  AreaUnion area;
  ParentsArray parents;
  KeptParents* block = NewKeptParents(objects, count, bound, structure);
  // Where the next object's parents go, and the end of the room for them.
  // In registers: a compute may write any memory, so fields of the block
  // would be loaded again after each call.
  SketchObject** at = block ? block->parents : nullptr;
  SketchObject** end = block ? block->parents + bound : nullptr;
  uint8_t* counts = block ? block->counts : nullptr;
  if (!hints) hints = objects;
  auto fetch = [&](uint32_t i) {
    FetchRecomputedLines(objects[i]);
    FetchParentLines(hints[i]);
  };
  for (uint32_t i = 0; i < count && i < kArrayFetchAhead; ++i) fetch(i);
  for (uint32_t i = 0; i < count; ++i) {
    if (i + kArrayFetchAhead < count) fetch(i + kArrayFetchAhead);
    SketchObject* o = objects[i];
    if (!block) [[unlikely]] {
      RecomputeMovingObject(o, &area, parents);
      continue;
    }
    // Resolved into the block, then taken from it as a kept walk takes them.
    std::span<const uint32_t> handles = ListSpan(o->parents);
    const uint32_t n = static_cast<uint32_t>(handles.size());
    if (n > kInlineParents) [[unlikely]] {
      counts[i] = kParentsNotKept;
      RecomputeMovingObject(o, &area, parents);
      continue;
    }
    if (static_cast<size_t>(end - at) < n) [[unlikely]] {  // the bound was short: no block
      EngineFree(block);
      block = nullptr;
      RecomputeMovingObject(o, &area, parents);
      continue;
    }
    counts[i] = static_cast<uint8_t>(n);
    for (uint32_t j = 0; j < n; ++j) at[j] = ObjectFromHandle(handles[j]);
    RecomputeMovingObject(o, &area, parents, FromKept{at, n});
    at += n;
  }
  area.Into(movingRect);
  if (block) {
    if (!KeptStillNamed(*block)) {  // a compute changed what the handles name: the first pointers may be stale
      EngineFree(block);
      block = nullptr;
    } else {
      // The counts go up to follow the parents at once, as KeepMovingParents lays them out.
      const uint32_t total = static_cast<uint32_t>(at - block->parents);
      if (total < bound) std::memmove(at, counts, count);
      block->total = total;
      block->counts = reinterpret_cast<uint8_t*>(at);
    }
  }
  *kept = block;
}

void RecomputeAndRedraw(SketchObject* object) {
  Sketch* page = CurrentPage();
  InvalidateObject(object);
  RecomputeObject(object, page ? &page->invalidRect : nullptr, true);
}

void RecomputeAndRedrawList(SketchObject* chain, bool isChain, SketchObject* const* array) {
  // RecomputeAndRedraw of each, with one parents array for the walk.
  ParentsArray parents;
  auto redraw = [&parents](SketchObject* o) {
    Sketch* page = CurrentPage();
    InvalidateObject(o);
    if (o->givenIndex == -1) RecomputeOwnObject(o, page ? &page->invalidRect : nullptr, true, parents);
  };
  if (isChain) {
    for (SketchObject* o = chain; o; o = o->scratchLink) redraw(o);
  } else if (array) {
    for (SketchObject* const* p = array; *p; ++p) redraw(*p);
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
