// ChunkedArray: a growable array of fixed-size elements kept in separately
// allocated chunks, so that element pointers stay valid while it grows. Used
// for tables that hand out element pointers (stream handles, style tables,
// menu arrays, text-drawing caches).
#pragma once

#include <cstddef>
#include <cstdint>

struct ChunkedArray {
  int32_t elementSize;   // bytes per element, rounded up to even
  int32_t indexMask;     // elements per chunk - 1
  int32_t shift;         // log2 of elements per chunk
  int32_t indexSlots;    // entries in the chunk index
  void** chunkIndex;     // chunk pointers, null for chunks not yet made
  uint16_t allocFlags;   // flags used for every chunk
  int32_t lastIndex;     // highest index ever obtained, -1 when none
};

ChunkedArray* NewChunkedArray(int32_t elementSize, int32_t expected, int32_t perChunk,
                              uint32_t flags);
void* ChunkedArrayAt(ChunkedArray* array, int32_t index);
int32_t ChunkedArrayLastIndex(const ChunkedArray* array);
void TruncateChunkedArray(ChunkedArray* array, int32_t n);
void FreeChunkedArray(ChunkedArray* array);

// Typed access for callers that know the element type.
template <class T>
T* ChunkedArrayAtT(ChunkedArray* array, int32_t index) {
  return static_cast<T*>(ChunkedArrayAt(array, index));
}
