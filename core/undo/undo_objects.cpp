// The entries of undo records that concern the page's objects: created and
// deleted objects (types 1 and 2), hidden and shown objects (9 and 10),
// selections (26 and 27) and the motion state (18 and 21 with 22-24), and
// the object steps they are built from.
#include "core/undo/undo_objects.h"

#include <algorithm>

#include "core/base/prefetch.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/page_order.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/text_object_ops.h"
#include "core/model/transfer_context.h"
#include "core/undo/undo.h"

namespace {

// The action of the record being replayed: it tells which hidden state a
// hide entry restores.
int16_t g_replayAction = 0;

/* The object a payload word names, or null. */
SketchObject* Obj(uint32_t handle) {
  SketchObject* o = ObjectFromHandle(handle);
  return o && !IsNotLinked(o) ? o : nullptr;
}

// How many handles ahead the loops over an entry's handles fetch the
// objects they will read: an entry of a large deletion names objects spread
// over more memory than the caches hold, and each would otherwise cost a
// trip to memory on its own.
constexpr uint32_t kFetchAhead = 16;

/*
** Fetches the header lines a loop reads of the object named kFetchAhead
** handles after place i, going up (or down, when down): the first line
** (kind, hidden state), the walk fields and what InvalidateObject reads.
** Only fetches.
*/
void FetchAhead(const uint32_t* handles, uint32_t n, uint32_t i, bool down = false) {
  if (down ? i < kFetchAhead : i + kFetchAhead >= n) return;
  if (SketchObject* o = Obj(handles[down ? i - kFetchAhead : i + kFetchAhead])) {
    FetchLine(o);
    FetchLine(&o->orderNext);
    FetchLine(&o->orderStamp);
    FetchInvalidateLines(o);
  }
}

/* Selects an object when it is on the page, shown and defined, and not a coordinate system. */
void SelectIfShown(SketchObject* o) {
  if (!o || !InOrder(o) || o->hidden != kShown || !o->defined || o->kind == kKindCoordinateSystem) return;
  if (!IsSelected(o)) SelectObject(o);
}

/* The object's first child, dropping list items that name no object. */
SketchObject* FirstChild(SketchObject* o) {
  while (ListCount(o->children) > 0) {
    uint32_t h = ListItemAt(o->children, 0);
    if (SketchObject* c = Obj(h)) return c;
    ListRemove(o->children, h, true);
  }
  return nullptr;
}

/* Takes one object off the page (its children must be gone). */
void DetachOne(SketchObject* o, int32_t mode) {
  if (IsSelected(o)) DeselectObject(o);
  InvalidateObject(o);
  UnlinkFromParents(o);
  if (InOrder(o)) RemoveFromOrder(o);
  MarkObjectEvent(o, mode);
}

/*
** Visits the objects an entry names so that, when parentsFirst, an object's
** parents among them come before it (reinsertion), or else its children
** among them (detaching). Roots are taken from the last listed to the
** first, so a list of dependents before parents is visited from its end.
** The walk stacks objects through their scratch links; act runs on each
** object once and may stop the walk with a nonzero code, which is returned.
*/
template <class Act>
ResultCode VisitInDependencyOrder(const uint32_t* handles, uint32_t n, bool parentsFirst, Act act) {
  int32_t member = NextVisitStamp(), reached = NextVisitStamp();
  for (uint32_t i = 0; i < n; ++i) {
    FetchAhead(handles, n, i);
    if (SketchObject* o = Obj(handles[i])) o->visitStamp = member;
  }
  for (uint32_t i = n; i-- > 0;) {
    FetchAhead(handles, n, i, true);
    SketchObject* root = Obj(handles[i]);
    if (!root || root->visitStamp != member) continue;
    root->visitStamp = reached;
    root->scratchLink = nullptr;
    SketchObject* top = root;
    while (top) {
      // A relative among the entry's objects not reached yet goes first.
      HandleList relatives = parentsFirst ? top->parents : top->children;
      SketchObject* next = nullptr;
      for (uint32_t k = 0, count = ListCount(relatives); k < count && !next; ++k) {
        SketchObject* r = Obj(ListItemAt(relatives, static_cast<uint16_t>(k)));
        if (r && r->visitStamp == member) next = r;
      }
      if (next) {
        next->visitStamp = reached;
        next->scratchLink = top;
        top = next;
        continue;
      }
      SketchObject* done = top;
      top = top->scratchLink;
      done->scratchLink = nullptr;
      if (ResultCode r = act(done); r != kResultOk) {
        for (SketchObject* o = top; o;) {  // unwind the stack's links
          SketchObject* below = o->scratchLink;
          o->scratchLink = nullptr;
          o = below;
        }
        return r;
      }
    }
  }
  return kResultOk;
}

/*
** Created and deleted objects. Undo of a deletion and redo of a creation
** put the objects back at the end of the order, parents first, and select
** the shown ones; when one cannot be put back, the ones already back are
** taken off again. Undo of a creation and redo of a deletion take them off,
** dependents first; undoing a creation selects their shown parents.
*/
ResultCode ApplyObjectList(int32_t undo, uint32_t type, const uint32_t* handles, uint32_t n) {
  bool putBack = (type == kUndoEntryDeleted) == (undo != 0);
  int32_t offMode = type == kUndoEntryDeleted ? kDetachDeleted : kDetachUndone;
  if (putBack) {
    // The objects are all off the page before, or the record does not fit the page.
    for (uint32_t i = 0; i < n; ++i) {
      FetchAhead(handles, n, i);
      if (SketchObject* o = Obj(handles[i]); o && InOrder(o)) return kResultDataMissing;
    }
    ResultCode r = VisitInDependencyOrder(handles, n, true, [](SketchObject* o) { return ReinsertObject(o); });
    if (r != kResultOk) {
      // The ones put back go off again, dependents first.
      VisitInDependencyOrder(handles, n, false, [offMode](SketchObject* o) -> ResultCode {
        if (InOrder(o)) DetachOne(o, offMode);
        return kResultOk;
      });
      return r;
    }
    for (uint32_t i = 0; i < n; ++i) {
      FetchAhead(handles, n, i);
      SelectIfShown(Obj(handles[i]));
    }
    return kResultOk;
  }
  int32_t mode = undo ? kDetachUndone : kDetachDeleted;
  VisitInDependencyOrder(handles, n, false, [&](SketchObject* o) -> ResultCode {
    if (InOrder(o)) DetachObject(o, mode);
    return kResultOk;
  });
  if (undo) {
    for (uint32_t i = 0; i < n; ++i) {
      SketchObject* o = Obj(handles[i]);
      for (uint32_t k = 0, count = o ? ListCount(o->parents) : 0; k < count; ++k) {
        SelectIfShown(ObjectAt(o->parents, static_cast<uint16_t>(k)));
      }
    }
  }
  return kResultOk;
}

/*
** Hidden and shown objects: undo of a hide and redo of a show show them
** (and select the defined ones); the other two hide them again. A hide
** step of the user's hid them as the user does; other steps (a
** construction that hides its first parents) hid them for the system.
*/
ResultCode ApplyVisibility(int32_t undo, uint32_t type, const uint32_t* handles, uint32_t n) {
  bool show = (type == kUndoEntryHidden) == (undo != 0);
  int32_t hidden = type == kUndoEntryHidden && g_replayAction != kUndoActionHide ? kHiddenBySystem : kHiddenByUser;
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* o = Obj(handles[i]);
    if (!o) continue;
    ChangeObjectHidden(o, show ? kShown : hidden, false);
    if (show && o->defined && InOrder(o) && !IsSelected(o)) SelectObject(o);
  }
  return kResultOk;
}

