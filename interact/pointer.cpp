#include "interact/pointer.h"

// Least bodies until pointer handling is built: the pointer is idle and hits
// nothing.

int32_t GetPointerState(int32_t* buttonDown) {
  if (buttonDown) *buttonDown = 0;
  return 0;
}

bool BeginDragMove(PointerPoint point, DragPlanEntry* plan, const UndoSpec* spec, SketchObject* axis) {
  return false;
}

SketchObject* HitTestObjects(PointerPoint point, SketchObject** selectedHit, int32_t acceptUnselectable,
                             uint8_t* hitFlags) {
  if (selectedHit) *selectedHit = nullptr;
  if (hitFlags) *hitFlags = 0;
  return nullptr;
}
