#include "core/storage/packed_dib.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "core/base/engine_memory.h"
#include "core/storage/record_header.h"

namespace {

constexpr uint32_t kMaskBytes = 12;  // the three masks after a 40-byte bit-field header
constexpr uint32_t kOpaque = 0xFF000000u;

// The default masks of 16- and 32-bit pixels without bit fields.
constexpr uint32_t kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t kMasks888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

bool KnownHeaderSize(uint32_t size) {
  return size == kDibCoreHeader || size == kDibInfoHeader || size == kDibV4Header || size == kDibV5Header;
}

bool InfoBitCount(int32_t b) { return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32; }

/* The header's compression is possible for its bit count and row order. */
bool CompressionFits(uint32_t compression, int32_t bitCount, bool topDown) {
  switch (compression) {
    case kDibRgb: return true;
    case kDibRle8: return bitCount == 8 && !topDown;
    case kDibRle4: return bitCount == 4 && !topDown;
    case kDibBitFields: return bitCount == 16 || bitCount == 32;
    default: return false;
  }
}

/* The masks of a 16- or 32-bit DIB: its bit fields (at offset 40 in every header that has them), else the defaults. */
void TakeMasks(const uint8_t* header, DibLayout* l) {
  const uint32_t* defaults = l->bitCount == 16 ? kMasks555 : kMasks888;
  for (int i = 0; i < 3; ++i) {
    l->masks[i] = l->compression == kDibBitFields ? LoadLE32(header + kDibInfoHeader + 4 * i) : defaults[i];
  }
}

/* The colour of a table entry (blue, green, red order); black past the table. */
uint32_t Entry(const uint8_t* table, const DibLayout& l, uint32_t index) {
  if (index >= l.colours) return kOpaque;
  const uint8_t* c = table + static_cast<size_t>(index) * l.entrySize;
  return kOpaque | uint32_t{c[2]} << 16 | uint32_t{c[1]} << 8 | c[0];
}

// One channel of a bit-field pixel: the masked bits, shifted down and scaled to 0-255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t top = 0;  // the mask shifted down: the channel's largest value

  Channel() = default;
  explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), top(m ? m >> shift : 0) {}
  uint32_t Of(uint32_t pixel) const {
    const uint64_t v = (pixel & mask) >> shift;
    if (top == 255) return static_cast<uint32_t>(v);
    return top == 0 ? 0 : static_cast<uint32_t>((v * 255 + top / 2) / top);
  }
};

// Where the run codes go once the row being built is complete.
constexpr int32_t kNoMoreRows = INT32_MAX;

}  // namespace

struct DibRowReader {
  std::span<const uint8_t> dib;
  DibLayout layout;
  uint32_t palette[256];
  Channel channels[3];
  bool plain32;         // 32 bits in the default masks: the low three bytes as they are
  uint32_t* row;        // the row handed out
  uint32_t* blank;      // a row of colour index 0 (run codes)
  // The run codes' state: the stored row being built, the position in it and
  // in the codes, and, once the row is complete, where the next one starts.
  int32_t current;
  int64_t x;
  uint32_t code;
  bool complete;
  int32_t nextRow;
  int64_t nextX;
};

