// Splitting points: a free point into one point per group of its
// dependents (undo entry 6), and a point from the parents it is built on
// (undo entry 7, the loci it drove along another path going with it in a
// deleted-objects entry).
#include <cmath>
#include <cstring>

#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/page_extent.h"
#include "core/model/page_order.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/engine_alerts.h"
#include "core/undo/undo.h"
#include "interact/editing/editing_support.h"
#include "interact/editing/split_merge.h"
#include "interact/motion/motion.h"
#include "interact/targets/pointer_targets.h"
#include "kinds/data/kind_access.h"
#include "kinds/geometry/points.h"

namespace {

constexpr int16_t kUndoSplitPoint = 6;  // "Split Point"
constexpr int16_t kUndoSplitFrom = 7;   // "Split From"
constexpr double kFanRadius = 15;       // pixels from the point
constexpr double kFanStartDegrees = 15;
constexpr double kSplitOffset = 10;     // right and down of its place
constexpr double kScreenLimit = 30000;
constexpr double kDegree = 0.017453292519943334;
constexpr int32_t kTypeFreePoint = 4;
constexpr uint32_t kSplitPointWords = 5;  // point, x, y (two doubles)
constexpr uint32_t kSplitFromWords = 5;   // point, code, type, parents, values

SketchObject* Obj(uint32_t handle) { return ObjectFromHandle(handle); }

double ReadDouble(const uint32_t* words) {
  double v;
  std::memcpy(&v, words, sizeof v);
  return v;
}
void WriteDouble(uint32_t* words, double v) { std::memcpy(words, &v, sizeof v); }

/* The most recently selected point; null when none is selected. */
SketchObject* SelectedPoint() {
  for (SketchObject* o = CurrentPage()->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    if (o->kind == kKindPoint) return o;
  }
  return nullptr;
}

/* Replaces every reference to `from` in the object's parents by `to`, moving it between their children lists. */
bool MoveParentReference(SketchObject* object, SketchObject* from, SketchObject* to) {
  bool changed = false;
  for (uint32_t k = 0, n = ListCount(object->parents); k < n; ++k) {
    if (ObjectAt(object->parents, static_cast<uint16_t>(k)) != from) continue;
    if (!ListAppendObject(&to->children, object)) return false;
    ListItems(object->parents)[k] = to->handle;
    ListRemove(from->children, object->handle, false);
    changed = true;
  }
  if (changed) ++CurrentPage()->structureCounter;
  return true;
}

// --- Entry 6: a point split into groups ---------------------------------------------------

/*
** Exchanges the point's position with the entry's, and moves each listed
** dependent's parent reference between the point and its pair's point; a
** pair point left without dependents is taken off the page (undone), one
** off the page put back (done).
*/
ResultCode ApplySplitPoint(int32_t undo, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  if (length < 4 * kSplitPointWords || (length - 4 * kSplitPointWords) % 8 != 0) return kResultDamaged;
  SketchObject* x = Obj(payload[0]);
  if (!x) return kResultDataMissing;
  const uint32_t pairs = (length - 4 * kSplitPointWords) / 8;
  uint32_t* pair = payload + kSplitPointWords;
  if (!undo) {
    for (uint32_t i = 0; i < pairs; ++i) {
      SketchObject* q = Obj(pair[2 * i + 1]);
      if (q && !InOrder(q)) {
        if (ResultCode r = ReinsertObject(q); r != kResultOk) return r;
        MoveInOrder(q, x);
      }
    }
  }
  PointD at{};
  PointPosition(x, &at);
  double ox = ReadDouble(payload + 1), oy = ReadDouble(payload + 3);
  SetPointValue(x, ox, oy, 1, nullptr, 1);
  WriteDouble(payload + 1, at.x);
  WriteDouble(payload + 3, at.y);
  for (uint32_t i = 0; i < pairs; ++i) {
    SketchObject* d = Obj(pair[2 * i]);
    SketchObject* q = Obj(pair[2 * i + 1]);
    if (!d || !q) continue;
    if (!MoveParentReference(d, undo ? q : x, undo ? x : q)) return kResultOutOfMemory;
  }
  // The point and its pair points still on the page, each once, for recomputing and the selection.
  const int32_t stamp = NextVisitStamp();
  StampVisit(x, stamp);
  x->scratchLink = nullptr;
  SketchObject* last = x;
  for (uint32_t i = 0; i < pairs; ++i) {
    SketchObject* q = Obj(pair[2 * i + 1]);
    if (!q) continue;
    if (undo && InOrder(q) && ListCount(q->children) == 0) DetachObject(q, kDetachUndone);
    if (!InOrder(q) || !StampVisit(q, stamp)) continue;
    q->scratchLink = nullptr;
    last->scratchLink = q;
    last = q;
    SelectObject(q);
  }
  SketchObject* chain = x;
  RestoreDependencyOrder(x, 0, 0);
  RecomputeChangedObjects(chain);
  SelectObject(x);
  return kResultOk;
}

/* The pair points the entry alone still holds (split and undone) are freed for good. */
void ReleaseSplitPoint(uint32_t* payload, uint32_t length) {
  if (length < 4 * kSplitPointWords) return;
  uint32_t* pair = payload + kSplitPointWords;
  for (uint32_t i = 0, n = (length - 4 * kSplitPointWords) / 8; i < n; ++i) {
    SketchObject* q = Obj(pair[2 * i + 1]);
    if (q && !InOrder(q)) {
      pair[2 * i + 1] = 0;
      for (uint32_t j = i + 1; j < n; ++j) {
        if (pair[2 * j + 1] == q->handle) pair[2 * j + 1] = 0;
      }
      FreeDetachedObject(q);
    }
  }
}

// --- Entry 7: a point split from its parents ----------------------------------------------

/*
** Done: the point leaves its parents and becomes free (code 0, type 4) 10
** pixels right and down of its place, its code, type, parents and values
** kept in the entry. Undone: they come back and the point goes after its
** parents again. Either way it is selected and its dependents recomputed.
*/
ResultCode ApplySplitFrom(int32_t undo, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  if (length != 4 * kSplitFromWords) return kResultDamaged;
  SketchObject* x = Obj(payload[0]);
  if (!x) return kResultDataMissing;
  InvalidateObject(x);
  if (!undo) {
    PointD at{};
    PointPosition(x, &at);
    UnlinkFromParents(x);
    x->parents = 0;
    x->values = 0;
    x->constructionCode = kCodeIndependent;
    x->type = kTypeFreePoint;
    SetPointValue(x, std::clamp(at.x + kSplitOffset, -kScreenLimit, kScreenLimit),
                  std::clamp(at.y + kSplitOffset, -kScreenLimit, kScreenLimit), 1, nullptr, 1);
  } else {
    HandleList parents = static_cast<HandleList>(payload[3]);
    for (uint32_t k = 0, n = ListCount(parents); k < n; ++k) {
      SketchObject* p = ObjectAt(parents, static_cast<uint16_t>(k));
      if (!p || !ListAppendObject(&p->children, x)) {
        for (uint32_t j = k; j-- > 0;) ListRemove(ObjectAt(parents, static_cast<uint16_t>(j))->children, x->handle, false);
        return kResultOutOfMemory;
      }
    }
    ++CurrentPage()->structureCounter;
    x->constructionCode = static_cast<int32_t>(payload[1]);
    x->type = static_cast<int32_t>(payload[2]);
    x->parents = parents;
    x->values = static_cast<HandleList>(payload[4]);
    RecomputeObject(x, nullptr, true);
    RestoreDependencyOrder(x, 1, 0);
  }
  RelinkCategoryRing(x);
  SelectObject(x);
  x->scratchLink = nullptr;
  RecomputeChangedObjects(x);
  return kResultOk;
}

/* Split and still done: the entry owns the point's old parents and values. */
void ReleaseSplitFrom(uint32_t* payload, uint32_t length) {
  if (length != 4 * kSplitFromWords) return;
  HandleList parents = static_cast<HandleList>(payload[3]), values = static_cast<HandleList>(payload[4]);
  ListFree(&parents);
  ListFree(&values);
}

// --- The commands ---------------------------------------------------------------------------

/*
** The loci that X drives other than as their driver point (parent 3), and
** what depends on them, each after its dependents: they go with the split.
*/
bool CollectSplitLoci(SketchObject* x, WorkArray<SketchObject*, 16>* out) {
  for (uint32_t k = 0, n = ListCount(x->children); k < n; ++k) {
    SketchObject* locus = ObjectAt(x->children, static_cast<uint16_t>(k));
    if (!locus || IsNotLinked(locus) || locus->constructionCode != kCodeLocus) continue;
    if (ParentAt(locus, 2) == x) continue;
    // Everything that depends on the locus, dependents first.
    SketchObject* chain = locus;
    locus->scratchLink = nullptr;
    CollectDependents(&chain, true);
    ReverseScratchList(&chain);
    for (SketchObject* o = chain; o; o = o->scratchLink) {
      bool listed = false;
      for (size_t i = 0; i < out->Size(); ++i) listed |= (*out)[i] == o;
      if (!listed && !out->Push(o)) return false;
    }
  }
  return true;
}

int32_t SplitFrom(SketchObject* x) {
  DropMotionOfObject(x, 1, 1);
  WorkArray<SketchObject*, 16> loci;
  if (!CollectSplitLoci(x, &loci)) return ShowEngineAlert(kResultOutOfMemory);
  int32_t parentsType = 0;
  for (uint32_t k = 0, n = ListCount(x->parents); k < n; ++k) {
    SketchObject* p = ObjectAt(x->parents, static_cast<uint16_t>(k));
    if (p) parentsType = parentsType ? CommonAncestorType(parentsType, p->type) : p->type;
  }
  int16_t typeWord = parentsType > 0 ? static_cast<int16_t>(2 * parentsType - 2 + (ListCount(x->parents) > 1)) : kUndoNoType;
  UndoSpec spec{kUndoSplitFrom, typeWord, 0, nullptr};
  const uint32_t lociBytes = 4 * static_cast<uint32_t>(loci.Size());
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, loci.Size() ? 2 : 1, lociBytes + 4 * kSplitFromWords, &cursor);
  if (!record) return ShowEngineAlert(kResultOutOfMemory);
  if (loci.Size()) {
    AppendUndoWord(&cursor, kUndoEntryDeleted, lociBytes);
    for (size_t i = 0; i < loci.Size(); ++i) *cursor++ = loci[i]->handle;
  }
  AppendUndoWord(&cursor, kUndoEntrySplitPoint, 4 * kSplitFromWords);
  *cursor++ = x->handle;
  *cursor++ = static_cast<uint32_t>(x->constructionCode);
  *cursor++ = static_cast<uint32_t>(x->type);
  *cursor++ = x->parents;
  *cursor++ = x->values;
  FinishUndoRecord(record, cursor);
  DeselectAll();
  if (ResultCode r = PushUndoRecord(record, true); r != kResultOk) ShowEngineAlert(r);
  return 0;
}

