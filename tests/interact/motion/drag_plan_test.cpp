#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/handle_guess.h"
#include "core/model/object_delete.h"
#include "core/model/sketch.h"
#include "interact/motion/drag_plan.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"

namespace {

// A plan made by PlanDrag, freed with the test.
struct Plan {
  DragPlanEntry* entries = nullptr;
  MovedObject* moved = nullptr;
  int32_t ok = 0;
  Plan(std::initializer_list<SketchObject*> dragged, int32_t moveKind) {
    ok = PlanDrag(ChainOf(dragged), moveKind, &entries, &moved);
  }
  ~Plan() {
    EngineFree(entries);
    EngineFree(moved);
  }
  int32_t Records() const { return DragPlanLength(entries); }
  const DragPlanEntry* RecordOf(const SketchObject* o) const {
    for (int32_t i = 0; i < Records(); ++i) {
      if (entries[i].object == o) return &entries[i];
    }
    return nullptr;
  }
  const MovedObject* MovedOf(const SketchObject* o) const {
    for (int32_t i = 0; moved && moved[i].object; ++i) {
      if (moved[i].object == o) return &moved[i];
    }
    return nullptr;
  }
};

class DragPlanTest : public ::testing::Test {
 protected:
  void ExpectNoPlanRecords() {
    for (SketchObject* o = s.page()->firstObject; o; o = o->orderNext) EXPECT_EQ(o->planRecord, nullptr);
  }
  NoObjectLeft noObjectLeft_;
  SketchHarness s;
};

constexpr uint16_t kFreeObject = kDragCarried | kDragMovedDirectly | kDragDrivenAsUnit | kDragThroughParents |
                                 kDragRigidParents;  // 0x3E

TEST_F(DragPlanTest, AFreePointMovesItselfAsAUnit) {
  SketchObject* p = s.Point(10, 10);
  Plan plan({p}, kDragTranslate);
  ASSERT_TRUE(plan.ok);
  ASSERT_EQ(plan.Records(), 1);
  EXPECT_EQ(plan.entries[0].object, p);
  EXPECT_EQ(plan.entries[0].flags, kFreeObject);
  EXPECT_EQ(plan.entries[0].carrierIndex, -1);
  EXPECT_EQ(plan.entries[0].carriedCount, 0);
  EXPECT_EQ(MovedListLength(plan.moved), 1);
  ExpectNoPlanRecords();
}

TEST_F(DragPlanTest, ASegmentMovesItsFreeEndpointsAndIsMovedThroughThem) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = s.Point(50, 10);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  Plan plan({segment}, kDragTranslate);
  ASSERT_TRUE(plan.ok);
  ASSERT_EQ(plan.Records(), 2);
  for (SketchObject* end : {a, b}) {
    ASSERT_NE(plan.RecordOf(end), nullptr);
    EXPECT_EQ(plan.RecordOf(end)->flags, kFreeObject);
    EXPECT_EQ(plan.RecordOf(end)->carrierIndex, -1);
  }
  EXPECT_EQ(plan.RecordOf(segment), nullptr);
  ASSERT_NE(plan.MovedOf(segment), nullptr);
  EXPECT_EQ(plan.MovedOf(segment)->flags, kDragThroughParents | kDragRigidParents);
  ASSERT_NE(plan.MovedOf(middle), nullptr);  // dragged along, after its segment
  EXPECT_EQ(MovedListLength(plan.moved), 4);
  EXPECT_EQ(plan.moved[3].object, middle);
}

TEST_F(DragPlanTest, APointOnACircleMovesAloneAndTheCircleStays) {
  SketchObject* centre = s.Point(100, 100);
  SketchObject* through = s.Point(150, 100);
  SketchObject* circle = s.Build(kCodeCircleByPoint, {centre, through});
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {0.6, 0.8});
  Plan plan({on}, kDragTranslate);
  ASSERT_TRUE(plan.ok);
  ASSERT_EQ(plan.Records(), 1);
  EXPECT_EQ(plan.entries[0].object, on);
  EXPECT_EQ(plan.entries[0].flags, kDragCarried | kDragMovedDirectly | kDragDrivenAsUnit | kDragThroughParents);
  EXPECT_EQ(plan.MovedOf(circle), nullptr);
  EXPECT_EQ(plan.MovedOf(centre), nullptr);
}

