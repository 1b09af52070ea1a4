// Engine memory: the one allocation funnel of the engine, with the memory
// reserve that lets an operation which runs out of memory still finish
// cleanly, and a fault plan through which tests make allocations fail (Linux
// overcommit never fails on its own).
#pragma once

#include <cstddef>
#include <cstdint>

// Allocation flags: a 32-bit word passed with every allocation. Bits other
// than these two are tags chosen by the caller and have no effect.
enum AllocFlag : uint32_t {
  kAllocZeroFill = 0x04,   // zero-fill the new block
  kAllocNoReserve = 0x80,  // never give up the reserve for this request
};

inline constexpr size_t kSmallReserveBytes = 10240;
inline constexpr size_t kLargeReserveBytes = 40960;

void* EngineAlloc(size_t size, uint32_t flags);
bool EngineRealloc(void** pp, size_t size, bool mayUseReserve);
void EngineFree(void* p);

// Typed convenience over EngineRealloc for T** without casts at the caller.
template <class T>
bool EngineReallocT(T** pp, size_t size, bool mayUseReserve) {
  void* p = *pp;
  if (!EngineRealloc(&p, size, mayUseReserve)) return false;
  *pp = static_cast<T*>(p);
  return true;
}

// --- Record pools ------------------------------------------------------------
// Blocks of one owner (a page's object records), carved in the order they are
// asked for from slabs of the pool and kept, once freed, on a list of their
// size for the owner's next block of that size; the slabs go back all at once
// when the owner frees the pool, to the slab regions (slab_regions.h: 2 MiB
// regions on huge pages, kept for the next pools while they hold slabs in
// use, and up to 32 MiB of them wholly free). Each block is still one
// engine block: it counts in EngineLiveBlocks until it is freed, and each
// request passes through the fault plan (with the reserve given up as for
// EngineAlloc) exactly once, so a plan fails the same requests as before. The
// slabs themselves are taken from the system outside the plan.
struct RecordPool;

// Allocates size bytes, zero-filled, from *pool (made when null), or from the
// C heap when pool itself is null or the block is larger than kRecordPoolLargest.
// Null when memory is short or the plan refuses.
inline constexpr size_t kRecordPoolLargest = 2048;
void* RecordPoolAlloc(RecordPool** pool, size_t size);
// Frees a block of RecordPoolAlloc (null does nothing), into its own pool's
// lists whichever pool is at hand.
void RecordPoolFree(void* p);
// Gives the pool's slabs back to the slab regions, and the pool. Every block
// of it must have been freed.
void FreeRecordPool(RecordPool** pool);

// --- Sized pools -------------------------------------------------------------
// Blocks of one family whose owner knows each block's size when it frees it
// (the mark-up trees' nodes and their runs' characters), with no header: they
// are carved in the order they are asked for from slabs of the pool, so that
// a tree built at once lies together in memory in the order its walks read
// it, and kept, once freed, on a list of their size for the family's next
// blocks of that size, the first freed first. A block may be freed whatever owns it by then (nodes
// move between trees). When the last block of the pool is freed, the pool
// starts again at its oldest slab. Each block is still one engine block: it
// counts in EngineLiveBlocks until it is freed, and each request passes
// through the fault plan (with the reserve given up as for EngineAlloc)
// exactly once, so a plan fails the same requests as before. The slabs are
// taken from the C heap outside the plan and kept for the pool's next blocks.
struct SizedPool;

// Allocates size bytes (8-byte aligned; zero-filled with kAllocZeroFill) from
// *pool (made when null), or from the C heap when the block is larger than
// kSizedPoolLargest. Null when memory is short or the plan refuses.
inline constexpr size_t kSizedPoolLargest = 512;
void* SizedPoolAlloc(SizedPool** pool, size_t size, uint32_t flags);
// Frees a block of SizedPoolAlloc of the same size (null does nothing).
void SizedPoolFree(SizedPool* pool, void* p, size_t size);
// Blocks of the pool allocated and not freed (0 for a null pool).
int64_t SizedPoolLiveBlocks(const SizedPool* pool);
// Gives the pool's slabs and the pool back to the C heap. Every block of it
// must have been freed.
void FreeSizedPool(SizedPool** pool);

// --- Kept blocks -------------------------------------------------------------
// One large block of a family (the list pools), kept once its owner frees it
// for the family's next block, so that a page closed and another built, or a
// pool made and freed in a loop, neither gives the memory back to the system
// nor faults it in again. A block's room is what it can hold without a move:
// its size when it came from the C heap, the kept block's when it was taken.
// Each request (a new block, a resize in place or not) passes through the
// fault plan exactly once with the size asked for, the reserve given up as
// for EngineAlloc, so a plan fails the same requests as with the plain
// calls; a block counts in EngineLiveBlocks from its allocation to its free
// whether it is kept or not.
struct KeptBlock {
  void* block = nullptr;
  size_t room = 0;
};

// Allocates size bytes (not zero-filled) from *kept when its block holds
// them, else from the C heap; *room receives the block's room. Null when
// memory is short or the plan refuses.
void* EngineAllocKept(KeptBlock* kept, size_t size, size_t* room, uint32_t flags);
// Resizes *pp, of *room bytes of room, to size: in place while size fits the
// room, else through EngineRealloc. As EngineRealloc: false leaves *pp and
// *room as they were.
bool EngineReallocKept(void** pp, size_t* room, size_t size, bool mayUseReserve);
// Frees p, of room bytes of room: into *kept when the room is at most
// largest and more than the kept block's (which then goes to the C heap),
// else to the C heap. Null does nothing.
void EngineFreeKept(KeptBlock* kept, void* p, size_t room, size_t largest);
// Gives the kept block back to the C heap.
void ReleaseKeptBlock(KeptBlock* kept);

void AllocateMemoryReserve();
bool InstallMemoryReserve();
void FreeMemoryReserve();
bool MemoryIsLow();
bool CanAllocate();

// Which reserve blocks are held (for tests and the low-memory notice).
struct MemoryReserveState {
  bool small = false;
  bool large = false;
};
MemoryReserveState GetMemoryReserveState();

// --- Fault injection -------------------------------------------------------
// A fault plan makes requests to the C heap fail on demand. Every heap request
// of the engine (blocks, resizes, reserve blocks) passes through it.
struct AllocFaultPlan {
  uint32_t failNext = 0;         // fail this many requests, then succeed
  int64_t succeedFirst = -1;     // >= 0: let this many succeed, then fail all
  size_t failAbove = SIZE_MAX;   // fail every request larger than this
  bool exhausted = false;        // fail every request (the heap is full)
  uint32_t failEvery = 0;        // > 0: fail every request whose count since the plan is a multiple of it
};
void SetAllocFaultPlan(const AllocFaultPlan& plan);
void ClearAllocFaultPlan();

// Engine blocks currently allocated and not freed (reserve blocks excluded).
int64_t EngineLiveBlocks();
// Heap requests refused by the fault plan so far.
uint64_t EngineInjectedFailures();

// RAII: installs a plan for a scope and clears it on the way out.
class ScopedAllocFaults {
 public:
  explicit ScopedAllocFaults(const AllocFaultPlan& plan) { SetAllocFaultPlan(plan); }
  ~ScopedAllocFaults() { ClearAllocFaultPlan(); }
  ScopedAllocFaults(const ScopedAllocFaults&) = delete;
  ScopedAllocFaults& operator=(const ScopedAllocFaults&) = delete;
};
