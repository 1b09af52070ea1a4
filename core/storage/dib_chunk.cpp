#include "core/storage/dib_chunk.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/storage/byte_order_stream.h"
#include "core/storage/packed_dib.h"
#include "core/storage/record_header.h"
#include "core/storage/xplatform_error.h"

bool ReadDibInfoHeader(std::span<const uint8_t> dib, DibInfoHeader* h) {
  if (dib.size() < kDibInfoHeaderSize) return false;
  const uint8_t* p = dib.data();
  h->size = LoadLE32(p);
  h->width = static_cast<int32_t>(LoadLE32(p + 4));
  h->height = static_cast<int32_t>(LoadLE32(p + 8));
  h->planes = LoadLE16(p + 12);
  h->bitCount = LoadLE16(p + 14);
  h->compression = LoadLE32(p + 16);
  h->sizeImage = LoadLE32(p + 20);
  h->xPelsPerMeter = static_cast<int32_t>(LoadLE32(p + 24));
  h->yPelsPerMeter = static_cast<int32_t>(LoadLE32(p + 28));
  h->colorsUsed = LoadLE32(p + 32);
  h->colorsImportant = LoadLE32(p + 36);
  return true;
}

void WriteDibInfoHeader(const DibInfoHeader& h, uint8_t* p) {
  StoreLE32(p, h.size);
  StoreLE32(p + 4, static_cast<uint32_t>(h.width));
  StoreLE32(p + 8, static_cast<uint32_t>(h.height));
  StoreLE16(p + 12, h.planes);
  StoreLE16(p + 14, h.bitCount);
  StoreLE32(p + 16, h.compression);
  StoreLE32(p + 20, h.sizeImage);
  StoreLE32(p + 24, static_cast<uint32_t>(h.xPelsPerMeter));
  StoreLE32(p + 28, static_cast<uint32_t>(h.yPelsPerMeter));
  StoreLE32(p + 32, h.colorsUsed);
  StoreLE32(p + 36, h.colorsImportant);
}

/*
** The size of a packed DIB from its header: with w the width, h the absolute
** height, b the bits per pixel (planes x bit count) and c the colours used
** (or 2 to the b when that is 0 and b is at most 8),
** ((w x b + 31) / 32) x 4 x h + 4 x c + 40, in 64-bit arithmetic (INT64_MAX,
** a size no block holds, when that overflows). -1 for a header that
** describes no image: a width of 0 or less, a height of 0, or b of 0 or
** above 32.
*/
int64_t DibSize(const DibInfoHeader& header) {
  int64_t w = header.width;
  int64_t h = header.height < 0 ? -int64_t{header.height} : int64_t{header.height};
  int64_t b = int64_t{header.planes} * header.bitCount;
  if (w <= 0 || h == 0 || b <= 0 || b > 32) return -1;
  int64_t c = header.colorsUsed != 0 ? int64_t{header.colorsUsed} : (b <= 8 ? int64_t{1} << b : 0);
  int64_t size = 0;
  if (__builtin_mul_overflow((w * b + 31) / 32 * 4, h, &size) ||
      __builtin_add_overflow(size, 4 * c + kDibInfoHeaderSize, &size)) {
    return INT64_MAX;
  }
  return size;
}

