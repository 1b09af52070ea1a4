// The motion undo record and the start of a drag: the record written from
// one walk of the moving list gives the words of the writer that walked the
// list once per section, whatever states the objects hold; the moving set
// the start of a drag marks for its record is kept for the first frame and
// never left behind; the marking counts what the record saves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/sketch.h"
#include "core/model/transfer_context.h"
#include "core/model/undo_records.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_internal.h"
#include "kinds/data/object_values.h"
#include "kinds/geometry/points.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"

namespace {

// --- The writer before: one walk of the list for each section ----------------------------

bool OldSavesGeometry(int32_t state) {
  return state == kMotionScreenPlacedDrag || state == kMotionGeometryMoved || state == kMotionParameterDriven ||
         state == kMotionDraggedAndDriven;
}
bool OldSavesValue(int32_t state) { return state == kMotionParameterDriven || state == kMotionDraggedAndDriven; }
uint32_t OldWords(uint32_t bytes) { return 4 * UndoPayloadWords(bytes); }

void OldWriteGeometry(SketchObject* o, uint8_t* at, int32_t room) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  if (!kind || !kind->streamGeometry || room <= 0) return;
  TransferContext context;
  context.operation = kTransferCopy;
  context.source = LiveEnd(o);
  context.target = ImageEnd(at, room);
  kind->streamGeometry(&context);
}

UndoRecord* OldMotionUndoRecord(const UndoSpec* spec, const std::vector<SketchObject*>& selected) {
  Sketch* page = CurrentPage();
  uint32_t moved = 0, values = 0, geometryBytes = 0, ownEntries = 0, ownBytes = 0;
  for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
    if (OldSavesGeometry(o->motionState)) {
      ++moved;
      geometryBytes += static_cast<uint32_t>(KindDataSize(o));
      if (OldSavesValue(o->motionState)) ++values;
    } else if (o->motionState == kMotionDirectWithParent) {
      ++ownEntries;
      ownBytes += OldWords(4 + 4 * ListCount(o->values));
    }
  }
  uint32_t entries = 2 + ownEntries + (values ? 1 : 0) + (selected.empty() ? 0 : 1);
  uint32_t bytes = 4 * moved + OldWords(geometryBytes) + ownBytes +
                   (values ? kUndoParameterItemSize * (values + 1) : 0) + 4 * static_cast<uint32_t>(selected.size());
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(spec, entries, bytes, &cursor);
  if (!record) return nullptr;
  AppendUndoWord(&cursor, kUndoEntryMotionMoved, 4 * moved);
  for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
    if (OldSavesGeometry(o->motionState)) *cursor++ = o->handle;
  }
  AppendUndoWord(&cursor, kUndoEntryGeometryImage, geometryBytes);
  auto* image = reinterpret_cast<uint8_t*>(cursor);
  for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
    if (!OldSavesGeometry(o->motionState)) continue;
    int32_t size = KindDataSize(o);
    OldWriteGeometry(o, image, size);
    image += size;
  }
  cursor += UndoPayloadWords(geometryBytes);
  for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
    if (o->motionState != kMotionDirectWithParent) continue;
    uint32_t n = ListCount(o->values);
    AppendUndoWord(&cursor, kUndoEntryValueList, 4 + 4 * n);
    *cursor++ = o->handle;
    if (n) std::memcpy(cursor, ListItems(o->values), 4 * n);
    cursor += n;
  }
  if (values) {
    AppendUndoWord(&cursor, kUndoEntryParameterValues, kUndoParameterItemSize * (values + 1));
    for (SketchObject* o = page->motion.movingList; o && !IsNotLinked(o); o = o->movingLink) {
      if (!OldSavesValue(o->motionState)) continue;
      double v = 0;
      ObjectValue(o, &v);
      cursor[0] = o->handle;
      cursor[1] = 0;
      std::memcpy(cursor + 2, &v, sizeof v);
      cursor += kUndoParameterItemSize / 4;
    }
    cursor += kUndoParameterItemSize / 4;
  }
  if (!selected.empty()) {
    AppendUndoWord(&cursor, kUndoEntrySelectAfter, 4 * static_cast<uint32_t>(selected.size()));
    for (SketchObject* o : selected) *cursor++ = o->handle;
  }
  FinishUndoRecord(record, cursor);
  return record;
}

