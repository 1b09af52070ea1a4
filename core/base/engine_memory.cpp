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

// --- Sized pools -----------------------------------------------------------

namespace {

constexpr size_t kSizedGrain = 8;
constexpr size_t kSizedClasses = kSizedPoolLargest / kSizedGrain + 1;

// A free block of a sized pool: the next free block of its size.
struct SizedFree {
  SizedFree* next;
};

/* The bytes a block of size bytes takes in a sized pool: size rounded up to the grain. */
size_t SizedBody(size_t size) { return (size + kSizedGrain - 1) & ~(kSizedGrain - 1); }

}  // namespace

struct SizedPool {
  Slab* first;    // the oldest slab; each links to the next newer (a record pool's link the other way)
  Slab* current;  // the slab being carved
  char* bump;          // the unused tail of the current slab
  char* bumpEnd;
  int64_t live;        // blocks allocated and not freed
  SizedFree* freeLists[kSizedClasses];  // each size's free blocks, the first freed first
  SizedFree* freeTails[kSizedClasses];  // the last freed block of each size
};

namespace {

/*
** A block of body bytes (a multiple of kSizedGrain, at most
** kSizedPoolLargest) from the pool, made when *owner is null: the free
** block of that size freed first, else the next bytes of the current slab,
** else of the next slab (one kept from before, else a new one). Pool and
** slabs come from the C heap outside the fault plan. Null when the heap is
** out.
*/
void* CarveSized(SizedPool** owner, size_t body) {
  SizedPool* pool = *owner;
  if (!pool) {
    pool = static_cast<SizedPool*>(std::calloc(1, sizeof(SizedPool)));
    if (!pool) return nullptr;
    *owner = pool;
  }
  SizedFree** list = &pool->freeLists[body / kSizedGrain];
  if (SizedFree* f = *list) {
    UnpoisonMemory(f, body);
    *list = f->next;
    if (!f->next) pool->freeTails[body / kSizedGrain] = nullptr;
    return f;
  }
  if (static_cast<size_t>(pool->bumpEnd - pool->bump) < body) {
    Slab* slab = pool->current ? pool->current->next : pool->first;
    if (!slab) {
      if (!(slab = static_cast<Slab*>(std::malloc(kSlabBytes)))) return nullptr;
      slab->next = nullptr;
      if (pool->current) {
        pool->current->next = slab;
      } else {
        pool->first = slab;
      }
      PoisonMemory(slab + 1, kSlabBytes - sizeof(Slab));
    }
    pool->current = slab;
    pool->bump = reinterpret_cast<char*>(slab + 1);
    pool->bumpEnd = reinterpret_cast<char*>(slab) + kSlabBytes;
  }
  void* p = pool->bump;
  pool->bump += body;
  UnpoisonMemory(p, body);
  return p;
}

/*
** Starts an empty pool again at its oldest slab: its free lists are
** forgotten, so its next blocks are carved in order as a fresh pool's are.
*/
void RewindSizedPool(SizedPool* pool) {
  for (SizedFree*& list : pool->freeLists) list = nullptr;
  for (SizedFree*& tail : pool->freeTails) tail = nullptr;
  for (Slab* slab = pool->first; slab; slab = slab->next) {
    PoisonMemory(slab + 1, kSlabBytes - sizeof(Slab));
  }
  pool->current = nullptr;
  pool->bump = pool->bumpEnd = nullptr;
}

}  // namespace

/*
** Allocates size bytes from a sized pool (see engine_memory.h). Like
** EngineAlloc, each try asks the fault plan once and, refused, gives up a
** reserve block (unless the flags forbid it) and tries again.
*/
void* SizedPoolAlloc(SizedPool** owner, size_t size, uint32_t flags) {
  if (size == 0) size = 1;
  const size_t body = SizedBody(size);
  void* p = nullptr;
  auto attempt = [&] {
    if (PlanRefuses(size)) return false;
    p = body <= kSizedPoolLargest ? CarveSized(owner, body) : std::malloc(size);
    return p != nullptr;
  };
  if (!WithReserve(!(flags & kAllocNoReserve), attempt)) return nullptr;
  if (body <= kSizedPoolLargest) ++(*owner)->live;
  if (flags & kAllocZeroFill) std::memset(p, 0, size);
  ++g_liveBlocks;
  return p;
}

void SizedPoolFree(SizedPool* pool, void* p, size_t size) {
  if (!p) return;
  --g_liveBlocks;
  if (size == 0) size = 1;
  const size_t body = SizedBody(size);
  if (body > kSizedPoolLargest) {
    std::free(p);
    return;
  }
  if (--pool->live == 0) {
    RewindSizedPool(pool);
    return;
  }
  // Queued behind the blocks freed before it: a tree freed in the order it
  // was built gives its blocks to the next trees in that order again.
  auto* f = static_cast<SizedFree*>(p);
  f->next = nullptr;
  SizedFree** tail = &pool->freeTails[body / kSizedGrain];
  if (*tail) {
    UnpoisonMemory(*tail, sizeof(SizedFree));
    (*tail)->next = f;
    PoisonMemory(*tail, sizeof(SizedFree));
  } else {
    pool->freeLists[body / kSizedGrain] = f;
  }
  *tail = f;
  PoisonMemory(p, body);
}

int64_t SizedPoolLiveBlocks(const SizedPool* pool) { return pool ? pool->live : 0; }

void FreeSizedPool(SizedPool** owner) {
  SizedPool* pool = *owner;
  if (!pool) return;
  for (Slab* slab = pool->first; slab;) {
    Slab* next = slab->next;
    UnpoisonMemory(slab, kSlabBytes);
    std::free(slab);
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
