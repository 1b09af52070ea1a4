#include "core/model/page_order.h"

#include <climits>

#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"

namespace {

// The gap left between order stamps when the order is numbered again, so
// that insertions in the middle rarely disturb them.
constexpr int32_t kStampGap = 16;

/* A point with its own parameter along its parent, or a segment: collected at the front of its ring. */
bool IsSpecial(const SketchObject* o) {
  if (o->kind == kKindPoint) {
    const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
    return row && (row->flags & kCcOwnParameter);
  }
  if (o->kind == kKindStraight) return o->type == 14;
  return false;
}

/* A free point or a ray: placed after the specials. */
bool IsEarly(const SketchObject* o) {
  if (o->kind == kKindPoint) return o->constructionCode == kCodeIndependent;
  if (o->kind == kKindStraight) return o->type == 13;
  return false;
}

/* Links o into the ring just after `at` (at's next becomes o's next). */
void LinkAfter(SketchObject* o, SketchObject* at) {
  o->ringPrev = at;
  o->ringNext = at->ringNext;
  at->ringNext->ringPrev = o;
  at->ringNext = o;
}

/* The order stamp for an object inserted between before and after (either may be null). */
void StampInsertion(Sketch* page, SketchObject* o, SketchObject* before, SketchObject* after) {
  if (page->orderStampsStale) return;
  if (!after) {  // at the end: the common case keeps the stamps valid
    int32_t last = before ? before->orderStamp : 0;
    if (last >= INT32_MAX - kStampGap) {
      page->orderStampsStale = 1;
      return;
    }
    o->orderStamp = last + kStampGap;
    return;
  }
  int32_t low = before ? before->orderStamp : INT32_MIN / 2;
  int32_t high = after->orderStamp;
  if (high - low < 2) {
    page->orderStampsStale = 1;
    return;
  }
  o->orderStamp = low + (high - low) / 2;
}

}  // namespace

void InsertInOrder(SketchObject* object, SketchObject* after) {
  Sketch* page = CurrentPage();
  if (!page || InOrder(object)) return;
  ++page->structureCounter;
  MarkObjectEvent(object, kMarkEventBack);
  SketchObject* before;
  if (IsNotLinked(after)) {
    before = page->lastObject;
  } else {
    before = after;  // null: at the start
  }
  SketchObject* next = before ? before->orderNext : page->firstObject;
  StampInsertion(page, object, before, next);
  object->orderPrev = before;
  object->orderNext = next;
  if (before) {
    before->orderNext = object;
  } else {
    page->firstObject = object;
  }
  if (next) {
    next->orderPrev = object;
  } else {
    page->lastObject = object;
  }
  AddToCategoryRing(object);
  if (object->hidden == kHiddenByUser) ++page->hiddenCount;
  if (CurrentIsFront()) MarkCommandStateStale(12);
}

void RemoveFromOrder(SketchObject* object) {
  Sketch* page = CurrentPage();
  if (!page || !InOrder(object)) return;
  layers::DropMotionOfObject(object, 1, 1);
  layers::DetachActionButton(object);
  ++page->structureCounter;
  SketchObject* before = object->orderPrev;
  SketchObject* next = object->orderNext;
  if (before) {
    before->orderNext = next;
  } else {
    page->firstObject = next;
  }
  if (next) {
    next->orderPrev = before;
  } else {
    page->lastObject = before;
  }
  object->orderPrev = object->orderNext = NotLinked();
  RemoveFromCategoryRing(object);
  if (object->hidden == kHiddenByUser) --page->hiddenCount;
}

void MoveInOrder(SketchObject* object, SketchObject* after) {
  Sketch* page = CurrentPage();
  if (!page || !InOrder(object) || object == after || (after && !InOrder(after))) return;
  ++page->structureCounter;
  SketchObject* before = object->orderPrev;
  SketchObject* next = object->orderNext;
  (before ? before->orderNext : page->firstObject) = next;
  (next ? next->orderPrev : page->lastObject) = before;
  SketchObject* following = after ? after->orderNext : page->firstObject;
  StampInsertion(page, object, after, following);
  object->orderPrev = after;
  object->orderNext = following;
  (after ? after->orderNext : page->firstObject) = object;
  (following ? following->orderPrev : page->lastObject) = object;
}

void AddToCategoryRing(SketchObject* object) {
  Sketch* page = CurrentPage();
  if (!page || !IsNotLinked(object->ringNext)) return;
  int32_t k = ObjectCategory(object);
  if (k < 0 || k >= kRingCount) k = 0;
  object->ringIndex = k;
  page->shownFresh = 0;  // the drawing's lists of shown objects are made again
  SketchObject* last = page->categoryRings[k];
  if (!last) {
    object->ringNext = object->ringPrev = object;
    page->categoryRings[k] = object;
    return;
  }
  bool ordered = object->kind == kKindPoint || object->kind == kKindStraight;
  if (ordered && IsSpecial(object)) {
    LinkAfter(object, last);  // before the first, without becoming last
    return;
  }
  if (ordered && IsEarly(object) && !IsSpecial(last)) {
    // Before the first object that is not special, at the latest before the last.
    SketchObject* c = last->ringNext;
    while (c != last && IsSpecial(c)) c = c->ringNext;
    LinkAfter(object, c->ringPrev);
    return;
  }
  LinkAfter(object, last);
  page->categoryRings[k] = object;
}

void RemoveFromCategoryRing(SketchObject* object) {
  Sketch* page = CurrentPage();
  if (!page || IsNotLinked(object->ringNext)) return;
  page->shownFresh = 0;
  int32_t k = object->ringIndex;
  if (k >= 0 && k < kRingCount) {
    if (object->ringNext == object) {
      if (page->categoryRings[k] == object) page->categoryRings[k] = nullptr;
    } else {
      object->ringPrev->ringNext = object->ringNext;
      object->ringNext->ringPrev = object->ringPrev;
      if (page->categoryRings[k] == object) page->categoryRings[k] = object->ringPrev;
    }
    if (page->lastSelected[k] == object) page->lastSelected[k] = nullptr;
  }
  object->ringNext = object->ringPrev = NotLinked();
  object->ringIndex = -1;
}

void RelinkCategoryRing(SketchObject* object) {
  if (IsNotLinked(object->ringNext)) return;
  RemoveFromCategoryRing(object);
  AddToCategoryRing(object);
}

bool ValidateOrderStamps() {
  Sketch* page = CurrentPage();
  if (!page) return false;
  if (!page->orderStampsStale) return true;
  int64_t n = OrderCount();
  int64_t gap = n ? (int64_t{INT32_MAX} / 2) / (n + 1) : kStampGap;
  if (gap > kStampGap) gap = kStampGap;
  if (gap < 1) gap = 1;
  int64_t stamp = 0;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    stamp += gap;
    o->orderStamp = static_cast<int32_t>(stamp);
  }
  page->orderStampsStale = 0;
  return true;
}

uint32_t OrderCount() {
  Sketch* page = CurrentPage();
  uint32_t n = 0;
  if (page) {
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) ++n;
  }
  return n;
}
