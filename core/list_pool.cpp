#include "core/list_pool.h"

#include <cstring>

#include "core/engine_memory.h"

ListPool* g_currentListPool = nullptr;

namespace {

uint32_t* Word(uint32_t offset) { return g_currentListPool + offset / 4; }
uint32_t PoolBytes() { return g_currentListPool[1]; }

uint32_t Capacity(uint32_t block) { return *Word(block) & 0xFFFF; }
uint32_t Count(uint32_t block) { return *Word(block) >> 16; }
void SetHeader(uint32_t block, uint32_t capacity, uint32_t count) {
  *Word(block) = (capacity & 0xFFFF) | (count << 16);
}

// Free blocks: word 0 next offset, word 1 body words.
uint32_t FreeNext(uint32_t block) { return Word(block)[0]; }
uint32_t FreeBody(uint32_t block) { return Word(block)[1]; }
void SetFree(uint32_t block, uint32_t next, uint32_t body) {
  Word(block)[0] = next;
  Word(block)[1] = body;
}
uint32_t BlockEnd(uint32_t block, uint32_t body) { return block + 4 * (1 + body); }

/*
** Links a free block of the given body at offset into the offset-ordered free
** list and merges it with the free blocks just after and just before it. The
** walk for the block's place starts after hint, a free block known to lie
** before offset, or at the head of the list when hint is 0.
*/
void InsertFreeBlock(uint32_t offset, uint32_t body, uint32_t hint = 0) {
  uint32_t prev = hint, next = hint ? FreeNext(hint) : g_currentListPool[0];
  while (next != 0 && next < offset) {
    prev = next;
    next = FreeNext(next);
  }
  if (next != 0 && BlockEnd(offset, body) == next) {
    body += 1 + FreeBody(next);
    next = FreeNext(next);
  }
  SetFree(offset, next, body);
  if (prev == 0) {
    g_currentListPool[0] = offset;
  } else if (BlockEnd(prev, FreeBody(prev)) == offset) {
    SetFree(prev, next, FreeBody(prev) + 1 + body);
  } else {
    Word(prev)[0] = offset;
  }
}

/*
** One first-fit attempt: takes the first free block whose body holds b words,
** splitting it when at least 3 words would remain. Returns the list's offset
** or 0 when no block fits.
*/
uint32_t TryAlloc(uint32_t b) {
  uint32_t prev = 0, cur = g_currentListPool[0];
  while (cur != 0 && FreeBody(cur) < b) {
    prev = cur;
    cur = FreeNext(cur);
  }
  if (cur == 0) return 0;
  uint32_t c = FreeBody(cur), next = FreeNext(cur), capacity = c;
  uint32_t replacement = next;
  if (c >= b + 3) {
    uint32_t rest = cur + 4 * (b + 1);
    SetFree(rest, next, c - b - 1);
    replacement = rest;
    capacity = b;
  }
  if (prev == 0) {
    g_currentListPool[0] = replacement;
  } else {
    Word(prev)[0] = replacement;
  }
  SetHeader(cur, capacity, 0);
  return cur;
}

}  // namespace

/*
** Makes a pool of capacity + 2 words (a capacity below 4 means 1024): the two
** header words, then one free block at offset 8 of capacity - 1 body words.
** Returns false when memory is short.
*/
bool NewListPool(ListPool** out, uint32_t capacityWords) {
  *out = nullptr;
  if (capacityWords < 4) capacityWords = kDefaultPoolWords;
  if (capacityWords > (UINT32_MAX / 4) - 2) return false;
  size_t bytes = (size_t{capacityWords} + 2) * 4;
  auto* pool = static_cast<ListPool*>(EngineAlloc(bytes, 0));
  if (!pool) return false;
  pool[0] = 8;
  pool[1] = static_cast<uint32_t>(bytes);
  pool[2] = 0;
  pool[3] = capacityWords - 1;
  *out = pool;
  return true;
}

void FreeCurrentListPool() {
  EngineFree(g_currentListPool);
  g_currentListPool = nullptr;
}

ListPool* SetCurrentListPool(ListPool* pool) {
  ListPool* previous = g_currentListPool;
  g_currentListPool = pool;
  return previous;
}

