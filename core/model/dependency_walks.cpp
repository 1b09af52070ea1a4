#include "core/model/dependency_walks.h"

#include <algorithm>
#include <cassert>

#include "core/base/work_array.h"
#include "core/model/page_order.h"
#include "core/model/sketch.h"

namespace {

int32_t g_walkDepth = 0;

/* Appends o to the chain whose last object is *tail. */
void Append(SketchObject** first, SketchObject** tail, SketchObject* o, uint32_t* count) {
  if (*tail) {
    (*tail)->scratchLink = o;
  } else {
    *first = o;
  }
  *tail = o;
  ++*count;
}

/* True when one of the object's parents carries the stamp. */
bool ParentCarries(const SketchObject* o, int32_t stamp) {
  for (uint32_t item : ListSpan(o->parents)) {
    SketchObject* p = ObjectFromHandle(item);
    if (p && !IsNotLinked(p) && p->visitStamp == stamp) return true;
  }
  return false;
}

/*
** The scan of the construction order from `from` on: a stamped object (a
** starting object) is appended; any other is stamped and appended when one
** of its parents carries the stamp. Needs no memory: what CollectDependents
** falls back on when it cannot keep its work arrays.
*/
void ScanOrder(SketchObject* from, int32_t stamp, SketchObject** first, SketchObject** tail, uint32_t* count) {
  for (SketchObject* o = from; o; o = o->orderNext) {
    if (o->visitStamp == stamp) {
      Append(first, tail, o, count);
    } else if (ParentCarries(o, stamp)) {
      o->visitStamp = stamp;
      Append(first, tail, o, count);
    }
  }
}

// An object collected by CollectDependents with its order stamp, so that
// sorting them reads no object.
struct Collected {
  int32_t orderStamp;
  SketchObject* object;
};

/*
** Stamps everything reachable through children lists from the objects
** already in found (all stamped), appending each newly reached object of the
** order. False when memory ran out.
*/
bool ReachDependents(WorkArray<Collected, 64>& found, int32_t stamp) {
  for (size_t next = 0; next < found.Size(); ++next) {
    SketchObject* o = found[next].object;
    for (uint32_t item : ListSpan(o->children)) {
      SketchObject* c = ObjectFromHandle(item);
      if (!c || IsNotLinked(c) || c->visitStamp == stamp || !InOrder(c)) continue;
      c->visitStamp = stamp;
      if (!found.Push({c->orderStamp, c})) return false;
    }
  }
  return true;
}

/* A walk through parents (ancestors) or children (descendants), iterative. */
bool Walk(bool ancestors, bool includeStart, SketchObject* start, WalkCallback callback, intptr_t value) {
  assert(g_walkDepth == 0 && "dependency walks must not be nested");
  struct Frame {
    SketchObject* object;
    uint32_t next;
  };
  if (!start || !callback) return true;
  ++g_walkDepth;
  bool complete = true;
  WorkArray<Frame, 64> stack;
  if (!includeStart || callback(start, value)) complete = stack.Push({start, 0});
  while (complete && !stack.Empty()) {
    Frame& top = stack.Back();
    HandleList list = ancestors ? top.object->parents : top.object->children;
    if (top.next >= ListCount(list)) {
      stack.Pop();
      continue;
    }
    SketchObject* o = ObjectAt(list, static_cast<uint16_t>(top.next++));
    if (!o || IsNotLinked(o)) continue;
    if (callback(o, value) && !stack.Push({o, 0})) complete = false;
  }
  --g_walkDepth;
  return complete;
}

}  // namespace

int32_t NextVisitStamp() {
  Sketch* page = CurrentPage();
  if (!page) return 0;
  uint32_t next = static_cast<uint32_t>(page->visitStamp) + 1;
  if (next == 0 || next > static_cast<uint32_t>(INT32_MAX)) {
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) o->visitStamp = 0;
    next = 1;
  }
  page->visitStamp = static_cast<int32_t>(next);
  return page->visitStamp;
}

bool StampVisit(SketchObject* object, int32_t stamp) {
  if (object->visitStamp == stamp) return false;
  object->visitStamp = stamp;
  return true;
}

uint32_t CollectDependents(SketchObject** head, bool singleStart) {
  Sketch* page = CurrentPage();
  SketchObject* start = *head;
  if (!page || !start) return 0;
  int32_t stamp = NextVisitStamp();
  bool single = singleStart || start->scratchLink == nullptr;

  // Stamps are read while objects are collected, so they must be valid first.
  bool ok = ValidateOrderStamps();
  WorkArray<Collected, 64> found;
  if (single) {
    start->visitStamp = stamp;
    start->scratchLink = nullptr;
    if (!InOrder(start)) return 1;  // nothing in the order depends on it
    ok = ok && found.Push({start->orderStamp, start});
  } else {
    for (SketchObject* o = start; o; o = o->scratchLink) o->visitStamp = stamp;
    for (SketchObject* o = start; o && ok; o = o->scratchLink) {
      if (InOrder(o)) ok = found.Push({o->orderStamp, o});
    }
  }
  ok = ok && ReachDependents(found, stamp);

  SketchObject* first = nullptr;
  SketchObject* tail = nullptr;
  uint32_t count = 0;
  if (ok) {
    std::sort(found.Data(), found.Data() + found.Size(),
              [](const Collected& a, const Collected& b) { return a.orderStamp < b.orderStamp; });
    for (size_t i = 0; i < found.Size(); ++i) Append(&first, &tail, found[i].object, &count);
  } else if (single) {
    // Out of memory: the one scan over the order after the start.
    Append(&first, &tail, start, &count);
    ScanOrder(start->orderNext, stamp, &first, &tail, &count);
  } else {
    ScanOrder(page->firstObject, stamp, &first, &tail, &count);
  }
  if (tail) tail->scratchLink = nullptr;
  *head = first;
  return count;
}

void ReverseScratchList(SketchObject** head) {
  SketchObject* reversed = nullptr;
  for (SketchObject* o = *head; o;) {
    SketchObject* next = o->scratchLink;
    o->scratchLink = reversed;
    reversed = o;
    o = next;
  }
  *head = reversed;
}

bool WalkAncestors(bool includeStart, SketchObject* object, WalkCallback callback, intptr_t value) {
  return Walk(true, includeStart, object, callback, value);
}

bool WalkDescendants(bool includeStart, SketchObject* object, WalkCallback callback, intptr_t value) {
  return Walk(false, includeStart, object, callback, value);
}

int32_t WalkDepth() { return g_walkDepth; }
