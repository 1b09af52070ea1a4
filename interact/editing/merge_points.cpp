// Merging points: a free point P into another point Q, its dependents
// re-parented onto Q (objects that become identical to existing ones are
// replaced by them, running the other way reverses what depends on them;
// those whose parents are no longer distinct go), and a free point onto a
// path, where it becomes a point on the path. Before either, P slides to
// its place in 25 frames.
//
// The walk over the replacements re-parents the dependents as it goes, so
// that later identity searches see the merged figure; afterwards it puts
// every parent list back and the undo record (entries 3, 25 and 28, or 4
// and 2) does the change, as a redo does it: so the change and its redo are
// the same code, and a failure in the middle leaves the figure as it was.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/work_array.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/page_order.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "core/services/deadlines.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"
#include "interact/editing/editing_support.h"
#include "interact/editing/split_merge.h"
#include "interact/motion/motion.h"
#include "kinds/data/kind_access.h"
#include "kinds/geometry/points.h"
#include "kinds/paths/path_table.h"

namespace {

constexpr int16_t kUndoMergePoints = 3;  // "合并点"
constexpr int16_t kUndoMergeOnto = 4;    // "合并到"
constexpr int32_t kSlideFrames = 25;
constexpr uint32_t kSlideFrameMs = 20;
constexpr int32_t kInterruptClickOrEscape = 0x2 | 0x4;
constexpr int32_t kTypePointOnPath = 10;
constexpr int32_t kTypeFreePoint = 4;
constexpr int32_t kFlaggedSet = 21;   // the objects whose former parents are kept
constexpr uint32_t kReplacedBytes = 12;
constexpr uint32_t kListBytes = 8;
constexpr uint32_t kOntoPathWords = 6;  // point, path, x, y (two doubles)

SketchObject* Obj(uint32_t handle) { return ObjectFromHandle(handle); }

double ReadDouble(const uint32_t* words) {
  double v;
  std::memcpy(&v, words, sizeof v);
  return v;
}

void WriteDouble(uint32_t* words, double v) { std::memcpy(words, &v, sizeof v); }

/*
** Gives the object the other parents list: it leaves the children lists of
** its parents now and joins those of the list's (an object off the page
** only takes the list). *list becomes the list it held.
*/
bool ExchangeParents(SketchObject* object, HandleList* list) {
  HandleList held = object->parents;
  if (InOrder(object)) {
    for (uint32_t k = 0, n = ListCount(*list); k < n; ++k) {
      SketchObject* p = ObjectAt(*list, static_cast<uint16_t>(k));
      if (!p || !ListAppendObject(&p->children, object)) {
        for (uint32_t j = k; j-- > 0;) {
          if (SketchObject* q = ObjectAt(*list, static_cast<uint16_t>(j))) ListSetCount(q->children, ListCount(q->children) - 1);
        }
        return false;
      }
    }
    UnlinkFromParents(object);
  }
  object->parents = *list;
  *list = held;
  ++CurrentPage()->structureCounter;
  return true;
}

/* A point on a straight path or a locus runs the other way along it; an intersection takes its other branch. */
void ReverseOrientation(SketchObject* o) {
  if (o->constructionCode == kCodeIntersectStraightCircle1) {
    o->constructionCode = kCodeIntersectStraightCircle2;
  } else if (o->constructionCode == kCodeIntersectStraightCircle2) {
    o->constructionCode = kCodeIntersectStraightCircle1;
  } else if (o->constructionCode == kCodePointOnPath) {
    SketchObject* path = ParentAt(o, 0);
    const PathRow* row = path ? PathRowOf(path) : nullptr;
    PathParameter stored{};
    if (row && row->parameterWords == 2 && ReadPointParameter(o, 2, &stored)) {
      stored.t = 1 - stored.t;
      WritePointParameter(o, 2, stored);
    }
  }
}

/* Whether a reversal reaches this object: an intersection, or a point on the reversed object. */
bool Reversible(const SketchObject* o, const SketchObject* on) {
  return o->constructionCode == kCodeIntersectStraightCircle1 || o->constructionCode == kCodeIntersectStraightCircle2 ||
         (o->constructionCode == kCodePointOnPath && ParentAt(o, 0) == on);
}

SketchObject* PrincipalParent(const SketchObject* o) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
  return row && row->principalParent >= 0 ? ParentAt(o, static_cast<uint16_t>(row->principalParent)) : nullptr;
}

