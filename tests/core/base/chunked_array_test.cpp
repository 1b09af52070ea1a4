/*
 * Checks an array whose elements live in fixed-size chunks reached through a growable index. Each
 * test creates an array, touches elements through ChunkedArrayAt, which allocates on demand, and
 * then reads the struct fields or the last index. The last two tests inject allocation failures to
 * see what survives them.
 */
#include "core/base/chunked_array.h"

#include <gtest/gtest.h>
#include <memory>

#include <cstring>

#include "core/base/engine_memory.h"

namespace {

// Lets unique_ptr release the array through FreeChunkedArray, so an ASSERT that returns early
// still frees it.
struct ArrayDeleter {
  void operator()(ChunkedArray* a) const { FreeChunkedArray(a); }
};
using ArrayPtr = std::unique_ptr<ChunkedArray, ArrayDeleter>;

TEST(ChunkedArrayTest, ShapeFromArguments) {
  struct Case {
    // The first three fields are the arguments, the rest the expected shape. Slots are twice the
    // expected count divided by the chunk size: 2 * 100 / 16 gives 12. Chunk sizes come out as
    // powers of two, at least 8, so 9 becomes 16 and indexMask can be size - 1.
    int32_t e, expected, per;
    int32_t elementSize, perChunk, slots;
  };
  const Case cases[] = {
      {4, 0, 0, 4, 8, 25},    // expected 0 means 100: 200 / 8
      {48, 24, 8, 48, 8, 6},  // the stream table
      {7, 10, 8, 8, 8, 2},    // odd sizes round up to even
      {2, 1, 3, 2, 8, 1},     // at least one slot
      {16, 100, 9, 16, 16, 12},
  };
  for (const Case& c : cases) {
    ArrayPtr a(NewChunkedArray(c.e, c.expected, c.per, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->elementSize, c.elementSize);
    EXPECT_EQ(a->indexMask + 1, c.perChunk);
    EXPECT_EQ(a->indexSlots, c.slots);
    EXPECT_EQ(ChunkedArrayLastIndex(a.get()), -1);
  }
}

TEST(ChunkedArrayTest, ElementsNeverMoveWhileTheArrayGrows) {
  ArrayPtr a(NewChunkedArray(8, 0, 0, 0));
  auto* third = static_cast<uint64_t*>(ChunkedArrayAt(a.get(), 3));
  ASSERT_NE(third, nullptr);
  *third = 0xFEEDFACECAFEBEEFull;
  // Index 100000 lies in chunk 12500, far past the initial 25 slots, so the index must grow while
  // the chunk holding element 3 stays put.
  for (int32_t i = 1; i <= 100000; ++i) ASSERT_NE(ChunkedArrayAt(a.get(), i), nullptr);
  EXPECT_EQ(ChunkedArrayAt(a.get(), 3), third);
  EXPECT_EQ(*third, 0xFEEDFACECAFEBEEFull);
  EXPECT_EQ(ChunkedArrayLastIndex(a.get()), 100000);
}

TEST(ChunkedArrayTest, FarIndexGrowsTheIndexToJustEnough) {
  ArrayPtr a(NewChunkedArray(4, 0, 0, 0));
  ASSERT_NE(ChunkedArrayAt(a.get(), 1000), nullptr);
  EXPECT_EQ(a->indexSlots, 126);  // c = 125 is beyond 25 + 6
  ASSERT_NE(ChunkedArrayAt(a.get(), 126 * 8), nullptr);
  EXPECT_EQ(a->indexSlots, 157);  // 126 + 126 / 4
}

TEST(ChunkedArrayTest, UntouchedChunksReadAsZeroWhateverTheFlags) {
  ArrayPtr a(NewChunkedArray(6, 0, 0, 0));
  // Flags are 0, so zero filling was not requested; element 13 is in the second chunk.
  auto* e = static_cast<unsigned char*>(ChunkedArrayAt(a.get(), 13));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(e[i], 0);
}

TEST(ChunkedArrayTest, NegativeIndexGivesNullAndKeepsTheLastIndex) {
  ArrayPtr a(NewChunkedArray(4, 0, 0, 0));
  ASSERT_NE(ChunkedArrayAt(a.get(), 5), nullptr);
  EXPECT_EQ(ChunkedArrayAt(a.get(), -1), nullptr);
  EXPECT_EQ(ChunkedArrayLastIndex(a.get()), 5);
}

TEST(ChunkedArrayTest, TruncationFreesLaterChunksAndZeroesTheTail) {
  ArrayPtr a(NewChunkedArray(4, 0, 8, 0));
  for (int32_t i = 0; i < 40; ++i) *static_cast<int32_t*>(ChunkedArrayAt(a.get(), i)) = i + 1;
  TruncateChunkedArray(a.get(), 10);
  EXPECT_EQ(ChunkedArrayLastIndex(a.get()), 10);
  // Chunk 1 holds elements 8 to 15 and stays because 10 is still in use; 11 to 15 are cleared.
  EXPECT_NE(a->chunkIndex[1], nullptr);
  EXPECT_EQ(a->chunkIndex[2], nullptr);
  EXPECT_EQ(*static_cast<int32_t*>(ChunkedArrayAt(a.get(), 10)), 11);
  EXPECT_EQ(*static_cast<int32_t*>(ChunkedArrayAt(a.get(), 11)), 0);
  EXPECT_EQ(*static_cast<int32_t*>(ChunkedArrayAt(a.get(), 20)), 0);
  TruncateChunkedArray(a.get(), -1);
  EXPECT_EQ(ChunkedArrayLastIndex(a.get()), -1);
  EXPECT_NE(a->chunkIndex[0], nullptr);
  EXPECT_EQ(*static_cast<int32_t*>(ChunkedArrayAt(a.get(), 0)), 0);
}

TEST(ChunkedArrayTest, OutOfMemoryLeavesTheArrayUsable) {
  // Two index slots: element 8 needs only a chunk, 100000 a larger index as well.
  ArrayPtr a(NewChunkedArray(4, 8, 8, 0));
  ASSERT_NE(ChunkedArrayAt(a.get(), 0), nullptr);
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(ChunkedArrayAt(a.get(), 8), nullptr);       // new chunk
    EXPECT_EQ(ChunkedArrayAt(a.get(), 100000), nullptr);  // index growth
    EXPECT_NE(ChunkedArrayAt(a.get(), 7), nullptr);       // existing chunk
  }
  // Failed calls did not advance the last index; the successful access to 7 did.
  EXPECT_EQ(ChunkedArrayLastIndex(a.get()), 7);
  EXPECT_NE(ChunkedArrayAt(a.get(), 100000), nullptr);
  FreeMemoryReserve();
}

TEST(ChunkedArrayTest, CreationFailsCleanly) {
  int64_t before = EngineLiveBlocks();
  {
    ScopedAllocFaults faults({.succeedFirst = 1});  // header yes, index no
    EXPECT_EQ(NewChunkedArray(4, 0, 0, kAllocNoReserve), nullptr);
  }
  // An equal count shows that the header was released when the index allocation failed.
  EXPECT_EQ(EngineLiveBlocks(), before);
}

}  // namespace
