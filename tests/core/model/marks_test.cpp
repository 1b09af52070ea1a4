// Mark slots and flagged sets: type checks, the distance shuffle, groups,
// families, the events of deletion and undo, and the dialog choices that
// follow the marks.
#include <gtest/gtest.h>

#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/page_order.h"
#include "tests/support/page_fixture.h"

namespace {

// Exercises the mark table directly: slots that hold one object, groups of slots under a head, and
// flagged sets that can hold several. Marking, clearing and deletion go in through the model's
// functions, and undo is played by sending events to the object. The tests then compare three
// things that must agree: the slot's object and state, the bits in the object's mark word, and the
// transform dialog's choices. The last test does this with thousands of random steps.
class MarksTest : public PageFixture {
 protected:
  // Makes an object without parents and sets it defined by hand. The type number matters as much
  // as the kind: measurements of type 43 and 44 go into different slots.
  SketchObject* Make(int32_t kind, int32_t type) {
    CreationSpec spec{kCodeIndependent, 0, kShown, kind, kLineNormal, type, 0};
    int32_t status;
    SketchObject* o = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
    o->defined = 1;
    return o;
  }
  SketchObject* Distance() { return Make(kKindMeasurement, 43); }
  // Returns a reference into the page, so it shows the current state and not a copy kept from
  // before a change.
  const MarkSlot& Slot(int32_t i) { return page()->marks.slot[i]; }
  int32_t VectorForm() { return page()->transformDialog.items[kTransformVectorForm].value.integer; }
};

TEST_F(MarksTest, SlotsTakeObjectsOfTheirTypeOnly) {
  SketchObject* p = FreePoint(0, 0);
  SketchObject* s = Construct(kCodeSegment, {p, FreePoint(5, 5)});
  // A refused object gives 0 and leaves the slot empty; the same slot then takes the point.
  EXPECT_EQ(MarkObject(kSlotCentre, s, 0), 0);
  EXPECT_EQ(Slot(kSlotCentre).object, nullptr);
  EXPECT_EQ(MarkObject(kSlotCentre, p, 0), 1);
  EXPECT_EQ(Slot(kSlotCentre).object, p);
  EXPECT_EQ(Slot(kSlotCentre).state, kMarkStateSet);
  EXPECT_TRUE(p->markWord & kMarkInSlot);
  EXPECT_EQ(MarkObject(kSlotMirror, s, 0), 1);
  // Group heads hold no object of their own, whatever its type.
  for (int32_t head : {kSlotVectorHead, kSlotAngleHead, kSlotSegmentRatioHead, kSlotPointRatioHead}) {
    EXPECT_EQ(MarkObject(head, p, 0), 0) << head;
    EXPECT_EQ(MarkObject(head, s, 0), 0) << head;
  }
  // Indexes outside the entries are refused and change nothing.
  EXPECT_EQ(MarkObject(27, p, 0), 0);
  EXPECT_EQ(MarkObject(-1, p, 0), 0);
  UnmarkObject(&page()->marks, 40, p);
  ClearMarks(1000);
  ClearMarks(-3);
  // The centre marked at the start is still there, so none of the refused indexes reached a real
  // entry.
  EXPECT_EQ(MarkCount(kSlotCentre), 1);
  ExpectConsistent();
}

TEST_F(MarksTest, DistancesShuffleIntoTheFirstSlot) {
  SketchObject* d0 = Distance();
  SketchObject* d1 = Distance();
  SketchObject* d2 = Distance();
  MarkObject(kSlotSecondDistance, d1, 0);  // alone: in both
  EXPECT_EQ(Slot(kSlotFirstDistance).object, d1);
  EXPECT_EQ(Slot(kSlotSecondDistance).object, d1);
  // The old second distance moves into the first slot and the new one takes the second: (d1, d1)
  // becomes (d1, d2).
  MarkObject(kSlotSecondDistance, d2, 0);
  EXPECT_EQ(Slot(kSlotFirstDistance).object, d1);
  EXPECT_EQ(Slot(kSlotSecondDistance).object, d2);
  // Marking the second distance again moves it over the first one, which is lost.
  MarkObject(kSlotFirstDistance, d0, 0);
  // The same shuffle from (d0, d2): the old second is d2 itself, so it lands in both slots and d0
  // drops out.
  MarkObject(kSlotSecondDistance, d2, 0);
  EXPECT_EQ(Slot(kSlotFirstDistance).object, d2);
  EXPECT_EQ(Slot(kSlotSecondDistance).object, d2);
  // No slot holds d0 any more, so its bit must be clear too.
  EXPECT_FALSE(d0->markWord & kMarkInSlot);
  EXPECT_TRUE(page()->transformDialog.items[kTransformDistanceChoice].value.integer);
  ExpectConsistent();
}

TEST_F(MarksTest, AGroupIsSetWhenItsEndSlotCompletesIt) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(5, 0);
  MarkObject(kSlotVectorStart, a, 0);
  // Asked through a member here and through the head below; either index answers for the group.
  EXPECT_FALSE(IsMarkGroupSet(kSlotVectorStart));
  EXPECT_EQ(VectorForm(), 0);
  MarkObject(kSlotVectorEnd, b, 0);
  EXPECT_TRUE(IsMarkGroupSet(kSlotVectorHead));
  // The head can't be marked directly, but once the group is complete it carries the start point.
  EXPECT_EQ(Slot(kSlotVectorHead).object, a);
  EXPECT_EQ(VectorForm(), 2);  // the marked vector
  EXPECT_EQ(page()->transformDialog.items[kTransformVectorForm].max, 2);
  EXPECT_TRUE(IsGroupEndSlot(kSlotVectorEnd));
  EXPECT_FALSE(IsGroupEndSlot(kSlotVectorStart));
  // Emptying a member empties the group.
  ClearMarks(kSlotVectorStart);
  // Only the start was cleared, yet the end slot is emptied as well and the dialog falls back from
  // 2 to 0.
  EXPECT_FALSE(IsMarkGroupSet(kSlotVectorHead));
  EXPECT_EQ(Slot(kSlotVectorEnd).object, nullptr);
  EXPECT_EQ(VectorForm(), 0);
  ExpectConsistent();
}

