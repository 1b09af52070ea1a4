// Recomputing objects: the undefined rule, rows without a compute, the
// change counter, the areas collected, and the display queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/motion_state.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/transfer_context.h"
#include "kinds/geometry/points.h"
#include "tests/support/page_fixture.h"

namespace {

class RecomputeTest : public PageFixture {};

TEST_F(RecomputeTest, AnUndefinedParentMakesDependentsUndefinedUntilItComesBack) {
  // The endpoint X is the intersection of two lines; making them parallel
  // makes X undefined, and with it the segment and its midpoint.
  SketchObject* p = FreePoint(0, 0);
  SketchObject* q = FreePoint(100, 100);
  SketchObject* r = FreePoint(0, 100);
  SketchObject* s = FreePoint(100, 0);
  SketchObject* x = Construct(kCodeIntersectStraights, {Construct(kCodeSegment, {p, q}), Construct(kCodeSegment, {r, s})});
  SketchObject* far = FreePoint(50, 250);
  SketchObject* m = Construct(kCodeMidpoint, {Construct(kCodeSegment, {x, far})});
  ASSERT_TRUE(x->defined && m->defined);
  EXPECT_DOUBLE_EQ(PositionOf(m).x, 50);
  EXPECT_DOUBLE_EQ(PositionOf(m).y, 150);

  MoveFreePoint(s, 100, 200);  // r-s parallel to p-q
  EXPECT_FALSE(x->defined);
  EXPECT_FALSE(m->defined);
  EXPECT_DOUBLE_EQ(PositionOf(m).x, 50);  // the last geometry stays
  EXPECT_DOUBLE_EQ(PositionOf(m).y, 150);

  MoveFreePoint(s, 200, 0);  // now they cross at (66.7, 66.7)
  ASSERT_TRUE(x->defined);
  EXPECT_TRUE(m->defined);
  EXPECT_NEAR(PositionOf(m).x, (200.0 / 3 + 50) / 2, 1e-9);
  EXPECT_NEAR(PositionOf(m).y, (200.0 / 3 + 250) / 2, 1e-9);
  ExpectConsistent();
}

int g_computeCalls = 0;
int CountingCompute(SketchObject* object, SketchObject* const* parents) {
  ++g_computeCalls;
  return 1;
}

TEST_F(RecomputeTest, RowsWithoutAComputeKeepTheirObjectsAndUndefinedParentsSkipIt) {
  // The action button's row is never computed.
  CreationSpec button{kCodeActionButton, 0, kShown, kKindActionButton, kLineNormal, 20, 0};
  int32_t status = -1;
  SketchObject* b = CreateObjectNoUndo(&button, nullptr, 0, 0, nullptr, &status, false);
  ASSERT_NE(b, nullptr);
  RecomputeObject(b, nullptr, true);
  EXPECT_TRUE(b->defined);

  ASSERT_TRUE(RegisterConstructionCompute(kCodeCircleByPoint, CountingCompute));
  SketchObject* c = FreePoint(0, 0);
  SketchObject* e = FreePoint(5, 0);
  g_computeCalls = 0;
  SketchObject* circle = Construct(kCodeCircleByPoint, {c, e});
  EXPECT_EQ(g_computeCalls, 1);
  e->defined = 0;
  RecomputeObject(circle, nullptr, false);
  EXPECT_EQ(g_computeCalls, 1);
  EXPECT_FALSE(circle->defined);
}

std::vector<SketchObject*> g_parentsSeen;
int RecordingCompute(SketchObject* object, SketchObject* const* parents) {
  g_parentsSeen.assign(parents, parents + ListCount(object->parents));
  return 1;
}

// More parents than the inline array holds go to the compute through a heap
// array; short of memory for it the object keeps its geometry, its defined
// state still decided by its parents.
TEST_F(RecomputeTest, ManyParentsReachTheComputeAndShortOfMemoryItIsSkipped) {
  ASSERT_TRUE(RegisterConstructionCompute(kCodePolygonInterior, RecordingCompute));
  std::vector<SketchObject*> vertices;
  for (int i = 0; i < 40; ++i) vertices.push_back(FreePoint(i * 10, (i % 2) * 10));
  HandleList parents = 0;
  for (SketchObject* v : vertices) ASSERT_TRUE(ListAppendObject(&parents, v));
  int32_t status = 0;
  SketchObject* polygon = CreateObjectByCode(kCodePolygonInterior, nullptr, parents, 0, true, false, &status);
  ASSERT_NE(polygon, nullptr);
  g_parentsSeen.clear();
  RecomputeObject(polygon, nullptr, true);
  EXPECT_EQ(g_parentsSeen, vertices);
  EXPECT_TRUE(polygon->defined);

  g_parentsSeen.clear();
  {
    AllocFaultPlan plan;
    plan.exhausted = true;
    ScopedAllocFaults faults(plan);
    RecomputeObject(polygon, nullptr, true);
  }
  EXPECT_TRUE(g_parentsSeen.empty());
  EXPECT_TRUE(polygon->defined);
}

TEST_F(RecomputeTest, AToolGivenIsLeftAloneAndBumpRaisesTheChangeCounter) {
  SketchObject* p = FreePoint(1, 2);
  int32_t counter = p->changeCounter;
  RecomputeObject(p, nullptr, false);
  EXPECT_EQ(p->changeCounter, counter);
  RecomputeObject(p, nullptr, true);
  EXPECT_EQ(p->changeCounter, counter + 1);
  p->givenIndex = 0;
  p->defined = 0;
  RecomputeObject(p, nullptr, true);
  EXPECT_EQ(p->changeCounter, counter + 1);
  EXPECT_FALSE(p->defined);
}

TEST_F(RecomputeTest, RecomputeCollectsTheNewAreaOfShownDefinedObjects) {
  SketchObject* p = FreePoint(10, 20);
  Rect16 r;
  EmptyRect(&r);
  RecomputeObject(p, &r, true);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 17);
  EXPECT_EQ(r.right, 14);
  EXPECT_EQ(r.bottom, 24);
  p->hidden = kHiddenByUser;
  EmptyRect(&r);
  AddObjectBounds(&r, p);
  EXPECT_TRUE(IsEmptyRect(r));
  p->hidden = kShown;
  p->label.shown = 1;
  p->label.positionX = 20;
  p->label.width = 10;
  p->label.height = 8;
  AddObjectBounds(&r, p);
  EXPECT_EQ(r.right, 7 + 20 + 10);  // the label counts
}

