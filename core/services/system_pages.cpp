// The system's pages under the slab regions (core/base/slab_regions.h): on
// Linux a private anonymous mapping given to the kernel's huge pages, which
// it grants only on request; elsewhere an aligned block of the C heap.
#include <cstdint>
#include <cstdlib>

#include "core/base/slab_regions.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

/*
** Maps a region of kSlabRegionBytes aligned to its size. On Linux: a mapping
** of twice the size less its unaligned head and tail, with madvise asking for
** huge pages on it (a refusal leaves small pages). Null when the system
** refuses.
*/
char* MapSlabRegion() {
#if defined(__linux__)
  const size_t span = 2 * kSlabRegionBytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (start + kSlabRegionBytes - 1) & ~uintptr_t{kSlabRegionBytes - 1};
  size_t head = aligned - start;
  size_t tail = span - head - kSlabRegionBytes;
  if (head) munmap(raw, head);
  if (tail) munmap(reinterpret_cast<char*>(aligned) + kSlabRegionBytes, tail);
  char* region = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(region, kSlabRegionBytes, MADV_HUGEPAGE);
#endif
  return region;
#else
  return static_cast<char*>(std::aligned_alloc(kSlabRegionBytes, kSlabRegionBytes));
#endif
}

void UnmapSlabRegion(char* region) {
#if defined(__linux__)
  munmap(region, kSlabRegionBytes);
#else
  std::free(region);
#endif
}
