// Dependency walks: dependents in construction order from one or several
// starts, ancestors and descendants in the order a recursive walk takes,
// chains far longer than a stack could recurse, and visit stamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/page_order.h"
#include "core/model/sketch.h"
#include "tests/support/page_fixture.h"

namespace {

class DependencyWalksTest : public PageFixture {};

TEST_F(DependencyWalksTest, APointsDependentsFollowItInConstructionOrder) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* other = FreePoint(5, 5);
  SketchObject* s = Construct(kCodeSegment, {a, b});
  SketchObject* m = Construct(kCodeMidpoint, {s});
  Construct(kCodeSegment, {other, b});
  SketchObject* head = a;
  head->scratchLink = nullptr;
  EXPECT_EQ(CollectDependents(&head, false), 3u);
  EXPECT_EQ(ChainOf(head), (std::vector<SketchObject*>{a, s, m}));
}

TEST_F(DependencyWalksTest, SeveralStartsGiveOneChainInConstructionOrder) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* c = FreePoint(3, 3);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* cb = Construct(kCodeSegment, {c, b});
  SketchObject* ac = Construct(kCodeSegment, {a, c});
  SketchObject* m = Construct(kCodeMidpoint, {cb});
  // Starts B then A (A earlier in the order).
  b->scratchLink = a;
  a->scratchLink = nullptr;
  SketchObject* head = b;
  EXPECT_EQ(CollectDependents(&head, false), 5u);
  EXPECT_EQ(ChainOf(head), (std::vector<SketchObject*>{a, b, cb, ac, m}));
}

TEST_F(DependencyWalksTest, AnObjectOutsideTheOrderHasNoDependents) {
  SketchObject* a = FreePoint(0, 0);
  Construct(kCodeSegment, {a, FreePoint(1, 1)});
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindPoint, 0, 4, 0};
  int32_t status = -1;
  SketchObject* loose = CreateObject(&spec, nullptr, 0, 0, nullptr, false, false, &status, false);
  ASSERT_FALSE(InOrder(loose));
  SketchObject* head = loose;
  EXPECT_EQ(CollectDependents(&head, true), 1u);
  EXPECT_EQ(head, loose);
  EXPECT_EQ(loose->scratchLink, nullptr);
  // Among several starts it is left out.
  loose->scratchLink = a;
  a->scratchLink = nullptr;
  head = loose;
  EXPECT_EQ(CollectDependents(&head, false), 2u);
  EXPECT_EQ(head, a);
  DeleteObject(loose, false, true);
}

// Many dependents reached out of their order (a late child of the start
// comes before an early one's many children) still come in construction
// order, whether few or many are collected.
TEST_F(DependencyWalksTest, ManyDependentsReachedOutOfOrderComeInConstructionOrder) {
  for (int fan : {3, 300}) {
    std::vector<SketchObject*> through;
    for (int i = 0; i < fan; ++i) through.push_back(FreePoint(i, 5));
    SketchObject* a = FreePoint(0, 0);
    SketchObject* b = FreePoint(10, 0);
    SketchObject* early = Construct(kCodeSegment, {a, b});
    std::vector<SketchObject*> expected{a, early};
    for (int i = 0; i < fan; ++i) expected.push_back(Construct(kCodeParallel, {early, through[static_cast<size_t>(i)]}));
    SketchObject* late = Construct(kCodeSegment, {a, through[0]});
    expected.push_back(late);
    SketchObject* head = a;
    EXPECT_EQ(CollectDependents(&head, true), static_cast<uint32_t>(fan + 3));
    EXPECT_EQ(ChainOf(head), expected) << fan;
  }
}

// What the collected chain must be, by its definition: the starts in the
// order and every object of the order after them with a parent already in.
std::vector<SketchObject*> DependentsByScan(Sketch* page, const std::vector<SketchObject*>& starts) {
  std::vector<SketchObject*> in;
  auto member = [&](const SketchObject* o) { return std::find(in.begin(), in.end(), o) != in.end(); };
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    bool take = std::find(starts.begin(), starts.end(), o) != starts.end();
    for (uint32_t item : ListSpan(o->parents)) take = take || member(ObjectFromHandle(item));
    if (take) in.push_back(o);
  }
  return in;
}

