#include "core/base/list_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/sketch.h"

namespace {

// A fresh pool of 1024 words made current for each test.
class ListPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NewListPool(&pool_, kDefaultPoolWords));
    previous_ = SetCurrentListPool(pool_);
  }
  void TearDown() override {
    ClearAllocFaultPlan();
    EXPECT_EQ(ListPoolFault(CurrentListPool()), nullptr);
    FreeCurrentListPool();
    SetCurrentListPool(previous_);
  }

  static std::vector<uint32_t> Items(HandleList h) {
    auto s = ListSpan(h);
    return {s.begin(), s.end()};
  }
  static HandleList Make(std::initializer_list<uint32_t> items) {
    HandleList h = 0;
    for (uint32_t i : items) EXPECT_TRUE(ListAppend(&h, i));
    return h;
  }
  // Free blocks as {offset, body} in list order.
  static std::vector<std::pair<uint32_t, uint32_t>> FreeBlocks() {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t f = CurrentListPool()[0]; f != 0; f = CurrentListPool()[f / 4]) {
      out.push_back({f, CurrentListPool()[f / 4 + 1]});
    }
    return out;
  }

  // The lowest free block whose body holds b words, found by walking the
  // whole free list: what the pool's first fit must choose.
  static uint32_t FirstFitByWalk(uint32_t b) {
    const ListPool* p = CurrentListPool();
    uint32_t f = p[0];
    while (f != 0 && p[f / 4 + 1] < b) f = p[f / 4];
    return f;
  }
  // Takes every free block whole, so that the next allocation must grow the pool.
  static void FillEveryFreeBlock() {
    for (auto [offset, body] : FreeBlocks()) {
      HandleList filler;
      ASSERT_TRUE(ListAlloc(body, body, &filler));
    }
    ASSERT_TRUE(FreeBlocks().empty());
  }
  static std::vector<uint32_t> PoolWords() {
    const ListPool* p = CurrentListPool();
    return {p, p + p[1] / 4};
  }

  ListPool* pool_ = nullptr;
  ListPool* previous_ = nullptr;
};

TEST_F(ListPoolTest, NewPoolLayout) {
  EXPECT_EQ(pool_[0], 8u);
  EXPECT_EQ(pool_[1], 4104u);
  EXPECT_EQ(pool_[2], 0u);
  EXPECT_EQ(pool_[3], 1023u);
  ListPool* small;
  ASSERT_TRUE(NewListPool(&small, 3));  // below 4 means 1024
  EXPECT_EQ(small[1], 4104u);
  EXPECT_EQ(ListPoolFault(small), nullptr);
  FreeListPool(small);
}

TEST_F(ListPoolTest, AppendGrowsCapacityByDoublingThenBy32) {
  HandleList h = 0;
  std::vector<std::pair<uint32_t, uint32_t>> growth;  // {append number, new capacity}
  uint32_t last = 0;
  for (uint32_t i = 1; i <= 130; ++i) {
    ASSERT_TRUE(ListAppend(&h, i * 7));
    uint32_t cap;
    ListCount(h, &cap);
    if (cap != last) growth.push_back({i, cap});
    last = cap;
  }
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {1, 2}, {3, 4}, {5, 8}, {9, 16}, {17, 32}, {33, 64}, {65, 96}, {97, 128}, {129, 160}};
  EXPECT_EQ(growth, expected);
  for (uint16_t i = 0; i < 130; ++i) ASSERT_EQ(ListItemAt(h, i), (i + 1u) * 7);
}

TEST_F(ListPoolTest, SplitOnlyWhenThreeWordsRemain) {
  // Carve the pool so that the first free block has a chosen body.
  for (uint32_t body : {4u, 5u}) {
    FreeCurrentListPool();
    ASSERT_TRUE(NewListPool(&pool_, kDefaultPoolWords));
    SetCurrentListPool(pool_);
    HandleList a, b;
    ASSERT_TRUE(ListAlloc(body, 0, &a));  // a block of 1 + body words
    ASSERT_TRUE(ListAlloc(2, 0, &b));     // keeps a apart from the tail
    ListFree(&a);
    HandleList c;
    ASSERT_TRUE(ListAlloc(2, 0, &c));
    EXPECT_EQ(c, 8u);
    uint32_t cap;
    ListCount(c, &cap);
    if (body == 4) {
      EXPECT_EQ(cap, 4u);  // the remainder would be 1 word: whole block
    } else {
      EXPECT_EQ(cap, 2u);
      EXPECT_EQ(FreeBlocks().front(), (std::pair<uint32_t, uint32_t>{8 + 12, 2}));
    }
  }
}

