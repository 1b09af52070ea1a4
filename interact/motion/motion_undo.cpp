#include <cstring>

#include "core/base/work_array.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/sketch.h"
#include "core/model/transfer_context.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "interact/motion/motion.h"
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

}  // namespace

/*
** The record is sized in one pass over the moving list and written in a
** second: the moved objects (21), their geometry one after the other (22),
** each object moved directly on its parents with its value list (23), the
** values of driven parameters ended by a null object (24), and the chain's
** shown, defined objects (26). The chain is copied first, since marking
** the moving set walks the scratch links.
*/
ResultCode RecordMotionUndo(const UndoSpec* spec, SketchObject* chain) {
  Sketch* page = CurrentPage();
  if (!page) return kResultDataMissing;
  WorkArray<SketchObject*, 16> selected;
  for (SketchObject* o = chain; o && !IsNotLinked(o); o = o->scratchLink) {
    if (o->hidden == kShown && o->defined && !selected.Push(o)) {
      InvalidateMovingList();
      return kResultOutOfMemory;
    }
  }
  MarkMovingObjects(true);

  uint32_t moved = 0, values = 0, geometryBytes = 0, ownEntries = 0, ownBytes = 0;
  for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
    if (SavesGeometry(o->motionState)) {
      ++moved;
      geometryBytes += static_cast<uint32_t>(KindDataSize(o));
      if (SavesValue(o->motionState)) ++values;
    } else if (o->motionState == kMotionDirectWithParent) {
      ++ownEntries;
      ownBytes += Words(4 + 4 * ListCount(o->values));
    }
  }
  uint32_t entries = 2 + ownEntries + (values ? 1 : 0) + (selected.Empty() ? 0 : 1);
  uint32_t bytes = 4 * moved + Words(geometryBytes) + ownBytes + (values ? kUndoParameterItemSize * (values + 1) : 0) +
                   4 * static_cast<uint32_t>(selected.Size());
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(spec, entries, bytes, &cursor);
  if (!record) {
    InvalidateMovingList();
    return kResultOutOfMemory;
  }

  AppendUndoWord(&cursor, kUndoEntryMotionMoved, 4 * moved);
  for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
    if (SavesGeometry(o->motionState)) *cursor++ = o->handle;
  }
  AppendUndoWord(&cursor, kUndoEntryGeometryImage, geometryBytes);
  auto* image = reinterpret_cast<uint8_t*>(cursor);
  for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
    if (!SavesGeometry(o->motionState)) continue;
    int32_t size = KindDataSize(o);
    WriteGeometry(o, image, size);
    image += size;
  }
  cursor += UndoPayloadWords(geometryBytes);
  for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
    if (o->motionState != kMotionDirectWithParent) continue;
    uint32_t n = ListCount(o->values);
    AppendUndoWord(&cursor, kUndoEntryValueList, 4 + 4 * n);
    *cursor++ = o->handle;
    if (n) std::memcpy(cursor, ListItems(o->values), 4 * n);
    cursor += n;
  }
  if (values) {
    AppendUndoWord(&cursor, kUndoEntryParameterValues, kUndoParameterItemSize * (values + 1));
    for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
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
  if (!selected.Empty()) {
    AppendUndoWord(&cursor, kUndoEntrySelectAfter, 4 * static_cast<uint32_t>(selected.Size()));
    for (size_t i = 0; i < selected.Size(); ++i) *cursor++ = selected[i]->handle;
  }
  FinishUndoRecord(record, cursor);
  PushUndoRecord(record, false);
  InvalidateMovingList();
  return kResultOk;
}