// One replacement: the object, what replaces it (null: it goes), the replacement's hidden state.
struct Replacement {
  SketchObject* object;
  SketchObject* by;
  int32_t hidden;
};

// A parent list the object does not hold now.
struct KeptList {
  SketchObject* object;
  HandleList list;
};

/*
** The walk of a merge: the replacements, walked by index while they grow;
** the parents lists taken over (the former ones kept, once per object,
** through flagged set 21); the objects reversed.
*/
class MergeWalk {
 public:
  MergeWalk() { ClearMarks(kFlaggedSet); }
  ~MergeWalk() {
    for (size_t i = 0; i < lists_.Size(); ++i) ListFree(&lists_[i].list);
    ClearMarks(kFlaggedSet);
  }

  bool Add(SketchObject* object, SketchObject* by) {
    if (!StampVisit(object, stamp_)) return true;  // recorded already
    ok_ = ok_ && replaced_.Push({object, by, by ? by->hidden : 0});
    return ok_;
  }

  /* Walks the replacements from `from`, then the loci that now drive themselves, until nothing more is found. */
  bool Run(SketchObject* into) {
    size_t from = 0;
    do {
      for (size_t i = from; i < replaced_.Size() && ok_; ++i) Replace(replaced_[i]);
      from = replaced_.Size();
      FindSelfDrivenLoci(into);
    } while (ok_ && from < replaced_.Size());
    return ok_;
  }

  /* Puts the parents lists and orientations back as they were; the kept lists become the ones the record gives. */
  void Undo() {
    for (size_t i = lists_.Size(); i-- > 0;) ExchangeParents(lists_[i].object, &lists_[i].list);
    for (size_t i = reversed_.Size(); i-- > 0;) ReverseOrientation(reversed_[i]);
    // Only the objects the walk marked are in the set (it was emptied first), so
    // they leave it one by one rather than by a walk over the whole page.
    for (size_t i = 0; i < lists_.Size(); ++i) UnmarkObject(&CurrentPage()->marks, kFlaggedSet, lists_[i].object);
    ClearMarks(kFlaggedSet);
  }

  size_t ReplacedCount() { return replaced_.Size(); }
  size_t ListCount25() { return lists_.Size(); }
  size_t ReversedCount() { return reversed_.Size(); }
  const Replacement& ReplacedAt(size_t i) { return replaced_[i]; }
  KeptList& ListAt(size_t i) { return lists_[i]; }
  SketchObject* ReversedAt(size_t i) { return reversed_[i]; }
  /* The lists now belong to the record. */
  void ReleaseLists() {
    while (!lists_.Empty()) lists_.Pop();
  }

 private:
  /* Every dependent of a replaced object: replaced in turn, gone, or re-parented. */
  void Replace(Replacement r) {
    WorkArray<SketchObject*, 16> dependents;
    for (uint32_t k = 0, n = ListCount(r.object->children); k < n && ok_; ++k) {
      SketchObject* d = ObjectAt(r.object->children, static_cast<uint16_t>(k));
      bool listed = false;
      for (size_t j = 0; j < dependents.Size(); ++j) listed |= dependents[j] == d;
      if (d && !IsNotLinked(d) && !listed) ok_ = dependents.Push(d);
    }
    for (size_t j = 0; j < dependents.Size() && ok_; ++j) {
      SketchObject* d = dependents[j];
      if (d->visitStamp == stamp_) continue;
      if (!r.by) {
        Add(d, nullptr);
        continue;
      }
      Reparent(d, r.object, r.by);
    }
  }

