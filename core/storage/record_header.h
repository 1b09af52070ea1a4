// Nested records inside kind data and chunks: a 12-byte little-endian header
// {u32 tag, u32 total, u32 fixed} followed by the fixed part and then the
// variable part (total = 12 + fixed + variable). Also the walk over counted
// strings laid end to end (u16 length, the text, a NUL, padded to an even
// size). Every reader takes the bytes that remain as a span and never reads
// past it.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/result_code.h"

inline constexpr uint32_t kRecordHeaderSize = 12;

// Tags of nested records.
inline constexpr uint32_t kRecordTagActionButton = 2310;

/* Reads a little-endian u32 at p. */
inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
/* Writes v at p as a little-endian u32. */
inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
/* Reads and writes little-endian u16 values. */
inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void StoreLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

ResultCode CheckRecordTag(std::span<const uint8_t> record, uint32_t expectedTag, uint32_t* length);

ResultCode ReadRecordHeader(std::span<const uint8_t> record, uint32_t expectedTag,
                            const uint8_t** fixedPart, uint32_t* fixedLength,
                            const uint8_t** variablePart, uint32_t* variableLength);

void WriteRecordHeader(uint8_t** cursor, uint32_t tag, uint32_t fixedLength, uint32_t variableLength);

const uint8_t* NextCountedString(const uint8_t* item, const uint8_t* end);
