/*
 * Checks that pictures held as PixelImage turn into DIB memory blocks and back with their pixels
 * unchanged. Pattern builds a source image at a chosen depth, and PixelAt reads single pixels so
 * that two images can be compared whatever their row padding. The main path runs from BitmapToDib
 * through WriteDibChunk into a memory stream, then back through ReadDibChunk and DibToBitmap. The
 * fixture creates the stream table before each test and frees it afterwards. Further tests cover a
 * forced depth and palette, refused input and a DIB built by hand.
 */
#include "platform/dib_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/storage/dib_chunk.h"
#include "core/storage/record_stream.h"
#include "core/storage/xplatform_error.h"

namespace {

// A width that leaves padding in every row of every depth.
constexpr int32_t kWidth = 13, kHeight = 7;

PixelImage Pattern(int32_t bits) {
  PixelImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.bitsPerPixel = bits;
  // Rows are rounded up to whole 32-bit words: at 24 bits, 13 pixels take 312 bits, so the stride
  // is 40 bytes, of which 39 hold pixels.
  image.stride = (kWidth * bits + 31) / 32 * 4;
  image.pixels.assign(static_cast<size_t>(image.stride * kHeight), 0);
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = image.pixels.data() + y * image.stride;
    for (int32_t x = 0; x < kWidth; ++x) {
      uint32_t v = static_cast<uint32_t>(x * 31 + y * 17);
      switch (bits) {
        case 1:
          // The leftmost pixel is the top bit, so x = 9 sets 0x40 in the second byte. Bits are
          // only ever set here, which relies on the buffer starting as zeros.
          if ((x + y) % 3 == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 24:
          row[3 * x] = static_cast<uint8_t>(v);
          row[3 * x + 1] = static_cast<uint8_t>(v * 3);
          row[3 * x + 2] = static_cast<uint8_t>(v * 7);
          break;
        case 32: {
          uint32_t px = 0xFF000000u | (v & 0xFF) << 16 | (v * 5 & 0xFF) << 8 | (v * 11 & 0xFF);
          std::memcpy(row + 4 * x, &px, 4);
          break;
        }
      }
    }
  }
  if (bits == 1) image.palette = {0xFF000000u, 0xFFFFFFFFu};
  if (bits == 8) {
    // The three channels run differently, so swapped channels show up: entry 1 is 0xFF01FE03.
    for (uint32_t i = 0; i < 256; ++i) image.palette.push_back(0xFF000000u | i << 16 | (255 - i) << 8 | (i * 3 & 0xFF));
  }
  return image;
}

// The pixel value at (x, y) whatever the depth.
uint32_t PixelAt(const PixelImage& image, int32_t x, int32_t y) {
  const uint8_t* row = image.pixels.data() + y * image.stride;
  switch (image.bitsPerPixel) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 8: return row[x];
    case 24: return uint32_t{row[3 * x]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2];
    default: {
      uint32_t px = 0;
      std::memcpy(&px, row + 4 * x, 4);
      // The top byte is dropped, so a change in alpha alone does not count as a difference.
      return px & 0xFFFFFF;
    }
  }
}

class DibImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StreamTableCreate()); }
  void TearDown() override { StreamTableFree(); }
};

TEST_F(DibImageTest, ImagesSurviveTheDibChunk) {
  const struct {
    int32_t bits;
    // The 40-byte header plus four bytes for each palette entry: 2 entries make 8 bytes, 256 make
    // 1024, and the deeper formats have none.
    int32_t headerSize;
  } cases[] = {{1, 40 + 8}, {8, 40 + 1024}, {24, 40}, {32, 40}};
  for (const auto& c : cases) {
    PixelImage image = Pattern(c.bits);
    int32_t headerSize = 0;
    GlobalHandle dib = BitmapToDib(image, 0, nullptr, &headerSize);
    EXPECT_EQ(headerSize, c.headerSize) << c.bits;
    DibInfoHeader header{};
    ASSERT_TRUE(ReadDibInfoHeader({GlobalHandleData(dib), GlobalHandleSize(dib)}, &header));
    EXPECT_EQ(header.height, kHeight);  // bottom-up
    EXPECT_EQ(header.bitCount, c.bits);
    // The size worked out from the header must match the block exactly; at 24 bits that is 40 + 7
    // * 40 = 320 bytes.
    EXPECT_EQ(static_cast<size_t>(DibSize(header)), GlobalHandleSize(dib));

    StreamHandle h = 0;
    ASSERT_EQ(StreamOpenMemory(0, &h), 0);
    ASSERT_EQ(WriteDibChunk(h, dib), 0);
    // Writing leaves the position after the chunk, so the stream is rewound before the header is
    // read.
    ASSERT_EQ(StreamSeek(h, 0, SEEK_SET), 0);
    uint32_t id = 0, length = 0;
    ASSERT_EQ(StreamReadChunkHeader(h, &id, &length), 0);
    GlobalHandle back = nullptr;
    ASSERT_EQ(ReadDibChunk(h, length, &back), 0);
    StreamDiscard(h);

    PixelImage round;
    ASSERT_TRUE(DibToBitmap({GlobalHandleData(back), GlobalHandleSize(back)}, &round));
    // Depth and size are asserted first, because PixelAt uses them to index the buffer without a
    // bounds check.
    ASSERT_EQ(round.bitsPerPixel, c.bits);
    ASSERT_EQ(round.width, kWidth);
    ASSERT_EQ(round.height, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        ASSERT_EQ(PixelAt(round, x, y), PixelAt(image, x, y)) << c.bits << " bits at " << x << "," << y;
      }
    }
    if (c.bits <= 8) {
      ASSERT_EQ(round.palette.size(), image.palette.size());
      for (size_t i = 0; i < image.palette.size(); ++i) {
        EXPECT_EQ(round.palette[i] & 0xFFFFFF, image.palette[i] & 0xFFFFFF) << i;
      }
    }
    FreeGlobalHandle(dib);
    FreeGlobalHandle(back);
  }
}

