#include "core/base/list_pool.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/base/engine_memory.h"

ListPool* g_currentListPool = nullptr;

/*
** The free-block index. The pool's words are cut into chunks of 32 words
** (128 bytes): chunk c holds byte offsets c * 128 to c * 128 + 127. For each
** chunk the index keeps
**   first[c]  the word, within the chunk, of the lowest free block that
**             starts in it (kNoFreeBlock when none does), and
**   a leaf    the largest body of the free blocks that start in it (0 when
**             none; a body above 65535 counts as 65535, which no request
**             exceeds),
** and the leaves are those of a max segment tree: tree[1] is the root,
** tree[n] = max(tree[2n], tree[2n + 1]), and leaf c is tree[leaves + c],
** leaves being the chunk count rounded up to a power of two (the unused
** leaves are 0).
**
** First fit takes the head of the free list when it holds the request (the
** common case of a page being built); otherwise it descends from the root to
** the leftmost leaf that holds the request and walks that chunk's free
** blocks from first[c]. Either way it finds the lowest free block whose body
** holds the request, as a walk of the whole list would. The free block just
** before an offset is the last one before it in the offset's own chunk, or
** else the last one of the nearest earlier chunk with a free block, found
** in the occupancy bits: one bit per chunk, set while a free block starts in
** it, and above them one bit per word of the level below, up to a single
** word (three levels for a pool of 4 MiB). A free block spans at least 3
** words and two free blocks are never adjacent, so a chunk holds at most 6
** of them.
**
** first[] and the occupancy bits always match the free list, so freeing
** never reads the tree. A chunk whose blocks change is only
** noted in a short list of pending chunks; their leaves are recomputed, and
** the change carried up the tree, when the list is full or before the tree
** is read. So a block made and taken again before the next search (a list
** moving to a larger block, say) costs the tree nothing.
**
** Beside the free blocks the index marks lists: one bit per pool word,
** set at the header of every list whose capacity passes its count by 3 or
** more (the header writes that may leave spare capacity set it, freeing the
** list clears it). A list without its bit cannot be trimmed by a compaction
** of at least the margin of the last compaction (markMargin), so the next
** one visits only the marked lists, in offset order, instead of every block
** of the pool: the compaction before each growth then costs what was made
** since the last one, not the whole pool.
**
** The index lies in the pool's own allocation, right after the pool's last
** word (at byte offset pool[1]): IndexHead (the pending list, the
** spare-capacity bound that lets compaction skip a useless walk, the fit
** hint, the count and margin of the marks and the index's shape), the marks
** (one u32 per 32 words), the tree (2 * leaves u16), first[] (one byte per
** chunk, padded to a whole u32) and the occupancy bits' levels, about 13
** bytes per 128 bytes of pool. Its place and shape follow from the pool's
** size alone (the head keeps the shape only so that it is not worked out on
** every call), so a ListPool* still addresses word 0 of one block; growing
** the pool resizes
** pool and index in one request, and a refused request leaves both as they
** were.
*/