/* Selections: the objects to select after a step (both ways); the selection before it (undo only). */
ResultCode ApplySelection(int32_t undo, uint32_t type, const uint32_t* handles, uint32_t n) {
  if (type == kUndoEntrySelectionBefore) {
    if (!undo) return kResultOk;
    DeselectAll();
  }
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* o = Obj(handles[i]);
    if (o && InOrder(o) && o->hidden == kShown && o->defined && !IsSelected(o)) SelectObject(o);
  }
  return kResultOk;
}

// The companions of a motion-state entry, found in the words after it.
struct MotionCompanions {
  uint32_t* image = nullptr;   // type 22 payload
  uint32_t imageLength = 0;
  uint32_t* following = nullptr;  // the words after the image entry
  uint32_t followingWords = 0;
};

bool FindGeometryImage(uint32_t* words, uint32_t count, MotionCompanions* out) {
  if (count == 0 || UndoEntryTypeOf(words[0]) != kUndoEntryGeometryImage) return false;
  uint32_t length = UndoEntryLengthOf(words[0]);
  uint32_t payloadWords = UndoPayloadWords(length);
  if (payloadWords > count - 1) return false;
  out->image = words + 1;
  out->imageLength = length;
  out->following = words + 1 + payloadWords;
  out->followingWords = count - 1 - payloadWords;
  return true;
}