TEST_F(MarksTest, AnAngleAndAnAngleMeasurementReplaceEachOther) {
  SketchObject* p1 = FreePoint(10, 0);
  SketchObject* v = FreePoint(0, 0);
  SketchObject* p2 = FreePoint(0, 10);
  SketchObject* angle = Make(kKindMeasurement, 44);
  MarkObject(kSlotAnglePoint1, p1, 0);
  MarkObject(kSlotAngleVertex, v, 0);
  MarkObject(kSlotAnglePoint2, p2, 0);
  ASSERT_TRUE(IsMarkGroupSet(kSlotAngleHead));
  // One angle source at a time: marking the measurement empties the points' slots, and completing
  // the points again empties the measurement's slot.
  MarkObject(kSlotAngleMeasure, angle, 0);
  EXPECT_FALSE(IsMarkGroupSet(kSlotAngleHead));
  EXPECT_EQ(Slot(kSlotAngleVertex).object, nullptr);
  MarkObject(kSlotAnglePoint1, p1, 0);
  MarkObject(kSlotAngleVertex, v, 0);
  MarkObject(kSlotAnglePoint2, p2, 0);
  EXPECT_TRUE(IsMarkGroupSet(kSlotAngleHead));
  EXPECT_EQ(Slot(kSlotAngleMeasure).object, nullptr);
  // Deleting the vertex empties the whole group.
  EXPECT_EQ(GetMarkedSlotObject(kSlotAngleHead, false), v);
  // The other two points still exist, but a group without its vertex is useless, so their slots
  // are emptied too.
  DeleteObject(v, true, true);
  EXPECT_FALSE(IsMarkGroupSet(kSlotAngleHead));
  // Counts on the head and its three members having consecutive indexes.
  for (int32_t s = kSlotAngleHead; s <= kSlotAnglePoint2; ++s) EXPECT_EQ(Slot(s).object, nullptr) << s;
  ExpectConsistent();
}

