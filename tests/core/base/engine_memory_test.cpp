#include "core/base/engine_memory.h"
#include <cstring>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/services/engine_alerts.h"
#include "tests/support/recording_ui.h"

namespace {

class EngineMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeMemoryReserve();
    InstallMemoryReserve();
  }
  void TearDown() override {
    ClearAllocFaultPlan();
    FreeMemoryReserve();
  }
};

TEST_F(EngineMemoryTest, ExhaustedHeapGivesUpLargeThenSmallBlockThenFails) {
  {
    ScopedAllocFaults faults({.failNext = 1});
    void* p = EngineAlloc(64, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(GetMemoryReserveState().large);
    EXPECT_TRUE(GetMemoryReserveState().small);
    EngineFree(p);
  }
  {
    ScopedAllocFaults faults({.failNext = 1});
    void* p = EngineAlloc(64, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(GetMemoryReserveState().small);
    EngineFree(p);
  }
  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_EQ(EngineAlloc(64, 0), nullptr);
}

TEST_F(EngineMemoryTest, ExhaustedHeapFailsOnlyAfterBothBlocksAreGone) {
  ScopedAllocFaults faults({.exhausted = true});
  uint64_t before = EngineInjectedFailures();
  EXPECT_EQ(EngineAlloc(64, 0), nullptr);
  // Three attempts: with both blocks, with the small block, with none.
  EXPECT_EQ(EngineInjectedFailures() - before, 3u);
  EXPECT_FALSE(GetMemoryReserveState().large);
  EXPECT_FALSE(GetMemoryReserveState().small);
}

TEST_F(EngineMemoryTest, NoReserveFlagFailsAtOnceAndKeepsTheReserve) {
  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_EQ(EngineAlloc(64, kAllocNoReserve), nullptr);
  EXPECT_TRUE(GetMemoryReserveState().large);
  EXPECT_TRUE(GetMemoryReserveState().small);
}

TEST_F(EngineMemoryTest, ZeroFillFlagClearsTheBlock) {
  auto* p = static_cast<unsigned char*>(EngineAlloc(4096, kAllocZeroFill | 0x20));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(p[i], 0);
  EngineFree(p);
}

TEST_F(EngineMemoryTest, FailedReallocLeavesTheBlockIntact) {
  auto* p = static_cast<char*>(EngineAlloc(16, 0));
  std::strcpy(p, "kept");
  void* q = p;
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(EngineRealloc(&q, 1 << 20, false));
  }
  EXPECT_EQ(q, p);
  EXPECT_STREQ(static_cast<char*>(q), "kept");
  EXPECT_TRUE(GetMemoryReserveState().large);  // reserve not allowed: untouched
  EngineFree(q);
}

TEST_F(EngineMemoryTest, ReallocToZeroKeepsAValidBlock) {
  void* p = EngineAlloc(32, 0);
  ASSERT_TRUE(EngineRealloc(&p, 0, true));
  ASSERT_NE(p, nullptr);
  EngineFree(p);  // a second free would be caught by the sanitizer
}

TEST_F(EngineMemoryTest, MemoryIsLowRestoresTheLargeBlockWhenItCan) {
  {
    ScopedAllocFaults faults({.failNext = 1});
    EngineFree(EngineAlloc(64, 0));
  }
  ASSERT_FALSE(GetMemoryReserveState().large);
  EXPECT_FALSE(MemoryIsLow());
  EXPECT_TRUE(GetMemoryReserveState().large);
}

TEST_F(EngineMemoryTest, BothBlocksSpentAreRebuiltOnceMemoryIsFree) {
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(EngineAlloc(64, 0), nullptr);
    EXPECT_TRUE(MemoryIsLow());
  }
  EXPECT_FALSE(MemoryIsLow());
  EXPECT_TRUE(GetMemoryReserveState().large);
  EXPECT_TRUE(GetMemoryReserveState().small);
}