  void Reparent(SketchObject* d, SketchObject* from, SketchObject* to) {
    const uint32_t n = ListCount(d->parents);
    HandleList fresh = 0;
    if (!ListAlloc(n, n, &fresh)) {
      ok_ = false;
      return;
    }
    WorkArray<SketchObject*, 8> parents;
    for (uint32_t k = 0; k < n; ++k) {
      SketchObject* p = ObjectAt(d->parents, static_cast<uint16_t>(k));
      if (p == from) p = to;
      ListItems(fresh)[k] = p ? p->handle : 0;
      if (!parents.Push(p)) ok_ = false;
    }
    const ConstructionCodeRow* row = GetConstructionCodeRow(d->constructionCode);
    bool reversed = false;
    SketchObject* same = ok_ && row ? FindIdenticalObject(row->duplicateSearch, fresh, d->values, d->constructionCode, &reversed)
                                    : nullptr;
    if (same && same != d) {
      ListFree(&fresh);
      Add(d, same);
      if (reversed) ReverseUnder(d);
      return;
    }
    if (ok_ && !CheckParentDistinctness(d->constructionCode, parents.Data(), static_cast<int32_t>(n))) {
      ListFree(&fresh);
      Add(d, nullptr);
      // The points on a segment or circle that goes stay on its first parent.
      if (d->constructionCode == kCodeSegment || d->constructionCode == kCodeCircleByPoint) {
        SketchObject* first = n ? parents[0] : nullptr;
        for (uint32_t k = 0, m = ListCount(d->children); k < m && ok_ && first; ++k) {
          SketchObject* c = ObjectAt(d->children, static_cast<uint16_t>(k));
          if (c && (c->constructionCode == kCodeMidpoint || c->constructionCode == kCodePointOnPath)) Add(c, first);
        }
      }
      return;
    }
    if (!ok_) {
      ListFree(&fresh);
      return;
    }
    if (!ObjectInMarkSet(kFlaggedSet, d)) {
      // The former list is kept once; a list taken over before is replaced.
      if (!lists_.Push({d, 0})) {
        ListFree(&fresh);
        ok_ = false;
        return;
      }
      MarkObject(kFlaggedSet, d, 0);
      KeptList& kept = lists_.Back();
      kept.list = fresh;
      if (!ExchangeParents(d, &kept.list)) {
        kept.list = 0;
        lists_.Pop();
        ListFree(&fresh);
        ok_ = false;
      }
      return;
    }
    HandleList between = fresh;
    if (!ExchangeParents(d, &between)) {
      ListFree(&fresh);
      ok_ = false;
      return;
    }
    ListFree(&between);
  }

  /*
  ** The replaced object runs the other way from its replacement: what depends
  ** on it through its orientation is reversed, first through the dependents
  ** that follow its shape (their principal parent is it).
  */
  void ReverseUnder(SketchObject* d) {
    WorkArray<SketchObject*, 16> stack;
    ok_ = ok_ && stack.Push(d);
    while (ok_ && !stack.Empty()) {
      SketchObject* o = stack.Back();
      stack.Pop();
      for (uint32_t k = 0, n = ListCount(o->children); k < n && ok_; ++k) {
        SketchObject* c = ObjectAt(o->children, static_cast<uint16_t>(k));
        if (!c || IsNotLinked(c)) continue;
        if (PrincipalParent(c) == o) ok_ = stack.Push(c);
        if (Reversible(c, o)) {
          ReverseOrientation(c);
          ok_ = ok_ && reversed_.Push(c);
        }
      }
    }
  }

  /* A locus whose path now has its own driver point among its ancestors goes. */
  void FindSelfDrivenLoci(SketchObject* into) {
    SketchObject* chain = into;
    into->scratchLink = nullptr;
    CollectDependents(&chain, true);
    WorkArray<SketchObject*, 8> found;
    for (SketchObject* o = chain; o && ok_; o = o->scratchLink) {
      if (o->constructionCode != kCodeLocus || o->visitStamp == stamp_) continue;
      SketchObject* path = ParentAt(o, 1);
      SketchObject* driver = ParentAt(o, 2);
      if (path && driver && DependsOn(path, driver)) ok_ = found.Push(o);
    }
    for (size_t i = 0; i < found.Size() && ok_; ++i) Add(found[i], nullptr);
  }

  int32_t stamp_ = NextVisitStamp();
  WorkArray<Replacement, 16> replaced_;
  WorkArray<KeptList, 16> lists_;
  WorkArray<SketchObject*, 16> reversed_;
  bool ok_ = true;
};

