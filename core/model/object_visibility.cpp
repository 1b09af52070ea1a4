/*
 * Changes an object's hidden state and brings what depends on it up to date: undo, repaint area,
 * hidden count, label and buttons. ChangeObjectHidden filters out calls that would change nothing;
 * SetObjectHidden does the full work even when the state stays the same.
 */
#include "core/model/object_visibility.h"

#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/draw_sketch.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/services/command_refresh.h"

ResultCode SetObjectHidden(SketchObject* object, int32_t state, bool recordUndo) {
  Sketch* page = CurrentPage();
  if (!page || !InOrder(object)) {
    object->hidden = state;
    ShownObjectsChanged(page);
    return kResultOk;
  }
  // The step is made first, so that a failure changes nothing.
  UndoRecord* record = nullptr;
  uint32_t* cursor = nullptr;
  if (recordUndo) {
    UndoSpec spec{};
    spec.actionCode = state != kShown ? kUndoActionHide : kUndoActionShow;
    spec.typeWord = static_cast<int16_t>(2 * object->type - 2);
    record = NewUndoRecord(&spec, 1, 4, &cursor);
    if (!record) return kResultOutOfMemory;
    AppendUndoWord(&cursor, state != kShown ? kUndoEntryHidden : kUndoEntryShown, 4);
    *cursor++ = object->handle;
  }
  if (CurrentIsFront()) MarkCommandStateStale(12);
  // Must run before the state changes: InvalidateObject adds only shown objects, so on hiding this
  // call marks the area to repaint, and on showing the later one does.
  InvalidateObject(object);
  int32_t old = object->hidden;
  object->hidden = state;
  ShownObjectsChanged(page);
  // Only crossings count: 4 to 1 adds one, 1 to 0 takes one off, 1 to 1 changes nothing.
  if (old != kHiddenByUser && state == kHiddenByUser) ++page->hiddenCount;
  if (old == kHiddenByUser && state != kHiddenByUser) --page->hiddenCount;
  if (state == kShown) {
    // Needs the new state stored first: for a hidden object IsHiddenFromDisplay can answer true,
    // and text computations then skip their formatting.
    if (object->givenIndex == -1) RecomputeObject(object, nullptr, false);
    const ObjectKind* kind = GetObjectKind(object->kind);
    if (object->label.shown && kind && kind->labelFollowsGeometry && kind->labelFollowsGeometry(object)) {
      layers::PlaceLabel(object);
      layers::InvalidateLabel(object);
    }
  }
  InvalidateObject(object);
  if (record) LinkUndoRecord(record, false);
  layers::SyncHideShowButtonsOf(object);
  return kResultOk;
}

ResultCode ChangeObjectHidden(SketchObject* object, int32_t state, bool recordUndo) {
  if (object->hidden == state) return kResultOk;
  return SetObjectHidden(object, state, recordUndo);
}
