/*
 * Checks that device-independent bitmaps survive being written to a stream as chunk 8002 and read
 * back, and that a bad picture costs only itself. The fixture opens a fresh memory stream for each
 * test and compares the engine's live block count before and after, so a leaked picture or stream
 * fails the test. Most read tests put a small marker chunk behind the picture: if the marker can
 * be read next, the reader stopped exactly at the chunk's end, whatever became of the picture. The
 * last two tests cover the byte-order readers and writers, the error type and the global memory
 * blocks beneath this code.
 */
#include "core/storage/dib_chunk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/storage/byte_order_stream.h"
#include "core/storage/global_block.h"
#include "core/storage/record_header.h"
#include "core/storage/record_stream.h"
#include "core/storage/xplatform_error.h"
#include "tests/support/test_dibs.h"

namespace {

// Fields not set here stay zero, so compression is 0 and, with colorsUsed 0, an indexed picture
// has its full colour table.
DibInfoHeader Header(int32_t w, int32_t h, uint16_t bits, uint32_t colorsUsed = 0) {
  DibInfoHeader header{};
  header.size = kDibInfoHeaderSize;
  header.width = w;
  header.height = h;
  header.planes = 1;
  header.bitCount = bits;
  header.colorsUsed = colorsUsed;
  return header;
}

// A packed DIB of the header with patterned pixel bytes, `size` bytes in all.
GlobalHandle MakeDib(const DibInfoHeader& header, size_t size) {
  // The size is taken as given and not checked against the header, which lets a test build a block
  // one byte too small. It must be at least kDibInfoHeaderSize, since the header is written
  // regardless.
  GlobalHandle dib = NewGlobalHandle(size);
  uint8_t* p = GlobalHandleData(dib);
  WriteDibInfoHeader(header, p);
  for (size_t i = kDibInfoHeaderSize; i < size; ++i) p[i] = static_cast<uint8_t>(i * 13 + 5);
  return dib;
}

class DibChunkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Other fixtures in this program keep a stream table alive between
    // tests; this one counts blocks from a process without one.
    StreamTableFree();
    // The count is taken after the old table is freed and before the new one is made; in another
    // order the table itself would show up as a difference in TearDown.
    blocks_ = EngineLiveBlocks();
    ASSERT_TRUE(StreamTableCreate());
    ASSERT_EQ(StreamOpenMemory(0, &stream_), 0);
  }
  // Every block a test made (pictures, stream blocks, the table) is gone.
  void TearDown() override {
    // stream_ must still be an open handle here, so a test that closes it has to open another one.
    // The count is compared only after the stream and the table are gone.
    StreamDiscard(stream_);
    StreamTableFree();
    EXPECT_EQ(EngineLiveBlocks(), blocks_);
  }
  // Rewinds and reads the next chunk header, returning its length.
  uint32_t ReadHeaderAt(int32_t position, uint32_t expectedId = kChunkPictureDib) {
    // Leaves the stream just behind the chunk header, which is where ReadDibChunk expects it, with
    // the returned length as its argument.
    EXPECT_EQ(StreamSeek(stream_, position, SEEK_SET), 0);
    uint32_t id = 0, length = 0;
    EXPECT_EQ(StreamReadChunkHeader(stream_, &id, &length), 0);
    EXPECT_EQ(id, expectedId);
    return length;
  }
  // Writes chunk 8002 by hand: {tag, version, length} big-endian and the bytes.
  void WriteRawDibChunk(uint32_t tag, int32_t version, uint32_t length, const std::vector<uint8_t>& bytes) {
    // The stated length is independent of the number of bytes that follow, so a test can make the
    // two disagree. The chunk's own length is always the true one, 12 plus the bytes.
    std::vector<uint8_t> data(12);
    for (int i = 0; i < 4; ++i) {
      data[i] = static_cast<uint8_t>(tag >> (24 - 8 * i));
      // The cast to unsigned keeps the shifts free of sign extension.
      data[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(version) >> (24 - 8 * i));
      data[8 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    }
    data.insert(data.end(), bytes.begin(), bytes.end());
    ASSERT_EQ(StreamWriteChunk(stream_, static_cast<uint32_t>(data.size()), kChunkPictureDib, data.data()), 0);
  }
  void WriteMarkerChunk() { ASSERT_EQ(StreamWriteChunk(stream_, 2, 1234, "ok"), 0); }
  void ExpectMarkerNext() {
    uint32_t id = 0, length = 0;
    const uint8_t* data = nullptr;
    ASSERT_EQ(StreamReadChunk(stream_, &id, &length, &data), 0);
    EXPECT_EQ(id, 1234u);
  }

  StreamHandle stream_ = 0;
  int64_t blocks_ = 0;
};

