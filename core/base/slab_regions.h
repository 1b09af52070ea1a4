// Slab regions: where the record pools' 64 KiB slabs come from. Slabs are
// carved from regions of 2 MiB aligned to their size, which on Linux are
// given to the kernel's huge pages (madvise MADV_HUGEPAGE), so that the
// records of a large page lie under a few dozen TLB entries instead of
// thousands of 4 KiB pages. A slab given back stays in its region, free for
// the next slab asked for; a region all of whose slabs are free is kept
// while at most kKeptEmptyRegions are (32 MiB: the records of a page of
// about 50 000 objects, so that a page closed and another as large built
// does not fault its huge pages in afresh), and unmapped past that. Regions
// and their table come from the system outside the fault plan, as the slabs
// did from the C heap.
#pragma once

#include <cstddef>

inline constexpr size_t kSlabBytes = 64 * 1024;
inline constexpr size_t kSlabRegionBytes = 2 * 1024 * 1024;
inline constexpr size_t kSlabsPerRegion = kSlabRegionBytes / kSlabBytes;
static_assert(kSlabsPerRegion == 32, "a region's free slabs are the bits of one 32-bit word");
inline constexpr size_t kKeptEmptyRegions = 16;

// A free slab of kSlabBytes, aligned to kSlabBytes (its bytes are whatever
// they were: zero when new, else as the last pool left them). Null when no
// region can be had.
void* TakeSlab();
// Gives back a slab of TakeSlab (null does nothing).
void GiveSlab(void* slab);

// The system's part, in services/system_pages.cpp (the room that may call
// the system; base/ takes the standard library only): maps a region of
// kSlabRegionBytes aligned to its size, asking for huge pages where the
// system has them (null when it refuses), and gives one back.
char* MapSlabRegion();
void UnmapSlabRegion(char* region);

// What the store holds (for tests).
struct SlabRegionCounts {
  size_t regions = 0;       // regions mapped
  size_t freeSlabs = 0;     // slabs free in them
  size_t emptyRegions = 0;  // regions all of whose slabs are free
};
SlabRegionCounts GetSlabRegionCounts();

// For tests: while set, no new region is mapped (the system refuses), as
// when the process is out of memory or address space.
void SetSlabRegionsRefused(bool refused);
