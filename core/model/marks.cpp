#include "core/model/marks.h"

#include <algorithm>

#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_services.h"

// clang-format off
// One row per slot: the type an object needs to sit in it (0: a group
// head, which holds no object of its own) and its group flags.
//   slot                       required type  flags
const MarkSlotRow kMarkSlotTable[kMarkSlotCount] = {
  /* kSlotCentre            */ {4,  0x07},  // centre (rotation, dilation)
  /* kSlotMirror            */ {7,  0x07},  // mirror
  /* kSlotVectorHead        */ {0,  0x01},  // vector group
  /* kSlotVectorStart       */ {4,  0x02},
  /* kSlotVectorEnd         */ {4,  0x06},
  /* kSlotAngleHead         */ {0,  0x09},  // three-point angle group
  /* kSlotAnglePoint1       */ {4,  0x0a},
  /* kSlotAngleVertex       */ {4,  0x0a},
  /* kSlotAnglePoint2       */ {4,  0x0e},
  /* kSlotAngleMeasure      */ {44, 0x0f},  // marked angle measurement
  /* kSlotRatioMeasure      */ {46, 0x17},  // marked ratio (scale factor)
  /* kSlotSegmentRatioHead  */ {0,  0x11},  // segment-ratio group
  /* kSlotRatioNumerator    */ {7,  0x12},
  /* kSlotRatioDenominator  */ {7,  0x16},
  /* kSlotPointRatioHead    */ {0,  0x11},  // three-point ratio group
  /* kSlotRatioPoint1       */ {4,  0x12},
  /* kSlotRatioPoint2       */ {4,  0x12},
  /* kSlotRatioPoint3       */ {4,  0x16},
  /* kSlotFirstDistance     */ {43, 0x07},
  /* kSlotSecondDistance    */ {43, 0x07},
  /* kSlotCoordinateSystem  */ {34, 0x07},
};
// clang-format on
static_assert(std::size(kMarkSlotTable) == kMarkSlotCount, "one row per mark slot");

namespace {

constexpr int32_t kSingleSlotGroup = kGroupFirst | kGroupMember | kGroupLast;

MarkSlots* PageMarks() {
  Sketch* page = CurrentPage();
  return page ? &page->marks : nullptr;
}

bool IsSlot(int32_t index) { return index >= 0 && index < kMarkSlotCount; }
bool IsSet(int32_t index) { return index >= kMarkSlotCount && index < kMarkEntryCount; }
uint32_t SetBit(int32_t index) { return 1u << (index - kMarkSlotCount); }

/* The first and last slots of the group that contains slot. */
void GroupBounds(int32_t slot, int32_t* first, int32_t* last) {
  int32_t f = slot, l = slot;
  while (f > 0 && !(kMarkSlotTable[f].flags & kGroupFirst)) --f;
  while (l < kMarkSlotCount - 1 && !(kMarkSlotTable[l].flags & kGroupLast)) ++l;
  *first = f;
  *last = l;
}

/* Sets or clears the object's in-a-slot bit from what the slots hold. */
void RecomputeInSlotBit(MarkSlots* marks, SketchObject* object) {
  if (!object) return;
  bool held = false;
  for (const MarkSlot& s : marks->slot) held = held || s.object == object;
  if (held) {
    object->markWord |= kMarkInSlot;
  } else {
    object->markWord &= ~kMarkInSlot;
  }
}

/* Empties one slot, keeping the bit of the object it held right. */
void EmptySlot(MarkSlots* marks, int32_t slot) {
  SketchObject* old = marks->slot[slot].object;
  marks->slot[slot] = {nullptr, kMarkStateEmpty};
  RecomputeInSlotBit(marks, old);
}

/* Puts the object in the slot with state 3. */
void FillSlot(MarkSlots* marks, int32_t slot, SketchObject* object) {
  SketchObject* old = marks->slot[slot].object;
  marks->slot[slot] = {object, kMarkStateSet};
  object->markWord |= kMarkInSlot;
  if (old != object) RecomputeInSlotBit(marks, old);
}

/* Empties every slot of the group that contains slot and tells the dialog record. */
void EmptyGroup(MarkSlots* marks, int32_t slot) {
  int32_t first, last;
  GroupBounds(slot, &first, &last);
  for (int32_t s = first; s <= last; ++s) EmptySlot(marks, s);
  layers::SyncTransformChoicesToMarks(first, kMarkStateEmpty);
}

/* Empties the other groups of the slot's family. */
void EmptyFamily(MarkSlots* marks, int32_t slot) {
  int32_t family = kMarkSlotTable[slot].flags & (kGroupAngleFamily | kGroupRatioFamily);
  int32_t own, ownLast;
  GroupBounds(slot, &own, &ownLast);
  for (int32_t s = 0; s < kMarkSlotCount; ++s) {
    if (!(kMarkSlotTable[s].flags & kGroupFirst) || s == own) continue;
    if (!(kMarkSlotTable[s].flags & family)) continue;
    EmptyGroup(marks, s);
  }
}

/* The group's state after its member slots changed, or the slot's own for a single-slot group. */
int32_t GroupState(const MarkSlots* marks, int32_t slot) {
  int32_t first, last;
  GroupBounds(slot, &first, &last);
  return marks->slot[first].state;
}

/* The first other coordinate system of the page's order, or null. */
SketchObject* OtherCoordinateSystem(const SketchObject* not_this) {
  Sketch* page = CurrentPage();
  for (SketchObject* o = page ? page->firstObject : nullptr; o; o = o->orderNext) {
    if (o != not_this && o->kind == kKindCoordinateSystem) return o;
  }
  return nullptr;
}

void MarkSystemGroupsStale() {
  if (!CurrentIsFront()) return;
  MarkCommandStateStale(11);
  MarkCommandStateStale(1);
  MarkCommandStateStale(12);
}

}  // namespace