/* Exchanges the saved items of type 23 entries with the objects' value lists; each walk is bounded by its entry. */
void SwapValueLists(uint32_t* words, uint32_t count) {
  uint32_t at = 0;
  while (at < count && UndoEntryTypeOf(words[at]) == kUndoEntryValueList) {
    uint32_t length = UndoEntryLengthOf(words[at]);
    uint32_t payloadWords = UndoPayloadWords(length);
    if (payloadWords > count - at - 1) return;
    uint32_t* payload = words + at + 1;
    SketchObject* o = length >= 4 ? Obj(payload[0]) : nullptr;
    if (o) {
      layers::DropMotionOfObject(o, 1, 1);
      uint32_t saved = (length - 4) / 4;
      std::span<uint32_t> live = ListSpan(o->values);
      uint32_t k = std::min<uint32_t>(saved, static_cast<uint32_t>(live.size()));
      for (uint32_t i = 0; i < k; ++i) std::swap(live[i], payload[1 + i]);
    }
    at += 1 + payloadWords;
  }
}

/*
** The motion state (types 18 and 21; the same both ways): the moved
** objects' geometry is exchanged with the memory image after the entry,
** their value lists with the saved items, and the objects and everything
** that depends on them are recomputed. The image must hold every object's
** geometry, or nothing is exchanged.
*/
ResultCode ApplyMotionState(const uint32_t* handles, uint32_t n, uint32_t* following, uint32_t followingWords) {
  MotionCompanions c;
  if (!FindGeometryImage(following, followingWords, &c)) return n == 0 ? kResultOk : kResultDataMissing;
  int64_t needed = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (SketchObject* o = Obj(handles[i])) needed += KindDataSize(o);
  }
  if (needed > c.imageLength) return kResultDamaged;

  SwapValueLists(c.following, c.followingWords);
  TransferContext context;
  context.operation = kTransferSwap;
  context.advance = 1;
  context.source = ImageEnd(c.image, static_cast<int32_t>(c.imageLength));
  SketchObject* chain = nullptr;
  SketchObject** tail = &chain;
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* o = Obj(handles[i]);
    if (!o) continue;
    const ObjectKind* kind = GetObjectKind(o->kind);
    layers::DropMotionOfObject(o, 1, 1);
    InvalidateObject(o);
    if (kind && kind->streamGeometry) {
      context.target = LiveEnd(o);
      kind->streamGeometry(&context);
    }
    const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
    if (row && (row->flags & kCcOwnParameter)) {
      PointD p;
      if (layers::PointPosition(o, &p)) layers::SetPointValue(o, p.x, p.y, o->defined, nullptr, 1);
    }
    if (InOrder(o)) {
      o->scratchLink = nullptr;
      *tail = o;
      tail = &o->scratchLink;
    }
  }
  RecomputeChangedObjects(chain);
  return kResultOk;
}

}  // namespace

// --- The entries, for the undo code -------------------------------------------------

void BeginObjectReplay(int16_t storedCode) { g_replayAction = static_cast<int16_t>(storedCode & 0x7FFF); }

ResultCode ApplyObjectEntry(int32_t undo, uint32_t type, uint32_t length, uint32_t* payload, uint32_t* following,
                            uint32_t followingWords) {
  uint32_t n = length / kUndoItemSize;
  switch (type) {
    case kUndoEntryCreated:
    case kUndoEntryDeleted:
      return ApplyObjectList(undo, type, payload, n);
    case kUndoEntryHidden:
    case kUndoEntryShown:
      return ApplyVisibility(undo, type, payload, n);
    case kUndoEntrySelectAfter:
    case kUndoEntrySelectionBefore:
      return ApplySelection(undo, type, payload, n);
    case kUndoEntryMotionState:
    case kUndoEntryMotionMoved:
      return ApplyMotionState(payload, n, following, followingWords);
    default:  // 22-24 go with their motion entry; 29-31 hold no change
      return kResultOk;
  }
}

// --- Object steps ------------------------------------------------------------------------

void DetachObject(SketchObject* object, int32_t mode) {
  if (!object) return;
  // Dependents still attached go for good, the deepest first.
  while (SketchObject* child = FirstChild(object)) {
    SketchObject* leaf = child;
    while (SketchObject* below = FirstChild(leaf)) leaf = below;
    DetachOne(leaf, kDetachDeleted);
    FreeDetachedObject(leaf);
  }
  DetachOne(object, mode);
}

