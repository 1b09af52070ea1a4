#include "core/base/engine_memory.h"
#include <cstring>

#include <gtest/gtest.h>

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

}  // namespace