TEST(DibSizeTest, ColourTablesAndRows) {
  // Rows are padded to 4 bytes: 8 * 3 = 24 bytes, 40 rows make 960, and the 40-byte header brings
  // it to 1000.
  EXPECT_EQ(DibSize(Header(8, 40, 24)), 1000);                  // no colour table
  EXPECT_EQ(DibSize(Header(4, 1, 8)), 4 + 1024 + 40);           // 256 entries
  EXPECT_EQ(DibSize(Header(3, 1, 1)), 4 + 8 + 40);              // a 3-pixel 1-bit row takes 4 bytes
  EXPECT_EQ(DibSize(Header(3, -2, 1)), 8 + 8 + 40);             // top-down rows count alike
  EXPECT_EQ(DibSize(Header(4, 1, 8, 16)), 4 + 64 + 40);         // colours used
  EXPECT_EQ(DibSize(Header(100000, 100000, 32)), int64_t{400000} * 100000 + 40);  // past 32 bits
  // A row is nearly 2^33 bytes and there are nearly 2^31 of them, so the product passes INT64_MAX
  // and the result stays at that limit instead of wrapping.
  EXPECT_EQ(DibSize(Header(INT32_MAX, INT32_MAX, 32)), INT64_MAX);  // past 64 bits: no block holds it
  EXPECT_EQ(DibSize(Header(0, 1, 8)), -1);
  EXPECT_EQ(DibSize(Header(1, 0, 8)), -1);
  EXPECT_EQ(DibSize(Header(1, 1, 0)), -1);
  EXPECT_EQ(DibSize(Header(1, 1, 33)), -1);
}

TEST_F(DibChunkTest, WritesTheChunkLayoutExactly) {
  GlobalHandle dib = MakeDib(Header(8, 40, 24), 1000);
  ASSERT_EQ(WriteDibChunk(stream_, dib), 0);
  ASSERT_EQ(StreamClose(stream_, nullptr), 0);
  int32_t length = 0;
  auto* bytes = static_cast<uint8_t*>(StreamTakeContents(stream_, &length));
  ASSERT_EQ(length, 8 + 1012);
  // The chunk header is little-endian: 0x03F4 = 1012, which is 12 + 1000, and 0x1F42 = 8002. The
  // tag, version 2 and length 0x03E8 = 1000 after it are big-endian.
  const uint8_t head[] = {0xF4, 0x03, 0x00, 0x00, 0x42, 0x1F, 0x00, 0x00, 0x20, 0x44, 0x49, 0x42,
                          0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03, 0xE8};
  EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
  EXPECT_EQ(std::memcmp(bytes + 20, GlobalHandleData(dib), 1000), 0);
  // The contents taken from the stream belong to the caller, and leaving them would upset the
  // block count.
  EngineFree(bytes);
  FreeGlobalHandle(dib);
  // The first stream was closed above, so TearDown gets a new one to discard.
  ASSERT_EQ(StreamOpenMemory(0, &stream_), 0);
}

TEST_F(DibChunkTest, ReadsBackAndLeavesTheStreamAtTheChunksEnd) {
  // Five 8-bit pixels pad to 8 bytes a row, so the block is 24 + 1024 + 40 = 1088 bytes.
  GlobalHandle dib = MakeDib(Header(5, 3, 8), static_cast<size_t>(DibSize(Header(5, 3, 8))));
  ASSERT_EQ(WriteDibChunk(stream_, dib), 0);
  WriteMarkerChunk();
  uint32_t chunkLength = ReadHeaderAt(0);
  GlobalHandle back = nullptr;
  ASSERT_EQ(ReadDibChunk(stream_, chunkLength, &back), 0);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(GlobalHandleSize(back), GlobalHandleSize(dib));
  EXPECT_EQ(std::memcmp(GlobalHandleData(back), GlobalHandleData(dib), GlobalHandleSize(dib)), 0);
  ExpectMarkerNext();
  FreeGlobalHandle(back);
  FreeGlobalHandle(dib);
}