TEST_F(DragPlanTest, AMeasurementTextMovesOnlyItself) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = s.Point(50, 10);
  SketchObject* distance = s.Build(kCodeMeasureDistance, {a, b});
  ASSERT_NE(distance, nullptr);
  Plan plan({distance}, kDragTranslate);
  ASSERT_TRUE(plan.ok);
  ASSERT_EQ(plan.Records(), 1);
  EXPECT_EQ(plan.entries[0].object, distance);
  EXPECT_EQ(plan.entries[0].flags, kDragSelfPlacedEntry);
  EXPECT_EQ(MovedListLength(plan.moved), 1);
}

TEST_F(DragPlanTest, AnIntersectionOfTwoLinesMovesTheFreePointsOfBoth) {
  SketchObject* p[4] = {s.Point(0, 0), s.Point(100, 100), s.Point(0, 100), s.Point(100, 0)};
  SketchObject* l1 = s.Build(kCodeSegment, {p[0], p[1]});
  SketchObject* l2 = s.Build(kCodeSegment, {p[2], p[3]});
  SketchObject* x = s.Build(kCodeIntersectStraights, {l1, l2});
  Plan plan({x}, kDragTranslate);
  ASSERT_TRUE(plan.ok);
  EXPECT_EQ(plan.Records(), 4);
  for (SketchObject* point : p) {
    ASSERT_NE(plan.RecordOf(point), nullptr);
    EXPECT_TRUE(plan.RecordOf(point)->flags & kDragMovedDirectly);
  }
  EXPECT_EQ(plan.RecordOf(x), nullptr);
}

TEST_F(DragPlanTest, TheMoveKindChoosesTheBlockOfRules) {
  // Construction 4's radius parent has rule 2 when translating and 0 when dilating.
  SketchObject* centre = s.Point(100, 100);
  SketchObject* r1 = s.Point(10, 10);
  SketchObject* r2 = s.Point(40, 10);
  SketchObject* radius = s.Build(kCodeSegment, {r1, r2});
  SketchObject* circle = s.Build(kCodeCircleByRadius, {centre, radius});
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(DragRuleOf(circle, 1, kDragTranslate), kRuleJoinsMoving);
  EXPECT_EQ(DragRuleOf(circle, 1, kDragDilate), kRuleMovesWith);
  {
    Plan plan({circle}, kDragTranslate);
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(plan.Records(), 1);
    EXPECT_NE(plan.RecordOf(centre), nullptr);
  }
  Plan plan({circle}, kDragDilate);
  ASSERT_TRUE(plan.ok);
  EXPECT_EQ(plan.Records(), 3);
  EXPECT_NE(plan.RecordOf(r1), nullptr);
  EXPECT_NE(plan.RecordOf(r2), nullptr);
}

TEST(CombineMoveTypesTest, ASecondRequestNeverWeakensThePendingType) {
  // clang-format off
  //   pending requested same group  result cleared
  static constexpr struct { int32_t pending, requested; bool sameGroup; int32_t result; bool cleared; } kCases[] = {
    {2, 3, true,  2, false},  // carried and dependent in one group: carried
    {3, 2, true,  2, false},
    {2, 3, false, 4, true},   // in another group: moves with its parents, out of any group
    {3, 1, true,  4, true},   // dependent and given
    {1, 3, false, 4, true},
    {1, 2, true,  2, false},  // otherwise the larger type
    {2, 1, true,  2, false},
    {4, 1, true,  4, false},
    {4, 3, true,  4, false},
    {1, 4, false, 4, false},
    {3, 3, true,  3, false},
  };
  // clang-format on
  for (const auto& c : kCases) {
    bool cleared = !c.cleared;
    EXPECT_EQ(CombineMoveTypes(c.pending, c.requested, c.sameGroup, &cleared), c.result)
        << c.pending << " + " << c.requested;
    EXPECT_EQ(cleared, c.cleared) << c.pending << " + " << c.requested;
  }
}

