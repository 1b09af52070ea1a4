#include "interact/editing/editing_support.h"

#include <initializer_list>

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/values/calculations.h"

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

// Independent calculations, functions and parameters are computed by their
// kind; other kinds have nothing to recompute here.
void ComputeIndependentObject(SketchObject* object, SketchObject* const* parents) {
  if (object && object->kind == kKindCalculation) ComputeCalculationObject(object, parents);
}
