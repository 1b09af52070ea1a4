// The records of a planned move: which objects the motion manager moves
// itself (DragPlan) and which objects move with a set of objects
// (MovedObjectList).
#pragma once

#include <cstdint>

struct SketchObject;

// One entry of a MovedObjectList: a null-object-terminated array in
// dependency order (every moving parent before its dependents).
struct MovedObject {
  SketchObject* object;
  uint16_t flags;  // 0xC for the given objects, 1 added for every object dragged along
};

// The per-move data of a plan entry, filled by the motion manager (the
// planner leaves it alone). Point mapping through transformations reads the
// displacement and direction and writes the target point.
struct DragMove {
  double dx;
  double dy;
  double direction;
  double targetX;
  double targetY;
};

// One entry of a DragPlan: a null-object-terminated array, dependents before
// the parents that carry them.
struct DragPlanEntry {
  SketchObject* object;
  int16_t carrierIndex;  // the entry that carries this one; -1 when independent
  int16_t carriedCount;  // how many entries name this one as carrier
  uint16_t flags;        // the planner's work flags
  int32_t otherGroup;    // the object's transformation group differs from its carrier's
  DragMove move;
};

/*
** The MovedObjectList of the objects chained through their scratch links
** and everything that depends on them, in *list (engine memory, the
** caller's); false (and null) when it could not be made.
*/
bool CollectMovedObjects(SketchObject* chain, MovedObject** list);
