#include "core/base/slab_regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"

namespace {

// Takes every free slab the store holds now, so that a test starts from a
// store with none (other tests of the process may have left empty regions).
std::vector<void*> TakeAllFreeSlabs() {
  std::vector<void*> taken;
  while (GetSlabRegionCounts().freeSlabs > 0) taken.push_back(TakeSlab());
  return taken;
}

void GiveAll(std::vector<void*>& slabs) {
  for (void* s : slabs) GiveSlab(s);
  slabs.clear();
}

// Slabs lie in 2 MiB regions aligned to their size, 32 to a region, each
// aligned to its own size and written without touching its neighbours; a
// region is mapped only when every region is full, a slab given back is the
// next one taken, and the regions left wholly free are kept up to
// kKeptEmptyRegions and unmapped past that.
TEST(SlabRegionsTest, SlabsFillAlignedRegionsAndEmptyRegionsAreKeptUpToTheBound) {
  std::vector<void*> before = TakeAllFreeSlabs();
  const size_t regions = GetSlabRegionCounts().regions;

  const size_t mapped = kKeptEmptyRegions + 3;
  std::vector<void*> slabs;
  for (size_t i = 0; i < mapped * kSlabsPerRegion; ++i) {
    void* s = TakeSlab();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(s) % kSlabBytes, 0u);
    std::memset(s, static_cast<int>(i & 0xFF), kSlabBytes);
    slabs.push_back(s);
  }
  EXPECT_EQ(GetSlabRegionCounts().regions, regions + mapped);
  for (size_t i = 0; i < slabs.size(); ++i) {
    auto* bytes = static_cast<unsigned char*>(slabs[i]);
    ASSERT_EQ(bytes[0], i & 0xFF);
    ASSERT_EQ(bytes[kSlabBytes - 1], i & 0xFF);
    // The slabs of one region share its aligned base, in order.
    uintptr_t base = reinterpret_cast<uintptr_t>(slabs[i - i % kSlabsPerRegion]);
    EXPECT_EQ(base % kSlabRegionBytes, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slabs[i]) - base, i % kSlabsPerRegion * kSlabBytes);
  }

  GiveSlab(slabs[40]);
  EXPECT_EQ(GetSlabRegionCounts().freeSlabs, 1u);
  EXPECT_EQ(TakeSlab(), slabs[40]);
  GiveSlab(nullptr);

  GiveAll(slabs);
  SlabRegionCounts after = GetSlabRegionCounts();
  EXPECT_EQ(after.emptyRegions, kKeptEmptyRegions);
  EXPECT_EQ(after.regions, regions + kKeptEmptyRegions);
  EXPECT_EQ(after.freeSlabs, kKeptEmptyRegions * kSlabsPerRegion);
  GiveAll(before);
}

// With the system refusing new regions, a pool that needs a new slab fails
// as when the C heap refused it (the reserve given up on the way) and is left
// whole: its blocks stay, and once regions can be had again it goes on.
// Blocks from its free lists and its newest slab's tail need no new region.
TEST(SlabRegionsTest, RefusedRegionFailsTheBlockAndLeavesThePoolWhole) {
  FreeMemoryReserve();
  InstallMemoryReserve();
  std::vector<void*> before = TakeAllFreeSlabs();
  const int64_t live = EngineLiveBlocks();

  RecordPool* pool = nullptr;
  std::vector<void*> blocks;
  for (int i = 0; i < 600; ++i) blocks.push_back(RecordPoolAlloc(&pool, 200));  // 216 bytes a block: 2 slabs, part of a third
  ASSERT_EQ(std::count(blocks.begin(), blocks.end(), nullptr), 0);

  std::vector<void*> rest = TakeAllFreeSlabs();  // the pool's region's other slabs
  SetSlabRegionsRefused(true);
  void* freed = blocks[3];
  RecordPoolFree(freed);
  EXPECT_EQ(RecordPoolAlloc(&pool, 200), freed);  // from its size's free list
  int carved = 0;
  for (void* p; (p = RecordPoolAlloc(&pool, 200)) != nullptr; ++carved) blocks.push_back(p);
  EXPECT_LT(carved, static_cast<int>(kSlabBytes / 216));  // the rest of the newest slab
  EXPECT_FALSE(GetMemoryReserveState().large);
  EXPECT_FALSE(GetMemoryReserveState().small);
  EXPECT_EQ(EngineLiveBlocks(), live + static_cast<int64_t>(blocks.size()));
  SetSlabRegionsRefused(false);

  void* next = RecordPoolAlloc(&pool, 200);
  ASSERT_NE(next, nullptr);
  blocks.push_back(next);
  for (void* p : blocks) RecordPoolFree(p);
  FreeRecordPool(&pool);
  EXPECT_EQ(EngineLiveBlocks(), live);
  GiveAll(rest);
  GiveAll(before);
  FreeMemoryReserve();
}

#if defined(__linux__)
// Each region asks the kernel for huge pages: its mapping carries the "hg"
// flag (where the kernel has transparent huge pages at all).
TEST(SlabRegionsTest, RegionsAskForHugePages) {
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no transparent huge pages";
  void* slab = TakeSlab();
  ASSERT_NE(slab, nullptr);
  const uintptr_t at = reinterpret_cast<uintptr_t>(slab);
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool inRegion = false;
  bool found = false;
  while (std::getline(maps, line)) {
    uintptr_t lo = 0;
    uintptr_t hi = 0;
    char dash = 0;
    std::istringstream range(line);
    if (line.find("VmFlags:") == 0) {
      if (inRegion) found = line.find(" hg") != std::string::npos;
      inRegion = false;
    } else if (range >> std::hex >> lo >> dash >> hi && dash == '-') {
      inRegion = lo <= at && at < hi;
    }
  }
  GiveSlab(slab);
  EXPECT_TRUE(found);
}
#endif

}  // namespace
