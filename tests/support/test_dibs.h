// Packed DIBs for tests: a small image given as its colours, written in any
// of the forms pictures come in (core, info, V4 and V5 headers; 1 to 32 bits;
// bit fields; RLE8 and RLE4; rows either way up).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/storage/global_block.h"

struct DibForm {
  uint32_t headerSize = 40;  // 12, 40, 108 or 124
  int32_t bitCount = 24;
  uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  bool topDown = false;
  uint32_t masks[3] = {};    // red, green, blue of bit fields
};

/*
** The DIB of a width x height image whose colours (0xRRGGBB, rows top
** down) must be exact in the form: indexed forms take a colour table of the
** distinct colours in order of appearance (the bit count must index them);
** 16 bits without bit fields are 5-5-5; run codes paint each pixel as a run
** of 1 and end every row and the bitmap.
*/
std::vector<uint8_t> MakeTestDib(const DibForm& form, int32_t width, int32_t height,
                                 std::span<const uint32_t> colours);

/* The bytes in a new global block (the caller frees it). */
GlobalHandle TestDibBlock(std::span<const uint8_t> bytes);

/* The bytes of a block; empty for none. */
std::vector<uint8_t> TestBlockBytes(GlobalHandle block);
