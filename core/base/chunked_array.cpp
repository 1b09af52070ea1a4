#include "core/base/chunked_array.h"

#include <cstring>
#include <limits>

#include "core/base/engine_memory.h"

namespace {

size_t ChunkBytes(const ChunkedArray* a) {
  return static_cast<size_t>(a->indexMask + 1) * static_cast<size_t>(a->elementSize);
}

}  // namespace

/*
** Makes an empty array of elements of the given size. Elements per chunk is
** the smallest power of two at least max(perChunk, 8); an expected count of 0
** means 100; the index starts with 2 * expected / perChunk slots (at least 1).
** Returns the array or null when memory is short.
*/
ChunkedArray* NewChunkedArray(int32_t elementSize, int32_t expected, int32_t perChunk,
                              uint32_t flags) {
  if (elementSize <= 0 || expected < 0) return nullptr;
  auto* a = static_cast<ChunkedArray*>(EngineAlloc(sizeof(ChunkedArray), flags));
  if (!a) return nullptr;
  a->elementSize = elementSize + (elementSize & 1);
  int32_t per = perChunk > 8 ? perChunk : 8;
  int32_t shift = 3;
  while ((int32_t{1} << shift) < per && shift < 24) ++shift;
  a->shift = shift;
  a->indexMask = (int32_t{1} << shift) - 1;
  if (expected == 0) expected = 100;
  int64_t slots = (int64_t{2} * expected) >> shift;
  a->indexSlots = slots < 1 ? 1 : static_cast<int32_t>(slots);
  a->allocFlags = static_cast<uint16_t>(flags);
  a->lastIndex = -1;
  size_t indexBytes = static_cast<size_t>(a->indexSlots) * sizeof(void*);
  a->chunkIndex = static_cast<void**>(EngineAlloc(indexBytes, flags | kAllocZeroFill));
  if (!a->chunkIndex) {
    EngineFree(a);
    return nullptr;
  }
  return a;
}

/*
** Gives a pointer to element index, growing the chunk index (by a quarter, or
** to just enough) and allocating the element's chunk, zeroed, when needed.
** Returns null for a negative index or when memory is short; the array stays
** usable either way.
*/
void* ChunkedArrayAt(ChunkedArray* a, int32_t index) {
  if (!a || index < 0) return nullptr;
  int32_t c = index >> a->shift;
  if (c >= a->indexSlots) {
    int64_t grown = int64_t{a->indexSlots} + a->indexSlots / 4;
    if (grown < int64_t{c} + 1) grown = int64_t{c} + 1;
    if (grown > std::numeric_limits<int32_t>::max()) return nullptr;
    void* index_block = a->chunkIndex;
    size_t bytes = static_cast<size_t>(grown) * sizeof(void*);
    if (!EngineRealloc(&index_block, bytes, true)) return nullptr;
    a->chunkIndex = static_cast<void**>(index_block);
    std::memset(a->chunkIndex + a->indexSlots, 0,
                static_cast<size_t>(grown - a->indexSlots) * sizeof(void*));
    a->indexSlots = static_cast<int32_t>(grown);
  }
  if (!a->chunkIndex[c]) {
    void* chunk = EngineAlloc(ChunkBytes(a), a->allocFlags | kAllocZeroFill);
    if (!chunk) return nullptr;
    a->chunkIndex[c] = chunk;
  }
  if (index > a->lastIndex) a->lastIndex = index;
  return static_cast<char*>(a->chunkIndex[c]) +
         static_cast<size_t>(index & a->indexMask) * static_cast<size_t>(a->elementSize);
}

int32_t ChunkedArrayLastIndex(const ChunkedArray* a) { return a ? a->lastIndex : -1; }

/*
** Frees the chunks wholly after the chunk that holds index n and sets the last
** index to n. The elements after n inside that chunk are zeroed, so that an
** element obtained again later reads as zero bytes like any untouched one.
** n = -1 keeps chunk 0 (and zeroes all of it).
*/
void TruncateChunkedArray(ChunkedArray* a, int32_t n) {
  if (!a || n < -1) return;
  int32_t per = a->indexMask + 1;
  int32_t k = n / per;  // truncates toward zero: n = -1 gives chunk 0
  for (int32_t s = k + 1; s < a->indexSlots; ++s) {
    EngineFree(a->chunkIndex[s]);
    a->chunkIndex[s] = nullptr;
  }
  if (k < a->indexSlots && a->chunkIndex[k]) {
    int32_t first = n < 0 ? 0 : (n & a->indexMask) + 1;
    if (first < per) {
      std::memset(static_cast<char*>(a->chunkIndex[k]) + static_cast<size_t>(first) * a->elementSize, 0,
                  static_cast<size_t>(per - first) * a->elementSize);
    }
  }
  a->lastIndex = n;
}

void FreeChunkedArray(ChunkedArray* a) {
  if (!a) return;
  for (int32_t s = 0; s < a->indexSlots; ++s) EngineFree(a->chunkIndex[s]);
  EngineFree(a->chunkIndex);
  EngineFree(a);
}
