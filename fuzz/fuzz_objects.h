// Objects the calculation targets make by hand: a zeroed record of its
// kind's size, defined and given a handle, with nothing else set.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/base/engine_memory.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"

/* A defined object of the kind and type with a handle; aborts when memory is refused. */
inline SketchObject* MakeBareObject(int32_t kind, int32_t type) {
  auto* o = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(GetObjectKind(kind)->recordSize), kAllocZeroFill));
  if (!o) std::abort();
  o->kind = kind;
  o->type = type;
  o->defined = 1;
  RegisterObjectHandle(o);
  return o;
}
