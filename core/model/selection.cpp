#include "core/model/selection.h"

#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/services/command_refresh.h"

namespace {

void MarkSelectionGroupsStale() {
  if (!CurrentIsFront()) return;
  MarkCommandStateStale(1);
  MarkCommandStateStale(7);
  MarkCommandStateStale(8);
  MarkCommandStateStale(14);
}

int32_t CategoryOf(const SketchObject* object) {
  int32_t k = object->ringIndex >= 0 ? object->ringIndex : ObjectCategory(object);
  return k >= 0 && k < kRingCount ? k : 0;
}

/* A list of the chain's objects (count of them) with spare room, filled from the back by fill. */
template <class Fill>
bool MakeList(uint32_t count, HandleList* list, uint32_t spare, Fill fill) {
  *list = 0;
  uint64_t capacity = uint64_t{count} + spare;
  if (capacity == 0) return true;
  if (capacity > kListMaxCapacity || !ListAlloc(static_cast<uint32_t>(capacity), count, list)) return false;
  fill(ListItems(*list));
  return true;
}

}  // namespace

int32_t SelectObject(SketchObject* object) {
  Sketch* page = CurrentPage();
  int32_t k = CategoryOf(object);
  if (!page || IsSelected(object)) return k;
  object->selectionLink = page->selectionHead;
  page->selectionHead = object;
  MarkSelectionGroupsStale();
  InvalidateObject(object);
  ++page->selectionCounter;
  page->lastSelected[k] = object;
  return k;
}

void DeselectObject(SketchObject* object) {
  Sketch* page = CurrentPage();
  if (!page || !IsSelected(object)) return;
  for (SketchObject** p = &page->selectionHead; *p; p = &(*p)->selectionLink) {
    if (*p == object) {
      *p = object->selectionLink;
      break;
    }
  }
  object->selectionLink = NotLinked();
  InvalidateObject(object);
  MarkSelectionGroupsStale();
  ++page->selectionCounter;
}

void DeselectAll() {
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return;
  MarkSelectionGroupsStale();
  ++page->selectionCounter;
  // A second cursor runs kChaseAhead objects ahead along the selection,
  // fetching what InvalidateObject will read of each: the chase of the links
  // stays one trip to memory per object on pages larger than the caches,
  // but the object's other lines are in by the time it is invalidated.
  constexpr int32_t kChaseAhead = 8;
  SketchObject* ahead = page->selectionHead;
  for (int32_t i = 0; i < kChaseAhead && ahead; ++i) ahead = ahead->selectionLink;
  for (SketchObject* o = page->selectionHead; o;) {
    if (ahead) {
      FetchInvalidateLines(ahead);
      ahead = ahead->selectionLink;
    }
    SketchObject* next = o->selectionLink;
    o->selectionLink = NotLinked();
    InvalidateObject(o);
    o = next;
  }
  page->selectionHead = nullptr;
  for (SketchObject*& s : page->lastSelected) s = nullptr;
}

uint32_t SelectionCount() {
  Sketch* page = CurrentPage();
  uint32_t n = 0;
  if (page) {
    for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) ++n;
  }
  return n;
}

bool SnapshotSelection(uint32_t* count, HandleList* list, uint32_t spare) {
  uint32_t n = SelectionCount();
  *count = 0;
  bool ok = MakeList(n, list, spare, [&](uint32_t* items) {
    uint32_t i = n;
    for (SketchObject* o = CurrentPage()->selectionHead; o && i > 0; o = o->selectionLink) items[--i] = o->handle;
  });
  if (ok) *count = n;
  return ok;
}

bool SnapshotChainReversed(SketchObject* head, uint32_t* count, HandleList* list, uint32_t spare) {
  uint32_t n = 0;
  for (SketchObject* o = head; o; o = o->scratchLink) ++n;
  *count = 0;
  bool ok = MakeList(n, list, spare, [&](uint32_t* items) {
    uint32_t i = n;
    for (SketchObject* o = head; o && i > 0; o = o->scratchLink) items[--i] = o->handle;
  });
  if (ok) *count = n;
  return ok;
}

SketchObject* ChainSelection() {
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) o->scratchLink = o->selectionLink;
  return page->selectionHead;
}

SketchObject* ChainList(HandleList list) {
  SketchObject* first = nullptr;
  SketchObject* tail = nullptr;
  for (uint32_t item : ListSpan(list)) {
    SketchObject* o = ObjectFromHandle(item);
    if (!o || IsNotLinked(o)) continue;
    if (tail) {
      tail->scratchLink = o;
    } else {
      first = o;
    }
    tail = o;
  }
  if (tail) tail->scratchLink = nullptr;
  return first;
}

uint32_t SelectAllOfType(int32_t type) {
  constexpr int32_t kLineType = 12;
  constexpr int32_t kAxisType = 33;
  Sketch* page = CurrentPage();
  if (!page) return 0;
  uint32_t selected = 0;
  // What SelectObject does for each object, with what is the same for all
  // of them done once at the end: the areas go into a local rectangle (a
  // union ignores empty rectangles, so the order does not change the
  // result), the selection groups are marked stale and the counter raised
  // by the number selected.
  Rect16 area;
  EmptyRect(&area);
  // As in DeselectAll, a second cursor kChaseAhead objects ahead along the
  // order fetches the lines the tests and the invalidation read.
  constexpr int32_t kChaseAhead = 8;
  SketchObject* ahead = page->firstObject;
  for (int32_t i = 0; i < kChaseAhead && ahead; ++i) ahead = ahead->orderNext;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (ahead) {
      FetchInvalidateLines(ahead);
      ahead = ahead->orderNext;
    }
    if (IsSelected(o) || !o->defined || o->hidden != kShown || !o->selectable || !TypeIsA(o->type, type)) continue;
    if (type == kLineType && TypeIsA(o->type, kAxisType)) continue;
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (!kind || ObjectCategory(o) == 0) continue;
    o->selectionLink = page->selectionHead;
    page->selectionHead = o;
    page->lastSelected[CategoryOf(o)] = o;
    AddObjectBounds(&area, o);
    ++selected;
  }
  if (selected == 0) return 0;
  MarkSelectionGroupsStale();
  NoteAreaChange();
  UnionRect(area, &page->invalidRect);
  page->selectionCounter += static_cast<int32_t>(selected);
  return selected;
}