// The moving-list walk leaves every record and the moving rectangle as
// recomputing each object in turn does: the area of an ordinary object
// always, that of an object redrawn only on change when it appeared or
// disappeared, nothing of a tool's given; the list ends at null or at the
// sentinel.
TEST_F(RecomputeTest, TheMovingListWalkDoesWhatEachRecomputeInTurnDoes) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* segment = Construct(kCodeSegment, {a, b});
  SketchObject* m = Construct(kCodeMidpoint, {segment});
  SketchObject* far = Construct(kCodeSegment, {m, FreePoint(300, 40)});
  SketchObject* shown = Construct(kCodeMidpoint, {far});
  SketchObject* given = Construct(kCodeSegment, {shown, a});
  SketchObject* list[] = {segment, m, far, shown, given};
  auto bytes = [](SketchObject* o) {
    auto* p = reinterpret_cast<unsigned char*>(o);
    return std::vector<unsigned char>(p, p + GetObjectKind(o->kind)->recordSize);
  };
  for (int round = 0; round < 8; ++round) {
    // Each round: which objects are redrawn only on change, whether b makes
    // the segment undefined (on a), where the list ends.
    for (int i = 0; i < 5; ++i) {
      list[i]->motionState = (round >> (i % 2)) & 1 ? kMotionRedrawnOnChange : kMotionAllParentsMove;
      list[i]->movingLink = i + 1 < 5 ? list[i + 1] : (round & 4 ? NotLinked() : nullptr);
    }
    given->givenIndex = round % 3 == 0 ? 0 : -1;
    SetPointValue(b, round & 2 ? 0 : 10 + 7 * round, round & 2 ? 0 : 3 * round, 1, nullptr, 0);
    std::vector<std::vector<unsigned char>> start;
    for (SketchObject* o : list) start.push_back(bytes(o));
    Rect16 want{1, 2, 3, 4};
    for (SketchObject* o : list) {
      if (o->motionState != kMotionRedrawnOnChange) {
        RecomputeObject(o, &want, true);
        continue;
      }
      const int32_t wasDefined = o->defined;
      Rect16 own;
      EmptyRect(&own);
      if (wasDefined) AddObjectBounds(&own, o);
      RecomputeObject(o, wasDefined ? nullptr : &own, true);
      if (o->defined != wasDefined) UnionRect(own, &want);
    }
    std::vector<std::vector<unsigned char>> after;
    for (size_t i = 0; i < 5; ++i) {
      after.push_back(bytes(list[i]));
      std::memcpy(list[i], start[i].data(), start[i].size());
    }
    Rect16 got{1, 2, 3, 4};
    RecomputeMovingObjects(segment, &got);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << round;
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(bytes(list[i]), after[i]) << round << " object " << i;
    }
  }
  for (SketchObject* o : list) {
    o->motionState = kMotionStill;
    o->movingLink = NotLinked();
  }
  given->givenIndex = -1;
}

