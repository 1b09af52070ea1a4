// List pool and handle lists. Every list of object references of a page lives
// in one growable block of 32-bit words, the page's ListPool, and is named by
// its byte offset in that block (a HandleList), so the block may move when it
// grows without invalidating any list. The functions act on the current pool,
// which is switched together with the current page.
//
// Pool layout (32-bit words):
//   word 0  byte offset of the first free block (0 = none)
//   word 1  size of the whole pool in bytes
//   from byte 8 on, blocks:
//     list block  one header word {u16 capacity (low half), u16 count (high
//                 half)}, then capacity items
//     free block  word 0 next free offset (0 = last), word 1 body words; the
//                 block spans 1 + body words
// Free blocks are kept in offset order and adjacent ones are always merged.
//
// The allocation of a pool holds, after its last word, a free-block index
// that the pool's functions keep in step with the free list, so that first
// fit and the search for a freed block's neighbours take O(log n) rather
// than a walk of the free list (see list_pool.cpp). The pool is still one
// block that starts at word 0: FreeListPool frees all of it (and keeps the
// block of the largest pool freed for the next; EngineFree frees it too).
// Nothing but the functions below may allocate, resize or rebuild a pool.
#pragma once

#include <cstdint>
#include <span>

using ListPool = uint32_t;   // a pool is addressed by its first word
using HandleList = uint32_t; // byte offset into the current pool, 0 = none

inline constexpr uint32_t kListMaxCapacity = 0xFFFF;
inline constexpr uint32_t kDefaultPoolWords = 1024;
inline constexpr uint32_t kPoolGrowBytes = 8192;
inline constexpr uint32_t kPoolGeometricFrom = 65536;
inline constexpr uint32_t kCompactMargin = 4;

extern ListPool* g_currentListPool;

bool NewListPool(ListPool** out, uint32_t capacityWords);
void FreeListPool(ListPool* pool);
void FreeCurrentListPool();
// Gives the block kept from the last pool freed back to the C heap.
void ReleaseKeptListPool();
ListPool* SetCurrentListPool(ListPool* pool);
inline ListPool* CurrentListPool() { return g_currentListPool; }

bool ListAlloc(uint32_t capacity, uint32_t count, HandleList* out);
void ListFree(HandleList* handle);
bool ListAppend(HandleList* handle, uint32_t item);
void ListRemove(HandleList handle, uint32_t item, bool keepOrder);
uint32_t* ListItems(HandleList handle);
uint32_t ListCount(HandleList handle, uint32_t* capacityOut = nullptr);
uint32_t* ListItemsAndCount(HandleList handle, uint32_t* countOut);
bool ListSetCount(HandleList handle, uint32_t n);
int32_t ListIndexOf(HandleList handle, uint32_t item);
bool ListsEqual(HandleList a, HandleList b, bool reverseAllowed, bool* reversed);
uint32_t ListCountDistinctCyclic(HandleList handle);
HandleList ListCopyUnique(HandleList handle, int adjacentMode, uint32_t* countOut);
void CompactListPool(uint32_t margin);
bool GrowListPool();
const char* ListPoolFault(const ListPool* pool);

/*
** Item index of the list, or 0 when the handle is 0 or index is not below the
** count. The most frequently called function of the engine.
*/
inline uint32_t ListItemAt(HandleList handle, uint16_t index) {
  if (handle == 0) return 0;
  const uint32_t* block = g_currentListPool + handle / 4;
  if (index >= (block[0] >> 16)) return 0;
  return block[1 + index];
}

/* The list's items as a span; empty for handle 0. Invalid after any pool allocation. */
inline std::span<uint32_t> ListSpan(HandleList handle) {
  if (handle == 0) return {};
  uint32_t* block = g_currentListPool + handle / 4;
  return {block + 1, block[0] >> 16};
}
