// The drag planner: which objects a move of a set of objects moves, and
// how. A constructed object cannot be placed directly, so moving it moves
// the free objects it is built from; how each parent follows depends on the
// construction's drag rules (ConstructionCodeTable: three move kinds by five
// parent slots) and on the move kind. PlanDrag decides once, at the start of
// a move, and hands the motion manager a DragPlan; CollectMovedObjects lists
// what a set of objects drags along, for undo records and grid changes.
//
// The planner is not re-entrant: while it runs, the work records of the
// objects it touches are found by handle in its own index, and nothing else
// may plan at the same time. Every work record is gone when it returns.
#pragma once

#include <cstdint>

struct SketchObject;

// Drag rules, the digits of a construction's drag columns: how a parent in
// a slot follows when the object must move.
enum DragRule : uint8_t {
  kRuleMovesWith = 0,      // moves with the object (a segment's endpoints)
  kRuleCarried = 1,        // carried through its transformation group (images and pre-images)
  kRuleJoinsMoving = 2,    // joins only when one of the object's rule-2 parents moves
  kRuleJoinsWithTwo = 3,   // joins when a rule-3 parent moves, or the rule-2 parents join
  kRuleJoinsWhenAll = 4,   // joins when a rule-4 parent moves, or when all parents are taken
  kRuleSelfPlaced = 5,     // the object places itself (texts, measurements, tables)
  kRuleIgnored = 6,        // never moves this parent
  kRuleNotThrough = 7,     // never moves it, and the object is not moved through it
};

// The planner's work flags, which the plan and the moved list carry.
enum DragFlag : uint16_t {
  kDragProcessed = 0x01,
  kDragCarried = 0x02,
  kDragMovedDirectly = 0x04,    // the motion manager moves its geometry itself
  kDragDrivenAsUnit = 0x08,     // moves by the drag's own transform
  kDragThroughParents = 0x10,   // moves because its parents move
  kDragRigidParents = 0x20,     // its parents move rigidly
  kDragSelfPlaced = 0x40,       // a self-placed object dragged directly (0x40 alone: only that)
};
inline constexpr uint16_t kDragSelfPlacedEntry = kDragMovedDirectly | kDragDrivenAsUnit | kDragSelfPlaced;  // 0x4C

// Flags of CollectMovedObjects.
inline constexpr uint16_t kCollectGiven = 0x0C;
inline constexpr uint16_t kCollectDraggedAlong = 0x01;

// One entry of a MovedObjectList: a null-object-terminated array in
// dependency order (every moving parent before its dependents).
struct MovedObject {
  SketchObject* object;
  uint16_t flags;  // DragFlag bits; CollectMovedObjects: 0xC given, 1 dragged along
};

// The per-move data of a plan entry: the similarity that maps a point,
// x' = a x - b y + tx, y' = b x + a y + ty. The motion manager fills it each
// frame (the planner leaves it alone): a translation has a = 1 and b = 0, a
// rotation a = cos and b = sin, a dilation a = the ratio and b = 0, each about
// the drag's centre.
struct DragMove {
  double a;
  double b;
  double tx;
  double ty;
};

// One entry of a DragPlan: a null-object-terminated array, dependents before
// the parents they carry.
struct DragPlanEntry {
  SketchObject* object;
  int32_t carrierIndex;  // the entry that carries this one; -1 when independent
  int32_t carriedCount;  // how many entries name this one as carrier
  uint16_t flags;        // DragFlag bits
  int32_t otherGroup;    // the object's transformation group differs from its carrier's
  DragMove move;
};

/*
** Plans a move of the objects chained through their scratch links by the
** move kind (DragMode: 0 translate, 1 rotate, 2 dilate): *plan receives the
** objects the motion manager moves itself and *moved everything the move
** touches, both engine blocks the caller frees. Nonzero on success; on
** failure (memory, or a parent graph that has no dependency order) both are
** null.
*/
int32_t PlanDrag(SketchObject* chain, int32_t moveKind, DragPlanEntry** plan, MovedObject** moved);

/*
** The MovedObjectList of the objects chained through their scratch links
** (flags 0xC) and everything that depends on them through a rule other than
** 7 (flags 1), in construction order, in *list (engine memory, the
** caller's); false (and null) when it could not be made.
*/
bool CollectMovedObjects(SketchObject* chain, MovedObject** list);

/*
** The move type a second request (1 must move as given, 2 carried, 3
** dependent of a moving object, 4 moves with its parents) makes of an
** object's pending one; groupMatches tells that the request keeps the
** object's transformation group; *groupCleared that the result leaves every
** group. A result lower than the pending type is not taken.
*/
int32_t CombineMoveTypes(int32_t pending, int32_t requested, bool groupMatches, bool* groupCleared);

/* The drag rule of the parent in slot (slots from the fifth on share slot 4) under a move kind; 7 without a row. */
int32_t DragRuleOf(const SketchObject* object, int32_t slot, int32_t moveKind);

/*
** Gives the blocks the planner keeps from one plan to the next (the
** largest block of its work records and of its index pages) back to the C
** heap; the next plan allocates afresh.
*/
void ReleaseKeptDragPlanBlocks();

/* The number of entries of a plan, or of a moved list, before its terminator. */
int32_t DragPlanLength(const DragPlanEntry* plan);
int32_t MovedListLength(const MovedObject* list);