// The array walk does to every record and to the rectangle what the list
// walk does, over lists of every length up to beyond the fetch distance,
// with objects redrawn only on change, a tool's given and an undefined
// segment among them.
TEST_F(RecomputeTest, TheMovingArrayWalkDoesWhatTheListWalkDoes) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  std::vector<SketchObject*> objects;
  SketchObject* last = a;
  for (int i = 0; i < 12; ++i) {
    SketchObject* segment = Construct(kCodeSegment, {last, i % 3 == 2 ? FreePoint(40 * i, 9 - i) : b});
    objects.push_back(segment);
    objects.push_back(last = Construct(kCodeMidpoint, {segment}));
  }
  auto bytes = [](SketchObject* o) {
    auto* p = reinterpret_cast<unsigned char*>(o);
    return std::vector<unsigned char>(p, p + GetObjectKind(o->kind)->recordSize);
  };
  for (size_t count = 0; count <= objects.size(); ++count) {
    for (int round = 0; round < 4; ++round) {
      for (size_t i = 0; i < count; ++i) {
        objects[i]->motionState = (i + round) % 3 == 0 ? kMotionRedrawnOnChange : kMotionSomeParentsMove;
        objects[i]->movingLink = i + 1 < count ? objects[i + 1] : nullptr;
        objects[i]->givenIndex = round == 3 && i % 5 == 1 ? 0 : -1;
      }
      SetPointValue(b, round & 1 ? 0 : 17 * (round + 1), round & 1 ? 0 : 5.5 * round, 1, nullptr, 0);
      std::vector<std::vector<unsigned char>> start;
      for (SketchObject* o : objects) start.push_back(bytes(o));
      Rect16 want{-3, -4, 5, 6};
      RecomputeMovingObjects(count ? objects[0] : nullptr, &want);
      std::vector<std::vector<unsigned char>> after;
      for (size_t i = 0; i < objects.size(); ++i) {
        after.push_back(bytes(objects[i]));
        std::memcpy(objects[i], start[i].data(), start[i].size());
      }
      Rect16 got{-3, -4, 5, 6};
      RecomputeMovingArray(objects.data(), static_cast<uint32_t>(count), &got);
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << count << " " << round;
      for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(bytes(objects[i]), after[i]) << count << " " << round;
    }
  }
  for (SketchObject* o : objects) {
    o->motionState = kMotionStill;
    o->movingLink = NotLinked();
    o->givenIndex = -1;
  }
}

std::vector<std::vector<SketchObject*>> g_arraysSeen;
int RecordingWholeArray(SketchObject*, SketchObject* const* parents) {
  g_arraysSeen.emplace_back(parents, parents + 16);
  return 1;
}

// A walk hands every compute the array a recompute of the object alone
// would: its parents first, the absent parent in every entry past them,
// whatever the object before had (more parents, fewer, as many). And the
// walk's area is the one the recomputes in turn collect into the same
// rectangle, begun empty (of any coordinates) or not, whatever of the
// objects is hidden or has an empty area.
TEST_F(RecomputeTest, AWalkHandsEachComputeTheArrayAndAreaOfARecomputeAlone) {
  ASSERT_TRUE(RegisterConstructionCompute(kCodePolygonInterior, RecordingWholeArray));
  const int counts[] = {5, 3, 16, 3, 9, 9, 4, 12, 3, 16};
  std::vector<SketchObject*> vertices;
  for (int i = 0; i < 16; ++i) vertices.push_back(FreePoint(i * 10, (i % 3) * 10));
  std::vector<SketchObject*> objects;
  for (int n : counts) {
    HandleList parents = 0;
    for (int i = 0; i < n; ++i) ASSERT_TRUE(ListAppendObject(&parents, vertices[(i * 7 + n) % 16]));
    int32_t status = 0;
    SketchObject* o = CreateObjectByCode(kCodePolygonInterior, nullptr, parents, 0, true, false, &status);
    ASSERT_NE(o, nullptr) << n;
    objects.push_back(o);
  }
  // Among them areas empty by their width, by their height, and by both.
  const Rect16 areas[] = {{0, 0, 40, 30},       {-500, 7, -20, 9}, {3, 3, 3, 8},       {100, -30000, 30000, 2},
                          {-600, 40, 700, 40}, {9, 9, 1, 1},      {-32768, 5, 32767, 6}};
  const Rect16 starts[] = {{1, 2, 3, 4}, {0, 0, 0, 0}, {5, -3, 2, 9}, {-32768, -32768, 32767, 32767}};
  for (int round = 0; round < 8; ++round) {
    for (size_t i = 0; i < objects.size(); ++i) {
      SketchObject* o = objects[i];
      o->motionState = kMotionSomeParentsMove;
      o->bounds = areas[(i + round) % std::size(areas)];
      o->hidden = round == 7 || (round & 1 && i % 3 == 0) ? kHiddenByUser : kShown;
    }
    for (const Rect16& begin : starts) {
      g_arraysSeen.clear();
      Rect16 want = begin;
      for (SketchObject* o : objects) RecomputeObject(o, &want, true);
      const auto alone = g_arraysSeen;
      g_arraysSeen.clear();
      Rect16 got = begin;
      RecomputeMovingArray(objects.data(), static_cast<uint32_t>(objects.size()), &got);
      ASSERT_EQ(g_arraysSeen, alone) << round;
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << round << " " << got.left << " " << got.top << " "
                                                         << got.right << " " << got.bottom;
    }
  }
  for (SketchObject* o : objects) o->motionState = kMotionStill;
}