TEST_F(MarksTest, UndoTakesMarkedObjectsOutAndBringsThemBack) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(5, 0);
  MarkObject(kSlotVectorStart, a, 0);
  MarkObject(kSlotVectorEnd, b, 0);
  MarkObject(kSetIteration, b, 0);
  // The slot isn't cleared: its state, and the head's, record that the object is out, which lets
  // the later event restore the group without marking it anew.
  MarkObjectEvent(b, kMarkEventTakenOut2);
  EXPECT_EQ(Slot(kSlotVectorEnd).state, kMarkStateOutMode2);
  EXPECT_EQ(Slot(kSlotVectorHead).state, kMarkStateOutMode2);
  EXPECT_FALSE(IsMarkGroupSet(kSlotVectorHead));
  EXPECT_FALSE(ObjectInMarkSet(kSetIteration, b));  // it left the flagged set
  MarkObjectEvent(b, kMarkEventBack);
  EXPECT_TRUE(IsMarkGroupSet(kSlotVectorHead));
  EXPECT_EQ(Slot(kSlotVectorEnd).object, b);
  EXPECT_TRUE(b->markWord & kMarkInSlot);
  ExpectConsistent();
}

TEST_F(MarksTest, TheMarkedCoordinateSystemHandsOverAndComesBack) {
  SketchObject* s1 = Make(kKindCoordinateSystem, 34);
  SketchObject* s2 = Make(kKindCoordinateSystem, 34);
  MarkObject(kSlotCoordinateSystem, s1, 0);
  // With a second system on the page the slot passes to it, and a bit in s1 remembers that it was
  // the marked one.
  MarkObjectEvent(s1, kMarkEventTakenOut1);
  EXPECT_EQ(Slot(kSlotCoordinateSystem).object, s2);
  EXPECT_TRUE(s1->markWord & kMarkWasMarkedSystem);
  // That bit lets s1 take the slot back from s2, and it is used up in doing so.
  MarkObjectEvent(s1, kMarkEventBack);
  EXPECT_EQ(Slot(kSlotCoordinateSystem).object, s1);
  EXPECT_FALSE(s1->markWord & kMarkWasMarkedSystem);
  // Alone, a system taken out keeps its slot in the taken-out state.
  DeleteObject(s2, true, true);
  MarkObjectEvent(s1, kMarkEventTakenOut1);
  EXPECT_EQ(Slot(kSlotCoordinateSystem).object, s1);
  EXPECT_EQ(Slot(kSlotCoordinateSystem).state, kMarkStateOutMode1);
  MarkObjectEvent(s1, kMarkEventBack);
  EXPECT_EQ(Slot(kSlotCoordinateSystem).state, kMarkStateSet);
}

// Returns the handle so that the caller can tell whose result the walk passes on. The data pointer
// must be a vector of object pointers.
int32_t Collect(SketchObject* o, void* data) {
  static_cast<std::vector<SketchObject*>*>(data)->push_back(o);
  return static_cast<int32_t>(o->handle);
}

TEST_F(MarksTest, FlaggedSetsCountMembersOnceAndWalkThemInOrder) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(1, 0);
  SketchObject* c = FreePoint(2, 0);
  // Marked in the order c, a, so that a walk in marking order would be noticed.
  EXPECT_EQ(MarkObject(kSetRelabel, c, 0), 1);
  EXPECT_EQ(MarkObject(kSetRelabel, a, 0), 1);
  // Marking a member again still reports 1, but the count below stays 2.
  EXPECT_EQ(MarkObject(kSetRelabel, a, 0), 1);
  EXPECT_EQ(MarkCount(kSetRelabel), 2);
  EXPECT_TRUE(ObjectInMarkSet(kSetRelabel, a));
  EXPECT_FALSE(ObjectInMarkSet(kSetRelabel, b));
  EXPECT_FALSE(ObjectInMarkSet(kSetIteration, a));
  std::vector<SketchObject*> seen;
  // The result is that of the last member visited, and the nonzero value returned for a doesn't
  // stop the walk.
  EXPECT_EQ(ForEachMarked(kSetRelabel, Collect, &seen), static_cast<int32_t>(c->handle));
  EXPECT_EQ(seen, (std::vector<SketchObject*>{a, c}));  // construction order
  ClearMarks(kSetRelabel);
  EXPECT_EQ(MarkCount(kSetRelabel), 0);
  EXPECT_FALSE(a->markWord & 0x3F);
  ExpectConsistent();
}