namespace {

bool RunCoded(const DibLayout& l) { return l.compression == kDibRle8 || l.compression == kDibRle4; }

/* Stored row k of an uncompressed DIB into the reader's row. */
void DecodeRow(DibRowReader* r, int32_t k) {
  const DibLayout& l = r->layout;
  const uint8_t* bits = r->dib.data() + l.bitsOffset + static_cast<size_t>(k) * l.rowSize;
  uint32_t* out = r->row;
  if (l.bitCount <= 8) {
    const int32_t b = l.bitCount, perByte = 8 / b;
    const uint32_t indexMask = (1u << b) - 1;
    for (int32_t x = 0; x < l.width; ++x) {
      const int shift = 8 - b * (x % perByte + 1);
      out[x] = r->palette[(bits[x / perByte] >> shift) & indexMask];
    }
  } else if (l.bitCount == 24) {
    for (int32_t x = 0; x < l.width; ++x, bits += 3) {
      out[x] = kOpaque | uint32_t{bits[2]} << 16 | uint32_t{bits[1]} << 8 | bits[0];
    }
  } else if (r->plain32) {
    for (int32_t x = 0; x < l.width; ++x) out[x] = kOpaque | (LoadLE32(bits + 4 * x) & 0xFFFFFF);
  } else {
    const Channel* c = r->channels;
    for (int32_t x = 0; x < l.width; ++x) {
      const uint32_t p = l.bitCount == 16 ? LoadLE16(bits + 2 * x) : LoadLE32(bits + 4 * x);
      out[x] = kOpaque | c[0].Of(p) << 16 | c[1].Of(p) << 8 | c[2].Of(p);
    }
  }
}

void Paint(DibRowReader* r, uint32_t index) {
  if (r->x >= 0 && r->x < r->layout.width) r->row[r->x] = r->palette[index & 0xFF];
  ++r->x;
}

/*
** Runs the codes into the current row until it is complete: (n, c) paints n
** pixels of index c (of the two indexes in c, alternating, in RLE4); (0, 0)
** ends the row, (0, 1) the bitmap, (0, 2, dx, dy) moves the position right
** and up; (0, n) for n of 3 or more is followed by n indexes, padded to 16
** bits. Nothing is read past the codes; pixels past the width are dropped.
*/
void RunRow(DibRowReader* r) {
  const uint8_t* codes = r->dib.data() + r->layout.bitsOffset;
  const uint32_t size = r->layout.bitsSize;
  const bool rle4 = r->layout.compression == kDibRle4;
  while (!r->complete) {
    if (r->code + 1 >= size) {
      r->complete = true;
      r->nextRow = kNoMoreRows;
      break;
    }
    const uint32_t n = codes[r->code], c = codes[r->code + 1];
    r->code += 2;
    if (n > 0) {
      for (uint32_t k = 0; k < n && r->x < r->layout.width; ++k) Paint(r, rle4 ? (k % 2 ? c & 0x0F : c >> 4) : c);
    } else if (c == 0 || c == 1) {
      r->complete = true;
      r->nextRow = c == 0 ? r->current + 1 : kNoMoreRows;
      r->nextX = 0;
    } else if (c == 2) {
      if (r->code + 1 >= size) {
        r->code = size;
        continue;
      }
      const uint32_t dx = codes[r->code], dy = codes[r->code + 1];
      r->code += 2;
      if (dy == 0) {
        r->x += dx;
      } else {
        r->complete = true;
        r->nextRow = static_cast<int32_t>(std::min<int64_t>(int64_t{r->current} + dy, kNoMoreRows));
        r->nextX = r->x + dx;
      }
    } else {
      const uint32_t bytes = rle4 ? (c + 1) / 2 : c;
      for (uint32_t k = 0; k < c; ++k) {
        const uint32_t at = r->code + (rle4 ? k / 2 : k);
        if (at >= size) break;
        Paint(r, rle4 ? (k % 2 ? codes[at] & 0x0F : codes[at] >> 4) : codes[at]);
      }
      r->code = std::min(size, r->code + ((bytes + 1) & ~1u));
    }
  }
}

/* Stored row k of run codes, k not below the row last asked for. */
const uint32_t* RunCodedRow(DibRowReader* r, int32_t k) {
  const int32_t width = r->layout.width;
  for (;;) {
    if (k < r->current) return r->blank;  // a row the codes left behind: not asked for in order
    if (k == r->current) {
      RunRow(r);
      return r->row;
    }
    RunRow(r);  // the current row ends before k
    if (r->nextRow > k) return r->blank;  // k is a row the codes skip
    r->current = r->nextRow;
    r->x = r->nextX;
    r->complete = false;
    std::copy(r->blank, r->blank + width, r->row);
  }
}


}  // namespace

bool ReadDibLayout(std::span<const uint8_t> prefix, uint64_t blockLength, DibLayout* layout) {
  const uint64_t have = std::min<uint64_t>(prefix.size(), blockLength);
  if (have < 4) return false;
  const uint8_t* p = prefix.data();
  DibLayout l{};
  l.headerSize = LoadLE32(p);
  if (have < std::min<uint64_t>(blockLength, kDibLayoutPrefix) || !KnownHeaderSize(l.headerSize) ||
      blockLength < l.headerSize) {
    return false;
  }
  int64_t height = 0;
  uint32_t planes = 0, colorsUsed = 0;
  if (l.headerSize == kDibCoreHeader) {
    l.width = LoadLE16(p + 4);
    height = LoadLE16(p + 6);
    planes = LoadLE16(p + 8);
    l.bitCount = LoadLE16(p + 10);
    if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8 && l.bitCount != 24) return false;
    l.compression = kDibRgb;
    l.entrySize = 3;
  } else {
    l.width = static_cast<int32_t>(LoadLE32(p + 4));
    height = static_cast<int32_t>(LoadLE32(p + 8));
    planes = LoadLE16(p + 12);
    l.bitCount = LoadLE16(p + 14);
    l.compression = LoadLE32(p + 16);
    colorsUsed = LoadLE32(p + 32);
    l.entrySize = 4;
    if (!InfoBitCount(l.bitCount)) return false;
  }
  l.topDown = height < 0;
  height = height < 0 ? -height : height;
  if (planes != 1 || l.width < 1 || l.width > kDibMaxSide || height < 1 || height > kDibMaxSide ||
      !CompressionFits(l.compression, l.bitCount, l.topDown)) {
    return false;
  }
  l.height = static_cast<int32_t>(height);
  const uint64_t indexable = l.bitCount <= 8 ? uint64_t{1} << l.bitCount : 0;
  if (l.bitCount <= 8 && colorsUsed > indexable) return false;
  l.colours = static_cast<uint32_t>(colorsUsed != 0 ? colorsUsed : indexable);
  uint64_t table = l.headerSize;
  if (l.headerSize == kDibInfoHeader && l.compression == kDibBitFields) table += kMaskBytes;
  // The masks end at byte 52, inside the prefix whenever they are inside the block.
  if (table > blockLength) return false;
  const uint64_t bits = table + uint64_t{l.colours} * l.entrySize;
  const uint64_t rowSize = (uint64_t(l.width) * l.bitCount + 31) / 32 * 4;
  if (bits > blockLength) return false;
  uint64_t bitsSize = 0;
  if (l.compression == kDibRle8 || l.compression == kDibRle4) {
    bitsSize = blockLength - bits;
    if (bitsSize == 0 || bitsSize > UINT32_MAX) return false;
  } else {
    bitsSize = rowSize * l.height;
    if (bitsSize > blockLength - bits) return false;
  }
  if (l.bitCount >= 16) TakeMasks(p, &l);
  l.tableOffset = static_cast<uint32_t>(table);
  l.bitsOffset = static_cast<uint32_t>(bits);
  l.rowSize = static_cast<uint32_t>(rowSize);
  l.bitsSize = static_cast<uint32_t>(bitsSize);
  *layout = l;
  return true;
}