namespace {

constexpr uint32_t kChunkShift = 7;  // byte offset >> 7 = chunk (32 words)
constexpr uint32_t kChunkBytes = 1u << kChunkShift;
constexpr uint8_t kNoFreeBlock = 0xFF;
constexpr uint32_t kLeafCap = 0xFFFF;  // largest leaf value
constexpr uint32_t kPendingSlots = 15;
constexpr uint32_t kMaxOccupancyLevels = 6;  // 2^25 chunks (4 GiB) need 5
// Compaction visits the marked lists alone while there are fewer than one
// for every kMarkedWalkRatio chunks of the pool, else it walks the pool. The
// compaction before each growth of a pool being built meets the lists made
// since the last growth (with lists of 24 words, a growth by a quarter makes
// about one for every three chunks): visiting them touches only memory just
// written, where a walk reads the whole pool each time. With one mark a chunk
// or more (lists freed and made again all over the pool) the climbs of the
// index cost more than the walk.
constexpr uint32_t kMarkedWalkRatio = 2;
static_assert(kListMaxCapacity <= kLeafCap, "a capped leaf must still answer every request");
static_assert(kChunkBytes / 4 - 1 < kNoFreeBlock, "a word within a chunk must fit first[]");

// The start of the index: the chunks whose leaves wait for a refresh, and
// a bound on the spare capacity of every list (capacity - count), exact
// after each compaction walk and raised whenever a list is given a count, so
// that a compaction which could trim nothing is skipped without a walk.
//
// Then the fit hint: when hintBlock is not 0 it is a free block, hintPrev
// the free block before it (0 when it heads the list), and every free block
// below it has a body below hintBound. A request of at least hintBound words
// that hintBlock holds is then the first fit without a search of the index,
// as when lists are made one after another from the pool's last block.
//
// Then the marks' count and the margin they answer for: every list that a
// compaction of margin markMargin or more could trim is marked.
//
// Then the allocation's room in words (rounded down): the pool grows in
// place while pool and index fit it (a closed pool's block, kept for the
// next, is larger than a new pool asks).
//
// Last, the index's shape, which follows from the pool's size alone and is
// written with it (SetIndexShape): the leaf and chunk counts and the byte
// offsets from the head of the tree, first[] and the occupancy bits, so
// that each free and allocation reads them instead of working them out.
struct IndexHead {
  uint32_t pending;
  uint32_t chunk[kPendingSlots];
  uint32_t slack;
  uint32_t hintBlock;
  uint32_t hintPrev;
  uint32_t hintBound;
  uint32_t marked;
  uint32_t markMargin;
  uint32_t roomWords;
  uint32_t leaves;
  uint32_t chunks;
  uint32_t treeAt;
  uint32_t firstAt;
  uint32_t occupiedAt;
};

constexpr uint32_t ChunkCount(uint32_t poolBytes) { return (poolBytes + kChunkBytes - 1) >> kChunkShift; }
constexpr uint32_t LeafCount(uint32_t poolBytes) { return std::bit_ceil(ChunkCount(poolBytes)); }
constexpr uint32_t MarkWords(uint32_t poolBytes) { return (poolBytes / 4 + 31) / 32; }
/* The words of every level of the occupancy bits for the given chunks. */
constexpr uint32_t OccupancyWords(uint32_t chunks) {
  uint32_t total = 0;
  do {
    chunks = (chunks + 31) / 32;
    total += chunks;
  } while (chunks > 1);
  return total;
}
constexpr uint32_t OccupancyLevels(uint32_t chunks) {
  uint32_t levels = 1;
  for (; chunks > 32; chunks = (chunks + 31) / 32) ++levels;
  return levels;
}
constexpr size_t IndexBytes(uint32_t poolBytes) {
  return sizeof(IndexHead) + size_t{MarkWords(poolBytes)} * 4 + size_t{LeafCount(poolBytes)} * 4 +
         (size_t{ChunkCount(poolBytes)} + 3) / 4 * 4 + size_t{OccupancyWords(ChunkCount(poolBytes))} * 4;
}
constexpr size_t AllocationBytes(uint32_t poolBytes) { return poolBytes + IndexBytes(poolBytes); }

// Growing the pool moves its index from the old end to the new one; the two
// places never overlap because a growth step is larger than the old index:
// below kPoolGeometricFrom the step is kPoolGrowBytes, above it a quarter of
// the pool, while the index takes about 13 bytes per 128 bytes of pool.
static_assert(IndexBytes(kPoolGeometricFrom) < kPoolGrowBytes);
static_assert(OccupancyLevels((UINT32_MAX >> kChunkShift) + 1) <= kMaxOccupancyLevels);

// A closed pool's block is kept for the next pool while its room is at most
// 8 MiB (a page of about 100 000 objects): building a page, or a benchmark's
// pool made and freed in a loop, then neither gives the memory back to the
// system nor faults it in again.
constexpr size_t kKeptPoolLargest = size_t{8} << 20;
KeptBlock g_keptPool;

uint32_t RoomWords(size_t room) { return static_cast<uint32_t>(std::min<size_t>(room / 4, UINT32_MAX)); }

uint32_t ChunkOf(uint32_t offset) { return offset >> kChunkShift; }
uint8_t WordInChunk(uint32_t offset) { return static_cast<uint8_t>((offset & (kChunkBytes - 1)) / 4); }

/* The index of a pool, located from its size word. */
struct FreeIndex {
  IndexHead* head;
  uint32_t* marks;
  uint32_t* occupied;
  uint16_t* tree;
  uint8_t* first;
  uint32_t leaves;
  uint32_t chunks;
};

/* The head of a pool's index, right after the pool's last word. */
IndexHead* HeadOf(ListPool* pool) {
  return reinterpret_cast<IndexHead*>(reinterpret_cast<unsigned char*>(pool) + pool[1]);
}

/* The index of a pool of the given size whose head is at head, worked out from the size. */
FreeIndex ShapeIndex(IndexHead* head, uint32_t bytes) {
  uint32_t leaves = LeafCount(bytes);
  uint32_t chunks = ChunkCount(bytes);
  auto* marks = reinterpret_cast<uint32_t*>(head + 1);
  auto* tree = reinterpret_cast<uint16_t*>(marks + MarkWords(bytes));
  auto* first = reinterpret_cast<uint8_t*>(tree + 2 * size_t{leaves});
  auto* occupied = reinterpret_cast<uint32_t*>(first + (chunks + 3) / 4 * 4);
  return {head, marks, occupied, tree, first, leaves, chunks};
}

/* Writes the shape of ix into its head, for IndexOf. */
void SetIndexShape(const FreeIndex& ix) {
  auto at = [&ix](const void* p) {
    return static_cast<uint32_t>(static_cast<const unsigned char*>(p) - reinterpret_cast<unsigned char*>(ix.head));
  };
  ix.head->leaves = ix.leaves;
  ix.head->chunks = ix.chunks;
  ix.head->treeAt = at(ix.tree);
  ix.head->firstAt = at(ix.first);
  ix.head->occupiedAt = at(ix.occupied);
}

/* The index of a pool, from the shape kept in its head. */
[[gnu::always_inline]] inline FreeIndex IndexOf(ListPool* pool) {
  IndexHead* head = HeadOf(pool);
  auto* base = reinterpret_cast<unsigned char*>(head);
  return {head,
          reinterpret_cast<uint32_t*>(head + 1),
          reinterpret_cast<uint32_t*>(base + head->occupiedAt),
          reinterpret_cast<uint16_t*>(base + head->treeAt),
          base + head->firstAt,
          head->leaves,
          head->chunks};
}

/* The mark of the list at block: word block / 4's bit. */
bool IsMarked(const FreeIndex& ix, uint32_t block) { return (ix.marks[block / 128] >> (block / 4 % 32)) & 1u; }
void SetMark(const FreeIndex& ix, uint32_t block) {
  if (IsMarked(ix, block)) return;
  ix.marks[block / 128] |= 1u << (block / 4 % 32);
  ++ix.head->marked;
}
void ClearMark(const FreeIndex& ix, uint32_t block) {
  if (!IsMarked(ix, block)) return;
  ix.marks[block / 128] &= ~(1u << (block / 4 % 32));
  --ix.head->marked;
}

uint32_t* Word(uint32_t offset) { return g_currentListPool + offset / 4; }
uint32_t PoolBytes() { return g_currentListPool[1]; }

uint32_t Capacity(uint32_t block) { return *Word(block) & 0xFFFF; }
uint32_t Count(uint32_t block) { return *Word(block) >> 16; }

/*
** The capacity a compaction of margin trims a list of count n and capacity
** k to (n + margin, 2 at least), or 0 when it leaves the list as it is (the
** trim would free fewer than 3 words).
*/
uint32_t TrimmedCapacity(uint32_t n, uint32_t k, uint32_t margin) {
  const uint64_t target = std::max<uint64_t>(2, uint64_t{n} + margin);
  return k >= target + 3 ? static_cast<uint32_t>(target) : 0;
}
void SetHeader(uint32_t block, uint32_t capacity, uint32_t count) {
  *Word(block) = (capacity & 0xFFFF) | (count << 16);
}
/* Marks the list at block, which has spare capacity, out of the callers' line. */
[[gnu::noinline]] void MarkSpare(uint32_t block) { SetMark(IndexOf(g_currentListPool), block); }
/*
** SetHeader for a count that may leave more spare capacity than before. In
** line in every caller (an allocation's last step), the rare mark out of it.
*/
[[gnu::always_inline]] inline void SetHeaderNotingSlack(uint32_t block, uint32_t capacity, uint32_t count) {
  SetHeader(block, capacity, count);
  IndexHead* head = HeadOf(g_currentListPool);
  head->slack = std::max(head->slack, capacity - count);
  if (capacity - count >= 3) [[unlikely]] MarkSpare(block);
}

// Free blocks: word 0 next offset, word 1 body words.
uint32_t FreeNext(uint32_t block) { return Word(block)[0]; }
uint32_t FreeBody(uint32_t block) { return Word(block)[1]; }
void SetFree(uint32_t block, uint32_t next, uint32_t body) {
  Word(block)[0] = next;
  Word(block)[1] = body;
}
uint32_t BlockEnd(uint32_t block, uint32_t body) { return block + 4 * (1 + body); }
uint16_t LeafValue(uint32_t body) { return static_cast<uint16_t>(std::min(body, kLeafCap)); }

/* Offset of the first free block that starts in chunk c, or 0. */
uint32_t FirstInChunk(const FreeIndex& ix, uint32_t c) {
  return ix.first[c] == kNoFreeBlock ? 0 : (c << kChunkShift) + 4u * ix.first[c];
}

/* Builds the inner nodes of the tree from its leaves. */
void BuildTree(const FreeIndex& ix) {
  for (uint32_t n = ix.leaves - 1; n >= 1; --n) ix.tree[n] = std::max(ix.tree[2 * n], ix.tree[2 * n + 1]);
}

/*
** Recomputes chunk c's leaf from its free blocks and carries the change up
** the tree, stopping at the first node that keeps its value.
*/
void RefreshChunk(const FreeIndex& ix, uint32_t c) {
  uint16_t value = 0;
  for (uint32_t f = FirstInChunk(ix, c); f != 0 && ChunkOf(f) == c; f = FreeNext(f)) {
    value = std::max(value, LeafValue(FreeBody(f)));
  }
  uint32_t node = ix.leaves + c;
  if (ix.tree[node] == value) return;
  ix.tree[node] = value;
  // value is the node's new value; its parent's is the larger of it and the
  // sibling's.
  for (; node > 1; node >>= 1) {
    value = std::max(value, ix.tree[node ^ 1]);
    if (ix.tree[node >> 1] == value) break;
    ix.tree[node >> 1] = value;
  }
}

/* Refreshes the pending chunks: after it, every leaf matches the free list. */
void FlushIndex(const FreeIndex& ix) {
  for (uint32_t i = 0; i < ix.head->pending; ++i) RefreshChunk(ix, ix.head->chunk[i]);
  ix.head->pending = 0;
}

/*
** The refresh of a full pending list, out of line: it finds the index again
** from the current pool, so that the callers' FreeIndex stays in registers
** rather than being written out for a call made once in 15 changes.
*/
[[gnu::noinline]] void FlushCurrentIndex() { FlushIndex(IndexOf(g_currentListPool)); }

/* Notes that the free blocks of chunk c changed, so its leaf is due for a refresh. */
[[gnu::always_inline]] inline void MarkChunk(const FreeIndex& ix, uint32_t c) {
  IndexHead& head = *ix.head;
  if (head.pending > 0 && head.chunk[head.pending - 1] == c) return;
  if (head.pending == kPendingSlots) [[unlikely]] FlushCurrentIndex();
  head.chunk[head.pending++] = c;
}

/*
** The occupancy bits: level 0 has a bit for each chunk, set while a free
** block starts in it (while first[] is not kNoFreeBlock); each level above
** has a bit for each word of the level below, set while that word is not 0;
** the last level is one word. The levels lie one after the other. Unlike
** the tree's leaves they are always exact, so the nearest earlier chunk with
** a free block is found without a refresh of the pending chunks, in a few
** words whatever the pool's size.
*/

/* Sets the bits above chunk c's, whose word was 0, that were clear. */
[[gnu::noinline]] void SetOccupiedAbove(uint32_t* level, uint32_t chunks, uint32_t c) {
  for (uint32_t bits = chunks; bits > 32; bits = (bits + 31) / 32) {
    level += (bits + 31) / 32;
    c /= 32;
    uint32_t& word = level[c / 32];
    const bool wasEmpty = word == 0;
    word |= 1u << (c % 32);
    if (!wasEmpty) return;
  }
}

/* Clears the bits above chunk c's, whose word became 0, that answer for a word now 0. */
[[gnu::noinline]] void ClearOccupiedAbove(uint32_t* level, uint32_t chunks, uint32_t c) {
  for (uint32_t bits = chunks; bits > 32; bits = (bits + 31) / 32) {
    level += (bits + 31) / 32;
    c /= 32;
    uint32_t& word = level[c / 32];
    word &= ~(1u << (c % 32));
    if (word != 0) return;
  }
}

/* Builds the levels above level 0 from it (they must be 0). */
void BuildUpperOccupancy(const FreeIndex& ix) {
  uint32_t* level = ix.occupied;
  for (uint32_t bits = ix.chunks; bits > 32; bits = (bits + 31) / 32) {
    const uint32_t words = (bits + 31) / 32;
    for (uint32_t w = 0; w < words; ++w) {
      if (level[w] != 0) level[words + w / 32] |= 1u << (w % 32);
    }
    level += words;
  }
}

/*
** Sets chunk c's bit; the levels above change only when its word was 0
** (setting a bit already set changes nothing).
*/
void SetOccupied(const FreeIndex& ix, uint32_t c) {
  uint32_t& word = ix.occupied[c / 32];
  const uint32_t was = word;
  word = was | 1u << (c % 32);
  if (was == 0) SetOccupiedAbove(ix.occupied, ix.chunks, c);
}

/* Clears chunk c's bit when empty is true; the levels above change only when its word becomes 0. */
void ClearOccupiedIf(const FreeIndex& ix, uint32_t c, bool empty) {
  uint32_t& word = ix.occupied[c / 32];
  word &= ~(static_cast<uint32_t>(empty) << (c % 32));
  if (word == 0) ClearOccupiedAbove(ix.occupied, ix.chunks, c);
}

/* Rebuilds every level of the occupancy bits from first[]. */
void BuildOccupancy(const FreeIndex& ix) {
  std::memset(ix.occupied, 0, size_t{OccupancyWords(ix.chunks)} * 4);
  for (uint32_t c = 0; c < ix.chunks; ++c) {
    if (ix.first[c] != kNoFreeBlock) ix.occupied[c / 32] |= 1u << (c % 32);
  }
  BuildUpperOccupancy(ix);
}

/* The nearest chunk below c in which a free block starts, or UINT32_MAX. */
uint32_t LastChunkWithFreeBefore(uint32_t* occupied, uint32_t chunks, uint32_t c) {
  uint32_t* below[kMaxOccupancyLevels];
  uint32_t depth = 0;
  uint32_t* level = occupied;
  for (uint32_t bits = chunks;; bits = (bits + 31) / 32) {
    const uint32_t lower = level[c / 32] & ((1u << (c % 32)) - 1);
    if (lower != 0) {
      c = c / 32 * 32 + static_cast<uint32_t>(31 - std::countl_zero(lower));
      break;
    }
    if (bits <= 32) return UINT32_MAX;
    below[depth++] = level;
    level += (bits + 31) / 32;
    c /= 32;
  }
  // c is a set bit of the level reached: its word below is not 0.
  while (depth > 0) {
    const uint32_t word = below[--depth][c];
    c = c * 32 + static_cast<uint32_t>(31 - std::countl_zero(word));
  }
  return c;
}

/* Notes a free block newly linked at offset in first[] (its chunk is marked by the caller). */
[[gnu::always_inline]] inline void IndexAdd(const FreeIndex& ix, uint32_t offset) {
  uint32_t c = ChunkOf(offset), first = FirstInChunk(ix, c);
  SetOccupied(ix, c);
  if (first == 0 || offset < first) ix.first[c] = WordInChunk(offset);
}

/* Notes in first[] that the free block at offset left the list; successor now follows its place. */
[[gnu::always_inline]] inline void IndexDrop(const FreeIndex& ix, uint32_t offset, uint32_t successor) {
  uint32_t c = ChunkOf(offset);
  if (FirstInChunk(ix, c) != offset) return;
  const bool stays = (successor != 0) & (ChunkOf(successor) == c);  // no branch: the data decides
  ix.first[c] = stays ? WordInChunk(successor) : kNoFreeBlock;
  ClearOccupiedIf(ix, c, !stays);
}

/* The leftmost chunk in which a free block of at least b body words starts, or UINT32_MAX. */
uint32_t FirstChunkHolding(const FreeIndex& ix, uint32_t b) {
  FlushIndex(ix);
  if (ix.tree[1] < b) return UINT32_MAX;
  uint32_t node = 1;
  while (node < ix.leaves) node = ix.tree[2 * node] >= b ? 2 * node : 2 * node + 1;
  return node - ix.leaves;
}

/*
** The last free block of the nearest chunk below c with one, or 0. Out of
** line and given the index's parts it reads, so that its callers' FreeIndex
** is not written out for it.
*/
[[gnu::noinline]] uint32_t LastFreeBeforeChunk(uint32_t* occupied, const uint8_t* first, uint32_t chunks, uint32_t c) {
  c = LastChunkWithFreeBefore(occupied, chunks, c);
  if (c == UINT32_MAX) return 0;
  uint32_t prev = (c << kChunkShift) + 4u * first[c];
  for (uint32_t f = FreeNext(prev); f != 0 && ChunkOf(f) == c; f = FreeNext(f)) prev = f;
  return prev;
}

/*
** The free block with the highest offset below offset, or 0 when there is
** none. In line: the walk of the offset's own chunk; out of it, the search
** of the occupancy bits for an earlier chunk.
*/
[[gnu::always_inline]] inline uint32_t FreeBlockBefore(const FreeIndex& ix, uint32_t offset) {
  uint32_t head = g_currentListPool[0];
  if (head == 0 || offset <= head) return 0;
  uint32_t c = ChunkOf(offset), prev = 0;
  for (uint32_t f = FirstInChunk(ix, c); f != 0 && f < offset; f = FreeNext(f)) prev = f;
  if (prev != 0) return prev;
  return LastFreeBeforeChunk(ix.occupied, ix.first, ix.chunks, c);
}

/* Rebuilds a pool's index from its free list: O(free blocks + chunks). */
void RebuildIndex(ListPool* pool) {
  FreeIndex ix = IndexOf(pool);
  ix.head->pending = 0;
  ix.head->hintBlock = 0;
  std::memset(ix.first, kNoFreeBlock, ix.chunks);
  std::memset(ix.tree, 0, size_t{ix.leaves} * 4);
  for (uint32_t f = pool[0]; f != 0; f = pool[f / 4]) {
    uint32_t c = ChunkOf(f);
    if (ix.first[c] == kNoFreeBlock) ix.first[c] = WordInChunk(f);
    uint16_t& leaf = ix.tree[ix.leaves + c];
    leaf = std::max(leaf, LeafValue(pool[f / 4 + 1]));
  }
  BuildTree(ix);
  BuildOccupancy(ix);
}

/*
** Links a free block of the given body at offset into the offset-ordered free
** list and merges it with the free blocks just after and just before it,
** keeping the index in step. O(log n).
*/
void InsertFreeBlock(uint32_t offset, uint32_t body) {
  FreeIndex ix = IndexOf(g_currentListPool);
  ClearMark(ix, offset);  // a freed list's mark goes with it
  // A block above the hint leaves the blocks below it as they were (it may
  // only grow the hint's own block by merging); one below may be larger.
  if (offset < ix.head->hintBlock) ix.head->hintBlock = 0;
  uint32_t prev = FreeBlockBefore(ix, offset);
  uint32_t next = prev ? FreeNext(prev) : g_currentListPool[0];
  if (next != 0 && BlockEnd(offset, body) == next) {
    body += 1 + FreeBody(next);
    IndexDrop(ix, next, FreeNext(next));
    MarkChunk(ix, ChunkOf(next));
    next = FreeNext(next);
  }
  if (prev != 0 && BlockEnd(prev, FreeBody(prev)) == offset) {
    SetFree(prev, next, FreeBody(prev) + 1 + body);
    MarkChunk(ix, ChunkOf(prev));
    return;
  }
  SetFree(offset, next, body);
  if (prev == 0) {
    g_currentListPool[0] = offset;
  } else {
    Word(prev)[0] = offset;
  }
  IndexAdd(ix, offset);
  MarkChunk(ix, ChunkOf(offset));
}

/*
** First fit by the index, out of TryAlloc's line (which the head or the fit
** hint serves without it): the lowest free block whose body holds b words,
** or 0, and the free block before it in *prevOut.
*/
[[gnu::noinline]] uint32_t SearchFit(uint32_t b, uint32_t* prevOut) {
  FreeIndex ix = IndexOf(g_currentListPool);
  uint32_t c = FirstChunkHolding(ix, b);
  if (c == UINT32_MAX) return 0;
  // The walk of the chunk passes the free blocks before the fit; only
  // when the fit is the chunk's first is its predecessor looked for.
  uint32_t cur = FirstInChunk(ix, c), prev = 0;
  while (FreeBody(cur) < b) {
    prev = cur;
    cur = FreeNext(cur);
  }
  if (prev == 0) prev = FreeBlockBefore(ix, cur);
  *prevOut = prev;
  return cur;
}

/*
** One first-fit attempt: takes the lowest free block whose body holds b
** words, splitting it when at least 3 words would remain. Returns the list's
** offset or 0 when no block fits. O(log n); O(1) when the head or the fit
** hint holds the request. Every free block below the one taken is smaller
** than the request (below the hint's bound, when the hint served it), so the
** block that follows it becomes the hint.
*/
uint32_t TryAlloc(uint32_t b) {
  FreeIndex ix = IndexOf(g_currentListPool);
  IndexHead& hint = *ix.head;
  uint32_t cur = g_currentListPool[0], prev = 0, bound = 0;
  if (cur == 0 || FreeBody(cur) < b) {
    if (hint.hintBlock != 0 && b >= hint.hintBound && FreeBody(hint.hintBlock) >= b) {
      cur = hint.hintBlock;
      prev = hint.hintPrev;
      bound = hint.hintBound;
    } else {
      cur = SearchFit(b, &prev);
      if (cur == 0) return 0;
      bound = b;
    }
  }
  uint32_t body = FreeBody(cur), next = FreeNext(cur), capacity = body;
  uint32_t replacement = next;
  if (body >= b + 3) {
    replacement = cur + 4 * (b + 1);
    SetFree(replacement, next, body - b - 1);
    capacity = b;
  }
  if (prev == 0) {
    g_currentListPool[0] = replacement;
  } else {
    Word(prev)[0] = replacement;
  }
  SetHeader(cur, capacity, 0);
  hint.hintBlock = replacement;
  hint.hintPrev = prev;
  hint.hintBound = bound;
  const uint32_t c = ChunkOf(cur);
  if (replacement != next && ChunkOf(replacement) == c) {
    // The block's rest stays in its chunk and takes the block's place in
    // first[]; the chunk keeps a free block.
    if (ix.first[c] == WordInChunk(cur)) ix.first[c] = WordInChunk(replacement);
    MarkChunk(ix, c);
    return cur;
  }
  IndexDrop(ix, cur, replacement);
  MarkChunk(ix, c);
  if (replacement != next) {
    IndexAdd(ix, replacement);
    MarkChunk(ix, ChunkOf(replacement));
  }
  return cur;
}

}  // namespace