TEST_F(ListPoolTest, FreeingAdjacentListsInAnyOrderMergesThem) {
  std::array<int, 3> order = {0, 1, 2};
  do {
    FreeCurrentListPool();
    ASSERT_TRUE(NewListPool(&pool_, kDefaultPoolWords));
    SetCurrentListPool(pool_);
    HandleList lists[3];
    for (auto& l : lists) ASSERT_TRUE(ListAlloc(10, 0, &l));
    for (int i : order) ListFree(&lists[i]);
    auto blocks = FreeBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], (std::pair<uint32_t, uint32_t>{8, 1023}));
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ListPoolTest, ItemAccessAtTheEdges) {
  HandleList h = Make({5, 6});
  EXPECT_EQ(ListItemAt(h, 1), 6u);
  EXPECT_EQ(ListItemAt(h, 2), 0u);  // index equal to the count
  EXPECT_EQ(ListItemAt(0, 0), 0u);
  EXPECT_EQ(ListItems(0), nullptr);  // never the pool header
  uint32_t n = 9;
  EXPECT_EQ(ListItemsAndCount(0, &n), nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(ListCount(0), 0u);
  EXPECT_EQ(ListIndexOf(h, 6), 1);
  EXPECT_EQ(ListIndexOf(h, 7), -1);
}

TEST_F(ListPoolTest, RemoveKeepsOrderOrSwapsInTheLast) {
  HandleList h = Make({1, 2, 3, 4});
  ListRemove(h, 2, true);
  EXPECT_EQ(Items(h), (std::vector<uint32_t>{1, 3, 4}));
  ListRemove(h, 1, false);
  EXPECT_EQ(Items(h), (std::vector<uint32_t>{4, 3}));
  ListRemove(h, 99, true);
  EXPECT_EQ(Items(h), (std::vector<uint32_t>{4, 3}));
}

TEST_F(ListPoolTest, ListsEqualTable) {
  enum : uint32_t { A = 11, B = 12, C = 13 };
  struct Case {
    std::vector<uint32_t> a, b;
    bool reverse, equal, reversed;
  };
  const Case cases[] = {
      {{A, B, C}, {C, B, A}, true, true, true},
      {{A, B, C}, {C, B, A}, false, false, false},
      {{A, B}, {B, B}, true, false, false},
      {{A, B}, {A, B}, true, true, false},
      {{}, {}, true, true, false},
      {{A}, {A, B}, true, false, false},
      {{A, B, A}, {A, B, A}, true, true, false},
  };
  for (const Case& c : cases) {
    HandleList a = 0, b = 0;
    for (uint32_t i : c.a) ListAppend(&a, i);
    for (uint32_t i : c.b) ListAppend(&b, i);
    bool reversed = true;
    EXPECT_EQ(ListsEqual(a, b, c.reverse, &reversed), c.equal);
    EXPECT_EQ(reversed, c.reversed);
    ListFree(&a);
    ListFree(&b);
  }
}

TEST_F(ListPoolTest, CopyUniqueAndDistinctCyclicTables) {
  enum : uint32_t { A = 1, B = 2, C = 3 };
  struct Copy {
    std::vector<uint32_t> in;
    int mode;
    std::vector<uint32_t> out;
  };
  const Copy copies[] = {
      {{A, B, A, C}, 0, {A, B, C}},
      {{A, B, A, C}, 1, {A, B, A, C}},
      {{A, B, B, A}, 1, {A, B}},
      {{A, A}, 1, {A}},
  };
  for (const Copy& c : copies) {
    HandleList src = 0;
    for (uint32_t i : c.in) ListAppend(&src, i);
    uint32_t n = 0;
    HandleList dst = ListCopyUnique(src, c.mode, &n);
    EXPECT_EQ(Items(dst), c.out);
    EXPECT_EQ(n, c.out.size());
    ListFree(&src);
    ListFree(&dst);
  }
  uint32_t n = 5;
  EXPECT_EQ(ListCopyUnique(0, 0, &n), 0u);
  EXPECT_EQ(n, 0u);

  struct Cyclic {
    std::vector<uint32_t> in;
    uint32_t distinct;
  };
  const Cyclic cyclic[] = {{{A, A, B}, 2}, {{A, B, A}, 2}, {{A, A}, 1}, {{A}, 1}, {{}, 0}, {{A, B, C}, 3}};
  for (const Cyclic& c : cyclic) {
    HandleList h = 0;
    for (uint32_t i : c.in) ListAppend(&h, i);
    EXPECT_EQ(ListCountDistinctCyclic(h), c.distinct);
    ListFree(&h);
  }
}

TEST_F(ListPoolTest, ListsSurviveThePoolGrowing) {
  HandleList first = Make({100, 200, 300});
  std::vector<HandleList> more(10);
  for (auto& h : more) ASSERT_TRUE(ListAlloc(300, 300, &h));  // 10 x 1204 bytes > 4104
  EXPECT_GT(CurrentListPool()[1], 4104u);
  EXPECT_EQ(Items(first), (std::vector<uint32_t>{100, 200, 300}));
}

TEST_F(ListPoolTest, PageSwitchWritesTheMovedPoolBack) {
  Sketch p{}, q{};
  p.listPool = pool_;
  ASSERT_TRUE(NewListPool(&q.listPool, kDefaultPoolWords));
  g_currentListPool = nullptr;
  SetCurrentPage(&p);
  HandleList h = Make({42, 43});
  for (int i = 0; i < 10; ++i) {
    HandleList filler;
    ASSERT_TRUE(ListAlloc(300, 0, &filler));
  }
  SetCurrentPage(&q);
  SetCurrentPage(&p);
  EXPECT_EQ(Items(h), (std::vector<uint32_t>{42, 43}));
  SetCurrentPage(&p);  // making the current page current again keeps the moved pool
  EXPECT_EQ(Items(h), (std::vector<uint32_t>{42, 43}));
  SetCurrentPage(&q);
  FreeCurrentListPool();
  q.listPool = nullptr;
  SetCurrentPage(&p);
  g_currentPage = nullptr;
  pool_ = CurrentListPool();
}

TEST_F(ListPoolTest, CapacityNeverPassesSixteenBits) {
  HandleList h;
  EXPECT_FALSE(ListAlloc(65536, 0, &h));
  EXPECT_EQ(h, 0u);
  ASSERT_TRUE(ListAlloc(65535, 65535, &h));
  EXPECT_FALSE(ListAppend(&h, 1));  // full at the largest capacity
  EXPECT_EQ(ListCount(h), 65535u);
  HandleList g;
  ASSERT_TRUE(ListAlloc(65504, 65504, &g));
  EXPECT_TRUE(ListAppend(&g, 7));  // 65504 + 32 would wrap: capped at 65535
  uint32_t cap;
  ListCount(g, &cap);
  EXPECT_EQ(cap, 65535u);
  EXPECT_EQ(ListItemAt(g, 65504), 7u);
}

TEST_F(ListPoolTest, SetCountRefusesMoreThanTheCapacity) {
  HandleList h;
  ASSERT_TRUE(ListAlloc(10, 0, &h));
  EXPECT_TRUE(ListSetCount(h, 10));
  EXPECT_FALSE(ListSetCount(h, 11));
  EXPECT_EQ(ListCount(h), 10u);
}

TEST_F(ListPoolTest, CompactionTrimsSpareCapacityOnly) {
  HandleList big = Make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});  // capacity 32
  HandleList tight = Make({1, 2});                                                    // capacity 2
  CompactListPool(kCompactMargin);
  uint32_t cap;
  ListCount(big, &cap);
  EXPECT_EQ(cap, 21u);
  ListCount(tight, &cap);
  EXPECT_EQ(cap, 2u);
  EXPECT_EQ(ListItemAt(big, 16), 17u);
  // The trimmed tail went back to the free list, starting right after the list.
  auto blocks = FreeBlocks();
  EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [&](auto b) { return b.first == big + 4 * 22; }));
}

