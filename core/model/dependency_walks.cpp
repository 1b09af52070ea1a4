#include "core/model/dependency_walks.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "core/base/engine_memory.h"
#include "core/base/prefetch.h"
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
// sorting them reads no object, and its children list, read with the stamps
// when the object is found, so that reaching on from it reads no object
// either (the list does not change during the walk).
struct Collected {
  int32_t orderStamp;
  HandleList children;
  SketchObject* object;
};
static_assert(sizeof(Collected) == 16, "the children list fills the order stamp's padding");

// How many places ahead in the found array ReachDependents fetches: the
// list block of the object kReachMid on, the records of the children of the
// one kReachNear on.
constexpr size_t kReachMid = 16;
constexpr size_t kReachNear = 8;
// How many items ahead the walk of one children list fetches the records.
constexpr size_t kItemsAhead = 8;
// Below this many objects in the walk so far the records stay in a core's
// caches and fetching only costs its instructions.
constexpr size_t kFetchFrom = 512;

/* Fetches the lines ReachDependents reads of a child: its order link, its stamps. */
void FetchReached(uint32_t item) {
  const SketchObject* c = ObjectFromHandle(item);
  if (!c || IsNotLinked(c)) return;
  FetchLine(&c->orderNext);
  FetchLine(&c->visitStamp);
}

/*
** Fetches, in two steps along the found array, what ReachDependents will
** read for the objects a few places on: their children lists' blocks (the
** array holds the lists), then their children's records (whose handles are
** known once the block is in). The array holds the objects in the order
** they were reached, so on a large page nearly every child it names is a
** miss the walk would wait for. Only reads and fetches: nothing it does
** changes the walk.
*/
void FetchAheadOfReach(WorkArray<Collected, 64>& found, size_t next) {
  const size_t size = found.Size();
  if (next + kReachMid < size) {
    HandleList list = found[next + kReachMid].children;
    if (list) FetchLine(g_currentListPool + list / 4);
  }
  if (next + kReachNear < size) {
    for (uint32_t item : ListSpan(found[next + kReachNear].children)) FetchReached(item);
  }
}

/*
** The collected objects as they are found: each one pushed is linked after
** the one pushed before it through scratchLink, and whether their order
** stamps have ascended all along is kept, so that a walk that reaches them in
** construction order (a fan's children, a chain link by link) has its chain
** built when the last is found and needs neither a sort nor a second pass
** over the records to link them.
*/
struct Found {
  WorkArray<Collected, 64> items;
  SketchObject* tail = nullptr;
  bool ascending = true;

  /* Appends o, linking it after the last one; false when memory ran out. */
  bool Push(SketchObject* o) {
    const int32_t orderStamp = o->orderStamp;
    if (!items.Push({orderStamp, o->children, o})) return false;
    if (tail) {
      ascending = ascending && tail->orderStamp < orderStamp;
      tail->scratchLink = o;
    }
    tail = o;
    return true;
  }
};

/*
** Stamps everything reachable through children lists from the objects
** already in found (all stamped), appending each newly reached object of the
** order. The lists come from the found array: an object's record is read
** once, when it is found, however long the array grows before it is reached
** from. False when memory ran out.
*/
bool ReachDependents(Found& found, int32_t stamp) {
  for (size_t next = 0; next < found.items.Size(); ++next) {
    if (found.items.Size() >= kFetchFrom) FetchAheadOfReach(found.items, next);
    std::span<uint32_t> items = ListSpan(found.items[next].children);
    const bool fetch = items.size() > kItemsAhead;  // a long list (a fan) fetches along itself
    for (size_t i = 0; i < items.size(); ++i) {
      if (fetch && i + kItemsAhead < items.size()) FetchReached(items[i + kItemsAhead]);
      SketchObject* c = ObjectFromHandle(items[i]);
      if (!c || IsNotLinked(c) || c->visitStamp == stamp || !InOrder(c)) continue;
      c->visitStamp = stamp;
      if (!found.Push(c)) return false;
    }
  }
  return true;
}