/*
** Makes a pool of capacity + 2 words (a capacity below 4 means 1024): the two
** header words, then one free block at offset 8 of capacity - 1 body words;
** its index follows in the same allocation. Returns false when memory is
** short.
*/
bool NewListPool(ListPool** out, uint32_t capacityWords) {
  *out = nullptr;
  if (capacityWords < 4) capacityWords = kDefaultPoolWords;
  if (capacityWords > (UINT32_MAX / 4) - 2) return false;
  auto bytes = static_cast<uint32_t>((size_t{capacityWords} + 2) * 4);
  size_t room = 0;
  auto* pool = static_cast<ListPool*>(EngineAllocKept(&g_keptPool, AllocationBytes(bytes), &room, 0));
  if (!pool) return false;
  pool[0] = 8;
  pool[1] = bytes;
  pool[2] = 0;
  pool[3] = capacityWords - 1;
  SetIndexShape(ShapeIndex(HeadOf(pool), bytes));
  RebuildIndex(pool);
  FreeIndex ix = IndexOf(pool);
  ix.head->slack = 0;
  ix.head->marked = 0;
  ix.head->markMargin = 0;
  ix.head->roomWords = RoomWords(room);
  std::memset(ix.marks, 0, size_t{MarkWords(bytes)} * 4);
  *out = pool;
  return true;
}