TEST_F(ListPoolTest, FailedAppendLeavesTheListAsItWas) {
  HandleList h = Make({1, 2});
  FillEveryFreeBlock();
  ScopedAllocFaults faults({.exhausted = true});
  HandleList before = h;
  EXPECT_FALSE(ListAppend(&h, 3));
  EXPECT_EQ(h, before);
  EXPECT_EQ(Items(h), (std::vector<uint32_t>{1, 2}));
  HandleList none;
  EXPECT_FALSE(ListAlloc(2000, 0, &none));
  EXPECT_EQ(none, 0u);
  FreeMemoryReserve();
}

TEST_F(ListPoolTest, LargePoolsGrowByAQuarter) {
  HandleList h;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(ListAlloc(1000, 1000, &h));
  uint32_t size = CurrentListPool()[1];
  ASSERT_GE(size, kPoolGeometricFrom);
  ASSERT_TRUE(GrowListPool());
  uint32_t step = CurrentListPool()[1] - size;
  EXPECT_GE(step, size / 4);
  EXPECT_EQ(step % kPoolGrowBytes, 0u);
}

// Many lists of mixed sizes, freed and made again at random across a pool of
// thousands of index chunks: every allocation the free list can serve takes
// exactly the block a walk of the list would take.
TEST_F(ListPoolTest, FragmentedPoolTakesTheFirstFitBlock) {
  std::mt19937 random(20240611);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  std::vector<HandleList> lists(4000, 0);
  for (auto& h : lists) ASSERT_TRUE(ListAlloc(2 + below(40), 0, &h));
  for (auto& h : lists) {
    if (below(2) == 0) ListFree(&h);
  }
  ASSERT_EQ(ListPoolFault(CurrentListPool()), nullptr);
  int served = 0;
  for (int step = 0; step < 6000; ++step) {
    HandleList& h = lists[below(static_cast<uint32_t>(lists.size()))];
    if (h != 0) {
      ListFree(&h);
    } else {
      uint32_t b = below(10) == 0 ? 2 + below(3000) : 2 + below(60);
      uint32_t expected = FirstFitByWalk(b);
      ASSERT_TRUE(ListAlloc(b, 0, &h));
      if (expected != 0) {
        ASSERT_EQ(h, expected) << "request " << b << " at step " << step;
        ++served;
      }
    }
    if (step % 500 == 0) {
      ASSERT_EQ(ListPoolFault(CurrentListPool()), nullptr) << "step " << step;
    }
  }
  EXPECT_GT(served, 2000);
}