TEST_F(DibChunkTest, EveryHeaderOfPicturesIsReadBack) {
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  // Core, V4 and V5 headers, then an info header with RLE8 rows. The comparison covers the whole
  // block, so the header must come back in its own form and not converted to another.
  for (DibForm form : {DibForm{12, 8}, DibForm{108, 32, 3, false, {0xFF0000, 0xFF00, 0xFF}}, DibForm{124, 24},
                       DibForm{40, 8, 1}}) {
    const std::vector<uint8_t> bytes = MakeTestDib(form, 2, 2, colours);
    GlobalHandle dib = TestDibBlock(bytes);
    ASSERT_EQ(StreamSeek(stream_, 0, SEEK_SET), 0);
    ASSERT_EQ(WriteDibChunk(stream_, dib), 0) << form.headerSize;
    GlobalHandle back = nullptr;
    // ReadHeaderAt runs first as an argument, so the stream is already rewound and past the chunk
    // header when ReadDibChunk starts.
    ASSERT_EQ(ReadDibChunk(stream_, ReadHeaderAt(0), &back), 0) << form.headerSize;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(GlobalHandleData(back), GlobalHandleData(back) + GlobalHandleSize(back)), bytes);
    FreeGlobalHandle(back);
    FreeGlobalHandle(dib);
  }
}

TEST_F(DibChunkTest, ChunksThisVersionDoesNotReadAreSkipped) {
  std::vector<uint8_t> pixels(64, 7);
  WriteRawDibChunk(kDibChunkTag, 3, 64, pixels);   // a newer version
  WriteMarkerChunk();
  WriteRawDibChunk(0x12345678, 2, 64, pixels);     // another tag
  WriteMarkerChunk();
  WriteRawDibChunk(kDibChunkTag, 2, 0, pixels);    // no DIB
  WriteMarkerChunk();
  ASSERT_EQ(StreamSeek(stream_, 0, SEEK_SET), 0);
  for (int i = 0; i < 3; ++i) {
    uint32_t id = 0, length = 0;
    ASSERT_EQ(StreamReadChunkHeader(stream_, &id, &length), 0);
    // A non-null start value shows that the reader itself clears the output when it skips a chunk.
    // Skipping counts as success, unlike the damaged pictures below.
    GlobalHandle dib = reinterpret_cast<GlobalHandle>(1);
    EXPECT_EQ(ReadDibChunk(stream_, length, &dib), 0);
    EXPECT_EQ(dib, nullptr);
    ExpectMarkerNext();
  }
}

TEST_F(DibChunkTest, DamagedPicturesAreLostButTheDocumentReadsOn) {
  // The default 88 bytes suit a 4 x 4 picture of 24 bits: 4 rows of 12 bytes and the 40-byte
  // header. Each case then breaks one thing about it.
  auto dibBytes = [](const DibInfoHeader& h, size_t size) {
    std::vector<uint8_t> bytes(size, 0x11);
    WriteDibInfoHeader(h, bytes.data());
    return bytes;
  };
  DibInfoHeader wrongSize = Header(4, 4, 24);
  wrongSize.size = 20;
  // A row is 2^32 bytes and there are 2^30 rows, 2^62 in all. In 32 bits that would wrap to 0 and
  // leave a believable size of 40.
  DibInfoHeader huge = Header(0x40000000, 0x40000000, 32);
  const struct {
    const char* what;
    uint32_t statedLength;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"length beyond the chunk", 200, dibBytes(Header(4, 4, 24), 88)},
      {"a header size of no DIB", 88, dibBytes(wrongSize, 88)},
      {"pixels beyond the length", 80, dibBytes(Header(4, 4, 24), 80)},
      {"a size past 32 bits", 88, dibBytes(huge, 88)},
      {"shorter than a header", 20, dibBytes(Header(1, 1, 24), 40)},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(StreamSeek(stream_, 0, SEEK_SET), 0);
    WriteRawDibChunk(kDibChunkTag, 2, c.statedLength, c.bytes);
    WriteMarkerChunk();
    uint32_t chunkLength = ReadHeaderAt(0);
    GlobalHandle dib = nullptr;
    uint64_t refused = EngineInjectedFailures();
    {
      // A request above 4096 bytes would fail and raise the count of injected failures. An
      // unchanged count therefore shows that the bad size was refused before any such request, not
      // by a failing allocation.
      ScopedAllocFaults faults({.failAbove = 4096});
      EXPECT_EQ(ReadDibChunk(stream_, chunkLength, &dib), kResultRecordLong) << c.what;
    }
    EXPECT_EQ(EngineInjectedFailures(), refused) << c.what << ": checked before allocating";
    EXPECT_EQ(dib, nullptr);
    ExpectMarkerNext();
  }
}