void ClearMarkSlots(MarkSlots* slots) {
  for (MarkSlot& s : slots->slot) s = {nullptr, kMarkStateEmpty};
  for (int32_t& c : slots->setCount) c = 0;
}

void UpdateMarkGroup(int32_t slot) {
  MarkSlots* marks = PageMarks();
  if (!marks || !IsSlot(slot)) return;
  int32_t first, last;
  GroupBounds(slot, &first, &last);
  if ((kMarkSlotTable[first].flags & kSingleSlotGroup) == kSingleSlotGroup) {
    layers::SyncTransformChoicesToMarks(first, marks->slot[first].state);
    return;
  }
  int32_t state = kMarkStateSet;
  for (int32_t s = first + 1; s <= last; ++s) state = std::min(state, marks->slot[s].state);
  SketchObject* oldHead = marks->slot[first].object;
  marks->slot[first] = {state == kMarkStateSet ? marks->slot[first + 1].object : nullptr, state};
  RecomputeInSlotBit(marks, oldHead);
  if (state == kMarkStateEmpty) {
    for (int32_t s = first + 1; s <= last; ++s) EmptySlot(marks, s);
  }
  layers::SyncTransformChoicesToMarks(first, state);
}

int32_t MarkObject(int32_t index, SketchObject* object, int32_t animate) {
  MarkSlots* marks = PageMarks();
  if (!marks || !object) return 0;
  if (IsSet(index)) {
    if (!(object->markWord & SetBit(index))) {
      object->markWord |= SetBit(index);
      ++marks->setCount[index - kMarkSlotCount];
    }
    return 1;
  }
  if (!IsSlot(index)) return 0;
  int32_t required = kMarkSlotTable[index].requiredType;
  if (required == 0 || !TypeIsA(object->type, required)) return 0;

  if (index == kSlotSecondDistance) {
    MarkSlot& second = marks->slot[kSlotSecondDistance];
    if (second.object && second.state == kMarkStateSet) {
      FillSlot(marks, kSlotFirstDistance, second.object);
    } else if (!marks->slot[kSlotFirstDistance].object) {
      FillSlot(marks, kSlotFirstDistance, object);
    }
  }
  if (index == kSlotCoordinateSystem) MarkSystemGroupsStale();
  FillSlot(marks, index, object);
  int32_t flags = kMarkSlotTable[index].flags;
  if ((flags & kGroupLast) && !(flags & kGroupFirst)) UpdateMarkGroup(index);
  if ((flags & (kGroupAngleFamily | kGroupRatioFamily)) && (flags & kGroupLast)) EmptyFamily(marks, index);
  if (animate) AnimateMark(index);
  layers::SyncTransformChoicesToMarks(index, GroupState(marks, index));
  return 1;
}

void UnmarkObject(MarkSlots* slots, int32_t index, SketchObject* object) {
  if (!slots) return;
  if (IsSet(index)) {
    if (object && (object->markWord & SetBit(index))) {
      object->markWord &= ~SetBit(index);
      --slots->setCount[index - kMarkSlotCount];
    }
    return;
  }
  if (!IsSlot(index)) return;
  if (object && slots->slot[index].object != object) return;
  if (kMarkSlotTable[index].requiredType == 0) {  // a group head: the group
    EmptyGroup(slots, index);
    return;
  }
  EmptySlot(slots, index);
  if (slots == PageMarks()) UpdateMarkGroup(index);
}

