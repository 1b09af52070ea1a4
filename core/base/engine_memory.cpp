#include "core/base/engine_memory.h"

#include <cstdlib>
#include <cstring>

#include "core/base/memory_poison.h"
#include "core/base/slab_regions.h"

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

/*
** Runs attempt (one request, which asks the fault plan once) until it
** succeeds; refused, gives up one reserve block (large first) and tries
** again, unless mayUseReserve is false or none is left. The one retry rule
** of every allocation of the funnel.
*/
template <class Attempt>
bool WithReserve(bool mayUseReserve, Attempt attempt) {
  for (;;) {
    if (attempt()) return true;
    if (!mayUseReserve || !ReleaseOneReserveBlock()) return false;
  }
}

// --- Record pools ----------------------------------------------------------

constexpr size_t kPoolGrain = 16;
constexpr size_t kPoolClasses = kRecordPoolLargest / kPoolGrain + 1;

struct PoolClass;

// The 16 bytes before each block of RecordPoolAlloc: its size class (null for
// a block of the C heap) and, while the block is free, the next free block.
struct alignas(16) PooledHeader {
  PoolClass* sizeClass;
  PooledHeader* nextFree;
};

// The free blocks of one size (kPoolGrain times the class's place).
struct PoolClass {
  RecordPool* pool;
  PooledHeader* freeList;
};

struct alignas(16) Slab {
  Slab* next;
  size_t unused;
};

}  // namespace

struct RecordPool {
  Slab* slabs;             // every slab, the newest first
  char* bump;              // the unused tail of the newest slab
  char* bumpEnd;
  PoolClass classes[kPoolClasses];
};