TEST_F(EngineMemoryTest, WarnIfMemoryLowShowsTheMemoryAlert) {
  RecordingUi ui;
  EXPECT_FALSE(WarnIfMemoryLow());
  EXPECT_TRUE(ui.Calls().empty());
  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_EQ(EngineAlloc(64, 0), nullptr);
  EXPECT_TRUE(WarnIfMemoryLow());
  auto shown = ui.CallsNamed("ShowMessageDialog");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text[0], "Memory");
  EXPECT_EQ(shown[0].text[1], "There's not enough memory available to complete that operation.");
}

TEST_F(EngineMemoryTest, FaultPlanTableOfCases) {
  struct Case {
    AllocFaultPlan plan;
    size_t size;
    bool succeeds;
  };
  const Case cases[] = {
      {{.failAbove = 100}, 100, true},
      {{.failAbove = 100}, 101, false},
      {{.succeedFirst = 0}, 8, false},
      {{.succeedFirst = 1}, 8, true},
  };
  for (const Case& c : cases) {
    FreeMemoryReserve();
    ScopedAllocFaults faults(c.plan);
    void* p = EngineAlloc(c.size, 0);
    EXPECT_EQ(p != nullptr, c.succeeds) << "size " << c.size;
    EngineFree(p);
  }
}

TEST_F(EngineMemoryTest, AFaultPlanCanFailEveryNthRequest) {
  FreeMemoryReserve();
  ScopedAllocFaults faults({.failEvery = 3});
  std::vector<bool> succeeded;
  for (int i = 0; i < 7; ++i) {
    void* p = EngineAlloc(8, kAllocNoReserve);
    succeeded.push_back(p != nullptr);
    EngineFree(p);
  }
  EXPECT_EQ(succeeded, (std::vector<bool>{true, true, false, true, true, false, true}));
}

TEST_F(EngineMemoryTest, LiveBlockCountFollowsAllocAndFree) {
  int64_t before = EngineLiveBlocks();
  void* a = EngineAlloc(8, 0);
  void* b = nullptr;
  ASSERT_TRUE(EngineRealloc(&b, 8, false));
  EXPECT_EQ(EngineLiveBlocks(), before + 2);
  EngineFree(a);
  EngineFree(b);
  EngineFree(nullptr);
  EXPECT_EQ(EngineLiveBlocks(), before);
}