// Counts the record's entries of one type.
int32_t EntriesOfType(const UndoRecord* record, uint32_t type) {
  int32_t n = 0;
  const uint32_t* at = UndoEntries(record);
  const uint32_t* end = at + record->wordCount;
  while (at < end && *at != kUndoEndWord) {
    if (UndoEntryTypeOf(*at) == type) ++n;
    at += 1 + UndoPayloadWords(UndoEntryLengthOf(*at));
  }
  return n;
}

class MotionUndoTest : public ::testing::Test {
 protected:
  NoObjectLeft noObjectLeft_;
  SketchHarness s;
};

// Random pages of points, segments, points on segments (a value list each),
// distances (a value each), midpoints and circles; a random subset linked in
// page order with random motion states, walked along the links and along an
// array copied from them; random selections. Every record is the old
// writer's, byte for byte, and the value-list and parameter sections occur.
TEST_F(MotionUndoTest, TheOneWalkWriterGivesTheWordsOfTheWalkPerSection) {
  constexpr int32_t kStates[] = {kMotionRedrawnOnChange, kMotionSomeParentsMove, kMotionAllParentsMove,
                                 kMotionScreenPlacedDrag, kMotionDirectWithParent, kMotionGeometryMoved,
                                 kMotionParameterDriven, kMotionDraggedAndDriven};
  std::vector<SketchObject*> all;
  SketchObject* last = s.Point(10, 10);
  all.push_back(last);
  for (int i = 0; i < 40; ++i) {
    SketchObject* p = s.Point(20 + 7 * i, 300 - 5 * i);
    SketchObject* segment = s.Build(kCodeSegment, {last, p});
    all.insert(all.end(), {p, segment, s.Build(kCodePointOnPath, {segment}, {0.125 * (i % 8)}),
                           s.Build(kCodeMeasureDistance, {last, p}), s.Build(kCodeMidpoint, {segment})});
    if (i % 5 == 0) all.push_back(s.Build(kCodeCircleByPoint, {p, last}));
    last = p;
  }
  Sketch* page = s.page();
  SketchMotionRecord& m = page->motion;
  const UndoSpec spec{kUndoActionTranslate, kUndoNoType, 0, nullptr};
  int32_t valueLists = 0, parameterSections = 0;
  for (uint32_t round = 0; round < 200; ++round) {
    InvalidateMovingList();
    std::vector<SketchObject*> moving, selected;
    const int32_t keep = NextRandom() % 4;  // 0: nothing moves; else about keep in 4
    for (SketchObject* o : all) {
      if (keep && NextRandom() % 4 < keep) moving.push_back(o);
      if (NextRandom() % 8 == 0) selected.push_back(o);
    }
    SketchObject** tail = &m.movingList;
    for (SketchObject* o : moving) {
      o->motionState = kStates[NextRandom() % std::size(kStates)];
      *tail = o;
      tail = &o->movingLink;
    }
    *tail = nullptr;
    m.movingListStale = 0;
    if (round % 2 && !moving.empty()) {
      auto* array = static_cast<SketchObject**>(EngineAlloc(2 * moving.size() * sizeof(SketchObject*), 0));
      ASSERT_NE(array, nullptr);
      std::memcpy(array, moving.data(), moving.size() * sizeof(SketchObject*));
      m.movingArray = array;
      m.movingCount = static_cast<uint32_t>(moving.size());
    }
    UndoRecord* expected = OldMotionUndoRecord(&spec, selected);
    UndoRecord* got = NewMotionUndoRecord(&spec, selected.empty() ? nullptr : selected.data(), selected.size());
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(UndoRecordBytes(got), UndoRecordBytes(expected)) << "round " << round;
    EXPECT_EQ(std::memcmp(got, expected, UndoRecordBytes(got)), 0) << "round " << round;
    valueLists += EntriesOfType(got, kUndoEntryValueList);
    parameterSections += EntriesOfType(got, kUndoEntryParameterValues);
    EngineFree(expected);
    EngineFree(got);
  }
  InvalidateMovingList();
  EXPECT_GT(valueLists, 0);
  EXPECT_GT(parameterSections, 0);
}