bool CheckPackedDib(std::span<const uint8_t> dib, DibLayout* layout) { return ReadDibLayout(dib, dib.size(), layout); }

const uint8_t* DibHeader(GlobalHandle dib) { return GlobalHandleData(dib); }

uint8_t* DibBits(GlobalHandle dib) {
  DibLayout l{};
  if (!CheckPackedDib({GlobalHandleData(dib), GlobalHandleSize(dib)}, &l)) return nullptr;
  return GlobalHandleData(dib) + l.bitsOffset;
}

ResultCode MakeDibBottomUp(GlobalHandle dib) {
  uint8_t* block = GlobalHandleData(dib);
  DibLayout l{};
  if (!CheckPackedDib({block, GlobalHandleSize(dib)}, &l) || l.headerSize < kDibInfoHeader || !l.topDown) {
    return kResultOk;
  }
  auto* temporary = static_cast<uint8_t*>(EngineAlloc(l.rowSize, 0));
  if (!temporary) return kResultOutOfMemory;
  uint8_t* rows = block + l.bitsOffset;
  for (int32_t i = 0; i < l.height / 2; ++i) {
    uint8_t* a = rows + static_cast<size_t>(i) * l.rowSize;
    uint8_t* b = rows + static_cast<size_t>(l.height - 1 - i) * l.rowSize;
    std::memcpy(temporary, a, l.rowSize);
    std::memcpy(a, b, l.rowSize);
    std::memcpy(b, temporary, l.rowSize);
  }
  EngineFree(temporary);
  StoreLE32(block + 8, static_cast<uint32_t>(l.height));
  return kResultOk;
}

DibRowReader* NewDibRowReader(std::span<const uint8_t> dib, const DibLayout& layout) {
  void* memory = EngineAlloc(sizeof(DibRowReader), kAllocZeroFill);
  if (!memory) return nullptr;
  auto* r = new (memory) DibRowReader{};
  const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(layout.width);
  r->row = static_cast<uint32_t*>(EngineAlloc(rowBytes, 0));
  r->blank = static_cast<uint32_t*>(EngineAlloc(rowBytes, 0));
  if (!r->row || !r->blank) {
    FreeDibRowReader(r);
    return nullptr;
  }
  r->dib = dib;
  r->layout = layout;
  const uint8_t* table = dib.data() + layout.tableOffset;
  const uint32_t entries = layout.bitCount <= 8 ? 1u << layout.bitCount : 0;
  for (uint32_t i = 0; i < 256; ++i) r->palette[i] = i < entries ? Entry(table, layout, i) : kOpaque;
  for (int i = 0; i < 3; ++i) r->channels[i] = Channel(layout.masks[i]);
  r->plain32 = layout.bitCount == 32 && layout.masks[0] == kMasks888[0] && layout.masks[1] == kMasks888[1] &&
               layout.masks[2] == kMasks888[2];
  std::fill(r->blank, r->blank + layout.width, r->palette[0]);
  std::copy(r->blank, r->blank + layout.width, r->row);
  return r;
}

void FreeDibRowReader(DibRowReader* reader) {
  if (!reader) return;
  EngineFree(reader->row);
  EngineFree(reader->blank);
  reader->~DibRowReader();
  EngineFree(reader);
}

const uint32_t* DibStoredRow(DibRowReader* reader, int32_t k) {
  if (k < 0 || k >= reader->layout.height) return reader->blank;
  if (RunCoded(reader->layout)) return RunCodedRow(reader, k);
  DecodeRow(reader, k);
  return reader->row;
}

bool DecodeDib(std::span<const uint8_t> dib, const DibLayout& layout, uint32_t* pixels, int64_t stride) {
  DibRowReader* reader = NewDibRowReader(dib, layout);
  if (!reader) return false;
  for (int32_t k = 0; k < layout.height; ++k) {
    const uint32_t* row = DibStoredRow(reader, k);
    std::copy(row, row + layout.width, pixels + DibImageRow(layout, k) * stride);
  }
  FreeDibRowReader(reader);
  return true;
}
