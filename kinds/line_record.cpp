/*
 * Reaches an object's line record only after checking its kind and that the installed kind's
 * record size leaves room for one.
 */
#include "kinds/line_record.h"

#include "core/object_kinds.h"
#include "core/sketch_object.h"

// The cast only shares the checks below; nothing is written, and the result is const again.
const LineRecord* LineData(const SketchObject* object) { return MutableLineData(const_cast<SketchObject*>(object)); }

LineRecord* MutableLineData(SketchObject* object) {
  if (!object || (object->kind != kKindStraight && object->kind != kKindAxis)) return nullptr;
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (!kind || kind->recordSize < static_cast<int32_t>(kKindDataOffset + sizeof(LineRecord))) return nullptr;
  return KindData<LineRecord>(object);
}