int32_t SplitIntoGroups(SketchObject* x) {
  DropMotionOfObject(x, 1, 1);
  // The groups in the order of their first dependent; the first stays with X.
  WorkArray<SketchObject*, 16> dependents;
  WorkArray<int32_t, 16> groupOf;
  int32_t groups = DependentGroupCount(x);
  if (groups < 2) return ShowEngineAlert(kResultCannotSplit);
  // Each dependent's group: dependents bound together share a group (see DependentGroupCount).
  for (uint32_t k = 0, n = ListCount(x->children); k < n; ++k) {
    SketchObject* d = ObjectAt(x->children, static_cast<uint16_t>(k));
    bool listed = false;
    for (size_t i = 0; i < dependents.Size(); ++i) listed |= dependents[i] == d;
    if (!d || IsNotLinked(d) || listed) continue;
    if (!dependents.Push(d)) return ShowEngineAlert(kResultOutOfMemory);
  }
  if (!AssignDependentGroups(x, dependents.Data(), dependents.Size(), &groupOf)) return ShowEngineAlert(kResultOutOfMemory);
  PointD at{};
  PointPosition(x, &at);
  WorkArray<SketchObject*, 8> points;  // the new point of each group after the first
  for (int32_t g = 1; g < groups; ++g) {
    double angle = (kFanStartDegrees + g * 360.0 / groups) * kDegree;
    SketchObject* q = nullptr;
    int32_t status = 0;
    q = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, false, false, &status);
    if (q) {
      SetPointValue(q, at.x + kFanRadius * std::cos(angle), at.y - kFanRadius * std::sin(angle), 1, nullptr, 0);
      InsertInOrder(q, x);
      if (x->label.shown) targets::SetLabelShown(q, true, {0, 0});
    }
    if (!q || !points.Push(q)) {
      if (q) DeleteObject(q, true, true);
      for (size_t i = 0; i < points.Size(); ++i) DeleteObject(points[i], true, true);
      return ShowEngineAlert(kResultOutOfMemory);
    }
  }
  uint32_t pairs = 0;
  for (size_t i = 0; i < dependents.Size(); ++i) pairs += groupOf[i] > 0;
  UndoSpec spec{kUndoSplitPoint, kUndoNoType, 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, 4 * kSplitPointWords + 8 * pairs, &cursor);
  if (!record) {
    for (size_t i = 0; i < points.Size(); ++i) DeleteObject(points[i], true, true);
    return ShowEngineAlert(kResultOutOfMemory);
  }
  AppendUndoWord(&cursor, kUndoEntryMergedPoints, 4 * kSplitPointWords + 8 * pairs);
  *cursor++ = x->handle;
  WriteDouble(cursor, at.x + kFanRadius * std::cos(kFanStartDegrees * kDegree));
  WriteDouble(cursor + 2, at.y - kFanRadius * std::sin(kFanStartDegrees * kDegree));
  cursor += 4;
  for (size_t i = 0; i < dependents.Size(); ++i) {
    if (groupOf[i] <= 0) continue;
    *cursor++ = dependents[i]->handle;
    *cursor++ = points[static_cast<size_t>(groupOf[i] - 1)]->handle;
  }
  FinishUndoRecord(record, cursor);
  DeselectAll();
  if (ResultCode r = PushUndoRecord(record, true); r != kResultOk) ShowEngineAlert(r);
  return 0;
}

}  // namespace

int32_t SplitCommand(uint32_t parameter) {
  ScopedCurrentPage front(FrontPage());
  if (!CurrentPage()) return 0;
  SketchObject* x = SelectedPoint();
  if (!x) return 0;
  return parameter ? SplitFrom(x) : SplitIntoGroups(x);
}

void InstallSplitUndo() {
  static constexpr UndoEntryOps kSplitPoint = {ApplySplitPoint, ReleaseSplitPoint};
  static constexpr UndoEntryOps kSplitFrom = {ApplySplitFrom, ReleaseSplitFrom};
  RegisterUndoEntryOps(kUndoEntryMergedPoints, &kSplitPoint);
  RegisterUndoEntryOps(kUndoEntrySplitPoint, &kSplitFrom);
}