namespace {

/*
** A block of body bytes (a multiple of kPoolGrain, at most kRecordPoolLargest)
** from the pool, made when *owner is null: the last freed block of that size,
** else the next bytes of the newest slab, else of a new slab of the slab
** regions. Pool and slabs come from the C heap and the system outside the
** fault plan. Null when memory is out.
*/
PooledHeader* CarveBlock(RecordPool** owner, size_t body) {
  RecordPool* pool = *owner;
  if (!pool) {
    pool = static_cast<RecordPool*>(std::calloc(1, sizeof(RecordPool)));
    if (!pool) return nullptr;
    for (PoolClass& c : pool->classes) c.pool = pool;
    *owner = pool;
  }
  PoolClass* c = &pool->classes[body / kPoolGrain];
  if (PooledHeader* h = c->freeList) {
    c->freeList = h->nextFree;
    return h;
  }
  size_t need = sizeof(PooledHeader) + body;
  if (static_cast<size_t>(pool->bumpEnd - pool->bump) < need) {
    auto* slab = static_cast<Slab*>(TakeSlab());
    if (!slab) return nullptr;
    slab->next = pool->slabs;
    pool->slabs = slab;
    pool->bump = reinterpret_cast<char*>(slab + 1);
    pool->bumpEnd = reinterpret_cast<char*>(slab) + kSlabBytes;
    PoisonMemory(pool->bump, static_cast<size_t>(pool->bumpEnd - pool->bump));
  }
  auto* h = reinterpret_cast<PooledHeader*>(pool->bump);
  pool->bump += need;
  UnpoisonMemory(h, sizeof(PooledHeader));
  h->sizeClass = c;
  return h;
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
  void* p = nullptr;
  if (!WithReserve(!(flags & kAllocNoReserve), [&] { return (p = HeapMalloc(size)) != nullptr; })) return nullptr;
  if (flags & kAllocZeroFill) std::memset(p, 0, size);
  ++g_liveBlocks;
  return p;
}

/*
** Resizes *pp to size bytes. Returns true and updates *pp on success; on
** failure returns false and leaves the block and *pp as they were. A size of
** 0 is taken as 1 so that the C library never frees the block behind the
** caller's back. A null *pp allocates.
*/
bool EngineRealloc(void** pp, size_t size, bool mayUseReserve) {
  if (size == 0) size = 1;
  void* p = nullptr;
  if (!WithReserve(mayUseReserve, [&] { return (p = HeapRealloc(*pp, size)) != nullptr; })) return false;
  if (*pp == nullptr) ++g_liveBlocks;
  *pp = p;
  return true;
}

void EngineFree(void* p) {
  if (!p) return;
  --g_liveBlocks;
  std::free(p);
}

/*
** Allocates a zero-filled block of size bytes for an owner's pool (see
** engine_memory.h). Like EngineAlloc, each try asks the fault plan once and,
** refused, gives up a reserve block and tries again.
*/
void* RecordPoolAlloc(RecordPool** owner, size_t size) {
  if (size == 0) size = 1;
  size_t body = (size + kPoolGrain - 1) & ~(kPoolGrain - 1);
  PooledHeader* h = nullptr;
  auto attempt = [&] {
    if (PlanRefuses(size)) return false;
    if (owner && body <= kRecordPoolLargest) {
      h = CarveBlock(owner, body);
    } else if ((h = static_cast<PooledHeader*>(std::malloc(sizeof(PooledHeader) + body)))) {
      h->sizeClass = nullptr;
    }
    return h != nullptr;
  };
  if (!WithReserve(true, attempt)) return nullptr;
  void* p = h + 1;
  UnpoisonMemory(p, body);
  std::memset(p, 0, body);
  ++g_liveBlocks;
  return p;
}

void RecordPoolFree(void* p) {
  if (!p) return;
  --g_liveBlocks;
  PooledHeader* h = static_cast<PooledHeader*>(p) - 1;
  PoolClass* c = h->sizeClass;
  if (!c) {
    std::free(h);
    return;
  }
  h->nextFree = c->freeList;
  c->freeList = h;
  PoisonMemory(p, static_cast<size_t>(c - c->pool->classes) * kPoolGrain);
}

void FreeRecordPool(RecordPool** owner) {
  RecordPool* pool = *owner;
  if (!pool) return;
  for (Slab* slab = pool->slabs; slab;) {
    UnpoisonMemory(slab, sizeof(Slab));
    Slab* next = slab->next;
    GiveSlab(slab);
    slab = next;
  }
  std::free(pool);
  *owner = nullptr;
}

/*
** Allocates size bytes for a family with a kept block (see engine_memory.h):
** each try asks the fault plan once and takes the kept block when it holds
** the request, else a block of the C heap; refused, a reserve block is given
** up (unless the flags forbid it) and the request tried again. Past the
** request, a kept block's room stays poisoned for the address sanitizer
** until a resize in place claims it.
*/
void* EngineAllocKept(KeptBlock* kept, size_t size, size_t* room, uint32_t flags) {
  if (size == 0) size = 1;
  void* p = nullptr;
  auto attempt = [&] {
    if (PlanRefuses(size)) return false;
    if (kept->block && kept->room >= size) {
      p = kept->block;
      *room = kept->room;
      kept->block = nullptr;
      kept->room = 0;
      UnpoisonMemory(p, size);
    } else if ((p = std::malloc(size))) {
      *room = size;
    }
    return p != nullptr;
  };
  if (!WithReserve(!(flags & kAllocNoReserve), attempt)) return nullptr;
  if (flags & kAllocZeroFill) std::memset(p, 0, size);
  ++g_liveBlocks;
  return p;
}

/*
** Resizes a block of EngineAllocKept. Within its room the block stays where
** it is, after the plan has been asked once as a resize of the C heap would
** ask it; past its room it moves through EngineRealloc, whose room is then
** the size asked for.
*/
bool EngineReallocKept(void** pp, size_t* room, size_t size, bool mayUseReserve) {
  if (size == 0) size = 1;
  if (!*pp || size > *room) {
    if (*pp) UnpoisonMemory(*pp, *room);
    if (!EngineRealloc(pp, size, mayUseReserve)) return false;
    *room = size;
    return true;
  }
  if (!WithReserve(mayUseReserve, [&] { return !PlanRefuses(size); })) return false;
  PoisonMemory(static_cast<char*>(*pp) + size, *room - size);
  UnpoisonMemory(*pp, size);
  return true;
}

void EngineFreeKept(KeptBlock* kept, void* p, size_t room, size_t largest) {
  if (!p) return;
  if (room > largest || room <= kept->room) {
    UnpoisonMemory(p, room);
    EngineFree(p);
    return;
  }
  --g_liveBlocks;
  ReleaseKeptBlock(kept);
  kept->block = p;
  kept->room = room;
  PoisonMemory(p, room);
}

void ReleaseKeptBlock(KeptBlock* kept) {
  if (!kept->block) return;
  UnpoisonMemory(kept->block, kept->room);
  std::free(kept->block);
  kept->block = nullptr;
  kept->room = 0;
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