// Runs of allocations with no free between them (the pattern the fit hint
// serves: requests at or above the last one's size, from a block after holes
// too small for them) take the block a walk of the free list would choose,
// also when a smaller request, a growth or a compaction comes between.
TEST_F(ListPoolTest, RunsOfAllocationsTakeTheFirstFitBlock) {
  std::mt19937 random(20261219);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  std::vector<HandleList> lists;
  for (int round = 0; round < 40; ++round) {
    // Holes of many sizes below the pool's end.
    for (auto& h : lists) {
      if (h != 0 && below(3) == 0) ListFree(&h);
    }
    uint32_t size = 2 + below(30);
    for (int k = 0; k < 300; ++k) {
      switch (below(8)) {
        case 0: size = 2 + below(50); break;     // any size: above or below the hint's bound
        case 1: size += below(4); break;         // growing requests
        case 2: CompactListPool(kCompactMargin); break;
        default: break;                          // the same size again
      }
      uint32_t expected = FirstFitByWalk(size);
      HandleList h = 0;
      ASSERT_TRUE(ListAlloc(size, below(2) == 0 ? size : 0, &h));
      if (expected != 0) {
        ASSERT_EQ(h, expected) << "round " << round << ", request " << size;
      }
      lists.push_back(h);
      if (k % 50 == 0) {
        ASSERT_EQ(ListPoolFault(CurrentListPool()), nullptr) << "round " << round << ", step " << k;
      }
    }
  }
}