TEST_F(DibChunkTest, ReadOutOfMemoryGivesNoticeAndKeepsStep) {
  GlobalHandle dib = MakeDib(Header(8, 40, 24), 1000);
  ASSERT_EQ(WriteDibChunk(stream_, dib), 0);
  FreeGlobalHandle(dib);
  WriteMarkerChunk();
  uint32_t chunkLength = ReadHeaderAt(0);
  GlobalHandle back = nullptr;
  {
    // The 1000-byte picture passes the limit of 512, so its allocation fails. The result is the
    // same code as for damage, and the rest of the chunk must still be stepped over for the marker
    // to be found.
    ScopedAllocFaults faults({.failAbove = 512});
    EXPECT_EQ(ReadDibChunk(stream_, chunkLength, &back), kResultRecordLong);
  }
  EXPECT_EQ(back, nullptr);
  ExpectMarkerNext();
}

TEST_F(DibChunkTest, TruncatedStreamGivesNotice) {
  // 8 bytes of chunk header and 12 of picture header leave 20 bytes where 1000 are promised. The
  // block is not freed here; TearDown's count relies on the stream having taken it over.
  auto* block = static_cast<uint8_t*>(EngineAlloc(40, kAllocZeroFill));
  StoreLE32(block, 1012);  // the header promises more than the stream holds
  StoreLE32(block + 4, kChunkPictureDib);
  const uint8_t dibHead[] = {0x20, 0x44, 0x49, 0x42, 0, 0, 0, 2, 0, 0, 0x03, 0xE8};
  std::memcpy(block + 8, dibHead, sizeof dibHead);
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenOnBlock(block, 40, &h), 0);
  uint32_t id = 0, length = 0;
  ASSERT_EQ(StreamReadChunkHeader(h, &id, &length), 0);
  GlobalHandle dib = nullptr;
  EXPECT_EQ(ReadDibChunk(h, length, &dib), kResultRecordLong);
  EXPECT_EQ(dib, nullptr);
  StreamDiscard(h);
}

TEST_F(DibChunkTest, WriteRefusesABlockSmallerThanItsDib) {
  // The header describes 1000 bytes, so one is lacking. The check has to come before the chunk
  // header is written, or the stream would be left with half a chunk.
  GlobalHandle dib = MakeDib(Header(8, 40, 24), 999);
  EXPECT_EQ(WriteDibChunk(stream_, dib), kResultDataMissing);
  EXPECT_EQ(WriteDibChunk(stream_, nullptr), kResultDataMissing);
  int32_t position = -1;
  ASSERT_EQ(StreamTell(stream_, &position), 0);
  EXPECT_EQ(position, 0);  // nothing written; the stream is still good
  EXPECT_EQ(StreamError(stream_), 0);
  FreeGlobalHandle(dib);
}

TEST_F(DibChunkTest, WriteFailureOfTheStream) {
  StreamHandle full = 0;
  // On Linux, /dev/full opens normally and fails writes with "no space left", which gives a
  // disk-full error without filling a disk.
  ASSERT_EQ(StreamOpenFile("/dev/full", &full), 0);
  DibInfoHeader header = Header(256, 256, 24);
  GlobalHandle dib = MakeDib(header, static_cast<size_t>(DibSize(header)));
  // The caller hears that the picture is missing, while the cause stays in the stream and is
  // reported again by StreamClose.
  EXPECT_EQ(WriteDibChunk(full, dib), kResultDataMissing);
  EXPECT_EQ(StreamError(full), kResultDiskFull);  // the stream's own failure sticks
  EXPECT_EQ(StreamClose(full, nullptr), kResultDiskFull);
  // The chunk header itself failing is returned as its own code.
  ASSERT_EQ(StreamOpenFile("/dev/full", &full), 0);
  std::vector<uint8_t> big(1 << 17, 0);
  // Fails the stream beforehand, so that the next WriteDibChunk cannot even write its chunk
  // header.
  EXPECT_EQ(StreamWrite(full, big.data(), static_cast<uint32_t>(big.size())), kResultDiskFull);
  EXPECT_EQ(WriteDibChunk(full, dib), kResultDiskFull);
  StreamClose(full, nullptr);
  FreeGlobalHandle(dib);
}