// A record pool hands out zeroed, aligned blocks one after another across
// its slabs, gives a freed block to the next request of its size (and of no
// other), counts each block as an engine block, and frees its slabs at once.
TEST_F(EngineMemoryTest, RecordPoolCarvesReusesBySizeAndCountsEachBlock) {
  RecordPool* pool = nullptr;
  const int64_t live = EngineLiveBlocks();
  std::vector<void*> blocks;
  for (int i = 0; i < 3000; ++i) {  // about 450 KB: several slabs
    size_t size = 40 + static_cast<size_t>(i % 7) * 24;
    auto* p = static_cast<unsigned char*>(RecordPoolAlloc(&pool, size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    for (size_t k = 0; k < size; ++k) ASSERT_EQ(p[k], 0) << i;
    std::memset(p, 0xA5, size);
    blocks.push_back(p);
  }
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(EngineLiveBlocks(), live + 3000);
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {  // no two overlap
    EXPECT_NE(blocks[i], blocks[i + 1]);
  }
  // Freed blocks come back, zeroed, for their own size, the last freed first.
  RecordPoolFree(blocks[7]);   // size 40
  RecordPoolFree(blocks[14]);  // size 40
  RecordPoolFree(blocks[8]);   // size 64
  EXPECT_EQ(EngineLiveBlocks(), live + 2997);
  void* a = RecordPoolAlloc(&pool, 64);
  void* b = RecordPoolAlloc(&pool, 33);  // rounds to 48, the class of 40
  void* c = RecordPoolAlloc(&pool, 40);
  void* d = RecordPoolAlloc(&pool, 40);
  EXPECT_EQ(a, blocks[8]);
  EXPECT_EQ(b, blocks[14]);
  EXPECT_EQ(c, blocks[7]);
  EXPECT_NE(d, blocks[7]);
  EXPECT_EQ(static_cast<unsigned char*>(c)[0], 0);
  EXPECT_EQ(static_cast<unsigned char*>(c)[39], 0);
  blocks[8] = a;
  blocks[14] = b;
  blocks[7] = c;
  blocks.push_back(d);
  // A block above the largest class, or without a pool, is the C heap's.
  void* large = RecordPoolAlloc(&pool, kRecordPoolLargest + 1);
  void* alone = RecordPoolAlloc(nullptr, 100);
  ASSERT_NE(large, nullptr);
  ASSERT_NE(alone, nullptr);
  std::memset(large, 1, kRecordPoolLargest + 1);
  RecordPoolFree(large);
  RecordPoolFree(alone);
  RecordPoolFree(nullptr);
  for (void* p : blocks) RecordPoolFree(p);
  EXPECT_EQ(EngineLiveBlocks(), live);
  FreeRecordPool(&pool);
  EXPECT_EQ(pool, nullptr);
  FreeRecordPool(&pool);
}

// A closed pool's slabs serve the next pools: their blocks come zero-filled
// whatever the closed pool wrote, and a pool larger than the empty slab
// regions kept gives the rest back to the system (the address sanitizer sees
// any slab used after it went, or read while kept).
TEST_F(EngineMemoryTest, ClosedPoolsSlabsServeTheNextPoolZeroFilled) {
  const int64_t live = EngineLiveBlocks();
  for (int round = 0; round < 3; ++round) {
    RecordPool* pool = nullptr;
    std::vector<unsigned char*> blocks;
    // 3 500 blocks of 2 048 bytes: about 7 MiB, more slabs than are kept.
    for (int i = 0; i < 3500; ++i) {
      size_t size = i % 5 == 0 ? kRecordPoolLargest : 24 + static_cast<size_t>(i % 9) * 16;
      auto* p = static_cast<unsigned char*>(RecordPoolAlloc(&pool, size));
      ASSERT_NE(p, nullptr);
      for (size_t k = 0; k < size; ++k) ASSERT_EQ(p[k], 0) << round << ' ' << i;
      std::memset(p, 0x5A, size);
      blocks.push_back(p);
    }
    for (unsigned char* p : blocks) RecordPoolFree(p);
    FreeRecordPool(&pool);
    EXPECT_EQ(pool, nullptr);
  }
  EXPECT_EQ(EngineLiveBlocks(), live);
}

// The fault plan sees one request per block, whether it takes a new slab, a
// freed block or the heap, refuses what it is asked to, and a refusal gives
// up the reserve before the block fails, as for EngineAlloc.
TEST_F(EngineMemoryTest, RecordPoolRequestsPassTheFaultPlanOnceEach) {
  RecordPool* pool = nullptr;
  std::vector<void*> blocks;
  {
    ScopedAllocFaults faults({.succeedFirst = 700, .failAbove = 1000});
    for (int i = 0; i < 700; ++i) {  // 700 blocks of 112 bytes: more than one slab
      void* p = RecordPoolAlloc(&pool, 100);
      ASSERT_NE(p, nullptr) << i;
      blocks.push_back(p);
    }
    const uint64_t injected = EngineInjectedFailures();
    EXPECT_EQ(RecordPoolAlloc(&pool, 100), nullptr);  // the plan's 701st request
    EXPECT_FALSE(GetMemoryReserveState().large);
    EXPECT_FALSE(GetMemoryReserveState().small);
    EXPECT_EQ(EngineInjectedFailures(), injected + 3);  // the try and one after each reserve block
    RecordPoolFree(blocks.back());
    blocks.pop_back();
    EXPECT_EQ(RecordPoolAlloc(&pool, 100), nullptr);  // a freed block is refused too
  }
  InstallMemoryReserve();
  {
    ScopedAllocFaults faults({.failAbove = 1000});
    EXPECT_EQ(RecordPoolAlloc(&pool, 1001), nullptr);
    EXPECT_EQ(RecordPoolAlloc(nullptr, 1001), nullptr);
  }
  InstallMemoryReserve();
  {
    ScopedAllocFaults faults({.failNext = 1});
    void* p = RecordPoolAlloc(&pool, 100);  // refused once, served after the large reserve block
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(GetMemoryReserveState().large);
    EXPECT_TRUE(GetMemoryReserveState().small);
    blocks.push_back(p);
  }
  for (void* p : blocks) RecordPoolFree(p);
  FreeRecordPool(&pool);
}

// A block of the kept-block calls meets the fault plan as the plain funnel
// would: the same requests fail, the same reserve blocks go and the same
// blocks stay live, whether the block came from the C heap or from a kept
// block (grown inside its room, then past it). The block's bytes survive
// every resize (the address sanitizer sees any byte not made usable).
TEST_F(EngineMemoryTest, KeptBlocksMeetTheFaultPlanAsThePlainFunnel) {
  struct Step {
    size_t size;
    bool mayUseReserve;
  };
  // A new block, resizes inside a kept block's room of 256 KiB, one past it.
  const Step steps[] = {{4200, true}, {12000, true}, {200000, true}, {250000, false}, {300000, true}};
  const AllocFaultPlan plans[] = {
      {},
      {.failNext = 1},
      {.failNext = 2},
      {.failNext = 3},
      {.succeedFirst = 1},
      {.succeedFirst = 2},
      {.succeedFirst = 4},
      {.failAbove = 100000},
      {.failAbove = 260000},
      {.exhausted = true},
      {.failEvery = 2},
      {.failEvery = 3},
  };
  struct Outcome {
    bool ok;
    uint64_t injected;
    bool large, small;
    int64_t live;
    bool operator==(const Outcome&) const = default;
  };
  auto run = [&](const AllocFaultPlan& plan, bool fromKept) {
    FreeMemoryReserve();
    InstallMemoryReserve();
    KeptBlock kept;
    if (fromKept) {
      size_t room = 0;
      void* old = EngineAllocKept(&kept, 256 * 1024, &room, 0);
      EngineFreeKept(&kept, old, room, SIZE_MAX);
    }
    const int64_t live = EngineLiveBlocks();
    const uint64_t injected = EngineInjectedFailures();
    std::vector<Outcome> out;
    void* p = nullptr;
    size_t room = 0, size = 0;
    ScopedAllocFaults faults(plan);
    for (const Step& step : steps) {
      bool ok;
      if (!p) {
        ok = (p = fromKept ? EngineAllocKept(&kept, step.size, &room, 0) : EngineAlloc(step.size, 0)) != nullptr;
      } else {
        ok = fromKept ? EngineReallocKept(&p, &room, step.size, step.mayUseReserve)
                      : EngineRealloc(&p, step.size, step.mayUseReserve);
      }
      if (ok) {
        auto* bytes = static_cast<unsigned char*>(p);
        for (size_t k = 0; k < std::min(size, step.size); ++k) EXPECT_EQ(bytes[k], k % 251);
        for (size_t k = 0; k < step.size; ++k) bytes[k] = static_cast<unsigned char>(k % 251);
        size = step.size;
      }
      const MemoryReserveState reserve = GetMemoryReserveState();
      out.push_back({ok, EngineInjectedFailures() - injected, reserve.large, reserve.small, EngineLiveBlocks() - live});
    }
    ClearAllocFaultPlan();
    if (fromKept) {
      EngineFreeKept(&kept, p, room, SIZE_MAX);
      ReleaseKeptBlock(&kept);
    } else {
      EngineFree(p);
    }
    EXPECT_EQ(EngineLiveBlocks(), live);
    return out;
  };
  for (size_t i = 0; i < std::size(plans); ++i) {
    EXPECT_EQ(run(plans[i], false), run(plans[i], true)) << "plan " << i;
  }
}

// A freed block is kept when it is the largest so far within the bound; the
// kept block serves a request it holds and no larger one.
TEST_F(EngineMemoryTest, TheLargestFreedBlockWithinTheBoundIsKept) {
  const int64_t live = EngineLiveBlocks();
  KeptBlock kept;
  size_t room = 0;
  void* a = EngineAllocKept(&kept, 1000, &room, 0);
  void* b = EngineAllocKept(&kept, 3000, &room, 0);
  void* c = EngineAllocKept(&kept, 9000, &room, 0);
  EngineFreeKept(&kept, b, 3000, 8000);
  EXPECT_EQ(kept.block, b);
  EngineFreeKept(&kept, a, 1000, 8000);  // smaller than the kept one: to the heap
  EngineFreeKept(&kept, c, 9000, 8000);  // past the bound: to the heap
  EXPECT_EQ(kept.block, b);
  EXPECT_EQ(EngineLiveBlocks(), live);
  void* d = EngineAllocKept(&kept, 3001, &room, 0);
  EXPECT_NE(d, b);
  EXPECT_EQ(room, 3001u);
  void* e = EngineAllocKept(&kept, 2000, &room, kAllocZeroFill);
  EXPECT_EQ(e, b);
  EXPECT_EQ(room, 3000u);
  EXPECT_EQ(kept.block, nullptr);
  for (size_t k = 0; k < 2000; ++k) ASSERT_EQ(static_cast<unsigned char*>(e)[k], 0);
  EngineFreeKept(&kept, d, 3001, 8000);
  EngineFreeKept(&kept, e, 3000, 8000);  // no larger than the kept one now
  EXPECT_EQ(kept.block, d);
  ReleaseKeptBlock(&kept);
  EXPECT_EQ(kept.block, nullptr);
  EXPECT_EQ(EngineLiveBlocks(), live);
}

// A sized pool carves its blocks one after another in the order they are
// asked for (a slab's worth, then the next slab), gives a freed block to the
// next request of its size, the first freed first, frees a block above its
// largest class to the C heap, counts every block as an engine block and,
// once its last block is freed, starts again at its first block.
TEST_F(EngineMemoryTest, SizedPoolCarvesInOrderReusesBySizeAndStartsAgainWhenEmpty) {
  SizedPool* pool = nullptr;
  const int64_t live = EngineLiveBlocks();
  std::vector<unsigned char*> blocks;
  for (int i = 0; i < 2000; ++i) {  // about 200 KB: several slabs
    const size_t size = i % 3 == 0 ? 120 : 88;
    auto* p = static_cast<unsigned char*>(SizedPoolAlloc(&pool, size, kAllocZeroFill));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    for (size_t k = 0; k < size; ++k) ASSERT_EQ(p[k], 0) << i;
    std::memset(p, 0xA5, size);
    blocks.push_back(p);
  }
  EXPECT_EQ(EngineLiveBlocks(), live + 2000);
  EXPECT_EQ(SizedPoolLiveBlocks(pool), 2000);
  int adjacent = 0;
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {
    if (blocks[i + 1] == blocks[i] + (i % 3 == 0 ? 120 : 88)) ++adjacent;
  }
  EXPECT_GE(adjacent, 1990);  // all but the ends of slabs
  SizedPoolFree(pool, blocks[3], 120);
  SizedPoolFree(pool, blocks[6], 120);
  SizedPoolFree(pool, blocks[4], 88);
  auto* a = static_cast<unsigned char*>(SizedPoolAlloc(&pool, 84, kAllocZeroFill));  // rounds to 88
  auto* b = static_cast<unsigned char*>(SizedPoolAlloc(&pool, 120, 0));
  auto* c = static_cast<unsigned char*>(SizedPoolAlloc(&pool, 117, kAllocZeroFill));  // rounds to 120
  auto* d = static_cast<unsigned char*>(SizedPoolAlloc(&pool, 120, 0));
  EXPECT_EQ(a, blocks[4]);
  EXPECT_EQ(b, blocks[3]);
  EXPECT_EQ(c, blocks[6]);
  EXPECT_EQ(std::count(c, c + 117, 0), 117);
  EXPECT_TRUE(d != blocks[3] && d != blocks[6]);
  SizedPoolFree(pool, blocks[10], 88);  // alone on its list, then taken again
  EXPECT_EQ(SizedPoolAlloc(&pool, 88, 0), blocks[10]);
  void* large = SizedPoolAlloc(&pool, kSizedPoolLargest + 1, 0);
  ASSERT_NE(large, nullptr);
  std::memset(large, 1, kSizedPoolLargest + 1);
  EXPECT_EQ(SizedPoolLiveBlocks(pool), 2001);
  SizedPoolFree(pool, large, kSizedPoolLargest + 1);
  SizedPoolFree(pool, nullptr, 8);
  SizedPoolFree(pool, d, 120);
  for (size_t i = 0; i < blocks.size(); ++i) SizedPoolFree(pool, blocks[i], i % 3 == 0 ? 120 : 88);
  EXPECT_EQ(EngineLiveBlocks(), live);
  EXPECT_EQ(SizedPoolLiveBlocks(pool), 0);
  // Empty, the pool carves from its first block again, whatever size comes first.
  void* again = SizedPoolAlloc(&pool, 40, kAllocZeroFill);
  EXPECT_EQ(again, blocks[0]);
  EXPECT_EQ(SizedPoolAlloc(&pool, 16, 0), blocks[0] + 40);
  SizedPoolFree(pool, blocks[0] + 40, 16);
  SizedPoolFree(pool, again, 40);
  EXPECT_EQ(EngineLiveBlocks(), live);
  FreeSizedPool(&pool);
  EXPECT_EQ(pool, nullptr);
  FreeSizedPool(&pool);
}

// A sized pool's requests meet the fault plan as EngineAlloc's do: under the
// same plans the same sequence of requests fails at the same places and
// leaves the reserve in the same state, whether the block is new, a freed
// one, or above the largest class.
TEST_F(EngineMemoryTest, SizedPoolRequestsFailAsThePlainFunnelsDo) {
  struct Case {
    AllocFaultPlan plan;
    uint32_t flags;
  };
  const Case cases[] = {
      // plan                                   flags
      {{.succeedFirst = 5},                     0},
      {{.succeedFirst = 5},                     kAllocNoReserve},
      {{.failAbove = 100},                      0},
      {{.failNext = 1},                         0},
      {{.failNext = 3},                         kAllocZeroFill},
      {{.failEvery = 4},                        kAllocNoReserve},
  };
  const size_t sizes[] = {88, 120, 600, 88, 16, 120, 200, 88, 1000, 120};
  SizedPool* pool = nullptr;
  for (const Case& c : cases) {
    std::vector<int> plain, pooled;
    for (int pass = 0; pass < 2; ++pass) {
      FreeMemoryReserve();
      InstallMemoryReserve();
      std::vector<int>& outcome = pass == 0 ? plain : pooled;
      const int64_t live = EngineLiveBlocks();
      std::vector<std::pair<void*, size_t>> held;
      ScopedAllocFaults faults(c.plan);
      for (size_t i = 0; i < std::size(sizes); ++i) {
        void* p = pass == 0 ? EngineAlloc(sizes[i], c.flags) : SizedPoolAlloc(&pool, sizes[i], c.flags);
        outcome.push_back(p != nullptr);
        if (p) held.push_back({p, sizes[i]});
        if (p && i % 3 == 1) {  // freed at once: the next request of its size may take it back
          pass == 0 ? EngineFree(p) : SizedPoolFree(pool, p, sizes[i]);
          held.pop_back();
        }
      }
      const MemoryReserveState reserve = GetMemoryReserveState();
      outcome.push_back(reserve.small * 2 + reserve.large);
      outcome.push_back(static_cast<int>(EngineLiveBlocks() - live));
      for (auto [p, size] : held) pass == 0 ? EngineFree(p) : SizedPoolFree(pool, p, size);
      EXPECT_EQ(EngineLiveBlocks(), live);
    }
    EXPECT_EQ(pooled, plain) << "succeedFirst " << c.plan.succeedFirst << " failNext " << c.plan.failNext;
  }
  EXPECT_EQ(SizedPoolLiveBlocks(pool), 0);
  FreeSizedPool(&pool);
}

}  // namespace