TEST_F(DragPlanTest, RunningOutOfMemoryAtAnyStepFailsCleanly) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = s.Point(50, 10);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  s.Build(kCodeMidpoint, {segment});
  int64_t live = EngineLiveBlocks();
  bool succeeded = false;
  for (int64_t n = 0; n < 64 && !succeeded; ++n) {
    DragPlanEntry* plan = reinterpret_cast<DragPlanEntry*>(1);
    MovedObject* moved = reinterpret_cast<MovedObject*>(1);
    int32_t ok;
    {
      ScopedAllocFaults faults({.succeedFirst = n});
      segment->scratchLink = nullptr;
      ok = PlanDrag(segment, kDragTranslate, &plan, &moved);
    }
    ExpectNoPlanRecords();
    if (ok) {
      succeeded = true;
      EngineFree(plan);
      EngineFree(moved);
    } else {
      EXPECT_EQ(plan, nullptr);
      EXPECT_EQ(moved, nullptr);
    }
    EXPECT_EQ(EngineLiveBlocks(), live) << "after " << n << " allocations";
  }
  EXPECT_TRUE(succeeded);
}

TEST_F(DragPlanTest, AParentGraphWithoutADependencyOrderFailsInsteadOfLooping) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = s.Point(50, 10);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  // Damage: the endpoint also depends on the midpoint of its own segment.
  ASSERT_TRUE(ListAppendObject(&a->parents, middle));
  ASSERT_TRUE(ListAppendObject(&middle->children, a));
  DragPlanEntry* plan = nullptr;
  MovedObject* moved = nullptr;
  segment->scratchLink = nullptr;
  EXPECT_EQ(PlanDrag(segment, kDragTranslate, &plan, &moved), 0);
  EXPECT_EQ(plan, nullptr);
  EXPECT_EQ(moved, nullptr);
  ExpectNoPlanRecords();
  ListRemove(a->parents, middle->handle, true);
  ListRemove(middle->children, a->handle, true);
}

TEST_F(DragPlanTest, CollectMovedObjectsListsWhatMovesAlongInConstructionOrder) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = s.Point(50, 10);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* c = s.Point(90, 90);
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  SketchObject* other = s.Build(kCodeSegment, {c, middle});
  MovedObject* list = nullptr;
  segment->scratchLink = nullptr;
  ASSERT_TRUE(CollectMovedObjects(segment, &list));
  ASSERT_EQ(MovedListLength(list), 3);
  EXPECT_EQ(list[0].object, segment);
  EXPECT_EQ(list[0].flags, kCollectGiven);
  EXPECT_EQ(list[1].object, middle);
  EXPECT_EQ(list[1].flags, kCollectDraggedAlong);
  EXPECT_EQ(list[2].object, other);
  EngineFree(list);
  ExpectNoPlanRecords();

  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_FALSE(CollectMovedObjects(segment, &list));
  EXPECT_EQ(list, nullptr);
  ExpectNoPlanRecords();
}

}  // namespace

// The planner finds work records by handle in pages of handles: a page with
// more objects than several such pages plans the same as a small one, and
// objects of every page are told apart from those without a record.
TEST_F(DragPlanTest, AFanAcrossManyPagesOfHandlesMovesOnlyThePointAndItsSegments) {
  constexpr int kSegments = 1500;
  SketchObject* hub = s.Point(0, 0);
  std::vector<SketchObject*> anchors, segments;
  for (int i = 0; i < kSegments; ++i) {
    anchors.push_back(s.Point(i % 400, 100 + i / 400));
    segments.push_back(s.Build(kCodeSegment, {hub, anchors.back()}));
  }
  {
    Plan plan({hub}, kDragTranslate);
    ASSERT_TRUE(plan.ok);
    ASSERT_EQ(plan.Records(), 1);
    EXPECT_EQ(plan.entries[0].object, hub);
    EXPECT_EQ(MovedListLength(plan.moved), 1 + kSegments);
    for (SketchObject* segment : segments) EXPECT_NE(plan.MovedOf(segment), nullptr);
    for (SketchObject* anchor : anchors) EXPECT_EQ(plan.MovedOf(anchor), nullptr);
  }
  {
    Plan plan({anchors.back()}, kDragTranslate);
    ASSERT_TRUE(plan.ok);
    ASSERT_EQ(plan.Records(), 1);
    EXPECT_EQ(plan.entries[0].object, anchors.back());
    EXPECT_EQ(MovedListLength(plan.moved), 2);
    EXPECT_NE(plan.MovedOf(segments.back()), nullptr);
    EXPECT_EQ(plan.MovedOf(hub), nullptr);
  }
  ExpectNoPlanRecords();
}

