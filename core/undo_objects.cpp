/*
 * Takes the object side of undo without changing any state: selection and detached objects are
 * left alone, and an entry is judged by its type alone.
 */
#include "core/undo_objects.h"

#include "core/undo.h"

int16_t SelectionTypeWord() { return 0; }

void DeselectAllForUndo() {}

// The unnamed arguments have no effect; a type outside the listed six gives kResultDataMissing.
ResultCode ApplyObjectEntry(int32_t, uint32_t type, uint32_t, uint32_t*, uint32_t*, uint32_t) {
  switch (type) {
    case kUndoEntryGeometryImage:
    case kUndoEntryValueList:
    case kUndoEntryParameterValues:
    case kUndoEntryEnd:
    case kUndoEntryHeader:
    case kUndoEntryName:
      return kResultOk;
    default:
      return kResultDataMissing;
  }
}

void FreeDetachedObjectsOfEntry(uint32_t*, uint32_t) {}