// The chain walk of RecomputeAndRedrawList, which keeps one parents array
// for all its objects, hands each compute the array RecomputeAndRedraw of
// the object alone would, passes over a given of a tool being applied
// (whose area is still invalidated) and leaves the same invalid rectangle.
TEST_F(RecomputeTest, TheRedrawChainHandsEachComputeWhatARedrawAloneWould) {
  ASSERT_TRUE(RegisterConstructionCompute(kCodePolygonInterior, RecordingWholeArray));
  const int counts[] = {5, 3, 16, 3, 9, 9, 4, 12, 3, 16};
  std::vector<SketchObject*> vertices;
  for (int i = 0; i < 16; ++i) vertices.push_back(FreePoint(i * 10, (i % 3) * 10));
  std::vector<SketchObject*> objects;
  for (int n : counts) {
    // Each its own vertices (one made with the same ones is the same object).
    const int k = static_cast<int>(objects.size());
    HandleList parents = 0;
    for (int i = 0; i < n; ++i) ASSERT_TRUE(ListAppendObject(&parents, vertices[(i * 5 + k) % 16]));
    int32_t status = 0;
    SketchObject* o = CreateObjectByCode(kCodePolygonInterior, nullptr, parents, 0, true, false, &status);
    ASSERT_NE(o, nullptr) << n;
    ASSERT_EQ(std::count(objects.begin(), objects.end(), o), 0) << k;
    objects.push_back(o);
  }
  objects[4]->givenIndex = 0;
  auto place = [&] {
    for (size_t i = 0; i < objects.size(); ++i) {
      objects[i]->bounds = {static_cast<int16_t>(i * 20), 0, static_cast<int16_t>(i * 20 + 5), 5};
      objects[i]->hidden = i % 3 == 1 ? kHiddenByUser : kShown;
    }
    EmptyRect(&page()->invalidRect);
  };
  place();
  g_arraysSeen.clear();
  for (SketchObject* o : objects) RecomputeAndRedraw(o);
  const auto alone = g_arraysSeen;
  const Rect16 want = page()->invalidRect;
  place();
  g_arraysSeen.clear();
  for (size_t i = 0; i + 1 < objects.size(); ++i) objects[i]->scratchLink = objects[i + 1];
  objects.back()->scratchLink = nullptr;
  RecomputeAndRedrawList(objects.front(), true, nullptr);
  EXPECT_EQ(g_arraysSeen, alone);
  EXPECT_EQ(std::memcmp(&page()->invalidRect, &want, sizeof want), 0);
  objects[4]->givenIndex = -1;
}

// The kept-parents walks' scene: interiors of 3, 0, 17, 2, 16, 1, 20, 4,
// 5, 6 and 7 of twenty free points (distinct counts, so that no object is
// made twice); the fourth object's second parent and the ninth's first name
// the handle of a point since freed.
struct KeptScene {
  std::vector<SketchObject*> objects;
  uint32_t held[2] = {0, 0};  // the two parents the freed handle stands in for
};

/* Makes the scene on the current page; false when an object could not be made. */
bool MakeKeptScene(KeptScene* scene) {
  const int counts[] = {3, 0, 17, 2, 16, 1, 20, 4, 5, 6, 7};
  std::vector<SketchObject*> vertices;
  for (int i = 0; i < 20; ++i) vertices.push_back(FreePoint(i * 10, (i % 3) * 10));
  SketchObject* gone = FreePoint(5, 5);
  const uint32_t goneHandle = gone->handle;
  for (int n : counts) {
    HandleList parents = 0;
    for (int i = 0; i < n; ++i) {
      if (!ListAppendObject(&parents, vertices[(i * 7 + n) % 20])) return false;
    }
    int32_t status = 0;
    SketchObject* o = CreateObjectByCode(kCodePolygonInterior, nullptr, parents, 0, true, false, &status);
    if (!o) return false;
    scene->objects.push_back(o);
  }
  scene->held[0] = ListSpan(scene->objects[3]->parents)[1];
  scene->held[1] = ListSpan(scene->objects[8]->parents)[0];
  if (!DeleteObject(gone, true, true)) return false;
  ListSpan(scene->objects[3]->parents)[1] = goneHandle;
  ListSpan(scene->objects[8]->parents)[0] = goneHandle;
  return true;
}

