#include "core/undo_objects.h"

#include "core/undo.h"

int16_t SelectionTypeWord() { return 0; }

void DeselectAllForUndo() {}

ResultCode ApplyObjectEntry(int32_t, uint32_t type, uint32_t, uint8_t*, uint8_t*, uint32_t) {
  switch (type) {
    case kUndoGeometryImage:
    case kUndoValueList:
    case kUndoParameterValues:
    case kUndoEnd:
    case kUndoHeader:
    case kUndoName:
      return kResultOk;
    default:
      return kResultDataMissing;
  }
}

void FreeDetachedObjectsOfEntry(uint8_t*, uint32_t) {}
