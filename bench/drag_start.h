// The start of a drag as the pointer makes it, for the benchmarks that time
// a drag's plan, its frames or its whole start: the plan of a translation of
// one point and the drag begun at a pointer position.
#pragma once

#include "interact/targets/pointer_point.h"

struct DragPlanEntry;
struct SketchObject;

/* The plan of a translating drag of point; the moved list is freed at once, as the pointer does. */
DragPlanEntry* PlanTranslateDrag(SketchObject* point);

/* A translating drag of point begun at the pointer position at (its undo step a translation). */
void BeginTranslateDrag(SketchObject* point, PointerPoint at);