// Random pages of a thousand and more objects (segments between earlier
// points, their midpoints, which later segments take): the chain collected
// from one start or from several, large enough to be sorted by its stamps'
// bytes and fetched ahead, is the one the definition gives.
TEST_F(DependencyWalksTest, LargeRandomPagesCollectWhatTheDefinitionGives) {
  std::mt19937 random(42);
  std::vector<SketchObject*> points;
  for (int i = 0; i < 40; ++i) points.push_back(FreePoint(i, i % 7));
  for (int i = 0; i < 700; ++i) {
    // Early points are taken far more often, so that a start has a large fan.
    auto pick = [&] {
      size_t bound = std::uniform_int_distribution<size_t>(1, points.size())(random);
      return points[std::uniform_int_distribution<size_t>(0, bound - 1)(random)];
    };
    SketchObject* a = pick();
    SketchObject* b = pick();
    if (a == b) continue;
    SketchObject* s = Construct(kCodeSegment, {a, b});
    if (i % 3 != 2) points.push_back(Construct(kCodeMidpoint, {s}));
  }
  for (int trial = 0; trial < 12; ++trial) {
    std::vector<SketchObject*> starts;
    const int count = trial % 3 + 1;
    for (int i = 0; i < count; ++i) {
      starts.push_back(points[std::uniform_int_distribution<size_t>(0, trial < 6 ? 5 : points.size() - 1)(random)]);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (size_t i = 0; i < starts.size(); ++i) starts[i]->scratchLink = i + 1 < starts.size() ? starts[i + 1] : nullptr;
    SketchObject* head = starts[0];
    const std::vector<SketchObject*> expected = DependentsByScan(page(), starts);
    EXPECT_EQ(CollectDependents(&head, starts.size() == 1), static_cast<uint32_t>(expected.size())) << trial;
    EXPECT_EQ(ChainOf(head), expected) << trial;
  }
  ExpectConsistent();
}

TEST_F(DependencyWalksTest, InsertionsInTheMiddleKeepTheChainsInOrder) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(1, 0);
  SketchObject* s = Construct(kCodeSegment, {a, b});
  // Independent points put at the start and after a.
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindPoint, 0, 4, 0};
  int32_t status = -1;
  SketchObject* first = CreateObject(&spec, nullptr, 0, 0, nullptr, false, false, &status, false);
  SketchObject* second = CreateObject(&spec, nullptr, 0, 0, nullptr, false, false, &status, false);
  InsertInOrder(first, nullptr);
  InsertInOrder(second, a);
  for (int i = 0; i < 40; ++i) {  // enough to use up the gaps between stamps
    SketchObject* more = CreateObject(&spec, nullptr, 0, 0, nullptr, false, false, &status, false);
    InsertInOrder(more, a);
  }
  SketchObject* fs = Construct(kCodeSegment, {first, b});
  SketchObject* head = first;
  head->scratchLink = b;
  b->scratchLink = nullptr;
  EXPECT_EQ(CollectDependents(&head, false), 4u);
  EXPECT_EQ(ChainOf(head), (std::vector<SketchObject*>{first, b, s, fs}));
  ExpectConsistent();
}

// Random pages of segments, midpoints and parallels, with free points put
// into the middle of the order now and then (so that creation order and
// construction order part): the dependents of every object alone and of
// pairs of starts given in either order come as the plain scan of the
// order finds them, whether the walk reached them in order or not.
TEST_F(DependencyWalksTest, RandomPagesCollectWhatTheScanOfTheOrderFinds) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 random(seed);
    std::vector<SketchObject*> points{FreePoint(0, 0), FreePoint(10, 0)}, lines, all = points;
    for (int step = 0; step < 120; ++step) {
      auto pick = [&](const std::vector<SketchObject*>& from) { return from[random() % from.size()]; };
      SketchObject* made = nullptr;
      switch (random() % 5) {
        case 0: {
          CreationSpec spec{kCodeIndependent, 0, kShown, kKindPoint, 0, 4, 0};
          int32_t status = -1;
          made = CreateObject(&spec, nullptr, 0, 0, nullptr, false, false, &status, false);
          InsertInOrder(made, pick(all));
          points.push_back(made);
          break;
        }
        case 1:
        case 2: {
          SketchObject* a = pick(points);
          SketchObject* b = pick(points);
          if (a == b) continue;
          made = Construct(kCodeSegment, {a, b});
          lines.push_back(made);
          break;
        }
        case 3:
          if (lines.empty()) continue;
          made = Construct(kCodeMidpoint, {pick(lines)});
          points.push_back(made);
          break;
        default:
          if (lines.empty()) continue;
          made = Construct(kCodeParallel, {pick(lines), pick(points)});
          lines.push_back(made);
          break;
      }
      all.push_back(made);
    }
    for (size_t i = 0; i < all.size(); ++i) {
      SketchObject* head = all[i];
      head->scratchLink = nullptr;
      std::vector<SketchObject*> expected = DependentsByScan(page(), {all[i]});
      EXPECT_EQ(CollectDependents(&head, true), expected.size());
      EXPECT_EQ(ChainOf(head), expected) << "seed " << seed << ", start " << i;
      SketchObject* other = all[(i * 7 + 3) % all.size()];
      if (other == all[i]) continue;
      for (bool laterFirst : {false, true}) {
        head = laterFirst ? other : all[i];
        head->scratchLink = laterFirst ? all[i] : other;
        head->scratchLink->scratchLink = nullptr;
        expected = DependentsByScan(page(), {all[i], other});
        EXPECT_EQ(CollectDependents(&head, false), expected.size());
        EXPECT_EQ(ChainOf(head), expected) << "seed " << seed << ", starts " << i << " and " << (i * 7 + 3) % all.size();
      }
    }
    ExpectConsistent();
  }
}