// A plan's moved list and entries, field by field.
std::vector<std::vector<intptr_t>> PlanContents(const Plan& plan) {
  std::vector<std::vector<intptr_t>> rows;
  for (int32_t i = 0; plan.moved && plan.moved[i].object; ++i) {
    rows.push_back({reinterpret_cast<intptr_t>(plan.moved[i].object), plan.moved[i].flags});
  }
  for (int32_t i = 0; i < plan.Records(); ++i) {
    const DragPlanEntry& e = plan.entries[i];
    rows.push_back({reinterpret_cast<intptr_t>(e.object), e.flags, e.carrierIndex, e.carriedCount, e.otherGroup});
  }
  return rows;
}

// The planner keeps its largest blocks from one plan to the next: a plan
// that starts in what a larger or a smaller one left, or afresh, or after a
// plan refused its memory, is the same plan, and the kept blocks count in no
// live block.
TEST_F(DragPlanTest, PlansInTheKeptBlocksAreThePlansMadeAfresh) {
  constexpr int kSegments = 2500;  // more records and index pages than an arena's first block holds
  SketchObject* hub = s.Point(0, 0);
  SketchObject* last = hub;
  for (int i = 0; i < kSegments; ++i) {
    SketchObject* segment = s.Build(kCodeSegment, {hub, s.Point(i % 400, 100 + i / 400)});
    if (i % 5 == 0) last = s.Build(kCodeMidpoint, {s.Build(kCodeSegment, {last, s.Build(kCodeMidpoint, {segment})})});
  }
  SketchObject* small = s.Build(kCodeSegment, {s.Point(5, 5), s.Point(9, 9)});
  const int64_t live = EngineLiveBlocks();
  auto contents = [](SketchObject* dragged) {
    Plan plan({dragged}, kDragTranslate);
    EXPECT_TRUE(plan.ok);
    return PlanContents(plan);
  };
  ReleaseKeptDragPlanBlocks();
  const auto large = contents(hub);
  const auto little = contents(small);
  ReleaseKeptDragPlanBlocks();
  EXPECT_EQ(contents(small), little) << "afresh";
  EXPECT_EQ(contents(hub), large) << "after a smaller plan";
  EXPECT_EQ(contents(hub), large) << "in the blocks it left";
  EXPECT_EQ(contents(small), little) << "in a larger plan's blocks";
  for (int64_t n : {0, 1, 2, 5}) {
    DragPlanEntry* plan = nullptr;
    MovedObject* moved = nullptr;
    hub->scratchLink = nullptr;
    {
      ScopedAllocFaults faults({.succeedFirst = n});
      EXPECT_FALSE(PlanDrag(hub, kDragTranslate, &plan, &moved)) << n;
    }
    EXPECT_EQ(contents(hub), large) << "after a plan refused at request " << n;
  }
  EXPECT_EQ(large.size(), 1 + kSegments + 3 * (kSegments / 5) + 1u) << "the moved list and the hub's entry";
  EXPECT_EQ(EngineLiveBlocks(), live);
  ExpectNoPlanRecords();
}