// Freeing every list, whatever the order, merges the whole pool back into one
// block: each freed block finds its neighbours, also across index chunks.
TEST_F(ListPoolTest, FreeingEveryListInAnyOrderLeavesOneBlock) {
  enum Order { kAscending, kDescending, kOddsThenEvens, kShuffled };
  for (Order order : {kAscending, kDescending, kOddsThenEvens, kShuffled}) {
    FreeCurrentListPool();
    ASSERT_TRUE(NewListPool(&pool_, kDefaultPoolWords));
    SetCurrentListPool(pool_);
    std::vector<HandleList> lists(3000);
    for (size_t i = 0; i < lists.size(); ++i) ASSERT_TRUE(ListAlloc(2 + i % 37, 1, &lists[i]));
    std::vector<size_t> at(lists.size());
    for (size_t i = 0; i < at.size(); ++i) at[i] = i;
    if (order == kDescending) std::reverse(at.begin(), at.end());
    if (order == kOddsThenEvens) std::stable_partition(at.begin(), at.end(), [](size_t i) { return i % 2 == 1; });
    if (order == kShuffled) std::shuffle(at.begin(), at.end(), std::mt19937(7));
    for (size_t k = 0; k < at.size(); ++k) {
      ListFree(&lists[at[k]]);
      if (k % 211 == 0) {
        ASSERT_EQ(ListPoolFault(CurrentListPool()), nullptr) << "order " << order << ", free " << k;
      }
    }
    auto blocks = FreeBlocks();
    ASSERT_EQ(blocks.size(), 1u) << "order " << order;
    EXPECT_EQ(blocks[0], (std::pair<uint32_t, uint32_t>{8, CurrentListPool()[1] / 4 - 3}));
    EXPECT_EQ(ListPoolFault(CurrentListPool()), nullptr);
  }
}

// The free block before a freed list may lie in the chunk just before it or
// thousands of chunks away, below the first or last chunk of a word of the
// index's occupancy bits at any level: the freed block is linked after it,
// or merged with it when they touch.
TEST_F(ListPoolTest, FreedListFindsTheFreeBlockBeforeItAtAnyDistance) {
  struct Case {
    uint32_t first;     // the list freed first (each list spans one chunk)
    uint32_t distance;  // how many lists on the second one lies
  };
  const Case cases[] = {
      {0, 1},  {0, 2},    {0, 31},   {0, 32},   {0, 33},    {31, 1},     {31, 2},
      {31, 33}, {32, 992}, {5, 1023}, {0, 1024}, {1, 1024}, {3, 1025}, {1000, 2100},
  };
  for (const Case& c : cases) {
    FreeCurrentListPool();
    ASSERT_TRUE(NewListPool(&pool_, kDefaultPoolWords));
    SetCurrentListPool(pool_);
    std::vector<HandleList> lists(c.first + c.distance + 2);
    for (auto& h : lists) ASSERT_TRUE(ListAlloc(31, 31, &h));
    const uint32_t before = lists[c.first], after = lists[c.first + c.distance];
    uint32_t beforeBody = 0, afterBody = 0;
    ListCount(before, &beforeBody);
    ListCount(after, &afterBody);
    ListFree(&lists[c.first]);
    ListFree(&lists[c.first + c.distance]);
    auto blocks = FreeBlocks();
    ASSERT_GE(blocks.size(), 2u) << c.first << " + " << c.distance;
    if (c.distance == 1) {
      EXPECT_EQ(blocks[0], (std::pair<uint32_t, uint32_t>{before, beforeBody + 1 + afterBody}));
    } else {
      EXPECT_EQ(blocks[0], (std::pair<uint32_t, uint32_t>{before, beforeBody})) << c.first << " + " << c.distance;
      EXPECT_EQ(blocks[1], (std::pair<uint32_t, uint32_t>{after, afterBody})) << c.first << " + " << c.distance;
    }
    EXPECT_EQ(ListPoolFault(CurrentListPool()), nullptr) << c.first << " + " << c.distance;
  }
}