TEST_F(DependencyWalksTest, WalksGoDepthFirstInListOrderAndTheCallbackDecides) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* ab = Construct(kCodeSegment, {a, b});
  SketchObject* m = Construct(kCodeMidpoint, {ab});
  SketchObject* mb = Construct(kCodeSegment, {m, b});
  static std::vector<SketchObject*> visited;
  visited.clear();
  auto record = [](SketchObject* o, intptr_t stamp) -> int32_t {
    visited.push_back(o);
    return StampVisit(o, static_cast<int32_t>(stamp)) ? 1 : 0;
  };
  EXPECT_TRUE(WalkAncestors(true, mb, record, NextVisitStamp()));
  EXPECT_EQ(visited, (std::vector<SketchObject*>{mb, m, ab, a, b, b}));  // b met twice, walked once
  visited.clear();
  EXPECT_TRUE(WalkDescendants(false, b, record, NextVisitStamp()));
  EXPECT_EQ(visited, (std::vector<SketchObject*>{ab, m, mb, mb}));
}

TEST_F(DependencyWalksTest, ChainsLongerThanAnyStackAreWalked) {
  constexpr int kLength = 100000;
  std::vector<SketchObject*> chain{FreePoint(0, 0)};
  for (int i = 1; i < kLength; ++i) chain.push_back(Construct(kCodeMidpoint, {chain.back()}));
  // (A midpoint of a point is not a construction the kinds allow; it makes a
  // long chain cheaply. Its compute sees no segment and leaves it be.)
  static int count;
  count = 0;
  auto counter = [](SketchObject* o, intptr_t) -> int32_t { return ++count > 0; };
  EXPECT_TRUE(WalkDescendants(true, chain.front(), counter, 0));
  EXPECT_EQ(count, kLength);
  count = 0;
  EXPECT_TRUE(WalkAncestors(true, chain.back(), counter, 0));
  EXPECT_EQ(count, kLength);
  SketchObject* head = chain.front();
  EXPECT_EQ(CollectDependents(&head, true), static_cast<uint32_t>(kLength));
}

TEST_F(DependencyWalksTest, NestedWalksAreCaught) {
  SketchObject* a = FreePoint(0, 0);
  Construct(kCodeSegment, {a, FreePoint(1, 1)});
  auto nesting = [](SketchObject* o, intptr_t) -> int32_t {
    WalkAncestors(true, o, [](SketchObject*, intptr_t) -> int32_t { return 0; }, 0);
    return 0;
  };
#ifdef NDEBUG
  EXPECT_TRUE(WalkDescendants(false, a, nesting, 0));
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(WalkDescendants(false, a, nesting, 0), "nested");
#endif
  EXPECT_EQ(WalkDepth(), 0);
}

TEST_F(DependencyWalksTest, StampsAreNeverMistakenForOldOnesAfterTheCounterWraps) {
  SketchObject* a = FreePoint(0, 0);
  EXPECT_TRUE(StampVisit(a, 7));
  EXPECT_FALSE(StampVisit(a, 7));
  page()->visitStamp = INT32_MAX;
  a->visitStamp = 1;
  EXPECT_EQ(NextVisitStamp(), 1);
  EXPECT_EQ(a->visitStamp, 0);  // reset with the wrap
}

TEST_F(DependencyWalksTest, ReversingAChain) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(1, 0);
  SketchObject* c = FreePoint(2, 0);
  a->scratchLink = b;
  b->scratchLink = c;
  c->scratchLink = nullptr;
  SketchObject* head = a;
  ReverseScratchList(&head);
  EXPECT_EQ(ChainOf(head), (std::vector<SketchObject*>{c, b, a}));
  SketchObject* none = nullptr;
  ReverseScratchList(&none);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