void ClearMarks(int32_t index) {
  MarkSlots* marks = PageMarks();
  if (!marks) return;
  if (IsSlot(index)) {
    UnmarkObject(marks, index, nullptr);
    return;
  }
  if (!IsSet(index)) return;
  Sketch* page = CurrentPage();
  uint32_t bit = SetBit(index);
  for (SketchObject* o = page->firstObject; o && marks->setCount[index - kMarkSlotCount] > 0; o = o->orderNext) {
    if (o->markWord & bit) UnmarkObject(marks, index, o);
  }
  marks->setCount[index - kMarkSlotCount] = 0;
}

int32_t ForEachMarked(int32_t index, MarkCallback callback, void* data) {
  MarkSlots* marks = PageMarks();
  if (!marks || !callback) return 0;
  if (IsSlot(index)) {
    SketchObject* o = marks->slot[index].object;
    return o ? callback(o, data) : 0;
  }
  if (!IsSet(index)) return 0;
  int32_t result = 0;
  uint32_t bit = SetBit(index);
  for (SketchObject* o = CurrentPage()->firstObject; o;) {
    SketchObject* next = o->orderNext;  // the callback may take o out of the set
    if (o->markWord & bit) result = callback(o, data);
    o = next;
  }
  return result;
}

bool ObjectInMarkSet(int32_t index, const SketchObject* object) {
  if (!object) return false;
  if (IsSet(index)) return (object->markWord & SetBit(index)) != 0;
  MarkSlots* marks = PageMarks();
  return marks && IsSlot(index) && marks->slot[index].object == object && marks->slot[index].state == kMarkStateSet;
}

int32_t MarkCount(int32_t index) {
  MarkSlots* marks = PageMarks();
  if (!marks) return 0;
  if (IsSet(index)) return marks->setCount[index - kMarkSlotCount];
  return IsSlot(index) && marks->slot[index].object ? 1 : 0;
}

bool IsMarkGroupSet(int32_t slot) {
  MarkSlots* marks = PageMarks();
  return marks && IsSlot(slot) && GroupState(marks, slot) == kMarkStateSet;
}

bool IsGroupEndSlot(int32_t slot) { return IsSlot(slot) && (kMarkSlotTable[slot].flags & kGroupLast); }

void MarkObjectEvent(SketchObject* object, int32_t event) {
  MarkSlots* marks = PageMarks();
  if (!marks || !object) return;
  bool takenOut = event == kMarkEventTakenOut1 || event == kMarkEventTakenOut2;

  if (object->kind == kKindCoordinateSystem) {
    if (takenOut) {
      object->markWord &= ~kMarkWasMarkedSystem;
    } else if (event == kMarkEventBack && (object->markWord & kMarkWasMarkedSystem)) {
      object->markWord &= ~kMarkWasMarkedSystem;
      MarkObject(kSlotCoordinateSystem, object, 0);
    }
  }
  if (marks->slot[kSlotCoordinateSystem].object == object) {
    MarkSystemGroupsStale();
    if (takenOut) {
      if (SketchObject* other = OtherCoordinateSystem(object)) MarkObject(kSlotCoordinateSystem, other, 0);
      object->markWord |= kMarkWasMarkedSystem;
    }
  }

  // The member slots (group heads follow from UpdateMarkGroup). An object
  // whose in-a-slot bit is clear sits in no slot (every write of a slot
  // keeps the bit of the object it held or holds), so the walks of the
  // slots below would find nothing: undo and deletion of many objects,
  // nearly none of them marked, skip them.
  static constexpr int32_t kStateOfEvent[] = {kMarkStateEmpty, kMarkStateOutMode1, kMarkStateOutMode2, kMarkStateSet};
  const bool inSlot = (object->markWord & kMarkInSlot) != 0;
  if (inSlot && event >= 0 && event <= kMarkEventBack) {
    for (int32_t s = 0; s < kMarkSlotCount; ++s) {
      if (kMarkSlotTable[s].requiredType == 0 || marks->slot[s].object != object) continue;
      if (event == kMarkEventDeleted) {
        EmptySlot(marks, s);
      } else {
        marks->slot[s].state = kStateOfEvent[event];
      }
      UpdateMarkGroup(s);
    }
  }
  // An object in no slot keeps its bit clear.
  if (inSlot && event == kMarkEventBack) {
    RecomputeInSlotBit(marks, object);
  } else if (inSlot && event == kMarkEventDeleted) {
    for (MarkSlot& s : marks->slot) {
      if (s.object == object) s = {nullptr, kMarkStateEmpty};
    }
    object->markWord &= ~kMarkInSlot;
  }

  bool mayLeaveToolSet = layers::ToolUseObjectEvent(object, event);
  // Leaving the flagged sets: only those whose bits the object has.
  if ((event == kMarkEventDeleted || takenOut) && (object->markWord & kMarkSetBits)) {
    for (int32_t set = kMarkSlotCount; set < kMarkEntryCount; ++set) {
      if (set == kSetToolApplication && !mayLeaveToolSet) continue;
      UnmarkObject(marks, set, object);
    }
  }
}