// Every way a list comes to have spare capacity leaves it to the next
// compaction, which trims it to its count + 4.
TEST_F(ListPoolTest, CompactionTrimsSpareCapacityHoweverItArose) {
  struct Case {
    const char* how;
    void (*make)(HandleList*);
    uint32_t count;
  };
  const Case cases[] = {
      {"made with room", [](HandleList* h) { ASSERT_TRUE(ListAlloc(40, 3, h)); }, 3},
      {"count lowered",
       [](HandleList* h) {
         ASSERT_TRUE(ListAlloc(40, 40, h));
         ASSERT_TRUE(ListSetCount(*h, 10));
       },
       10},
      {"items removed",
       [](HandleList* h) {
         for (uint32_t i = 1; i <= 32; ++i) ASSERT_TRUE(ListAppend(h, i));
         for (uint32_t i = 1; i <= 20; ++i) ListRemove(*h, i, true);
       },
       12},
      {"grown by appending",
       [](HandleList* h) {
         for (uint32_t i = 1; i <= 33; ++i) ASSERT_TRUE(ListAppend(h, i));
       },
       33},
  };
  for (const Case& c : cases) {
    CompactListPool(kCompactMargin);  // nothing left over from the case before
    HandleList h = 0;
    c.make(&h);
    CompactListPool(kCompactMargin);
    uint32_t capacity;
    EXPECT_EQ(ListCount(h, &capacity), c.count) << c.how;
    EXPECT_EQ(capacity, c.count + kCompactMargin) << c.how;
    EXPECT_EQ(ListPoolFault(CurrentListPool()), nullptr) << c.how;
    ListFree(&h);
  }
}

// The pool and its index grow in one request: when it is refused (here only
// because of the index's share), the allocation fails, and the pool, words
// and index, is exactly as it was and works again once memory is back.
TEST_F(ListPoolTest, RefusedIndexGrowthLeavesThePoolAsItWas) {
  HandleList kept = Make({1, 2});
  FillEveryFreeBlock();
  uint32_t bytes = CurrentListPool()[1];
  std::vector<uint32_t> before = PoolWords();
  const ListPool* where = CurrentListPool();
  {
    ScopedAllocFaults faults({.failAbove = size_t{bytes} + kPoolGrowBytes});  // the new words alone would fit
    HandleList h;
    EXPECT_FALSE(ListAlloc(2, 0, &h));
    EXPECT_EQ(h, 0u);
    EXPECT_FALSE(GrowListPool());
    EXPECT_FALSE(ListAppend(&kept, 3));
  }
  EXPECT_EQ(CurrentListPool(), where);
  EXPECT_EQ(PoolWords(), before);
  EXPECT_EQ(ListPoolFault(CurrentListPool()), nullptr);
  HandleList h;
  ASSERT_TRUE(ListAlloc(2, 0, &h));
  EXPECT_EQ(h, bytes);  // the first block of the new words
  EXPECT_TRUE(ListAppend(&kept, 3));
  EXPECT_EQ(Items(kept), (std::vector<uint32_t>{1, 2, 3}));
  FreeMemoryReserve();
}

TEST_F(ListPoolTest, RefusedNewPoolLeavesNothingBehind) {
  int64_t live = EngineLiveBlocks();
  ListPool* pool = pool_;
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(NewListPool(&pool, kDefaultPoolWords));
  }
  EXPECT_EQ(pool, nullptr);
  EXPECT_EQ(EngineLiveBlocks(), live);
  FreeMemoryReserve();
}

}  // namespace

