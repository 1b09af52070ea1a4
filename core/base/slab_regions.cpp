#include "core/base/slab_regions.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/memory_poison.h"

#ifdef ENGINE_MEMORY_ASAN
// The leak sanitizer's runtime: memory outside the C heap whose words it
// follows to heap blocks (a record's pointers to its label text, say).
extern "C" void __lsan_register_root_region(const void* p, size_t size);
extern "C" void __lsan_unregister_root_region(const void* p, size_t size);
#endif

namespace {

// One mapped region: its first byte and a bit for each of its slabs, set
// while the slab is free.
struct SlabRegion {
  char* base;
  uint32_t freeBits;
};

constexpr uint32_t kAllSlabsFree = ~uint32_t{0};

// The regions in the order they were mapped, which is the order slabs are
// taken in: a pool's slabs lie together, and the regions mapped first fill
// first.
SlabRegion* g_regions = nullptr;
size_t g_regionCount = 0;
size_t g_regionRoom = 0;
size_t g_firstWithFree = 0;  // no region before it has a free slab
size_t g_lastGiven = 0;      // where the last slab given back was found
size_t g_emptyRegions = 0;
bool g_refused = false;

/* Maps a region unless the tests refuse it; the sanitizer scans it for pointers to heap blocks. */
char* MapRegion() {
  if (g_refused) return nullptr;
  char* region = MapSlabRegion();
#ifdef ENGINE_MEMORY_ASAN
  if (region) __lsan_register_root_region(region, kSlabRegionBytes);
#endif
  return region;
}

/* Gives a region back to the system. */
void UnmapRegion(char* region) {
  UnpoisonMemory(region, kSlabRegionBytes);
#ifdef ENGINE_MEMORY_ASAN
  __lsan_unregister_root_region(region, kSlabRegionBytes);
#endif
  UnmapSlabRegion(region);
}

/*
** Maps one more region, every slab of it free, at the end of the table.
** Returns false (nothing changed) when the region or the table's growth is
** refused.
*/
bool AddRegion() {
  if (g_regionCount == g_regionRoom) {
    size_t room = g_regionRoom ? g_regionRoom * 2 : 16;
    auto* grown = static_cast<SlabRegion*>(std::realloc(g_regions, room * sizeof(SlabRegion)));
    if (!grown) return false;
    g_regions = grown;
    g_regionRoom = room;
  }
  char* base = MapRegion();
  if (!base) return false;
  PoisonMemory(base, kSlabRegionBytes);
  g_regions[g_regionCount++] = {base, kAllSlabsFree};
  ++g_emptyRegions;
  return true;
}

/* The table's place of the region holding slab, or g_regionCount when none does. */
size_t FindRegion(const char* base) {
  if (g_lastGiven < g_regionCount && g_regions[g_lastGiven].base == base) return g_lastGiven;
  for (size_t i = 0; i < g_regionCount; ++i) {
    if (g_regions[i].base == base) return g_lastGiven = i;
  }
  return g_regionCount;
}

}  // namespace

/*
** Takes the lowest free slab of the first region that has one, mapping a new
** region when none has. The slab is unpoisoned for the address sanitizer.
*/
void* TakeSlab() {
  size_t i = g_firstWithFree;
  while (i < g_regionCount && g_regions[i].freeBits == 0) ++i;
  if (i == g_regionCount && !AddRegion()) {
    g_firstWithFree = i;
    return nullptr;
  }
  g_firstWithFree = i;
  SlabRegion& r = g_regions[i];
  if (r.freeBits == kAllSlabsFree) --g_emptyRegions;
  int bit = std::countr_zero(r.freeBits);
  r.freeBits &= r.freeBits - 1;
  char* slab = r.base + static_cast<size_t>(bit) * kSlabBytes;
  UnpoisonMemory(slab, kSlabBytes);
  return slab;
}

/*
** Marks a slab free in its region, poisoned while free. A region left with
** every slab free is unmapped when kKeptEmptyRegions are kept already.
*/
void GiveSlab(void* slab) {
  if (!slab) return;
  char* p = static_cast<char*>(slab);
  char* base = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{kSlabRegionBytes - 1});
  size_t i = FindRegion(base);
  if (i == g_regionCount) std::abort();  // not a slab of the store
  SlabRegion& r = g_regions[i];
  r.freeBits |= uint32_t{1} << ((p - base) / kSlabBytes);
  PoisonMemory(p, kSlabBytes);
  if (i < g_firstWithFree) g_firstWithFree = i;
  if (r.freeBits != kAllSlabsFree) return;
  if (g_emptyRegions < kKeptEmptyRegions) {
    ++g_emptyRegions;
    return;
  }
  UnmapRegion(base);
  std::memmove(g_regions + i, g_regions + i + 1, (g_regionCount - i - 1) * sizeof(SlabRegion));
  --g_regionCount;
}

SlabRegionCounts GetSlabRegionCounts() {
  SlabRegionCounts counts;
  counts.regions = g_regionCount;
  counts.emptyRegions = g_emptyRegions;
  for (size_t i = 0; i < g_regionCount; ++i) counts.freeSlabs += static_cast<size_t>(std::popcount(g_regions[i].freeBits));
  return counts;
}

void SetSlabRegionsRefused(bool refused) { g_refused = refused; }