/*
** Makes a list of at least capacity items (at least 2; at most 65535) with its
** count set to count; the items are not initialised. When no free block fits,
** the pool's spare capacity is trimmed once and then the pool grows until the
** request fits. Returns false, with *out = 0, when it cannot be made.
*/
bool ListAlloc(uint32_t capacity, uint32_t count, HandleList* out) {
  *out = 0;
  if (!g_currentListPool) return false;
  uint32_t b = capacity < 2 ? 2 : capacity;
  if (b > kListMaxCapacity || count > b) return false;
  uint32_t block = TryAlloc(b);
  if (block == 0) {
    CompactListPool(kCompactMargin);
    block = TryAlloc(b);
  }
  while (block == 0) {
    if (!GrowListPool()) return false;
    block = TryAlloc(b);
  }
  SetHeader(block, Capacity(block), count);
  *out = block;
  return true;
}

void ListFree(HandleList* handle) {
  if (*handle == 0) return;
  uint32_t body = Capacity(*handle);
  InsertFreeBlock(*handle, body);
  *handle = 0;
}

/*
** Appends item, making the list (capacity 2) when the handle is 0. A full
** list moves to a new block of twice its capacity up to 30, else 32 more (at
** most 65535). Returns false when memory is short or the list is at its
** largest; the old list is then unchanged.
*/
bool ListAppend(HandleList* handle, uint32_t item) {
  if (*handle == 0 && !ListAlloc(2, 0, handle)) return false;
  uint32_t k = Capacity(*handle), n = Count(*handle);
  if (n < k) {
    Word(*handle)[1 + n] = item;
    SetHeader(*handle, k, n + 1);
    return true;
  }
  if (k >= kListMaxCapacity) return false;
  uint32_t grown = k <= 30 ? k + k : k + 32;
  if (grown > kListMaxCapacity) grown = kListMaxCapacity;
  HandleList fresh;
  if (!ListAlloc(grown, n, &fresh)) return false;
  // The pool may have moved: derive both blocks only now.
  std::memcpy(Word(fresh) + 1, Word(*handle) + 1, size_t{n} * 4);
  ListFree(handle);
  *handle = fresh;
  Word(fresh)[1 + n] = item;
  SetHeader(fresh, Capacity(fresh), n + 1);
  return true;
}

void ListRemove(HandleList handle, uint32_t item, bool keepOrder) {
  int32_t i = ListIndexOf(handle, item);
  if (i < 0) return;
  uint32_t n = Count(handle), k = Capacity(handle);
  uint32_t* items = Word(handle) + 1;
  if (keepOrder) {
    std::memmove(items + i, items + i + 1, size_t{n - 1 - static_cast<uint32_t>(i)} * 4);
  } else {
    items[i] = items[n - 1];
  }
  SetHeader(handle, k, n - 1);
}

/* Pointer to the first item, or null for handle 0 (never the pool header). */
uint32_t* ListItems(HandleList handle) {
  if (handle == 0) return nullptr;
  return Word(handle) + 1;
}

uint32_t ListCount(HandleList handle, uint32_t* capacityOut) {
  if (handle == 0) {
    if (capacityOut) *capacityOut = 0;
    return 0;
  }
  if (capacityOut) *capacityOut = Capacity(handle);
  return Count(handle);
}

uint32_t* ListItemsAndCount(HandleList handle, uint32_t* countOut) {
  *countOut = ListCount(handle);
  return ListItems(handle);
}

/* Sets the count; refuses (false) a count above the list's capacity. */
bool ListSetCount(HandleList handle, uint32_t n) {
  if (handle == 0) return n == 0;
  uint32_t k = Capacity(handle);
  if (n > k) return false;
  SetHeader(handle, k, n);
  return true;
}

int32_t ListIndexOf(HandleList handle, uint32_t item) {
  auto items = ListSpan(handle);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == item) return static_cast<int32_t>(i);
  }
  return -1;
}

/*
** True when the lists hold the same items in order, or, when reversal is
** allowed, in reverse order (then *reversed is set). Two empty or absent
** lists are equal.
*/
bool ListsEqual(HandleList a, HandleList b, bool reverseAllowed, bool* reversed) {
  if (reversed) *reversed = false;
  auto x = ListSpan(a), y = ListSpan(b);
  if (x.size() != y.size()) return false;
  size_t n = x.size(), i = 0;
  while (i < n && x[i] == y[i]) ++i;
  if (i == n) return true;
  if (!reverseAllowed) return false;
  for (i = 0; i < n; ++i) {
    if (x[i] != y[n - 1 - i]) return false;
  }
  if (reversed) *reversed = true;
  return true;
}

