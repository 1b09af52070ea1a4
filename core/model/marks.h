// Marks: objects the user has designated for later transformations and
// constructions (a centre, a mirror, a vector, an angle, a ratio, distances
// and a coordinate system), kept in 21 numbered mark slots grouped by what
// they mark, and six numbered flagged sets of objects that other operations
// use as temporary object sets. Object deletion, undo and re-insertion notify
// the marks (MarkObjectEvent) so that they stay consistent.
#pragma once

#include <cstdint>

struct SketchObject;

// Mark slot numbers (0-20) and flagged sets (21-26).
enum MarkSlotId : int32_t {
  kSlotCentre = 0,
  kSlotMirror = 1,
  kSlotVectorHead = 2,
  kSlotVectorStart = 3,
  kSlotVectorEnd = 4,
  kSlotAngleHead = 5,
  kSlotAnglePoint1 = 6,
  kSlotAngleVertex = 7,
  kSlotAnglePoint2 = 8,
  kSlotAngleMeasure = 9,
  kSlotRatioMeasure = 10,
  kSlotSegmentRatioHead = 11,
  kSlotRatioNumerator = 12,
  kSlotRatioDenominator = 13,
  kSlotPointRatioHead = 14,
  kSlotRatioPoint1 = 15,
  kSlotRatioPoint2 = 16,
  kSlotRatioPoint3 = 17,
  kSlotFirstDistance = 18,
  kSlotSecondDistance = 19,
  kSlotCoordinateSystem = 20,
  kMarkSlotCount = 21,
  kSetSplitMerge = 21,
  kSetCalculationEdit = 22,
  kSetRelabel = 23,
  kSetCalculationEdit2 = 24,
  kSetIteration = 25,
  kSetToolApplication = 26,
  kMarkEntryCount = 27,
};
inline constexpr int32_t kFlaggedSetCount = kMarkEntryCount - kMarkSlotCount;

// Slot states: 3 marked, 0 empty; 1 and 2 the object was taken out by undo.
enum MarkState : int32_t {
  kMarkStateEmpty = 0,
  kMarkStateOutMode1 = 1,
  kMarkStateOutMode2 = 2,
  kMarkStateSet = 3,
};

// Group flags of a slot.
enum MarkGroupFlag : int32_t {
  kGroupFirst = 0x1,
  kGroupMember = 0x2,
  kGroupLast = 0x4,
  kGroupAngleFamily = 0x8,
  kGroupRatioFamily = 0x10,
};

struct MarkSlotRow {
  int32_t requiredType;  // 0: a group head, which holds no object of its own
  int32_t flags;         // MarkGroupFlag bits
};
extern const MarkSlotRow kMarkSlotTable[kMarkSlotCount];

struct MarkSlot {
  SketchObject* object;  // null when empty; a group head holds its first member's object when complete
  int32_t state;         // MarkState; a group head holds the group's state
};

// The 27 mark entries of a page: 21 slots, then the member counts of the six flagged sets.
struct MarkSlots {
  MarkSlot slot[kMarkSlotCount];
  int32_t setCount[kFlaggedSetCount];
};

// Events of MarkObjectEvent.
enum MarkEvent : int32_t {
  kMarkEventDeleted = 0,
  kMarkEventTakenOut1 = 1,
  kMarkEventTakenOut2 = 2,
  kMarkEventBack = 3,
};

/* Empties every slot and set of a page's mark record. */
void ClearMarkSlots(MarkSlots* slots);

/*
** Marks the object: for a flagged set (21-26) adds it (count and bit) and
** answers 1. For a slot: refuses (0, nothing changed) an index outside
** 0-26, a group head (required type 0) and an object whose type is not of
** the slot's type. Slot 19 first moves a set distance already in it to slot
** 18, or fills an empty slot 18 with the object too. The object replaces
** what the slot held (state 3); the end slot of a group updates the group;
** marking the last or only slot of a family empties the family's other
** groups; with animate the marked objects are animated; the transformation
** dialog record follows the marks. Answers 1.
*/
int32_t MarkObject(int32_t index, SketchObject* object, int32_t animate);

/* Takes the object out of flagged set index, or empties slot index (of that object, or whatever it holds when null). */
void UnmarkObject(MarkSlots* slots, int32_t index, SketchObject* object);

/* Empties slot index (a group head: its whole group) or removes every member of flagged set index. */
void ClearMarks(int32_t index);

/*
** Calls callback on the slot's object when it holds one, or on every member
** of the flagged set in construction order; answers the last result (0 when
** it was not called).
*/
using MarkCallback = int32_t (*)(SketchObject* object, void* data);
int32_t ForEachMarked(int32_t index, MarkCallback callback, void* data);

/* Membership of flagged set index; for a slot, whether it holds the object marked. */
bool ObjectInMarkSet(int32_t index, const SketchObject* object);

/* A flagged set's member count; for a slot 1 when it holds an object, else 0. */
int32_t MarkCount(int32_t index);

/* Whether the group containing the slot is complete (its first slot's state is 3). */
bool IsMarkGroupSet(int32_t slot);

/* Whether the slot ends its group (flag 0x4). */
bool IsGroupEndSlot(int32_t slot);

/*
** Recomputes the state of the group that contains the slot: the smallest
** state of its members, stored in its first slot with the first member's
** object when complete; an incomplete group (a member empty) is emptied.
*/
void UpdateMarkGroup(int32_t slot);

/*
** What marks do when an object leaves or comes back: event 0 (deleted)
** empties the slots that hold it; 1 and 2 (taken out by undo) and 3 (back)
** set their states to 1, 2 and 3; groups are updated; a marked coordinate
** system taken out hands the mark to another system and is marked again
** when it comes back; events 0-2 take the object out of its flagged sets.
*/
void MarkObjectEvent(SketchObject* object, int32_t event);

// --- Finders ------------------------------------------------------------------

/*
** The object that stands for a marked group: the slot's object when set and
** defined; the vertex (slot 7) for the angle group, the last point (slot 17)
** for the three-point ratio group; for the coordinate system its origin (a
** point, else the centre of a circle of construction 3 or 4, else a new free
** point at the origin). A hidden result only when allowHidden is set. Null
** when there is none.
*/
SketchObject* GetMarkedSlotObject(int32_t group, bool allowHidden);

enum CentrePurpose : int32_t {
  kCentreForRotation = 1,
  kCentreForDilation = 2,
};

/*
** The centre for a rotation or dilation: the marked centre; else a point
** standing for the marked coordinate system, angle or ratio; else the point
** nearest the window centre; else a new free point there. A result that was
** not the marked centre is shown when hidden and marked as the centre. Null
** only when memory is short.
*/
SketchObject* GetMarkedCenter(int32_t purpose);

/*
** The marked mirror, else the straight object or axis nearest the window
** centre (shown ones first, then those hidden by the user), shown when
** hidden and marked as the mirror. Null when the page has none.
*/
SketchObject* GetMarkedMirror();

/*
** The marked coordinate system; else the first visible one in construction
** order, else the last defined one (shown, and reported as created); else,
** when create is asked, a new default system (reported as created). The
** result is marked. Null when there is none.
*/
SketchObject* GetMarkedCoordinateSystem(int32_t creationArgument, bool create, bool* created, const double* x,
                                        const double* y);