/* The scene's parents put back and its objects still again. */
void EndKeptScene(const KeptScene& scene) {
  ListSpan(scene.objects[3]->parents)[1] = scene.held[0];
  ListSpan(scene.objects[8]->parents)[0] = scene.held[1];
  for (SketchObject* o : scene.objects) {
    o->motionState = kMotionStill;
    o->givenIndex = -1;
  }
}

/* An object's record, byte by byte. */
std::vector<unsigned char> RecordBytes(SketchObject* o) {
  auto* p = reinterpret_cast<unsigned char*>(o);
  return std::vector<unsigned char>(p, p + GetObjectKind(o->kind)->recordSize);
}

// What the walk resolving the handles did over the first objects of a round.
struct HandlesWalk {
  std::vector<std::vector<SketchObject*>> seen;  // the arrays the computes were handed
  Rect16 area;                                    // the area it left, from {-3, -4, 5, 6}
  std::vector<std::vector<unsigned char>> after;  // every object's record after it
};

/*
** Gives every object the round's motion state, given, hidden and defined
** flags and bounds (round 0 to 3), runs the walk resolving the handles over
** the first count objects, and puts every record back as it was before it.
*/
HandlesWalk WalkOnHandles(const std::vector<SketchObject*>& objects, size_t count, int round) {
  for (size_t i = 0; i < objects.size(); ++i) {
    SketchObject* o = objects[i];
    o->motionState = (i + round) % 4 == 0 ? kMotionRedrawnOnChange : kMotionSomeParentsMove;
    o->givenIndex = round == 3 && i % 5 == 1 ? 0 : -1;
    o->hidden = round == 2 && i % 3 == 0 ? kHiddenByUser : kShown;
    o->defined = (i + round) % 3 != 0;
    o->bounds = {static_cast<int16_t>(i), static_cast<int16_t>(round), static_cast<int16_t>(40 + i * round), 30};
  }
  std::vector<std::vector<unsigned char>> start;
  for (SketchObject* o : objects) start.push_back(RecordBytes(o));
  HandlesWalk walk;
  g_arraysSeen.clear();
  walk.area = {-3, -4, 5, 6};
  RecomputeMovingArray(objects.data(), static_cast<uint32_t>(count), &walk.area);
  walk.seen = g_arraysSeen;
  g_arraysSeen.clear();
  for (size_t i = 0; i < objects.size(); ++i) {
    walk.after.push_back(RecordBytes(objects[i]));
    std::memcpy(objects[i], start[i].data(), start[i].size());
  }
  return walk;
}

// The walk with kept parents hands every compute the array and leaves the
// area the walk resolving the handles does, over objects of no parents, of
// more parents than a walk's inline array (resolved as they are), with a
// parent that names no object, redrawn only on change or a tool's given,
// and over arrays of every length to beyond the fetch distance. The kept
// parents hold for their array until an object is made or freed or the
// structure counter moves.
TEST_F(RecomputeTest, TheKeptParentsWalkDoesWhatTheHandlesWalkDoes) {
  ASSERT_TRUE(RegisterConstructionCompute(kCodePolygonInterior, RecordingWholeArray));
  KeptScene scene;
  ASSERT_TRUE(MakeKeptScene(&scene));
  const std::vector<SketchObject*>& objects = scene.objects;
  int32_t structure = 7;
  for (size_t count = 0; count <= objects.size(); ++count) {
    for (int round = 0; round < 4; ++round) {
      const HandlesWalk want = WalkOnHandles(objects, count, round);
      KeptParents* kept = KeepMovingParents(objects.data(), static_cast<uint32_t>(count), &structure);
      ASSERT_NE(kept, nullptr);
      ASSERT_TRUE(KeptParentsHold(kept, objects.data(), static_cast<uint32_t>(count)));
      Rect16 got{-3, -4, 5, 6};
      const uint64_t areaChanges = g_areaChangeCount;
      RecomputeMovingKept(objects.data(), *kept, &got);
      EngineFree(kept);
      EXPECT_GT(g_areaChangeCount, areaChanges) << "a kept area union would outlive the walk";
      EXPECT_EQ(g_arraysSeen, want.seen) << count << " " << round;
      EXPECT_EQ(std::memcmp(&got, &want.area, sizeof got), 0) << count << " " << round;
      for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(RecordBytes(objects[i]), want.after[i]) << count << " " << round;
    }
  }
  const uint32_t all = static_cast<uint32_t>(objects.size());
  KeptParents* kept = KeepMovingParents(objects.data(), all, &structure);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(KeptParentsHold(kept, objects.data() + 1, all - 1)) << "another array";
  ++structure;
  EXPECT_FALSE(KeptParentsHold(kept, objects.data(), all)) << "the structure moved";
  EngineFree(kept);
  kept = KeepMovingParents(objects.data(), all, &structure);
  ASSERT_NE(kept, nullptr);
  SketchObject* made = FreePoint(1, 1);
  EXPECT_FALSE(KeptParentsHold(kept, objects.data(), all)) << "an object made";
  EngineFree(kept);
  kept = KeepMovingParents(objects.data(), all, &structure);
  ASSERT_NE(kept, nullptr);
  ASSERT_TRUE(DeleteObject(made, true, true));
  EXPECT_FALSE(KeptParentsHold(kept, objects.data(), all)) << "an object freed";
  EngineFree(kept);
  EndKeptScene(scene);
}

