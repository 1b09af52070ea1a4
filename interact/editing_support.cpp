#include "interact/editing_support.h"

#include "core/object_kinds.h"
#include "core/sketch_object.h"

// Least bodies until splitting and merging, the edit commands and the
// construction order walks are built.

void RestoreDependencyOrder(SketchObject* object, int32_t moveAfterParents, int32_t skipRenumbering) {}

bool SplitMergeMenuState(int32_t* textItem, int32_t* argumentForm, int32_t* handler, int32_t* parameter) {
  for (int32_t* out : {textItem, argumentForm, handler, parameter}) {
    if (out) *out = 0;
  }
  return false;
}

void ApplyColorToSelection(ColorRef colour, int32_t keepDefaults) {}

void ComputeIndependentObject(SketchObject* object, SketchObject* const* parents) {
  if (object->kind != kKindCalculation) return;
  // Independent calculations and parameters are recomputed by the
  // calculation kind once it is built.
}
