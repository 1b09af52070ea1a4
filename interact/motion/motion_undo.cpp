#include <cstring>

#include "core/base/work_array.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/sketch.h"
#include "core/model/transfer_context.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_internal.h"
#include "kinds/data/object_values.h"

namespace {

bool SavesGeometry(int32_t state) {
  return state == kMotionScreenPlacedDrag || state == kMotionGeometryMoved || state == kMotionParameterDriven ||
         state == kMotionDraggedAndDriven;
}

bool SavesValue(int32_t state) { return state == kMotionParameterDriven || state == kMotionDraggedAndDriven; }

uint32_t Words(uint32_t bytes) { return 4 * UndoPayloadWords(bytes); }

/* Writes one object's geometry at the cursor into exactly its measured room. */
void WriteGeometry(SketchObject* o, uint8_t* at, int32_t room) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  if (!kind || !kind->streamGeometry || room <= 0) return;
  TransferContext context;
  context.operation = kTransferCopy;
  context.source = LiveEnd(o);
  context.target = ImageEnd(at, room);
  kind->streamGeometry(&context);
}

/*
** Calls f for each object of the current page's moving list, in its order,
** until f returns false: along the array copied from it when there is one
** (its loads do not wait on one another), else along the links.
*/
template <typename F>
void ForEachMovingObject(const SketchMotionRecord& m, F f) {
  if (m.movingArray) {
    for (uint32_t i = 0; i < m.movingCount; ++i) {
      if (!f(m.movingArray[i])) return;
    }
    return;
  }
  for (SketchObject* o = m.movingList; o && !IsNotLinked(o); o = o->movingLink) {
    if (!f(o)) return;
  }
}

/*
** The chain's shown, defined objects, copied before the marking, which
** walks the scratch links. False when memory is short.
*/
bool CopySelected(SketchObject* chain, WorkArray<SketchObject*, 16>* selected) {
  for (SketchObject* o = chain; o && !IsNotLinked(o); o = o->scratchLink) {
    if (o->hidden == kShown && o->defined && !selected->Push(o)) return false;
  }
  return true;
}

/*
** RecordMotionUndo's record, marked and linked; the moving list is emptied
** again unless keepMovingList asks to keep it for the frame that follows
** (see RecordDragUndo).
*/
ResultCode RecordMotionUndoOf(const UndoSpec* spec, SketchObject* chain, bool keepMovingList) {
  if (!CurrentPage()) return kResultDataMissing;
  WorkArray<SketchObject*, 16> selected;
  if (!CopySelected(chain, &selected)) {
    InvalidateMovingList();
    return kResultOutOfMemory;
  }
  uint32_t direct = MarkMovingObjects(true);
  UndoRecord* record = NewMotionUndoRecord(spec, selected.Size() ? &selected[0] : nullptr, selected.Size(), direct);
  if (!record) {
    InvalidateMovingList();
    return kResultOutOfMemory;
  }
  PushUndoRecord(record, false);
  if (!keepMovingList) InvalidateMovingList();
  return kResultOk;
}

}  // namespace

