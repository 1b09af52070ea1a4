/*
 * Turns the page's mark slot into a system, looked up afresh on each call.
 */
#include "kinds/coords/grid_snap.h"

#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"

const SketchObject* MarkedCoordinateSystem() {
  const Sketch* page = CurrentPage();
  if (!page) return nullptr;
  const MarkSlot& slot = page->marks.slot[kSlotCoordinateSystem];
  // The null test comes before the flag, which is read through the pointer.
  if (slot.state != kMarkStateSet || !slot.object || !slot.object->defined) return nullptr;
  return slot.object->kind == kKindCoordinateSystem ? slot.object : nullptr;
}
