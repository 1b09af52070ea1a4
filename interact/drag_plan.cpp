#include "interact/drag_plan.h"

// Least body until the drag planner is built: no list is made.
bool CollectMovedObjects(SketchObject* chain, MovedObject** list) {
  if (list) *list = nullptr;
  return false;
}