/* P slides to the place in 25 frames of 20 ms (late frames are skipped), or at once on a click or Escape. */
void Slide(SketchObject* p, PointD to) {
  PointD from;
  if (!PointPosition(p, &from)) return;
  uint32_t deadline = 0;
  SetDeadline(&deadline, kSlideFrameMs);
  for (int32_t frame = 1; frame <= kSlideFrames; ++frame) {
    if (PollUserInterrupt(kInterruptClickOrEscape)) frame = kSlideFrames;
    double f = static_cast<double>(frame) / kSlideFrames;
    PointD at = frame == kSlideFrames ? to : PointD{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
    SetPointValue(p, at.x, at.y, 1, nullptr, 1);
    p->scratchLink = nullptr;
    RecomputeChangedObjects(p);
    RefreshView(1);
    if (frame == kSlideFrames) break;
    if (DeadlinePassed(deadline)) {
      ++frame;  // late: the next frame is skipped
    } else {
      WaitForTick(deadline);
    }
    deadline += kSlideFrameMs;
  }
}

/* P back at its place, with what depends on it. */
void PutBack(SketchObject* p, PointD at) {
  SetPointValue(p, at.x, at.y, 1, nullptr, 1);
  p->scratchLink = nullptr;
  RecomputeChangedObjects(p);
}

// --- Entries 3, 25 and 28 -------------------------------------------------------------------

/* The 25 entry that follows a 3 entry: its items and count. */
uint32_t* ListsAfter(uint32_t* following, uint32_t words, uint32_t* count) {
  *count = 0;
  if (words == 0 || UndoEntryTypeOf(following[0]) != kUndoEntryObjectLists) return nullptr;
  uint32_t length = UndoEntryLengthOf(following[0]);
  if (UndoPayloadWords(length) > words - 1) return nullptr;
  *count = length / kListBytes;
  return following + 1;
}

/*
** Done: the kept parents lists go to their objects, every replaced object
** leaves the page (its dependents first) and a hidden replacement shows.
** Undone: the objects come back (their parents first) with their dependents
** after them in the order, the lists go back, replacements hidden again.
** The first replacement (done) or object (undone) is recomputed with what
** depends on it and selected.
*/
ResultCode ReplaceParentInChildren(int32_t undo, uint32_t* payload, uint32_t length, uint32_t* following,
                                   uint32_t followingWords) {
  if (length % kReplacedBytes != 0 || length == 0) return kResultDamaged;
  const uint32_t items = length / kReplacedBytes;
  uint32_t listCount = 0;
  uint32_t* lists = ListsAfter(following, followingWords, &listCount);
  auto object = [&](uint32_t i) { return Obj(payload[3 * i]); };
  auto by = [&](uint32_t i) { return Obj(payload[3 * i + 1]); };
  auto exchangeLists = [&](bool backwards) -> bool {
    for (uint32_t j = 0; j < listCount; ++j) {
      uint32_t i = backwards ? listCount - 1 - j : j;
      SketchObject* o = Obj(lists[2 * i]);
      HandleList list = static_cast<HandleList>(lists[2 * i + 1]);
      if (!o || !ExchangeParents(o, &list)) return false;
      lists[2 * i + 1] = list;
    }
    return true;
  };
  if (!undo) {
    if (!exchangeLists(false)) return kResultOutOfMemory;
    for (uint32_t i = 0; i < items; ++i) {
      if (SketchObject* b = by(i); b && b->hidden != kShown) {
        int32_t was = b->hidden;
        SetObjectHidden(b, kShown, false);
        payload[3 * i + 2] = static_cast<uint32_t>(was);
      } else {
        payload[3 * i + 2] = kShown;
      }
    }
    for (uint32_t i = items; i-- > 0;) {
      if (SketchObject* o = object(i); o && InOrder(o)) DetachObject(o, kDetachDeleted);
    }
    SketchObject* first = by(0);
    if (first && InOrder(first)) {
      first->scratchLink = nullptr;
      RecomputeChangedObjects(first);
      if (first->hidden == kShown && first->defined) SelectObject(first);
    }
    return kResultOk;
  }
  for (uint32_t i = 0; i < items; ++i) {
    SketchObject* o = object(i);
    if (!o || InOrder(o)) continue;
    if (ResultCode r = ReinsertObject(o); r != kResultOk) {
      for (uint32_t j = i; j-- > 0;) {
        if (SketchObject* back = object(j); back && InOrder(back)) DetachObject(back, kDetachDeleted);
      }
      return r;
    }
  }
  if (!exchangeLists(true)) return kResultOutOfMemory;
  for (uint32_t i = 0; i < items; ++i) {
    SketchObject* o = object(i);
    if (o) RestoreDependencyOrder(o, 1, 0);
    if (SketchObject* b = by(i); b && payload[3 * i + 2] != kShown) SetObjectHidden(b, static_cast<int32_t>(payload[3 * i + 2]), false);
  }
  SketchObject* first = object(0);
  if (first) {
    first->scratchLink = nullptr;
    RecomputeChangedObjects(first);
    if (first->hidden == kShown && first->defined) SelectObject(first);
  }
  if (SketchObject* b = by(0); b && b->hidden == kShown && b->defined) SelectObject(b);
  return kResultOk;
}

/* Done and dropped: the replaced objects are freed for good. */
void DiscardReparentUndo(uint32_t* payload, uint32_t length) {
  for (uint32_t i = 0, n = length / kReplacedBytes; i < n; ++i) {
    SketchObject* o = Obj(payload[3 * i]);
    if (o && !InOrder(o)) {
      FreeDetachedObject(o);
      payload[3 * i] = 0;
    }
  }
}

/* The lists are exchanged by the 3 entry before them. */
ResultCode ApplyListPairs(int32_t, uint32_t*, uint32_t, uint32_t*, uint32_t) { return kResultOk; }

void DiscardListPairsUndo(uint32_t* payload, uint32_t length) {
  for (uint32_t i = 0, n = length / kListBytes; i < n; ++i) {
    HandleList list = static_cast<HandleList>(payload[2 * i + 1]);
    ListFree(&list);
    payload[2 * i + 1] = 0;
  }
}

ResultCode ApplyReversal(int32_t, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  SketchObject* chain = nullptr;
  for (uint32_t i = 0, n = length / 4; i < n; ++i) {
    SketchObject* o = Obj(payload[i]);
    if (!o) continue;
    ReverseOrientation(o);
    o->scratchLink = chain;
    chain = o;
  }
  if (chain) RecomputeChangedObjects(chain);
  return kResultOk;
}

// --- Entry 4: a point on a path -----------------------------------------------------------

/*
** Done: the free point becomes a point on the path at the parameter of its
** position, after the path in the order. Undone: it leaves the path and is
** free at its former place. Either way the selection is the point (and the
** path, undone).
*/
ResultCode ApplyPointOnPathUndo(int32_t undo, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  if (length != 4 * kOntoPathWords) return kResultDamaged;
  SketchObject* p = Obj(payload[0]);
  SketchObject* path = Obj(payload[1]);
  const PathRow* row = path ? PathRowOf(path) : nullptr;
  if (!p || !path || !row) return kResultDataMissing;
  InvalidateObject(p);
  if (!undo) {
    PointD at;
    PointPosition(p, &at);
    PointD projected;
    double t = 0;
    PathParameter stored{};
    row->project(path, at, &projected, &t, &stored);
    HandleList parents = 0;
    if (!ListAppendObject(&parents, path)) return kResultOutOfMemory;
    if (!LinkToParents(p, parents)) return kResultOutOfMemory;
    p->constructionCode = kCodePointOnPath;
    p->type = kTypePointOnPath;
    if (!WritePointParameter(p, row->parameterWords, stored)) {
      UnlinkFromParents(p);
      ListFree(&p->parents);
      p->constructionCode = kCodeIndependent;
      p->type = kTypeFreePoint;
      return kResultOutOfMemory;
    }
    RecomputeObject(p, nullptr, true);
    RestoreDependencyOrder(p, 1, 0);
  } else {
    UnlinkFromParents(p);
    ListFree(&p->parents);
    ListFree(&p->values);
    p->constructionCode = kCodeIndependent;
    p->type = kTypeFreePoint;
    SetPointValue(p, ReadDouble(payload + 2), ReadDouble(payload + 4), 1, nullptr, 1);
  }
  RelinkCategoryRing(p);
  DeselectAll();
  SelectObject(p);
  if (undo) SelectObject(path);
  p->scratchLink = nullptr;
  RecomputeChangedObjects(p);
  return kResultOk;
}

// --- The commands ---------------------------------------------------------------------------

/* P (a free point) and Q of the two selected objects: P the newest when it is a free point. */
bool MergePair(SketchObject** p, SketchObject** q) {
  Sketch* page = CurrentPage();
  SketchObject* a = page->selectionHead;
  SketchObject* b = a && !IsNotLinked(a) ? a->selectionLink : nullptr;
  if (!a || !b || IsNotLinked(b)) return false;
  auto free = [](SketchObject* o) { return o->kind == kKindPoint && o->constructionCode == kCodeIndependent; };
  *p = free(a) ? a : free(b) ? b : nullptr;
  *q = *p == a ? b : a;
  return *p != nullptr;
}

int32_t MergeTwoPoints(SketchObject* p, SketchObject* q) {
  PointD start, to;
  if (!PointPosition(p, &start) || !PointPosition(q, &to)) return 0;
  DropMotionOfObject(p, 1, 1);
  Slide(p, to);
  ResultCode failed = kResultOk;
  UndoRecord* record = nullptr;
  {
    MergeWalk walk;
    if (!walk.Add(p, q) || !walk.Run(q)) failed = kResultOutOfMemory;
    walk.Undo();
    PutBack(p, start);
    if (!failed) {
      const uint32_t replaced = static_cast<uint32_t>(walk.ReplacedCount());
      const uint32_t lists = static_cast<uint32_t>(walk.ListCount25());
      const uint32_t reversed = static_cast<uint32_t>(walk.ReversedCount());
      UndoSpec spec{kUndoMergePoints, kUndoNoType, 0, nullptr};
      uint32_t* cursor = nullptr;
      record = NewUndoRecord(&spec, 1 + (lists ? 1 : 0) + (reversed ? 1 : 0),
                             kReplacedBytes * replaced + kListBytes * lists + 4 * reversed, &cursor);
      if (!record) {
        failed = kResultOutOfMemory;
      } else {
        AppendUndoWord(&cursor, kUndoEntryReparented, kReplacedBytes * replaced);
        for (uint32_t i = 0; i < replaced; ++i) {
          const Replacement& r = walk.ReplacedAt(i);
          *cursor++ = r.object->handle;
          *cursor++ = r.by ? r.by->handle : 0;
          *cursor++ = static_cast<uint32_t>(r.hidden);
        }
        if (lists) {
          AppendUndoWord(&cursor, kUndoEntryObjectLists, kListBytes * lists);
          for (uint32_t i = 0; i < lists; ++i) {
            *cursor++ = walk.ListAt(i).object->handle;
            *cursor++ = walk.ListAt(i).list;
          }
          walk.ReleaseLists();
        }
        if (reversed) {
          AppendUndoWord(&cursor, kUndoEntryReversed, 4 * reversed);
          for (uint32_t i = 0; i < reversed; ++i) *cursor++ = walk.ReversedAt(i)->handle;
        }
        FinishUndoRecord(record, cursor);
      }
    }
  }
  if (failed) return ShowEngineAlert(failed);
  DeselectAll();
  if (ResultCode r = PushUndoRecord(record, true); r != kResultOk) {
    SelectObject(q);
    SelectObject(p);
    return ShowEngineAlert(r);
  }
  DeselectAll();
  if (InOrder(q) && q->hidden == kShown) SelectObject(q);
  return 0;
}

int32_t MergeOntoPath(SketchObject* p, SketchObject* path) {
  const PathRow* row = PathRowOf(path);
  PointD start;
  if (!row || !path->defined || !PointPosition(p, &start)) return 0;
  DropMotionOfObject(p, 1, 1);
  PointD projected;
  double t = 0;
  PathParameter stored{};
  row->project(path, start, &projected, &t, &stored);
  Slide(p, projected);
  PutBack(p, start);
  // The record's entry 4 does the change; the loci it would make drive themselves go with it.
  uint32_t words[kOntoPathWords] = {p->handle, path->handle};
  WriteDouble(words + 2, start.x);
  WriteDouble(words + 4, start.y);
  if (ResultCode r = ApplyPointOnPathUndo(0, words, sizeof words, nullptr, 0); r != kResultOk) return ShowEngineAlert(r);
  WorkArray<SketchObject*, 8> loci;
  bool ok = true;
  SketchObject* chain = p;
  p->scratchLink = nullptr;
  CollectDependents(&chain, true);
  for (SketchObject* o = chain; o && ok; o = o->scratchLink) {
    if (o->constructionCode != kCodeLocus) continue;
    SketchObject* locusPath = ParentAt(o, 1);
    SketchObject* driver = ParentAt(o, 2);
    if (locusPath && driver && DependsOn(locusPath, driver)) ok = loci.Push(o);
  }
  // What depends on those loci goes too, dependents first.
  WorkArray<SketchObject*, 8> removed;
  for (size_t i = 0; i < loci.Size() && ok; ++i) {
    SketchObject* head = loci[i];
    head->scratchLink = nullptr;
    CollectDependents(&head, true);
    ReverseScratchList(&head);
    for (SketchObject* o = head; o && ok; o = o->scratchLink) {
      bool listed = false;
      for (size_t j = 0; j < removed.Size(); ++j) listed |= removed[j] == o;
      if (!listed) ok = removed.Push(o);
    }
  }
  ApplyPointOnPathUndo(1, words, sizeof words, nullptr, 0);
  DeselectAll();
  if (!ok) {
    SelectObject(path);
    SelectObject(p);
    return ShowEngineAlert(kResultOutOfMemory);
  }
  const uint32_t count = static_cast<uint32_t>(removed.Size());
  UndoSpec spec{kUndoMergeOnto, static_cast<int16_t>(2 * path->type - 2), 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, count ? 2 : 1, sizeof words + 4 * count, &cursor);
  if (!record) {
    SelectObject(path);
    SelectObject(p);
    return ShowEngineAlert(kResultOutOfMemory);
  }
  AppendUndoWord(&cursor, kUndoEntryPathPoint, sizeof words);
  std::memcpy(cursor, words, sizeof words);
  cursor += kOntoPathWords;
  if (count) {
    AppendUndoWord(&cursor, kUndoEntryDeleted, 4 * count);
    for (uint32_t i = 0; i < count; ++i) *cursor++ = removed[i]->handle;
  }
  FinishUndoRecord(record, cursor);
  if (ResultCode r = PushUndoRecord(record, true); r != kResultOk) {
    SelectObject(path);
    SelectObject(p);
    return ShowEngineAlert(r);
  }
  return 0;
}

}  // namespace