TEST_F(DibImageTest, ConvertsToAGivenDepthAndPalette) {
  PixelImage image = Pattern(32);
  const std::vector<uint32_t> grey = {0xFF000000u, 0xFF808080u, 0xFFFFFFFFu};
  GlobalHandle dib = BitmapToDib(image, 8, &grey, nullptr);
  PixelImage indexed;
  ASSERT_TRUE(DibToBitmap({GlobalHandleData(dib), GlobalHandleSize(dib)}, &indexed));
  EXPECT_EQ(indexed.bitsPerPixel, 8);
  // The three given colours keep their indexes, and the table is still filled up to 256 entries.
  ASSERT_EQ(indexed.palette.size(), 256u);
  EXPECT_EQ(indexed.palette[1] & 0xFFFFFF, 0x808080u);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) EXPECT_LT(PixelAt(indexed, x, y), 3u);
  }
  FreeGlobalHandle(dib);
}

TEST_F(DibImageTest, RefusesWhatItCannotMake) {
  PixelImage image = Pattern(24);
  EXPECT_THROW(BitmapToDib(image, 16, nullptr, nullptr), qel_XPlatformError);
  PixelImage empty;
  EXPECT_THROW(BitmapToDib(empty, 0, nullptr, nullptr), qel_XPlatformError);
  {
    // The inner block ends the simulated exhaustion before the next BitmapToDib, which has to
    // succeed.
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_THROW(BitmapToDib(image, 0, nullptr, nullptr), std::bad_alloc);
  }
  // A DIB whose header claims more than the block holds.
  GlobalHandle dib = BitmapToDib(image, 0, nullptr, nullptr);
  PixelImage out;
  // The byte cut off is only padding of a 39-byte row, so this shows that the full size is
  // required, not just the bytes holding pixels.
  EXPECT_FALSE(DibToBitmap({GlobalHandleData(dib), GlobalHandleSize(dib) - 1}, &out));
  FreeGlobalHandle(dib);
}

TEST_F(DibImageTest, ReadsFourBitAndTopDownDibs) {
  // 3 x 2 pixels, 4 bits, top-down, two palette entries used.
  std::vector<uint8_t> dib(40 + 8 + 8, 0);
  DibInfoHeader header{};
  header.size = 40;
  header.width = 3;
  header.height = -2;
  header.planes = 1;
  header.bitCount = 4;
  // With two colours declared the table takes 8 bytes instead of the 64 of a full 16-entry one, so
  // the pixels start at 40 + 8 = 48.
  header.colorsUsed = 2;
  WriteDibInfoHeader(header, dib.data());
  const uint8_t table[] = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0};  // red, blue
  std::memcpy(dib.data() + 40, table, 8);
  // Each byte holds two pixels, the high half first, so 0x01 gives 0 and 1. The low half of the
  // second byte is unused, and 12 bits are padded to 4 bytes.
  const uint8_t rows[] = {0x01, 0x10, 0, 0,   // row 0: 0 1 1
                          0x10, 0x00, 0, 0};  // row 1: 1 0 0
  std::memcpy(dib.data() + 48, rows, sizeof rows);
  PixelImage out;
  ASSERT_TRUE(DibToBitmap(dib, &out));
  EXPECT_EQ(out.bitsPerPixel, 8);
  ASSERT_EQ(out.palette.size(), 2u);
  EXPECT_EQ(out.palette[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(out.palette[1] & 0xFFFFFF, 0x0000FFu);
  const uint32_t expected[2][3] = {{0, 1, 1}, {1, 0, 0}};
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(out, x, y), expected[y][x]) << x << "," << y;
  }
}

}  // namespace
