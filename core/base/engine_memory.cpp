#include "core/base/engine_memory.h"

#include <cstdlib>
#include <cstring>


namespace {

struct MemoryReserve {
  void* small = nullptr;
  void* large = nullptr;
};

MemoryReserve g_reserve;
AllocFaultPlan g_plan;
bool g_planActive = false;
uint64_t g_planRequests = 0;  // requests since the plan was set
int64_t g_liveBlocks = 0;
uint64_t g_injected = 0;

/*
** Decides whether the fault plan refuses a heap request of the given size.
** Returns true when the request is to fail.
*/
bool PlanRefuses(size_t size) {
  if (!g_planActive) return false;
  bool refuse = false;
  ++g_planRequests;
  if (g_plan.exhausted || size > g_plan.failAbove) {
    refuse = true;
  } else if (g_plan.failEvery > 0 && g_planRequests % g_plan.failEvery == 0) {
    refuse = true;
  } else if (g_plan.failNext > 0) {
    --g_plan.failNext;
    refuse = true;
  } else if (g_plan.succeedFirst == 0) {
    refuse = true;
  } else if (g_plan.succeedFirst > 0) {
    --g_plan.succeedFirst;
  }
  if (refuse) ++g_injected;
  return refuse;
}

void* HeapMalloc(size_t size) {
  if (PlanRefuses(size)) return nullptr;
  return std::malloc(size);
}

void* HeapRealloc(void* p, size_t size) {
  if (PlanRefuses(size)) return nullptr;
  return std::realloc(p, size);
}

/*
** Gives up one reserve block, the large one first. Returns false when both
** were already missing.
*/
bool ReleaseOneReserveBlock() {
  if (g_reserve.large) {
    std::free(g_reserve.large);
    g_reserve.large = nullptr;
    return true;
  }
  if (g_reserve.small) {
    std::free(g_reserve.small);
    g_reserve.small = nullptr;
    return true;
  }
  return false;
}

}  // namespace

/*
** Allocates size bytes from the C heap. When the heap refuses, the reserve is
** given up block by block (large first) and the request retried, unless the
** flags forbid touching the reserve. Returns the block, zero-filled when
** kAllocZeroFill is set, or null.
*/
void* EngineAlloc(size_t size, uint32_t flags) {
  if (size == 0) size = 1;
  for (;;) {
    void* p = HeapMalloc(size);
    if (p) {
      if (flags & kAllocZeroFill) std::memset(p, 0, size);
      ++g_liveBlocks;
      return p;
    }
    if (flags & kAllocNoReserve) return nullptr;
    if (!ReleaseOneReserveBlock()) return nullptr;
  }
}

/*
** Resizes *pp to size bytes. Returns true and updates *pp on success; on
** failure returns false and leaves the block and *pp as they were. A size of
** 0 is taken as 1 so that the C library never frees the block behind the
** caller's back. A null *pp allocates.
*/
bool EngineRealloc(void** pp, size_t size, bool mayUseReserve) {
  if (size == 0) size = 1;
  for (;;) {
    void* p = HeapRealloc(*pp, size);
    if (p) {
      if (*pp == nullptr) ++g_liveBlocks;
      *pp = p;
      return true;
    }
    if (!mayUseReserve) return false;
    if (!ReleaseOneReserveBlock()) return false;
  }
}

void EngineFree(void* p) {
  if (!p) return;
  --g_liveBlocks;
  std::free(p);
}

/* Allocates whichever reserve blocks are missing; a failure leaves one missing. */
void AllocateMemoryReserve() {
  if (!g_reserve.small) g_reserve.small = HeapMalloc(kSmallReserveBytes);
  if (!g_reserve.large) g_reserve.large = HeapMalloc(kLargeReserveBytes);
}

bool InstallMemoryReserve() {
  AllocateMemoryReserve();
  return true;
}

void FreeMemoryReserve() {
  std::free(g_reserve.small);
  std::free(g_reserve.large);
  g_reserve = {};
}

/*
** Restores the reserve where memory allows: the large block first and, when
** both were spent, the small one after it (so that a session which once ran
** out of memory is not locked out for good). Returns true while the large
** block is missing.
*/
bool MemoryIsLow() {
  if (!g_reserve.large) {
    g_reserve.large = HeapMalloc(kLargeReserveBytes);
    if (g_reserve.large && !g_reserve.small) g_reserve.small = HeapMalloc(kSmallReserveBytes);
  }
  return g_reserve.large == nullptr;
}

bool CanAllocate() { return true; }

MemoryReserveState GetMemoryReserveState() {
  return {g_reserve.small != nullptr, g_reserve.large != nullptr};
}

void SetAllocFaultPlan(const AllocFaultPlan& plan) {
  g_plan = plan;
  g_planActive = true;
  g_planRequests = 0;
}

void ClearAllocFaultPlan() {
  g_plan = {};
  g_planActive = false;
}

int64_t EngineLiveBlocks() { return g_liveBlocks; }
uint64_t EngineInjectedFailures() { return g_injected; }
