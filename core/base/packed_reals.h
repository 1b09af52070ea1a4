// Packed 32-bit reals inside stored records, the eight-byte item converter
// of value blocks, and the bit tests for finite numbers.
//
// PackedReal32: bit 31 the sign; bits 24-30 an exponent E (0-127); bits 0-23
// a 24-bit mantissa M whose leading bit is stored. Value = M x 2^(E - 87)
// (1.m x 2^(E - 64) when normalised); 0 packs to 0.
#pragma once

#include <cstdint>

inline constexpr uint32_t kPackedRealOverflow = 0x7FFFFFFF;

/*
** Packs x, rounding half up. A value too large for the exponent, and an
** infinity, give sign | 0x7FFFFFFF; a NaN packs to 0.
*/
uint32_t PackReal32(double x);

/* The value of a packed word: +-(w & 0xFFFFFF) x 2^(((w >> 24) & 0x7F) - 87). */
double UnpackReal32(uint32_t word);

/*
** Copies count items of 8 bytes from source to destination (the areas may
** overlap) and returns the bytes copied, count x 8: the converter of value
** blocks of doubles.
*/
int32_t CopyEightByteItems(void* destination, const void* source, uint16_t count);

/* False for infinities and NaNs (all exponent bits set). */
bool IsFiniteNumber(double x);

/* True for signalling and quiet NaNs. */
bool IsNaN(double x);
