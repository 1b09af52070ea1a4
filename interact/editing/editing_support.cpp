#include "interact/editing/editing_support.h"

#include <initializer_list>

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/values/calculations.h"

// Independent calculations, functions and parameters are computed by their
// kind; other kinds have nothing to recompute here.
void ComputeIndependentObject(SketchObject* object, SketchObject* const* parents) {
  if (object && object->kind == kKindCalculation) ComputeCalculationObject(object, parents);
}