namespace {

/*
** A page of random constructions: free points, segments, lines, midpoints,
** circles (by a point and by a radius), perpendiculars and parallels,
** intersections, points on paths, reflections and translations of what is
** there (images of images give transformation groups), distances and
** measured texts. The generator's raw output (std::mt19937, the same on
** every library) picks each step, so a seed gives the same page everywhere.
*/
std::vector<SketchObject*> RandomConstructions(uint32_t seed, int steps) {
  std::mt19937 random(seed);
  auto pick = [&](const std::vector<SketchObject*>& from) { return from[random() % from.size()]; };
  std::vector<SketchObject*> all, points, straights, circles;
  std::set<SketchObject*> made;  // a construction made again gives the object it made before
  auto keep = [&](SketchObject* o, std::vector<SketchObject*>* family) {
    if (!o || !made.insert(o).second) return;
    all.push_back(o);
    if (family) family->push_back(o);
  };
  for (int i = 0; i < 4; ++i) keep(MakeFreePoint(random() % 400, random() % 300), &points);
  for (int i = 0; i < steps; ++i) {
    SketchObject* p = pick(points);
    SketchObject* q = pick(points);
    switch (random() % 12) {
      case 0: keep(MakeFreePoint(random() % 400, random() % 300), &points); break;
      case 1: if (p != q) keep(MakeObject(kCodeSegment, {p, q}), &straights); break;
      case 2: if (p != q) keep(MakeObject(kCodeLine, {p, q}), &straights); break;
      case 3: if (!straights.empty()) keep(MakeObject(kCodeMidpoint, {pick(straights)}), &points); break;
      case 4: if (p != q) keep(MakeObject(kCodeCircleByPoint, {p, q}), &circles); break;
      case 5:
        if (!straights.empty()) keep(MakeObject(kCodeCircleByRadius, {p, pick(straights)}), &circles);
        break;
      case 6:
        if (!straights.empty()) {
          keep(MakeObject(random() % 2 ? kCodePerpendicular : kCodeParallel, {p, pick(straights)}), &straights);
        }
        break;
      case 7:
        if (straights.size() >= 2) {
          SketchObject* a = pick(straights);
          SketchObject* b = pick(straights);
          if (a != b) keep(MakeObject(kCodeIntersectStraights, {a, b}), &points);
        }
        break;
      case 8: {
        SketchObject* path = !circles.empty() && random() % 2 ? pick(circles) : straights.empty() ? nullptr : pick(straights);
        if (path) keep(MakeObject(kCodePointOnPath, {path}, {0.6, 0.8}), &points);
        break;
      }
      case 9:
        if (!straights.empty()) {
          SketchObject* mirror = pick(straights);
          SketchObject* of = random() % 3 ? p : pick(all);
          if (of != mirror) keep(MakeObject(kCodeReflect, {of, mirror}), of->kind == p->kind ? &points : nullptr);
        }
        break;
      case 10:
        if (p != q) keep(MakeObject(kCodeTranslateByVector, {pick(all), p, q}), nullptr);
        break;
      default:
        if (p != q) keep(MakeObject(kCodeMeasureDistance, {p, q}), nullptr);
        break;
    }
  }
  return all;
}

/* FNV-1a over what a plan says: the moved list and the plan entries, objects by their index on the page. */
class PlanDigest {
 public:
  explicit PlanDigest(const std::vector<SketchObject*>& page) {
    for (size_t i = 0; i < page.size(); ++i) index_[page[i]] = static_cast<uint32_t>(i);
  }
  void Add(uint64_t v) {
    for (int b = 0; b < 8; ++b) hash_ = (hash_ ^ ((v >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
  }
  void AddPlan(const Plan& plan) {
    Add(static_cast<uint64_t>(plan.ok));
    for (int32_t i = 0; plan.moved && plan.moved[i].object; ++i) {
      Add(IndexOf(plan.moved[i].object));
      Add(plan.moved[i].flags);
    }
    for (int32_t i = 0; i < plan.Records(); ++i) {
      const DragPlanEntry& e = plan.entries[i];
      Add(IndexOf(e.object));
      Add(static_cast<uint32_t>(e.carrierIndex));
      Add(static_cast<uint32_t>(e.carriedCount));
      Add(e.flags);
      Add(static_cast<uint32_t>(e.otherGroup));
    }
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t IndexOf(const SketchObject* o) const {
    auto it = index_.find(o);
    return it == index_.end() ? 0xFFFFFFFFull : it->second;
  }
  std::map<const SketchObject*, uint32_t> index_;
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

// The planner's results over random pages, digested and kept: every object
// dragged alone and with the next one, by each move kind, must plan exactly
// as it did when the digests were taken, whatever way of reading the page
// the planner comes to use.
TEST(DragPlanDifferentialTest, RandomPagesPlanAsTheyAlwaysDid) {
  struct Case {
    uint32_t seed;
    int steps;
    uint64_t digest;
  };
  static constexpr Case kCases[] = {
      {1, 40, 0xB38E81A25DC7F6CEull},  {2, 60, 0x77BE5BD4274440D2ull},  {3, 80, 0xD44C0817F2E5A097ull},
      {4, 120, 0xC75394F0FF3CC5E6ull}, {5, 160, 0x28104844BD72B237ull}, {6, 200, 0x7BD6BCE94A555162ull},
      {7, 240, 0xA8F6D02BBB38C207ull}, {8, 300, 0xAAF501D7FD8F23B9ull},
  };
  for (const Case& c : kCases) {
    NoObjectLeft noObjectLeft;
    SketchHarness page;
    std::vector<SketchObject*> all = RandomConstructions(c.seed, c.steps);
    PlanDigest digest(all);
    for (size_t i = 0; i < all.size(); ++i) {
      for (int32_t kind : {kDragTranslate, kDragRotate, kDragDilate}) {
        digest.AddPlan(Plan({all[i]}, kind));
        if (i + 1 < all.size()) digest.AddPlan(Plan({all[i], all[i + 1]}, kind));
      }
    }
    EXPECT_EQ(digest.Value(), c.digest) << "seed " << c.seed << ", " << all.size() << " objects";
  }
}

// With enough objects in the process the planner fetches the records it
// guesses by handle and reads the lists of some of them. Guesses landing on
// another page's objects, on freed handles (which the random pages take
// again, between the other page's objects), below the first handle and past
// the end of the table change nothing: the random pages plan to the digests
// taken without guesses.
TEST(DragPlanDifferentialTest, GuessedFetchesOnAProcessOfManyObjectsChangeNoPlan) {
  struct Case {
    uint32_t seed;
    int steps;
    uint64_t digest;
  };
  static constexpr Case kCases[] = {
      {3, 80, 0xD44C0817F2E5A097ull},
      {8, 300, 0xAAF501D7FD8F23B9ull},
  };
  NoObjectLeft noObjectLeft;
  struct OtherPage {
    Sketch* page = NewSketch(0, nullptr);
    Sketch* previous = SetCurrentPage(page);
    ~OtherPage() {
      SetCurrentPage(page);
      DisposeSketch(page);
      SetCurrentPage(previous);
    }
  } other;
  ASSERT_NE(other.page, nullptr);
  std::vector<SketchObject*> filler;
  for (uint32_t i = 0; i < kGuessFromObjects / 2 * 3 + 300; ++i) filler.push_back(MakeFreePoint(i % 500, i / 500));
  for (size_t i = 0; i < filler.size(); i += 3) EXPECT_TRUE(DeleteObject(filler[i], true, true));
  ASSERT_GE(LiveObjectHandles(), kGuessFromObjects);
  for (const Case& c : kCases) {
    SketchHarness page;
    std::vector<SketchObject*> all = RandomConstructions(c.seed, c.steps);
    PlanDigest digest(all);
    for (size_t i = 0; i < all.size(); ++i) {
      for (int32_t kind : {kDragTranslate, kDragRotate, kDragDilate}) {
        digest.AddPlan(Plan({all[i]}, kind));
        if (i + 1 < all.size()) digest.AddPlan(Plan({all[i], all[i + 1]}, kind));
      }
    }
    EXPECT_EQ(digest.Value(), c.digest) << "seed " << c.seed << ", " << all.size() << " objects";
  }
}