ResultCode ReinsertObject(SketchObject* object) {
  Sketch* page = CurrentPage();
  if (!page || !object || InOrder(object)) return kResultDataMissing;
  uint32_t n = ListCount(object->parents);
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* p = Obj(ListItemAt(object->parents, static_cast<uint16_t>(i)));
    ResultCode r = !p || !InOrder(p) ? kResultDataMissing
                   : ListAppendObject(&p->children, object) ? kResultOk
                                                            : kResultOutOfMemory;
    if (r != kResultOk) {
      // Take back the links made so far: each is the last item of its parent's list.
      for (uint32_t j = i; j-- > 0;) {
        SketchObject* q = Obj(ListItemAt(object->parents, static_cast<uint16_t>(j)));
        if (q) ListSetCount(q->children, ListCount(q->children) - 1);
      }
      return r;
    }
  }
  InsertInOrder(object, NotLinked());  // raises the structure-change counter for the links too
  object->scratchLink = nullptr;
  object->selectionLink = NotLinked();
  const ObjectKind* kind = GetObjectKind(object->kind);
  const TextObjectOps* ops = kind ? kind->textObjectOps : nullptr;
  if (ops && ops->mayRefreshValues && ops->refreshValues &&
      (ops->mayRefreshValues(object, 1) || ops->mayRefreshValues(object, 2))) {
    ops->refreshValues(object);
  }
  InvalidateObject(object);
  return kResultOk;
}

ResultCode CollectDeletion(SketchObject* object, SketchObject** head, SketchObject** tail) {
  if (!object) return kResultOk;
  struct Frame {
    SketchObject* object;
    int32_t phase;  // 0: its children; 1 + k: its parents from index k
  };
  WorkArray<Frame, 32> frames;
  ResultCode result = kResultOk;
  auto append = [&](SketchObject* o) {
    o->scratchLink = nullptr;
    if (*tail) {
      (*tail)->scratchLink = o;
    } else {
      *head = o;
    }
    *tail = o;
  };
  frames.Push({object, 0});
  while (!frames.Empty() && result == kResultOk) {
    Frame& f = frames.Back();
    SketchObject* o = f.object;
    SketchObject* next = nullptr;
    if (f.phase == 0) {
      next = FirstChild(o);
      if (!next) {
        if (!InOrder(o)) {
          frames.Pop();
          continue;
        }
        DetachObject(o, kDetachDeleted);
        append(o);
        f.phase = 1;
      }
    }
    if (!next) {
      // The parents the construction's deletion rule takes along, one at a time.
      int32_t rule = ConstructionDeletionRule(o->constructionCode);
      uint32_t count = ListCount(o->parents);
      auto parent = [&](uint32_t i) {
        return i < count ? Obj(ListItemAt(o->parents, static_cast<uint16_t>(i))) : nullptr;
      };
      auto childless = [](SketchObject* p) { return p && InOrder(p) && ListCount(p->children) == 0; };
      uint32_t k = static_cast<uint32_t>(f.phase - 1);
      switch (rule) {
        case kDeleteWithParents:
          for (; k < count && !next; ++k) {
            SketchObject* p = parent(k);
            if (p && InOrder(p)) next = p;
          }
          break;
        case kDeleteAxisUnitPoint:
          if (k == 0 && childless(parent(0))) next = parent(0);
          k = 1;
          break;
        case kDeleteIteratedImages:
          if (k == 0 && childless(parent(1))) next = parent(1);
          k = 1;
          break;
        case kDeleteAxisFromUnit:
          if (k == 0 && childless(parent(0))) {
            next = parent(0);
            k = 1;
          } else {
            if (k <= 1 && parent(1) && InOrder(parent(1))) next = parent(1);
            k = 2;
          }
          break;
        default:
          break;
      }
      f.phase = static_cast<int32_t>(k) + 1;
      if (!next) {
        frames.Pop();
        continue;
      }
    }
    if (!frames.Push({next, 0})) result = kResultOutOfMemory;
  }
  return result;
}

bool RecomputeChangedObjects(SketchObject* chain) {
  if (!chain) return true;
  SketchObject* head = chain;
  CollectDependents(&head, false);
  RecomputeAndRedrawList(head, true, nullptr);
  return true;
}