TEST_F(MarksTest, MarkingWithAnimationAnimatesTheSlot) {
  MarkObject(kSlotCentre, FreePoint(0, 0), 1);
  auto calls = ui_.CallsNamed("AnimateMark");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].numbers[0], kSlotCentre);
}

// MarkObjectEvent skips the walks of the slots for an object whose in-a-slot
// bit is clear, which is right only while the bit tells exactly whether a
// slot holds the object. Random marking, unmarking, clearing and undo's
// events over a few objects of every slot type keep that after every step,
// and an event of an object that no slot holds leaves the slots as they were.
TEST_F(MarksTest, TheInSlotBitStaysExactThroughRandomMarkingAndEvents) {
  std::vector<SketchObject*> objects;
  for (int i = 0; i < 4; ++i) objects.push_back(FreePoint(i, 0));
  for (int i = 0; i < 2; ++i) objects.push_back(Construct(kCodeSegment, {FreePoint(i, 5), FreePoint(i, 9)}));
  for (int i = 0; i < 2; ++i) objects.push_back(Distance());
  objects.push_back(Make(kKindMeasurement, 44));
  objects.push_back(Make(kKindMeasurement, 46));
  for (int i = 0; i < 2; ++i) objects.push_back(Make(kKindCoordinateSystem, 34));
  std::vector<bool> out(objects.size(), false);  // taken out by an event, waiting to come back
  // A fixed seed repeats the same steps on each run, so a reported step number can be reached
  // again.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are shifted away before
    // the remainder is taken.
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 3000; ++step) {
    size_t k = next(static_cast<uint32_t>(objects.size()));
    SketchObject* o = objects[k];
    // Drawn without regard to the object's type, so many calls are refused, and a refusal has to
    // keep the bit exact too.
    int32_t entry = static_cast<int32_t>(next(kMarkEntryCount));
    switch (next(6)) {
      case 0:
      case 1:
        MarkObject(entry, o, 0);
        break;
      case 2:
        UnmarkObject(&page()->marks, entry, next(2) ? o : nullptr);
        break;
      case 3:
        // Clears in about 1 of 48 steps (1/6 times 1/8), so that slots stay filled long enough for
        // events to meet them.
        if (next(8) == 0) ClearMarks(entry);
        break;
      default: {
        // Read before the event, which may itself change the bit.
        bool held = (o->markWord & kMarkInSlot) != 0;
        // A copy by value; a reference would change along with the page and compare equal to
        // itself.
        MarkSlots before = page()->marks;
        // An object that is out gets only the event that brings it back, so the two sorts
        // alternate for each object as undo and redo would send them.
        int32_t event = out[k] ? kMarkEventBack : static_cast<int32_t>(kMarkEventTakenOut1 + next(2));
        MarkObjectEvent(o, event);
        out[k] = event != kMarkEventBack;
        // Coordinate systems are left out because one that had handed its slot over takes it back
        // on return, although no slot held it before.
        if (!held && o->kind != kKindCoordinateSystem) {
          for (int32_t s = 0; s < kMarkSlotCount; ++s) {
            EXPECT_EQ(page()->marks.slot[s].object, before.slot[s].object) << "step " << step << " slot " << s;
            EXPECT_EQ(page()->marks.slot[s].state, before.slot[s].state) << "step " << step << " slot " << s;
          }
        }
        break;
      }
    }
    // The expectations above don't end the test, so this stops at the first bad step instead of
    // reporting thousands that follow from it.
    if (::testing::Test::HasFailure()) break;
    for (size_t i = 0; i < objects.size(); ++i) {
      bool held = false;
      // Recounts by looking through all slots, independently of the bit it is compared with.
      for (const MarkSlot& slot : page()->marks.slot) held = held || slot.object == objects[i];
      ASSERT_EQ(held, (objects[i]->markWord & kMarkInSlot) != 0) << "step " << step << " object " << i;
    }
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    // Brings back whatever is still out, so that the final check sees no object left halfway
    // through an undo.
    if (out[i]) MarkObjectEvent(objects[i], kMarkEventBack);
  }
  ExpectConsistent();
}

}  // namespace