// The walk that keeps the parents it resolves (a drag's first frame) does
// what the walk resolving the handles does, and keeps the block
// KeepMovingParents would have built before it, over the same scene. A
// bound of all the parents or of only the kept ones is enough; one short of
// them, or a block the allocator refuses, keeps nothing, and the walk is
// whole all the same.
TEST_F(RecomputeTest, TheKeepingWalkKeepsWhatKeepMovingParentsBuildsAndDoesWhatTheHandlesWalkDoes) {
  ASSERT_TRUE(RegisterConstructionCompute(kCodePolygonInterior, RecordingWholeArray));
  KeptScene scene;
  ASSERT_TRUE(MakeKeptScene(&scene));
  const std::vector<SketchObject*>& objects = scene.objects;
  auto parentsOf = [](const KeptParents* k) { return std::vector<SketchObject*>(k->parents, k->parents + k->total); };
  auto countsOf = [](const KeptParents* k) { return std::vector<uint8_t>(k->counts, k->counts + k->count); };
  enum Bound { kAllParents, kKeptParents, kShortByOne, kRefused };
  int32_t structure = 11;
  for (size_t count = 0; count <= objects.size(); ++count) {
    uint32_t all = 0, keptOnly = 0;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t n = ListCount(objects[i]->parents);
      all += n;
      keptOnly += n <= 16 ? n : 0;
    }
    for (Bound bound : {kAllParents, kKeptParents, kShortByOne, kRefused}) {
      if (bound == kShortByOne && keptOnly == 0) continue;
      const int round = static_cast<int>(bound);
      const HandlesWalk want = WalkOnHandles(objects, count, round);
      KeptParents* before = KeepMovingParents(objects.data(), static_cast<uint32_t>(count), &structure);
      ASSERT_NE(before, nullptr);
      const uint32_t room = bound == kAllParents ? all : bound == kShortByOne ? keptOnly - 1 : keptOnly;
      Rect16 got{-3, -4, 5, 6};
      const uint64_t areaChanges = g_areaChangeCount;
      KeptParents* kept = before;  // overwritten
      const uint64_t refusals = EngineInjectedFailures();
      {
        AllocFaultPlan plan;
        plan.failNext = bound == kRefused ? 1 : 0;  // the block is the walk's first request
        ScopedAllocFaults faults(plan);
        RecomputeMovingArrayKeeping(objects.data(), static_cast<uint32_t>(count), room, &structure, &kept, &got);
      }
      EXPECT_EQ(EngineInjectedFailures() - refusals, bound == kRefused ? 1u : 0u);
      const std::string where = std::to_string(count) + " " + std::to_string(round);
      EXPECT_GT(g_areaChangeCount, areaChanges) << where;
      EXPECT_EQ(g_arraysSeen, want.seen) << where;
      EXPECT_EQ(std::memcmp(&got, &want.area, sizeof got), 0) << where;
      for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(RecordBytes(objects[i]), want.after[i]) << where;
      if (bound == kShortByOne || bound == kRefused) {
        EXPECT_EQ(kept, nullptr) << where;
      } else {
        ASSERT_NE(kept, nullptr) << where;
        EXPECT_TRUE(KeptParentsHold(kept, objects.data(), static_cast<uint32_t>(count))) << where;
        EXPECT_EQ(kept->structure, before->structure);
        EXPECT_EQ(kept->structureStamp, before->structureStamp);
        EXPECT_EQ(kept->handleGeneration, before->handleGeneration);
        EXPECT_EQ(parentsOf(kept), parentsOf(before)) << where;
        EXPECT_EQ(countsOf(kept), countsOf(before)) << where;
        EXPECT_EQ(reinterpret_cast<void*>(kept->counts), reinterpret_cast<void*>(kept->parents + kept->total));
      }
      EngineFree(before);
      EngineFree(kept);
      ++structure;
    }
  }
  EndKeptScene(scene);
}

