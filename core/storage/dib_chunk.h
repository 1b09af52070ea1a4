// Pictures in record streams: chunk 8002 holds a DibChunk, three big-endian
// words {tag 0x20444942 (the bytes 20 44 49 42), version 2, length} and then
// a packed DIB of that length in Windows (little-endian) layout: a 40-byte
// BITMAPINFOHEADER, the colour table and the pixel rows. Writing and reading
// go through the cross-platform layer's FileStream and byte-order classes;
// nothing thrown inside leaves these functions.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/result_code.h"
#include "core/storage/global_block.h"
#include "core/storage/record_stream.h"

inline constexpr uint32_t kChunkPictureMetafile = 8000;
inline constexpr uint32_t kChunkPictureDib = 8002;
inline constexpr uint32_t kDibChunkTag = 0x20444942;
inline constexpr int32_t kDibChunkVersion = 2;
inline constexpr uint32_t kDibChunkHeaderSize = 12;
inline constexpr uint32_t kDibInfoHeaderSize = 40;

// The fields of a BITMAPINFOHEADER (40 bytes, little-endian).
struct DibInfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;         // positive: rows bottom-up
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;   // 0: none
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t colorsUsed;
  uint32_t colorsImportant;
};

/* Reads the header at the start of a packed DIB; false when fewer than 40 bytes are given. */
bool ReadDibInfoHeader(std::span<const uint8_t> dib, DibInfoHeader* header);
/* Writes the header as 40 little-endian bytes. */
void WriteDibInfoHeader(const DibInfoHeader& header, uint8_t* out);

int64_t DibSize(const DibInfoHeader& header);

ResultCode WriteDibChunk(StreamHandle stream, GlobalHandle dib);
ResultCode ReadDibChunk(StreamHandle stream, uint32_t chunkLength, GlobalHandle* dib);