/* Items that differ from their cyclic predecessor; 0 when empty, else at least 1. */
uint32_t ListCountDistinctCyclic(HandleList handle) {
  auto items = ListSpan(handle);
  if (items.empty()) return 0;
  int64_t result = static_cast<int64_t>(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    uint32_t before = items[i == 0 ? items.size() - 1 : i - 1];
    if (items[i] == before) --result;
  }
  return result <= 0 ? 1 : static_cast<uint32_t>(result);
}

/*
** A new list of the source's items without repeats: mode 0 drops any item
** seen before; mode 1 drops an item equal to the last one copied and, at the
** end, a last item equal to the first. Returns the list (its count in
** *countOut) or 0 for an empty source or when memory is short.
*/
HandleList ListCopyUnique(HandleList handle, int adjacentMode, uint32_t* countOut) {
  if (countOut) *countOut = 0;
  uint32_t n = ListCount(handle);
  if (n == 0) return 0;
  HandleList copy;
  if (!ListAlloc(n, n, &copy)) return 0;
  const uint32_t* src = ListItems(handle);  // derived after the allocation
  uint32_t* dst = ListItems(copy);
  uint32_t m = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t item = src[i];
    bool keep = true;
    if (adjacentMode == 0) {
      for (uint32_t j = 0; j < i && keep; ++j) keep = src[j] != item;
    } else {
      keep = m == 0 || dst[m - 1] != item;
    }
    if (keep) dst[m++] = item;
  }
  if (adjacentMode != 0 && m > 1 && dst[m - 1] == dst[0]) --m;
  ListSetCount(copy, m);
  if (countOut) *countOut = m;
  return copy;
}

/*
** Gives back spare capacity: every list of count n and capacity k whose
** target n + margin (2 at least) is 3 or more words below k shrinks to the
** target, and its tail becomes a free block. Lists never move.
*/
void CompactListPool(uint32_t margin) {
  if (!g_currentListPool) return;
  uint32_t offset = 8, nextFree = g_currentListPool[0], prevFree = 0;
  uint32_t end = PoolBytes();
  while (offset < end) {
    if (offset == nextFree) {
      uint32_t body = FreeBody(offset);
      prevFree = offset;
      nextFree = FreeNext(offset);
      offset = BlockEnd(offset, body);
      continue;
    }
    uint32_t n = Count(offset), k = Capacity(offset);
    uint32_t t = n + margin <= 1 ? 2 : n + margin;
    uint32_t following = BlockEnd(offset, k);
    if (k >= t + 3) {
      SetHeader(offset, t, n);
      uint32_t tail = BlockEnd(offset, t);
      InsertFreeBlock(tail, k - t - 1, prevFree);
      // The tail (merged with the free block after it, if any) is the next
      // free block; the list itself lies between, so it never merges back.
      nextFree = tail;
      following = tail;
    }
    offset = following;
  }
}

/*
** Grows the pool by 8192 bytes (by a quarter of its size, in whole steps of
** 8192, once it passes 64 KiB, so that a page of many thousands of objects
** is built in linear time); the new words become one free block at the end,
** merged with the last free block when adjacent. Returns false (pool
** unchanged) when memory is short or the pool would pass 4 GiB.
*/
bool GrowListPool() {
  if (!g_currentListPool) return false;
  uint64_t size = PoolBytes();
  uint64_t step = kPoolGrowBytes;
  if (size >= kPoolGeometricFrom) step = (size / 4 + kPoolGrowBytes - 1) / kPoolGrowBytes * kPoolGrowBytes;
  if (size + step > UINT32_MAX - 3) return false;
  void* block = g_currentListPool;
  if (!EngineRealloc(&block, size + step, true)) return false;
  g_currentListPool = static_cast<ListPool*>(block);
  g_currentListPool[1] = static_cast<uint32_t>(size + step);
  InsertFreeBlock(static_cast<uint32_t>(size), static_cast<uint32_t>(step / 4 - 1));
  return true;
}