namespace {

// The pool's words after a compaction by one walk over every block in offset
// order: what CompactListPool must leave, whichever lists it visits.
std::vector<uint32_t> CompactedByWalk(std::vector<uint32_t> w, uint32_t margin) {
  uint32_t offset = 8, nextFree = w[0], prevFree = 0;
  while (offset < w[1]) {
    if (offset == nextFree) {
      prevFree = offset;
      nextFree = w[offset / 4];
      offset += 4 * (1 + w[offset / 4 + 1]);
      continue;
    }
    uint32_t n = w[offset / 4] >> 16, k = w[offset / 4] & 0xFFFF;
    uint32_t t = std::max(2u, n + margin), following = offset + 4 * (1 + k);
    if (k >= t + 3) {
      w[offset / 4] = t | (n << 16);
      uint32_t tail = offset + 4 * (1 + t), body = k - t - 1, next = nextFree;
      if (next == following) {
        body += 1 + w[next / 4 + 1];
        next = w[next / 4];
      }
      w[tail / 4] = next;
      w[tail / 4 + 1] = body;
      (prevFree == 0 ? w[0] : w[prevFree / 4]) = tail;
      nextFree = tail;
      following = tail;
    }
    offset = following;
  }
  return w;
}

}  // namespace

// Compaction visits only the lists marked as having spare capacity when it
// can: after random runs of making, filling, emptying and freeing lists, and
// compactions of varying margins (below the last one's too), and with few or
// many lists to trim, the pool's words are those of a walk over every block.
TEST_F(ListPoolTest, CompactionLeavesThePoolAsAWalkOfEveryBlockWould) {
  std::mt19937 random(20261220);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const uint32_t margins[] = {kCompactMargin, kCompactMargin, kCompactMargin, 0, 1, 2, 6, 11};
  std::vector<HandleList> lists;
  for (int round = 0; round < 300; ++round) {
    // Few changes between compactions in most rounds, many in some.
    const int steps = below(4) == 0 ? 400 : 1 + static_cast<int>(below(12));
    for (int k = 0; k < steps; ++k) {
      HandleList* h = lists.empty() ? nullptr : &lists[below(static_cast<uint32_t>(lists.size()))];
      switch (below(6)) {
        case 0:
        case 1: {
          uint32_t capacity = 2 + below(45);
          HandleList fresh = 0;
          ASSERT_TRUE(ListAlloc(capacity, below(capacity + 1), &fresh));
          lists.push_back(fresh);
          break;
        }
        case 2:
          if (h) ListFree(h);
          break;
        case 3:
          if (h && *h) {
            ASSERT_TRUE(ListSetCount(*h, below(ListCount(*h) + 1)));
          }
          break;
        case 4:
          if (h && *h && ListCount(*h) > 0) ListRemove(*h, ListItemAt(*h, 0), below(2) == 0);
          break;
        default:
          if (h && *h) ListAppend(h, below(1000));
          break;
      }
    }
    std::erase(lists, HandleList{0});
    const uint32_t margin = margins[below(std::size(margins))];
    std::vector<uint32_t> expected = CompactedByWalk(PoolWords(), margin);
    CompactListPool(margin);
    ASSERT_EQ(PoolWords(), expected) << "round " << round << ", margin " << margin;
    ASSERT_EQ(ListPoolFault(CurrentListPool()), nullptr) << "round " << round;
  }
}