// What a compute of the walk changes (here the first object's compute gives
// the last object another parent and raises the structure counter, as no
// compute of the program does) the objects after it see: they are resolved
// from their handles, as the walk without kept parents resolves them.
struct MidWalkChange {
  SketchObject* changer = nullptr;
  SketchObject* target = nullptr;
  uint32_t newParent = 0;
  int32_t* structure = nullptr;
};
MidWalkChange g_midWalk;
int ChangingWhileWalked(SketchObject* object, SketchObject* const* parents) {
  if (object == g_midWalk.changer) {
    ListSpan(g_midWalk.target->parents)[0] = g_midWalk.newParent;
    ++*g_midWalk.structure;
  }
  return RecordingWholeArray(object, parents);
}

/*
** Three interiors that move, each with two of three free points as parents;
** the first one's compute gives the last one q as its first parent, where
** the page has r, and raises *structure. Returns the parents the walk on
** handles hands the three computes, after which the last one has r again.
*/
std::vector<std::vector<SketchObject*>> MidWalkScene(std::vector<SketchObject*>* objects, int32_t* structure) {
  SketchObject* p = FreePoint(0, 0);
  SketchObject* q = FreePoint(10, 0);
  SketchObject* r = FreePoint(0, 10);
  for (SketchObject* first : {p, q, r}) {
    HandleList parents = 0;
    EXPECT_TRUE(ListAppendObject(&parents, first) && ListAppendObject(&parents, r == first ? p : r));
    int32_t status = 0;
    objects->push_back(CreateObjectByCode(kCodePolygonInterior, nullptr, parents, 0, true, false, &status));
    if (!objects->back()) return {};
    objects->back()->motionState = kMotionSomeParentsMove;
  }
  g_midWalk = {(*objects)[0], (*objects)[2], q->handle, structure};
  g_arraysSeen.clear();
  Rect16 area{0, 0, 0, 0};
  RecomputeMovingArray(objects->data(), 3, &area);
  auto resolving = g_arraysSeen;
  EXPECT_EQ(resolving[2][0], q);
  ListSpan((*objects)[2]->parents)[0] = r->handle;
  g_arraysSeen.clear();
  return resolving;
}

/* The change of the scene undone: the last object has r again and nothing moves. */
void EndMidWalkScene(const std::vector<SketchObject*>& objects, SketchObject* r) {
  ListSpan(objects[2]->parents)[0] = r->handle;
  g_midWalk = {};
  for (SketchObject* o : objects) o->motionState = kMotionStill;
}

TEST_F(RecomputeTest, AChangeDuringTheKeptWalkIsSeenByTheObjectsAfterIt) {
  ASSERT_TRUE(RegisterConstructionCompute(kCodePolygonInterior, ChangingWhileWalked));
  std::vector<SketchObject*> objects;
  int32_t structure = 1;
  const auto resolving = MidWalkScene(&objects, &structure);
  ASSERT_EQ(resolving.size(), 3u);
  SketchObject* r = ObjectAt(objects[2]->parents, 0);
  KeptParents* kept = KeepMovingParents(objects.data(), 3, &structure);
  ASSERT_NE(kept, nullptr);
  Rect16 area{0, 0, 0, 0};
  RecomputeMovingKept(objects.data(), *kept, &area);
  EngineFree(kept);
  EXPECT_EQ(g_arraysSeen, resolving);
  EndMidWalkScene(objects, r);
}

// A change during the walk that keeps the parents is seen by the objects
// after it as the handles walk sees it, and nothing is kept: the parents
// kept before the change may no longer be the ones the handles name.
TEST_F(RecomputeTest, AChangeDuringTheKeepingWalkIsSeenAfterItAndKeepsNothing) {
  ASSERT_TRUE(RegisterConstructionCompute(kCodePolygonInterior, ChangingWhileWalked));
  std::vector<SketchObject*> objects;
  int32_t structure = 1;
  const auto resolving = MidWalkScene(&objects, &structure);
  ASSERT_EQ(resolving.size(), 3u);
  SketchObject* r = ObjectAt(objects[2]->parents, 0);
  KeptParents* kept = nullptr;
  Rect16 area{0, 0, 0, 0};
  RecomputeMovingArrayKeeping(objects.data(), 3, 6, &structure, &kept, &area);
  EXPECT_EQ(kept, nullptr);
  EngineFree(kept);
  EXPECT_EQ(g_arraysSeen, resolving);
  EndMidWalkScene(objects, r);
}

TEST_F(RecomputeTest, RecomputeAndRedrawInvalidatesTheOldAndTheNewArea) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* m = Construct(kCodeMidpoint, {Construct(kCodeSegment, {a, b})});
  EmptyRect(&page()->invalidRect);
  SetPointValue(b, 200, 0, 1, nullptr, 0);
  SketchObject* segment = FirstParent(m);
  RecomputeObject(segment, nullptr, false);
  RecomputeAndRedraw(m);
  EXPECT_LE(page()->invalidRect.left, 2);    // old midpoint at 5
  EXPECT_GE(page()->invalidRect.right, 103);  // new midpoint at 100
}

