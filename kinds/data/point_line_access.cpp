#include "kinds/data/point_line_access.h"

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/kind_access.h"

namespace {

/* The generic straight type of a kind-2 or kind-9 object, by the path of its type. */
int32_t StraightTypeOf(const SketchObject* object) {
  if (object->kind == kKindAxis) return kStraightAxis;
  const TypeRow* row = GetTypeRow(object->type);
  switch (row ? row->pathType : kPathLine) {
    case kPathSegment: return kStraightSegment;
    case kPathRay: return kStraightRay;
    default: return kStraightLine;
  }
}

}  // namespace

bool GetLineGeometry(const SketchObject* object, LineRecord* line, int32_t* genericType, int32_t* isArc) {
  if (!object) return false;
  if (object->kind == kKindStraight || object->kind == kKindAxis) {
    if (line) *line = KindData<StraightKindData>(object)->line;
    if (genericType) *genericType = StraightTypeOf(object);
    if (isArc) *isArc = 0;
    return true;
  }
  const ArcKindData* arc = KindDataOf<ArcKindData>(object, kKindArc);
  if (arc && arc->orientation == 0) {
    // A collinear arc keeps its endpoints in the centre, radius and first-angle fields.
    if (line) {
      LineRecord r{arc->cx, arc->cy, arc->radius, arc->firstAngle, 0, 0, 0};
      r.dx = r.x2 - r.x1;
      r.dy = r.y2 - r.y1;
      r.slope = r.dy / r.dx;  // plus or minus infinity when vertical, as every line record
      *line = r;
    }
    if (genericType) *genericType = kStraightSegment;
    if (isArc) *isArc = 1;
    return true;
  }
  return false;
}
