// Packed device-independent bitmaps (DIBs): one block holding a header whose
// first 32-bit word is its size, an optional colour table and the pixel data.
// Pictures come as packed DIBs from documents (chunk 8002) and from the
// clipboard, so nothing reads one before its layout has been checked against
// its block here, in 64-bit arithmetic.
//
// Headers: 12 bytes (the old core header: 16-bit width and height, 3-byte
// colour entries), 40 (the info header: 32-bit width, signed height with
// negative meaning top-down rows, 4-byte colour entries, three 32-bit masks
// after the header for bit fields), 108 and 124 (the V4 and V5 headers,
// which hold the masks themselves). Rows are padded to 4 bytes; 1, 4 and 8
// bits index the colour table, 16 and 32 bits are bit fields (5-5-5 and
// 8-8-8 by default), 24 bits are blue, green, red. RLE8 and RLE4 code the
// rows of 8- and 4-bit bitmaps in runs.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/result_code.h"
#include "core/storage/global_block.h"

enum DibHeaderSize : uint32_t {
  kDibCoreHeader = 12,
  kDibInfoHeader = 40,
  kDibV4Header = 108,
  kDibV5Header = 124,
};

enum DibCompression : uint32_t {
  kDibRgb = 0,
  kDibRle8 = 1,
  kDibRle4 = 2,
  kDibBitFields = 3,
};

// A picture's width and height are at most this: its frame is 16-bit.
inline constexpr int32_t kDibMaxSide = 32767;
// The bytes a layout check reads at most: a V5 header (the masks of a
// 40-byte header follow it within the same reach).
inline constexpr uint32_t kDibLayoutPrefix = kDibV5Header;

// The checked layout of a packed DIB. Offsets count from the block's start;
// every part lies inside the block.
struct DibLayout {
  uint32_t headerSize;   // DibHeaderSize
  int32_t width;         // 1 .. kDibMaxSide
  int32_t height;        // 1 .. kDibMaxSide (absolute)
  bool topDown;          // rows top row first (a negative stored height)
  int32_t bitCount;      // 1, 4, 8, 16, 24 or 32
  uint32_t compression;  // DibCompression
  uint32_t colours;      // entries of the colour table
  uint32_t entrySize;    // 3 for a core header, else 4
  uint32_t masks[3];     // red, green and blue of 16- and 32-bit pixels
  uint32_t tableOffset;  // the colour table
  uint32_t bitsOffset;   // the pixel data
  uint32_t rowSize;      // bytes of one uncompressed row
  uint32_t bitsSize;     // bytes of pixel data: the rows, or the run codes
};

/*
** Reads the layout of a DIB of blockLength bytes from its first bytes
** (prefix: at least min(blockLength, kDibLayoutPrefix) bytes, more are not
** read) and checks it against the block: a header size of 12, 40, 108 or
** 124 that fits; one plane; a width and height of 1 to 32767 (the height
** may be negative: top-down rows); a bit count of 1, 4, 8 or 24 (core), or
** 1, 4, 8, 16, 24 or 32; no compression, RLE8 on 8 bits or RLE4 on 4 bits
** with bottom-up rows, or bit fields on 16 or 32 bits; no more colours used
** than the bit count can index; and the colour table, the masks and the
** pixel data (every row, or at least one byte of run codes) inside the
** block. False for anything else.
*/
bool ReadDibLayout(std::span<const uint8_t> prefix, uint64_t blockLength, DibLayout* layout);

/* ReadDibLayout of a whole block. */
bool CheckPackedDib(std::span<const uint8_t> dib, DibLayout* layout);

/* The DIB's header: the block itself; null for no block. */
const uint8_t* DibHeader(GlobalHandle dib);

/*
** The pixel data of a DIB: header + header size + the colour table (3 or 4
** bytes an entry) + 12 for the masks of a 40-byte bit-field header; null
** when the block does not hold the DIB its header describes.
*/
uint8_t* DibBits(GlobalHandle dib);

/*
** Turns a top-down DIB (an info, V4 or V5 header with a negative height and
** uncompressed or bit-field rows) the right way up: the first half of the
** rows is swapped with its mirror, the middle row of an odd count stays, and
** the height becomes positive. Any other block is left as it is. 0, or 100
** when the row buffer cannot be had.
*/
ResultCode MakeDibBottomUp(GlobalHandle dib);

// Reads the rows of a checked DIB one at a time as 32-bit pixels 0xFFRRGGBB:
// every header and bit count, bit fields and the run codes. Stored rows are
// numbered in the order the block holds them (the bottom row first, unless
// the DIB is top-down); DibImageRow turns a stored row into an image row
// counted from the top. A colour index past the table gives black; pixels
// the run codes skip, and rows after the codes run out, take colour index 0.
struct DibRowReader;

/* A reader of the DIB (which must outlive it); null when memory is short. */
DibRowReader* NewDibRowReader(std::span<const uint8_t> dib, const DibLayout& layout);
void FreeDibRowReader(DibRowReader* reader);

/*
** The width pixels of stored row k (0 <= k < height), valid until the next
** call. Uncompressed rows are read in any order; the rows of run codes in
** an order that does not go back (a row may be asked for again).
*/
const uint32_t* DibStoredRow(DibRowReader* reader, int32_t k);

/* The image row (0 at the top) that stored row k shows. */
inline int32_t DibImageRow(const DibLayout& layout, int32_t k) { return layout.topDown ? k : layout.height - 1 - k; }

/*
** Decodes the whole DIB into pixels, image rows top-down, stride pixels
** apart (at least the width); false when memory for the reader is short.
*/
bool DecodeDib(std::span<const uint8_t> dib, const DibLayout& layout, uint32_t* pixels, int64_t stride);