int32_t MergeCommand(uint32_t parameter) {
  ScopedCurrentPage front(FrontPage());
  if (!CurrentPage()) return 0;
  SketchObject *p = nullptr, *q = nullptr;
  if (!MergePair(&p, &q) || DependsOn(q, p)) return 0;
  return parameter ? MergeOntoPath(p, q) : MergeTwoPoints(p, q);
}

void InstallMergeUndo() {
  static constexpr UndoEntryOps kReparent = {ReplaceParentInChildren, DiscardReparentUndo};
  static constexpr UndoEntryOps kLists = {ApplyListPairs, DiscardListPairsUndo};
  static constexpr UndoEntryOps kReversed = {ApplyReversal, nullptr};
  static constexpr UndoEntryOps kOntoPath = {ApplyPointOnPathUndo, nullptr};
  RegisterUndoEntryOps(kUndoEntryReparented, &kReparent);
  RegisterUndoEntryOps(kUndoEntryObjectLists, &kLists);
  RegisterUndoEntryOps(kUndoEntryReversed, &kReversed);
  RegisterUndoEntryOps(kUndoEntryPathPoint, &kOntoPath);
}

void InstallSplitMerge() {
  InstallSplitUndo();
  InstallMergeUndo();
  RegisterCommandHandler(kHandlerSplit, SplitCommand);
  RegisterCommandHandler(kHandlerMerge, MergeCommand);
}