/*
** Frees a pool that is not current, its index with it; null is ignored. The
** block of the largest pool freed (up to kKeptPoolLargest) is kept for the
** next pool, which then grows inside it without moving.
*/
void FreeListPool(ListPool* pool) {
  if (!pool) return;
  EngineFreeKept(&g_keptPool, pool, size_t{HeadOf(pool)->roomWords} * 4, kKeptPoolLargest);
}

void ReleaseKeptListPool() { ReleaseKeptBlock(&g_keptPool); }

void FreeCurrentListPool() {
  FreeListPool(g_currentListPool);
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
  SetHeaderNotingSlack(block, Capacity(block), count);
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
  SetHeaderNotingSlack(handle, k, n - 1);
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
  SetHeaderNotingSlack(handle, k, n);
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

namespace {

/*
** Compaction by a walk of every block in offset order: linear in the pool.
** The walk meets every free block of the new free list once, in offset
** order and with its final body (a trimmed tail, merged with the free block
** after it, is met right after its list), so it writes the index's first[]
** and leaves as it goes, as a rebuild from the free list would, instead of
** chasing the free list through the pool again. The pending leaves are
** refreshed first, so that a walk which trims nothing leaves the index, the
** tree's inner nodes and the fit hint as they were; one that trims builds the
** tree and drops the pending chunks and the hint, as a rebuild does. Clears
** every mark: no list is left that a compaction of this margin could trim.
*/
void CompactByWalk(uint32_t margin) {
  FreeIndex ix = IndexOf(g_currentListPool);
  FlushIndex(ix);
  std::memset(ix.first, kNoFreeBlock, ix.chunks);
  std::memset(ix.occupied, 0, size_t{OccupancyWords(ix.chunks)} * 4);
  uint16_t* leaves = ix.tree + ix.leaves;
  std::memset(leaves, 0, size_t{ix.chunks} * 2);
  uint32_t offset = 8, nextFree = g_currentListPool[0], prevFree = 0;
  uint32_t end = PoolBytes(), slack = 0;
  bool trimmed = false;
  while (offset < end) {
    if (offset == nextFree) {
      const uint32_t body = FreeBody(offset), c = ChunkOf(offset);
      if (ix.first[c] == kNoFreeBlock) {
        ix.first[c] = WordInChunk(offset);
        ix.occupied[c / 32] |= 1u << (c % 32);
      }
      leaves[c] = std::max(leaves[c], LeafValue(body));
      prevFree = offset;
      nextFree = FreeNext(offset);
      offset = BlockEnd(offset, body);
      continue;
    }
    uint32_t n = Count(offset), k = Capacity(offset);
    uint32_t following = BlockEnd(offset, k);
    if (const uint32_t t = TrimmedCapacity(n, k, margin)) {
      // The tail lies between this list and nextFree, the first free block
      // after it: it links in after prevFree and merges only with nextFree.
      SetHeader(offset, t, n);
      uint32_t tail = BlockEnd(offset, t), body = k - t - 1, next = nextFree;
      if (next == following) {
        body += 1 + FreeBody(next);
        next = FreeNext(next);
      }
      SetFree(tail, next, body);
      if (prevFree == 0) {
        g_currentListPool[0] = tail;
      } else {
        Word(prevFree)[0] = tail;
      }
      nextFree = tail;
      following = tail;
      trimmed = true;
      k = t;
    }
    slack = std::max(slack, k - n);
    offset = following;
  }
  ix.head->slack = slack;
  std::memset(ix.marks, 0, size_t{MarkWords(end)} * 4);
  ix.head->marked = 0;
  ix.head->markMargin = margin;
  BuildUpperOccupancy(ix);
  if (trimmed) {
    ix.head->hintBlock = 0;
    BuildTree(ix);
  }
}

/*
** Compaction of the marked lists alone, in offset order: each trimmed tail
** becomes a free block through InsertFreeBlock, which links it after the
** free block before the list and merges it with the one after, as the walk
** does. The lists without a mark cannot be trimmed (margin is at least the
** marks' margin) and keep a spare capacity of at most max(2, margin) + 2,
** which bounds the spare-capacity word with what the marked lists keep.
*/
void CompactMarked(uint32_t margin) {
  FreeIndex ix = IndexOf(g_currentListPool);
  uint32_t slack = std::max<uint32_t>(2, margin) + 2;
  bool trimmed = false;
  const uint32_t words = MarkWords(PoolBytes());
  for (uint32_t w = 0; w < words && ix.head->marked > 0; ++w) {
    while (ix.marks[w] != 0) {
      uint32_t bit = static_cast<uint32_t>(std::countr_zero(ix.marks[w]));
      uint32_t offset = (w * 32 + bit) * 4;
      ClearMark(ix, offset);
      uint32_t n = Count(offset), k = Capacity(offset);
      if (const uint32_t t = TrimmedCapacity(n, k, margin)) {
        SetHeader(offset, t, n);
        InsertFreeBlock(BlockEnd(offset, t), k - t - 1);
        trimmed = true;
        k = t;
      }
      slack = std::max(slack, k - n);
    }
  }
  ix.head->slack = slack;
  ix.head->markMargin = margin;
  // As after the walk's rebuild of the index.
  if (trimmed) ix.head->hintBlock = 0;
}

}  // namespace

/*
** Gives back spare capacity: every list of count n and capacity k whose
** target n + margin (2 at least) is 3 or more words below k shrinks to the
** target, and its tail becomes a free block, merged with the free block
** that follows the list. Lists never move. No walk at all when no list has
** the spare capacity to be trimmed; only the marked lists when the margin
** is at least the marks' and they are few (a trim costs a climb of the
** index, so many marks take the one walk over the pool and one rebuild of
** the index instead). Either way the pool's words come out the same.
*/
void CompactListPool(uint32_t margin) {
  if (!g_currentListPool) return;
  IndexHead* head = HeadOf(g_currentListPool);
  if (head->slack < uint64_t{margin} + 3) return;
  if (margin >= head->markMargin && uint64_t{head->marked} * kMarkedWalkRatio < ChunkCount(PoolBytes())) {
    CompactMarked(margin);
  } else {
    CompactByWalk(margin);
  }
}

/*
** Grows the pool by 8192 bytes (by a quarter of its size, in whole steps of
** 8192, once it passes 64 KiB, so that a page of many thousands of objects
** is built in linear time); the new words become one free block at the end,
** merged with the last free block when adjacent. The pool and its index are
** resized in one request. Returns false (pool and index unchanged) when
** memory is short or the pool would pass 4 GiB.
*/
bool GrowListPool() {
  if (!g_currentListPool) return false;
  uint64_t size = PoolBytes();
  uint64_t step = kPoolGrowBytes;
  if (size >= kPoolGeometricFrom) step = (size / 4 + kPoolGrowBytes - 1) / kPoolGrowBytes * kPoolGrowBytes;
  if (size + step > UINT32_MAX - 3) return false;
  auto oldBytes = static_cast<uint32_t>(size), newBytes = static_cast<uint32_t>(size + step);
  void* block = g_currentListPool;
  size_t room = size_t{HeadOf(g_currentListPool)->roomWords} * 4;
  if (!EngineReallocKept(&block, &room, AllocationBytes(newBytes), true)) return false;
  g_currentListPool = static_cast<ListPool*>(block);
  // The old index now sits at the old end, inside the new words; move its
  // per-chunk part to the new end, give the new chunks empty entries and
  // build the tree above them.
  FreeIndex from = IndexOf(g_currentListPool);
  g_currentListPool[1] = newBytes;
  FreeIndex to = ShapeIndex(HeadOf(g_currentListPool), newBytes);
  std::memmove(to.head, from.head, sizeof(IndexHead));
  to.head->roomWords = RoomWords(room);
  SetIndexShape(to);
  std::memmove(to.marks, from.marks, size_t{MarkWords(oldBytes)} * 4);
  std::memset(to.marks + MarkWords(oldBytes), 0, size_t{MarkWords(newBytes) - MarkWords(oldBytes)} * 4);
  std::memmove(to.first, from.first, from.chunks);
  std::memset(to.first + from.chunks, kNoFreeBlock, to.chunks - from.chunks);
  std::memmove(to.tree + to.leaves, from.tree + from.leaves, size_t{from.chunks} * 2);
  std::fill(to.tree + to.leaves + from.chunks, to.tree + 2 * size_t{to.leaves}, uint16_t{0});
  BuildTree(to);
  // The old chunks keep their bits; the new ones have no free block yet.
  std::memset(to.occupied, 0, size_t{OccupancyWords(to.chunks)} * 4);
  std::memcpy(to.occupied, from.occupied, size_t{(from.chunks + 31) / 32} * 4);
  BuildUpperOccupancy(to);
  InsertFreeBlock(oldBytes, static_cast<uint32_t>(step / 4 - 1));
  return true;
}

/*
** Checks every rule of a pool's layout and of its index: the free list lies
** in the pool, in offset order, without two adjacent blocks, and its blocks
** and the lists tile the words from offset 8 to the pool's end exactly; each
** list's count is within its capacity; the index agrees with the free list
** (the leaves of pending chunks excepted), its tree with its leaves, and its
** spare-capacity bound holds.
** Returns null for a sound pool, else a description of the first fault.
** Linear in the pool; meant for tests and fuzzing.
*/
const char* ListPoolFault(const ListPool* pool) {
  if (pool == nullptr) return "no pool";
  uint32_t bytes = pool[1];
  if (bytes < 16 || bytes % 4 != 0) return "pool size is not a whole number of words";
  auto word = [pool](uint32_t offset) { return pool[offset / 4]; };
  // The free list.
  uint32_t lastEnd = 0;
  for (uint32_t f = pool[0]; f != 0; f = word(f)) {
    if (f < 8 || f % 4 != 0 || f > bytes - 12) return "free block outside the pool";
    if (f < lastEnd) return "free list out of offset order";
    if (f == lastEnd) return "adjacent free blocks not merged";
    uint32_t body = word(f + 4);
    if (body < 2 || body > (bytes - f) / 4 - 1) return "free block body out of range";
    lastEnd = f + 4 * (1 + body);
  }
  // The tiling.
  FreeIndex ix = ShapeIndex(HeadOf(const_cast<ListPool*>(pool)), bytes);
  const FreeIndex kept = IndexOf(const_cast<ListPool*>(pool));
  if (kept.occupied != ix.occupied || kept.tree != ix.tree || kept.first != ix.first || kept.leaves != ix.leaves ||
      kept.chunks != ix.chunks) {
    return "index: the kept shape does not match the pool's size";
  }
  uint32_t offset = 8, nextFree = pool[0], marksAtLists = 0;
  while (offset < bytes) {
    if (offset == nextFree) {
      if (IsMarked(ix, offset)) return "index: a free block is marked";
      nextFree = word(offset);
      offset += 4 * (1 + word(offset + 4));
      continue;
    }
    if (nextFree != 0 && nextFree < offset) return "free block inside another block";
    uint32_t capacity = word(offset) & 0xFFFF, count = word(offset) >> 16;
    if (capacity < 2) return "list capacity below 2";
    if (count > capacity) return "list count above its capacity";
    if (capacity > (bytes - offset) / 4 - 1) return "list passes the pool's end";
    if (capacity - count > ix.head->slack) return "index: a list has more spare capacity than noted";
    if (TrimmedCapacity(count, capacity, ix.head->markMargin) != 0 && !IsMarked(ix, offset)) {
      return "index: a list that could be trimmed is not marked";
    }
    marksAtLists += IsMarked(ix, offset) ? 1 : 0;
    offset += 4 * (1 + capacity);
  }
  if (offset != bytes || nextFree != 0) return "blocks do not tile the pool";
  uint32_t marks = 0;
  for (uint32_t w = 0; w < MarkWords(bytes); ++w) marks += static_cast<uint32_t>(std::popcount(ix.marks[w]));
  if (marks != marksAtLists) return "index: a mark lies inside a block";
  if (marks != ix.head->marked) return "index: wrong count of marks";
  // The index.
  if (ix.head->pending > kPendingSlots) return "index: pending list overfull";
  const uint32_t* pending = ix.head->chunk;
  const uint32_t* pendingEnd = pending + ix.head->pending;
  if (std::any_of(pending, pendingEnd, [&](uint32_t p) { return p >= ix.chunks; })) {
    return "index: pending chunk outside the pool";
  }
  uint32_t c = 0, f = pool[0];
  for (; c < ix.chunks; ++c) {
    uint32_t first = 0;
    uint16_t largest = 0;
    for (; f != 0 && ChunkOf(f) == c; f = word(f)) {
      if (first == 0) first = f;
      largest = std::max(largest, LeafValue(word(f + 4)));
    }
    uint8_t entry = first == 0 ? kNoFreeBlock : WordInChunk(first);
    if (ix.first[c] != entry) return "index: wrong first free block of a chunk";
    // A pending chunk's leaf may still show its blocks as they were.
    if (ix.tree[ix.leaves + c] != largest && std::find(pending, pendingEnd, c) == pendingEnd) {
      return "index: wrong largest body of a chunk";
    }
  }
  for (; c < ix.leaves; ++c) {
    if (ix.tree[ix.leaves + c] != 0) return "index: unused leaf not empty";
  }
  for (uint32_t n = 1; n < ix.leaves; ++n) {
    if (ix.tree[n] != std::max(ix.tree[2 * n], ix.tree[2 * n + 1])) return "index: tree node not the larger child";
  }
  // The occupancy bits, level by level, against first[] and the level below.
  const uint32_t* level = ix.occupied;
  const uint32_t* lower = nullptr;
  for (uint32_t bits = ix.chunks;; bits = (bits + 31) / 32) {
    const uint32_t words = (bits + 31) / 32;
    for (uint32_t i = 0; i < words * 32; ++i) {
      const bool set = (level[i / 32] >> (i % 32)) & 1u;
      const bool expected = i < bits && (lower == nullptr ? ix.first[i] != kNoFreeBlock : lower[i] != 0);
      if (set != expected) return "index: wrong occupancy bit";
    }
    if (bits <= 32) break;
    lower = level;
    level += words;
  }
  if (ix.head->hintBlock != 0) {
    uint32_t before = 0, g = pool[0];
    for (; g != 0 && g != ix.head->hintBlock; g = word(g)) {
      if (word(g + 4) >= ix.head->hintBound) return "index: a block below the fit hint holds its bound";
      before = g;
    }
    if (g == 0) return "index: the fit hint is not a free block";
    if (before != ix.head->hintPrev) return "index: wrong block before the fit hint";
  }
  return nullptr;
}
