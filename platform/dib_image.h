// Pictures between the window side's images and packed DIBs (the form in
// which the engine stores them, core/storage/dib_chunk.h). The pixel image is plain
// data so that the engine side never sees the toolkit; the conversions are
// done with the toolkit's image code.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/storage/global_block.h"

// A pixel image, rows top-down, stride bytes each:
//   1 bit   one bit per pixel, the leftmost in the high bit, indexes the palette
//   8 bits  one byte per pixel, indexes the palette
//   24 bits three bytes per pixel, red, green, blue
//   32 bits one 32-bit word per pixel, 0xAARRGGBB in the machine's order
struct PixelImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 32;
  int32_t stride = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette;  // 0xAARRGGBB, for 1 and 8 bits
};

/*
** Makes a packed DIB of the image at bitsPerPixel (1, 8, 24 or 32; 0: the
** image's own depth) in a new global block: a 40-byte header (bottom-up rows,
** no compression), a colour table of 2 to the bits entries for 8 bits or
** fewer (from palette when given, else the image's own colours) and the rows
** padded to 4 bytes, blue-green-red. *headerSize, when asked, gets 40 + 4 x
** the colour count. Throws qel_XPlatformError for an empty image or an
** unsupported depth and GlobalAllocError when memory is short; callers catch
** everything and report 101.
*/
GlobalHandle BitmapToDib(const PixelImage& bitmap, int32_t bitsPerPixel, const std::vector<uint32_t>* palette,
                         int32_t* headerSize);

/*
** The pixels of a packed DIB (1, 4, 8, 24 or 32 bits, uncompressed, rows
** either way up): 4-bit DIBs come back as 8 bits, the rest at their own
** depth. False when the block does not hold the image its header describes.
*/
bool DibToBitmap(std::span<const uint8_t> dib, PixelImage* out);