TEST_F(RecomputeTest, TouchedObjectsRedrawOnlyOrRecomputeAndHandTheirAreaBack) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(100, 0);
  SketchObject* m = Construct(kCodeMidpoint, {Construct(kCodeSegment, {a, b})});
  SetPointValue(b, 100, 100, 1, nullptr, 0);
  RecomputeObject(FirstParent(m), nullptr, false);
  int32_t counterA = a->changeCounter, counterM = m->changeCounter;
  ChangeListEntry entries[] = {{a, kChangeRedraw, 0}, {m, kChangeRecompute, 0}, {nullptr, 0, 0}};
  EmptyRect(&page()->invalidRect);
  Rect16 out = {500, 500, 510, 510};
  RecomputeTouchedObjects(entries, &out, false);
  EXPECT_EQ(a->changeCounter, counterA);  // redraw only
  EXPECT_EQ(m->changeCounter, counterM + 1);
  EXPECT_DOUBLE_EQ(PositionOf(m).y, 50);
  EXPECT_EQ(page()->invalidRect.right, 510);  // the incoming value went to the invalid rectangle
  EXPECT_EQ(out.left, -3);                     // out now holds what was touched
  EXPECT_EQ(out.bottom, 54);
}

ResultCode SixteenByteGeometry(TransferContext* context) {
  return TransferField(context, nullptr, kKindDataOffset, 16, 16, nullptr);
}

TEST_F(RecomputeTest, KindDataSizeIsWhatTheGeometryStreamMeasures) {
  SketchObject* p = FreePoint(0, 0);
  EXPECT_EQ(KindDataSize(p), 0);  // no stream entry
  MutableObjectKind(kKindPoint)->streamGeometry = SixteenByteGeometry;
  EXPECT_EQ(KindDataSize(p), 16);
}

int AskingTest(SketchObject* object) { return object->type == 37; }

TEST_F(RecomputeTest, IntersectionsFollowTheKindsRule) {
  SketchObject* p = FreePoint(0, 0);
  SketchObject* s = Construct(kCodeSegment, {p, FreePoint(1, 1)});
  EXPECT_FALSE(CanIntersect(p));
  EXPECT_TRUE(CanIntersect(s));
  MutableObjectKind(kKindLocus)->intersectionRule = kIntersectAsk;
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindLocus, kLineNormal, 37, 0};
  int32_t status = -1;
  SketchObject* locus = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
  EXPECT_FALSE(CanIntersect(locus));  // no test registered
  MutableObjectKind(kKindLocus)->intersectionTest = AskingTest;
  EXPECT_TRUE(CanIntersect(locus));
}

TEST_F(RecomputeTest, DisplayDependentsDecideWhetherAHiddenObjectIsSeen) {
  SketchObject* p = FreePoint(0, 0);
  EXPECT_FALSE(IsHiddenFromDisplay(p));
  p->hidden = kHiddenByUser;
  EXPECT_TRUE(IsHiddenFromDisplay(p));
  // A table (a display construction) shows p; when hidden, its own shown table does.
  SketchObject* table = Construct(kCodeTable, {p});
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(IsHiddenFromDisplay(p));
  table->hidden = kHiddenByUser;
  EXPECT_TRUE(IsHiddenFromDisplay(p));
  Construct(kCodeTable, {table});
  EXPECT_FALSE(IsHiddenFromDisplay(p));
  g_samplingDepth = 2;
  EXPECT_TRUE(IsHiddenFromDisplay(p));
  g_samplingDepth = 1;
  p->hidden = kShown;
  EXPECT_FALSE(IsHiddenFromDisplay(p));  // shown through its tables
  g_samplingDepth = 0;
}

TEST_F(RecomputeTest, TheDisplayWalkLooksAtEachObjectOnce) {
  // 40 levels of hidden tables, each on both tables of the level before:
  // 2^40 paths, 80 objects.
  SketchObject* p = FreePoint(0, 0);
  p->hidden = kHiddenByUser;
  SketchObject* left = p;
  SketchObject* right = p;
  for (int level = 0; level < 40; ++level) {
    SketchObject* l = Construct(kCodeTable, {left, right});
    SketchObject* r = Construct(kCodeIteratedTable, {left, right});
    ASSERT_TRUE(l && r);
    l->hidden = r->hidden = kHiddenByUser;
    left = l;
    right = r;
  }
  EXPECT_FALSE(HasShownDisplayDependent(p));
  right->hidden = kShown;
  EXPECT_TRUE(HasShownDisplayDependent(p));
}

}  // namespace