// Drags of one to three random objects of a page of points, segments,
// points on segments and midpoints, and plans moving a point on a segment
// with the segment's end directly: the marking's count of objects moved
// directly is the number of the list's objects in the states a record
// saves, and the record whose walk ends at the last of them is the record
// of the whole walk, byte for byte.
TEST_F(MotionUndoTest, TheMarkingCountsTheObjectsTheRecordSaves) {
  std::vector<SketchObject*> all;
  SketchObject* last = s.Point(10, 10);
  all.push_back(last);
  for (int i = 0; i < 30; ++i) {
    SketchObject* p = s.Point(20 + 9 * i, 300 - 7 * i);
    SketchObject* segment = s.Build(kCodeSegment, {last, p});
    all.insert(all.end(), {p, segment, s.Build(kCodePointOnPath, {segment}, {0.25 * (i % 4)}),
                           s.Build(kCodeMidpoint, {segment})});
    last = p;
  }
  const SketchMotionRecord& m = s.page()->motion;
  const UndoSpec spec{kUndoActionTranslate, kUndoNoType, 0, nullptr};
  int32_t severalDirect = 0, withParent = 0;
  for (uint32_t round = 0; round < 120; ++round) {
    SketchObject* a = all[NextRandom() % all.size()];
    SketchObject* b = all[NextRandom() % all.size()];
    SketchObject* c = all[NextRandom() % all.size()];
    bool begun = false;
    if (round % 4 == 1) {
      // A plan moving a point on a segment and the segment's end directly:
      // the point is then moved directly on its parents.
      const size_t i = 4 * (NextRandom() % 30);
      auto* plan = static_cast<DragPlanEntry*>(EngineAlloc(3 * sizeof(DragPlanEntry), kAllocZeroFill));
      ASSERT_NE(plan, nullptr);
      a = plan[0].object = all[i + 1];
      plan[1].object = all[i + 3];
      for (int k = 0; k < 2; ++k) {
        plan[k].flags = kDragMovedDirectly;
        plan[k].carrierIndex = -1;
      }
      begun = BeginDragMoveInMode({50, 50}, plan, &spec, nullptr, kDragTranslate);
    } else {
      begun = round % 3 == 0 || a == b             ? s.BeginDrag({a}, {50, 50}, kDragTranslate)
              : round % 3 == 1 || c == a || c == b ? s.BeginDrag({a, b}, {50, 50}, kDragTranslate)
                                                   : s.BeginDrag({a, b, c}, {50, 50}, kDragTranslate);
    }
    if (!begun) continue;
    const uint32_t direct = MarkMovingObjects(false);
    uint32_t saving = 0;
    for (SketchObject* o = m.movingList; o; o = o->movingLink) {
      int32_t state = o->motionState;
      withParent += state == kMotionDirectWithParent;
      saving += state == kMotionDirectWithParent || state == kMotionScreenPlacedDrag ||
                state == kMotionGeometryMoved || state == kMotionParameterDriven || state == kMotionDraggedAndDriven;
    }
    EXPECT_EQ(direct, saving) << "round " << round;
    severalDirect += direct > 1;
    std::vector<SketchObject*> selected{a};
    UndoRecord* whole = NewMotionUndoRecord(&spec, selected.data(), selected.size());
    UndoRecord* ended = NewMotionUndoRecord(&spec, selected.data(), selected.size(), direct);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(ended, nullptr);
    ASSERT_EQ(UndoRecordBytes(ended), UndoRecordBytes(whole)) << "round " << round;
    EXPECT_EQ(std::memcmp(ended, whole, UndoRecordBytes(whole)), 0) << "round " << round;
    EngineFree(whole);
    EngineFree(ended);
    EndDragMove();
  }
  EXPECT_GT(severalDirect, 0);
  EXPECT_GT(withParent, 0);
}