TEST_F(DibChunkTest, ByteOrderWordsAndFileStreamCounters) {
  {
    FileStream file(stream_);
    EXPECT_EQ(file.ReadableBytes(), 0);
    EXPECT_EQ(file.WritableBytes(), kUnlimitedRoom);
    // Both writers share the one stream position, so their output is interleaved: 01 02 03 04,
    // then 04 03 02 01, then the four letters, 12 bytes in all.
    ByteOrderWriter big(&file, true), little(&file, false);
    EXPECT_TRUE(big.SwapFlag());
    big.WriteInt32(0x01020304);
    little.WriteInt32(0x01020304);
    little.WriteBlock("xyzw", 4);
    file.Rewind();
    EXPECT_EQ(file.ReadableBytes(), 12);
    ByteOrderReader readBig(&file, true), readLittle(&file, false);
    EXPECT_EQ(readBig.ReadInt32(), 0x01020304);
    // These four bytes were written little-endian, so reading them big-endian gives the value
    // reversed.
    EXPECT_EQ(readBig.ReadInt32(), 0x04030201);
    EXPECT_EQ(file.ReadableBytes(), 4);
    readLittle.Skip(2);
    char two[2];
    readLittle.ReadBlock(two, 2);
    EXPECT_EQ(std::string(two, 2), "zw");
    EXPECT_FALSE(file.CanRead());
    try {
      readLittle.ReadInt32();
      ADD_FAILURE() << "reading past the end throws";
    } catch (DvlErrTag code) {
      EXPECT_EQ(static_cast<ResultCode>(code), kResultEndOfData);
    }
    EXPECT_EQ(file.ReadableBytes(), 0);
  }
  // The failed read is kept in the underlying stream too, and outlives the FileStream wrapper.
  EXPECT_EQ(StreamError(stream_), kResultEndOfData);
}

TEST(XPlatformTest, ErrorTypesAndGlobalBlocks) {
  qel_XPlatformError error(kXPlatformBlockTooSmall);
  EXPECT_STREQ(error.what(), "");
  try {
    error.Raise();
  } catch (const qel_XPlatformError& raised) {
    EXPECT_EQ(raised.Code(), 8);
  }

  int64_t blocks = EngineLiveBlocks();
  {
    GlobalBlock a;
    EXPECT_EQ(a.Size(), 0u);
    a.Allocate(16);
    std::memcpy(GlobalHandleData(a.Handle()), "0123456789abcdef", 16);
    GlobalBlock b;
    // Assignment copies the contents into a block of its own; sharing the handle would free it
    // twice at the end of the scope.
    b = a;
    EXPECT_NE(b.Handle(), a.Handle());
    EXPECT_EQ(std::memcmp(GlobalHandleData(b.Handle()), "0123456789abcdef", 16), 0);
    b.Resize(64);
    EXPECT_EQ(b.Size(), 64u);
    EXPECT_EQ(std::memcmp(GlobalHandleData(b.Handle()), "0123456789abcdef", 16), 0);
    // Release gives up ownership without freeing, and c takes the same handle over, so it is freed
    // once.
    GlobalHandle released = a.Release();
    EXPECT_EQ(a.Handle(), nullptr);
    GlobalBlock c(released);
    EXPECT_EQ(GlobalLockGuard(c.Handle()).Address(), GlobalHandleData(released));
    EXPECT_THROW(GlobalLockGuard(nullptr, true), qel_XPlatformError);
    // Declared last, so the faults end before the blocks are destroyed.
    ScopedAllocFaults faults({.exhausted = true});
    try {
      c.Allocate(8);
      ADD_FAILURE() << "allocation succeeded";
    } catch (const std::bad_alloc& e) {
      // The text is compared because the standard leaves what() of std::bad_alloc to the
      // implementation.
      EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_THROW(b.Resize(1 << 20), std::bad_alloc);
    EXPECT_EQ(b.Size(), 64u);  // unchanged by the failed resize
  }
  EXPECT_EQ(EngineLiveBlocks(), blocks);
}

}  // namespace