/*
** One walk over the moving list sizes the record and keeps, in the list's
** order, the few objects that save anything (those moved directly and those
** moved directly on their parents); the sections are written from them:
** the moved objects (21), their geometry one after the other (22), each
** object moved directly on its parents with its value list (23), the
** values of driven parameters ended by a null object (24), and the
** selected objects (26).
*/
UndoRecord* NewMotionUndoRecord(const UndoSpec* spec, SketchObject* const* selected, size_t selectedCount,
                                uint32_t direct) {
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  WorkArray<SketchObject*, 16> saving;
  bool pushed = true;
  uint32_t moved = 0, values = 0, geometryBytes = 0, ownEntries = 0, ownBytes = 0;
  uint32_t found = 0;
  ForEachMovingObject(page->motion, [&](SketchObject* o) {
    if (found == direct) return false;
    if (SavesGeometry(o->motionState)) {
      ++moved;
      geometryBytes += static_cast<uint32_t>(KindDataSize(o));
      if (SavesValue(o->motionState)) ++values;
    } else if (o->motionState == kMotionDirectWithParent) {
      ++ownEntries;
      ownBytes += Words(4 + 4 * ListCount(o->values));
    } else {
      return true;
    }
    ++found;
    pushed = pushed && saving.Push(o);
    return true;
  });
  if (!pushed) return nullptr;
  uint32_t entries = 2 + ownEntries + (values ? 1 : 0) + (selectedCount ? 1 : 0);
  uint32_t bytes = 4 * moved + Words(geometryBytes) + ownBytes + (values ? kUndoParameterItemSize * (values + 1) : 0) +
                   4 * static_cast<uint32_t>(selectedCount);
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(spec, entries, bytes, &cursor);
  if (!record) return nullptr;

  const size_t n = saving.Size();
  AppendUndoWord(&cursor, kUndoEntryMotionMoved, 4 * moved);
  for (size_t i = 0; i < n; ++i) {
    if (SavesGeometry(saving[i]->motionState)) *cursor++ = saving[i]->handle;
  }
  AppendUndoWord(&cursor, kUndoEntryGeometryImage, geometryBytes);
  auto* image = reinterpret_cast<uint8_t*>(cursor);
  for (size_t i = 0; i < n; ++i) {
    SketchObject* o = saving[i];
    if (!SavesGeometry(o->motionState)) continue;
    int32_t size = KindDataSize(o);
    WriteGeometry(o, image, size);
    image += size;
  }
  cursor += UndoPayloadWords(geometryBytes);
  for (size_t i = 0; i < n; ++i) {
    SketchObject* o = saving[i];
    if (o->motionState != kMotionDirectWithParent) continue;
    uint32_t count = ListCount(o->values);
    AppendUndoWord(&cursor, kUndoEntryValueList, 4 + 4 * count);
    *cursor++ = o->handle;
    if (count) std::memcpy(cursor, ListItems(o->values), 4 * count);
    cursor += count;
  }
  if (values) {
    AppendUndoWord(&cursor, kUndoEntryParameterValues, kUndoParameterItemSize * (values + 1));
    for (size_t i = 0; i < n; ++i) {
      SketchObject* o = saving[i];
      if (!SavesValue(o->motionState)) continue;
      double v = 0;
      ObjectValue(o, &v);
      cursor[0] = o->handle;
      cursor[1] = 0;
      std::memcpy(cursor + 2, &v, sizeof v);
      cursor += kUndoParameterItemSize / 4;
    }
    cursor += kUndoParameterItemSize / 4;  // the null object ending the items (the record is zero-filled)
  }
  if (selectedCount) {
    AppendUndoWord(&cursor, kUndoEntrySelectAfter, 4 * static_cast<uint32_t>(selectedCount));
    for (size_t i = 0; i < selectedCount; ++i) *cursor++ = selected[i]->handle;
  }
  FinishUndoRecord(record, cursor);
  return record;
}

ResultCode RecordMotionUndo(const UndoSpec* spec, SketchObject* chain) {
  return RecordMotionUndoOf(spec, chain, false);
}

/*
** The drag's undo step. With no controller on the page, the moving set the
** record marks (the plan's directly moved objects and what depends on them)
** is the one the first frame would mark again, so it is kept: the drag
** notes it, and its first frame counts it as re-marked instead of marking
** it again. With controllers the first frame marks them all, where the
** record marks only those asking to be marked again, so the list is let go.
*/
ResultCode RecordDragUndo(const UndoSpec* spec, SketchObject* chain) {
  Sketch* page = CurrentPage();
  DragMoveState& drag = MutableDragMove();
  bool keep = page && DragInProgress() && !page->motion.controllers;
  ResultCode r = RecordMotionUndoOf(spec, chain, keep);
  drag.markedAtStart = keep && r == kResultOk;
  return r;
}