/*
** Puts the collected objects in order stamp order. Often they come in it
** already (a chain reached link by link): then nothing moves. Few are
** sorted by comparison; many by their stamps' bytes, least significant
** first, through a second array, so that the cost stays linear in their
** number. False when the second array cannot be had (nothing changed).
*/
bool SortByOrderStamp(WorkArray<Collected, 64>& found) {
  constexpr size_t kRadixFrom = 256;
  Collected* items = found.Data();
  size_t n = found.Size();
  auto before = [](const Collected& a, const Collected& b) { return a.orderStamp < b.orderStamp; };
  if (std::is_sorted(items, items + n, before)) return true;
  if (n < kRadixFrom) {
    std::sort(items, items + n, before);
    return true;
  }
  // The second array is only written before it is read: its room is enough.
  auto* other = static_cast<Collected*>(EngineAlloc(n * sizeof(Collected), 0));
  if (!other) return false;
  Collected* from = items;
  Collected* to = other;
  // The sign bit flipped, so that negative stamps come first.
  auto key = [](const Collected& c) { return static_cast<uint32_t>(c.orderStamp) ^ 0x80000000u; };
  // The bits below the lowest that differs are the same in every stamp
  // (stamps are spaced 16 apart when renumbered): the sort goes by the
  // rest, less the smallest, in as many bytes as the largest needs.
  const uint32_t first = key(items[0]);
  uint32_t least = first, most = first, differ = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t k = key(items[i]);
    least = std::min(least, k);
    most = std::max(most, k);
    differ |= k ^ first;
  }
  const int low = differ ? std::countr_zero(differ) : 0;
  const uint32_t base = least >> low, top = (most >> low) - base;
  auto rank = [low, base, key](const Collected& c) { return (key(c) >> low) - base; };
  // The bytes' counts in one reading of the items.
  size_t allCounts[4][257] = {};
  for (size_t i = 0; i < n; ++i) {
    const uint32_t r = rank(items[i]);
    ++allCounts[0][(r & 0xFFu) + 1];
    ++allCounts[1][((r >> 8) & 0xFFu) + 1];
    ++allCounts[2][((r >> 16) & 0xFFu) + 1];
    ++allCounts[3][(r >> 24) + 1];
  }
  for (int shift = 0; shift < 32 && (top >> shift) != 0; shift += 8) {
    size_t* counts = allCounts[shift / 8];
    auto digit = [shift, rank](const Collected& c) { return (rank(c) >> shift) & 0xFFu; };
    if (counts[digit(from[0]) + 1] == n) continue;  // one value of this byte: already in order by it
    for (int d = 0; d < 256; ++d) counts[d + 1] += counts[d];
    for (size_t i = 0; i < n; ++i) to[counts[digit(from[i])]++] = from[i];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + n, items);
  EngineFree(other);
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
  Found found;
  if (single) {
    start->visitStamp = stamp;
    start->scratchLink = nullptr;
    if (!InOrder(start)) return 1;  // nothing in the order depends on it
    ok = ok && found.Push(start);
  } else {
    for (SketchObject* o = start; o; o = o->scratchLink) o->visitStamp = stamp;
    // Pushing links o after the last pushed start, never o's own link, which the loop reads next.
    for (SketchObject* o = start; o && ok; o = o->scratchLink) {
      if (InOrder(o)) ok = found.Push(o);
    }
  }
  ok = ok && ReachDependents(found, stamp);

  SketchObject* first = nullptr;
  SketchObject* tail = nullptr;
  uint32_t count = 0;
  if (ok && found.ascending) {
    // Found in construction order: the pushes have linked the chain already.
    if (found.tail) {
      first = found.items[0].object;
      tail = found.tail;
      count = static_cast<uint32_t>(found.items.Size());
    }
  } else if (ok && SortByOrderStamp(found.items)) {
    // The links are written in order stamp order, which is not the order
    // the records were last read in: the line of each is fetched ahead.
    const size_t n = found.items.Size();
    const bool fetch = n >= kFetchFrom;
    for (size_t i = 0; i < n; ++i) {
      if (fetch && i + kReachNear < n) FetchLine(&found.items[i + kReachNear].object->scratchLink);
      Append(&first, &tail, found.items[i].object, &count);
    }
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