/*
** Writes a picture as chunk 8002: the chunk header with length 12 + the
** block's size, then through a FileStream and a big-endian ByteOrderWriter
** the tag, the version and the size, then the whole block, as it was read or
** made. The block is checked first (CheckPackedDib): one that does not hold
** the DIB its header describes is refused before anything is written.
** Returns 0; a failing chunk header's own code; 101 for any other failure,
** after which the stream is moved back to where the chunk began. (When the
** failure is the stream's own, its error sticks and the stream cannot move
** any more: the stream's error then reports the failure at close.)
*/
ResultCode WriteDibChunk(StreamHandle stream, GlobalHandle dib) {
  int32_t start = 0;
  if (ResultCode r = StreamTell(stream, &start); r != kResultOk) return r;
  std::span<const uint8_t> bytes(GlobalHandleData(dib), GlobalHandleSize(dib));  // empty for no block
  DibLayout layout{};
  if (!CheckPackedDib(bytes, &layout) || bytes.size() > INT32_MAX - kDibChunkHeaderSize) return kResultDataMissing;
  const auto size = static_cast<uint32_t>(bytes.size());
  uint8_t chunkHeader[kChunkHeaderSize];
  StoreLE32(chunkHeader, size + kDibChunkHeaderSize);
  StoreLE32(chunkHeader + 4, kChunkPictureDib);
  if (ResultCode r = StreamWrite(stream, chunkHeader, sizeof chunkHeader); r != kResultOk) return r;
  try {
    FileStream file(stream);
    ByteOrderWriter writer(&file, true);
    writer.WriteInt32(static_cast<int32_t>(kDibChunkTag));
    writer.WriteInt32(kDibChunkVersion);
    writer.WriteInt32(static_cast<int32_t>(size));
    GlobalLockGuard lock(dib, true);
    writer.WriteBlock(lock.Address(), static_cast<int32_t>(size));
  } catch (...) {
    StreamSeek(stream, start, SEEK_SET);
    return kResultDataMissing;
  }
  return kResultOk;
}

/*
** Reads the DibChunk of a chunk 8002 whose header has just been read
** (chunkLength: the length it states). A chunk with another tag, a version
** above 2 or a DIB length of 0 is skipped: result 0 and no picture. Before
** anything is allocated the DIB is checked against the chunk (its length at
** most chunkLength - 12) and its layout against that length (ReadDibLayout
** of its first bytes); a DIB that fails, a short stream or a memory
** shortage gives notice 4 (the picture is lost, the document still opens).
** On every path the stream is left at the chunk's end, so the next chunk is
** read in step. *dib is the new block on success, null otherwise.
*/
ResultCode ReadDibChunk(StreamHandle stream, uint32_t chunkLength, GlobalHandle* dib) {
  *dib = nullptr;
  int32_t start = 0;
  if (ResultCode r = StreamTell(stream, &start); r != kResultOk) return kResultRecordLong;
  int64_t end = int64_t{start} + chunkLength;
  ResultCode result = kResultOk;
  try {
    if (chunkLength < kDibChunkHeaderSize || end > INT32_MAX) throw qel_XPlatformError(EINVAL);
    FileStream file(stream);
    ByteOrderReader reader(&file, true);
    auto tag = static_cast<uint32_t>(reader.ReadInt32());
    int32_t version = reader.ReadInt32();
    auto length = static_cast<uint32_t>(reader.ReadInt32());
    if (tag == kDibChunkTag && version <= kDibChunkVersion && length != 0) {
      if (length > chunkLength - kDibChunkHeaderSize) throw qel_XPlatformError(kXPlatformBlockTooSmall);
      uint8_t prefix[kDibLayoutPrefix];
      const uint32_t prefixBytes = std::min<uint32_t>(length, sizeof prefix);
      reader.ReadBlock(prefix, static_cast<int32_t>(prefixBytes));
      DibLayout layout{};
      if (!ReadDibLayout({prefix, prefixBytes}, length, &layout)) throw qel_XPlatformError(kXPlatformBlockTooSmall);
      GlobalBlock block;
      block.Allocate(length);
      GlobalLockGuard lock(block.Handle(), true);
      std::memcpy(lock.Address(), prefix, prefixBytes);
      if (length > prefixBytes) {
        reader.ReadBlock(lock.Address() + prefixBytes, static_cast<int32_t>(length - prefixBytes));
      }
      *dib = block.Release();
    }
  } catch (...) {
    result = kResultRecordLong;
  }
  // A chunk end past the 32-bit positions lies past any data: the seek gives 22.
  StreamSeek(stream, static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX)), SEEK_SET);
  return result;
}