// The start of a drag keeps the moving set its undo step marked (no
// controller on the page), and the first frame counts it as re-marked: it
// puts the dragged point back to its start state even when no new target
// came, as a frame that marked the set itself does. A drag ended before any
// frame, on its page or while no page is current, leaves no moving state.
// The array copied from the list carries each object's fetch hint.
TEST_F(MotionUndoTest, TheStartKeepsItsMovingSetForTheFirstFrameAndNeverLeavesIt) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 140);
  SketchObject* middle = s.Build(kCodeMidpoint, {s.Build(kCodeSegment, {a, b})});
  Sketch* page = s.page();
  const SketchMotionRecord& m = page->motion;
  auto noMovingState = [&] {
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
      if (o->motionState != kMotionStill || !IsNotLinked(o->movingLink)) return false;
    }
    return m.movingList == nullptr && m.movingArray == nullptr && m.movingListStale;
  };

  ASSERT_TRUE(s.BeginDrag({a}, {100, 100}, kDragTranslate));
  StoreDragTarget({140, 100});
  RunMotionFrame();  // the last frame is now one of this page and window
  EXPECT_EQ(SketchHarness::PositionOf(middle).x, 220);
  EndDragMove();
  EXPECT_TRUE(noMovingState());

  ASSERT_TRUE(s.BeginDrag({a}, {140, 100}, kDragTranslate));
  EXPECT_TRUE(CurrentDragMove().markedAtStart);
  EXPECT_FALSE(m.movingListStale);
  ASSERT_NE(m.movingArray, nullptr);
  EXPECT_EQ(m.movingCount, 3u) << "the point, the segment and its midpoint";
  // Each hint, found while the list was marked, is the last parent off the
  // finished list, or the object itself when every parent is on it.
  for (uint32_t i = 0; i < m.movingCount; ++i) {
    SketchObject* o = m.movingArray[i];
    SketchObject* hint = o;
    for (uint32_t handle : ListSpan(o->parents)) {
      SketchObject* p = ObjectFromHandle(handle);
      if (p && !IsNotLinked(p) && IsNotLinked(p->movingLink)) hint = p;
    }
    EXPECT_EQ(m.movingArray[m.movingCount + i], hint) << i;
  }
  EXPECT_EQ(m.movingArray[m.movingCount + 1], b) << "the segment's still end";
  SetPointValue(a, 0, 0, 1, nullptr, 0);
  RunMotionFrame();
  EXPECT_FALSE(CurrentDragMove().markedAtStart);
  EXPECT_EQ(SketchHarness::PositionOf(a).x, 140) << "the first frame moved the point from its start state";
  EXPECT_EQ(SketchHarness::PositionOf(middle).x, 220);
  EndDragMove();
  EXPECT_TRUE(noMovingState());

  ASSERT_TRUE(s.BeginDrag({a}, {140, 100}, kDragTranslate));
  EXPECT_FALSE(m.movingListStale);
  EndDragMove();
  EXPECT_TRUE(noMovingState()) << "ended before its first frame";

  ASSERT_TRUE(s.BeginDrag({a}, {140, 100}, kDragTranslate));
  SetCurrentPage(nullptr);
  EndDragMove();
  SetCurrentPage(page);
  EXPECT_TRUE(noMovingState()) << "ended while no page was current";
}

}  // namespace