namespace {

// What a pool's words mean: its size, then each block in offset order, a
// free block as its offset and body, a list as its offset, header and items
// (the words past a list's count, and a free block's body, hold whatever the
// memory held before).
std::vector<uint32_t> Contents() {
  const ListPool* p = CurrentListPool();
  std::vector<uint32_t> out{p[1]};
  uint32_t offset = 8, nextFree = p[0];
  while (offset < p[1]) {
    const uint32_t* w = p + offset / 4;
    out.push_back(offset);
    if (offset == nextFree) {
      nextFree = w[0];
      out.push_back(w[1]);
      offset += 4 * (1 + w[1]);
      continue;
    }
    out.insert(out.end(), w, w + 1 + (w[0] >> 16));
    offset += 4 * (1 + (w[0] & 0xFFFF));
  }
  return out;
}

// The same random run of making, growing, freeing and compacting lists in a
// new pool made from the block kept from a larger closed pool, and in one
// made from the C heap: the pools' words are the same after every step, and
// the pool from the kept block grows without moving while the block holds it.
TEST_F(ListPoolTest, APoolInAKeptBlockHoldsTheWordsOfAFreshOne) {
  ListPool* fixture = SetCurrentListPool(nullptr);
  auto run = [](bool fromKept, std::vector<std::vector<uint32_t>>* words, int* moves) {
    ReleaseKeptListPool();
    if (fromKept) {
      ListPool* big = nullptr;
      ASSERT_TRUE(NewListPool(&big, 200000));
      FreeListPool(big);
    }
    ListPool* pool = nullptr;
    ASSERT_TRUE(NewListPool(&pool, kDefaultPoolWords));
    SetCurrentListPool(pool);
    std::mt19937 random(3110);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    std::vector<HandleList> lists;
    *moves = 0;
    for (int step = 0; step < 3000; ++step) {
      const ListPool* before = CurrentListPool();
      HandleList* h = lists.empty() ? nullptr : &lists[below(static_cast<uint32_t>(lists.size()))];
      switch (below(8)) {
        case 0:
          if (h) ListFree(h);
          break;
        case 1:
          if (below(50) == 0) CompactListPool(below(4));
          break;
        case 2:
        case 3: {
          HandleList fresh = 0;
          ASSERT_TRUE(ListAlloc(2 + below(200), 0, &fresh));
          lists.push_back(fresh);
          break;
        }
        default:
          if (h) {
            for (uint32_t k = below(40); k > 0; --k) ASSERT_TRUE(ListAppend(h, below(1000)));
          }
          break;
      }
      if (CurrentListPool() != before) ++*moves;
      ASSERT_EQ(ListPoolFault(CurrentListPool()), nullptr) << step;
      if (step % 100 == 99) words->push_back(Contents());
    }
    words->push_back(Contents());
    FreeCurrentListPool();
  };
  std::vector<std::vector<uint32_t>> fresh, kept;
  int freshMoves = 0, keptMoves = 0;
  run(false, &fresh, &freshMoves);
  run(true, &kept, &keptMoves);
  ReleaseKeptListPool();
  SetCurrentListPool(fixture);
  ASSERT_EQ(fresh.size(), kept.size());
  for (size_t i = 0; i < fresh.size(); ++i) ASSERT_EQ(fresh[i], kept[i]) << "after step " << i * 100 + 99;
  EXPECT_GT(fresh.back()[0], 100000u);  // the run grew the pool many times
  EXPECT_GT(freshMoves, 0);
  EXPECT_EQ(keptMoves, 0);
}

// A growth inside a kept block is refused by the plan as a resize of the C
// heap is: the pool stays as it was, and the reserve is given up first.
TEST_F(ListPoolTest, RefusedGrowthInsideAKeptBlockLeavesThePoolAsItWas) {
  ListPool* fixture = SetCurrentListPool(nullptr);
  ReleaseKeptListPool();
  ListPool* big = nullptr;
  ASSERT_TRUE(NewListPool(&big, 100000));
  FreeListPool(big);
  ListPool* pool = nullptr;
  ASSERT_TRUE(NewListPool(&pool, kDefaultPoolWords));
  SetCurrentListPool(pool);
  HandleList kept = Make({1, 2});
  FillEveryFreeBlock();
  std::vector<uint32_t> before = PoolWords();
  InstallMemoryReserve();
  {
    ScopedAllocFaults faults({.exhausted = true});
    HandleList h = 0;
    EXPECT_FALSE(ListAlloc(2, 0, &h));
    EXPECT_FALSE(GetMemoryReserveState().large);
    EXPECT_FALSE(GetMemoryReserveState().small);
  }
  EXPECT_EQ(CurrentListPool(), pool);
  EXPECT_EQ(PoolWords(), before);
  EXPECT_EQ(ListPoolFault(CurrentListPool()), nullptr);
  HandleList h = 0;
  ASSERT_TRUE(ListAlloc(2, 0, &h));
  EXPECT_EQ(CurrentListPool(), pool);  // grown inside the kept block
  EXPECT_TRUE(ListAppend(&kept, 3));
  EXPECT_EQ(Items(kept), (std::vector<uint32_t>{1, 2, 3}));
  FreeCurrentListPool();
  ReleaseKeptListPool();
  SetCurrentListPool(fixture);
  FreeMemoryReserve();
}

}  // namespace
