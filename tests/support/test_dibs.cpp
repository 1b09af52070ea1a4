/*
 * Builds a packed DIB in memory as header, optional masks, colour table and pixels, and copies
 * bytes to and from global blocks. The size of each part before the pixels is worked out first,
 * because later offsets depend on it. Run-coded pixels are then appended, while plain rows are
 * written into zeroed space reserved for them. The colours must hold width times height entries,
 * as they are read without a check.
 */
#include "tests/support/test_dibs.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/storage/record_header.h"

namespace {

// Both writers overwrite bytes that must already exist in the vector.
void Put16(std::vector<uint8_t>* out, size_t at, uint32_t v) { StoreLE16(out->data() + at, static_cast<uint16_t>(v)); }
void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) { StoreLE32(out->data() + at, v); }

/* A channel (0-255) into the bits of a mask. */
uint32_t IntoMask(uint32_t channel, uint32_t mask) {
  // A zero mask has no lowest set bit, so the shift below would be the full 32 bits.
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t top = mask >> shift;
  // Scales with rounding to the width of the mask: channel 128 under 0x7C00 gives (128 * 31 + 127)
  // / 255 = 16, stored as 0x4000.
  return ((channel * top + 127) / 255) << shift & mask;
}

}  // namespace

std::vector<uint8_t> MakeTestDib(const DibForm& form, int32_t width, int32_t height,
                                 std::span<const uint32_t> colours) {
  const bool core = form.headerSize == 12;
  const int32_t b = form.bitCount;
  const bool indexed = b <= 8;
  std::vector<uint32_t> palette;
  if (indexed) {
    for (uint32_t c : colours) {
      // Repeated colours share the entry of their first appearance.
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    }
  }
  uint32_t masks[3] = {form.masks[0], form.masks[1], form.masks[2]};
  if (form.compression != 3) {
    const uint32_t m555[3] = {0x7C00, 0x03E0, 0x001F}, m888[3] = {0xFF0000, 0xFF00, 0xFF};
    std::memcpy(masks, b == 16 ? m555 : m888, sizeof masks);
  }
  // A core header has no colour count: its table holds every index.
  if (core && indexed) palette.resize(size_t{1} << b, 0);
  // Core table entries have three bytes; the others have a fourth, which stays zero.
  const size_t entry = core ? 3 : 4;
  // With a 40-byte header the masks take 12 extra bytes after it. Longer headers contain them,
  // also at offset 40, so one write below serves both.
  const size_t maskBytes = form.headerSize == 40 && form.compression == 3 ? 12 : 0;
  const size_t tableAt = form.headerSize + maskBytes;
  const size_t bitsAt = tableAt + entry * palette.size();
  std::vector<uint8_t> out(bitsAt, 0);
  Put32(&out, 0, form.headerSize);
  if (core) {
    Put16(&out, 4, static_cast<uint32_t>(width));
    Put16(&out, 6, static_cast<uint32_t>(height));
    Put16(&out, 8, 1);
    Put16(&out, 10, static_cast<uint32_t>(b));
  } else {
    Put32(&out, 4, static_cast<uint32_t>(width));
    // A negative height marks rows stored top down.
    Put32(&out, 8, static_cast<uint32_t>(form.topDown ? -height : height));
    Put16(&out, 12, 1);
    Put16(&out, 14, static_cast<uint32_t>(b));
    Put32(&out, 16, form.compression);
    Put32(&out, 32, static_cast<uint32_t>(palette.size()));
    if (form.compression == 3) {
      for (int i = 0; i < 3; ++i) Put32(&out, 40 + 4 * i, masks[i]);
    }
  }
  for (size_t i = 0; i < palette.size(); ++i) {
    uint8_t* e = out.data() + tableAt + entry * i;
    e[0] = static_cast<uint8_t>(palette[i]);
    e[1] = static_cast<uint8_t>(palette[i] >> 8);
    e[2] = static_cast<uint8_t>(palette[i] >> 16);
  }
  auto index = [&](int32_t x, int32_t y) {
    const uint32_t c = colours[static_cast<size_t>(y) * width + x];
    // The table was filled from these same colours, so the search finds a match.
    return static_cast<uint32_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
  };
  // Stored row k shows image row y.
  auto imageRow = [&](int32_t k) { return form.topDown ? k : height - 1 - k; };
  if (form.compression == 1 || form.compression == 2) {
    for (int32_t k = 0; k < height; ++k) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t i = index(x, imageRow(k));
        out.push_back(1);
        // RLE4 packs two indices into a byte; putting the index in both halves, 5 as 0x55, gives
        // the right pixel whichever half is read.
        out.push_back(static_cast<uint8_t>(form.compression == 2 ? i << 4 | i : i));
      }
      // Zero followed by 0 ends a row, and zero followed by 1 ends the bitmap.
      out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
  }
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits need 9 bytes and take 12.
  const size_t rowSize = (static_cast<size_t>(width) * b + 31) / 32 * 4;
  out.resize(bitsAt + rowSize * height, 0);
  for (int32_t k = 0; k < height; ++k) {
    uint8_t* row = out.data() + bitsAt + rowSize * k;
    const int32_t y = imageRow(k);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = colours[static_cast<size_t>(y) * width + x];
      if (indexed) {
        const int perByte = 8 / b;
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        // The OR relies on the row starting as zeros.
        row[x / perByte] |= static_cast<uint8_t>(index(x, y) << (8 - b * (x % perByte + 1)));
      } else if (b == 24) {
        // Blue comes first in memory, as in the colour table.
        row[3 * x] = static_cast<uint8_t>(c);
        row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
      } else {
        const uint32_t v = IntoMask((c >> 16) & 0xFF, masks[0]) | IntoMask((c >> 8) & 0xFF, masks[1]) |
                           IntoMask(c & 0xFF, masks[2]);
        if (b == 16) {
          StoreLE16(row + 2 * x, static_cast<uint16_t>(v));
        } else {
          StoreLE32(row + 4 * x, v);
        }
      }
    }
  }
  return out;
}

std::vector<uint8_t> TestBlockBytes(GlobalHandle block) {
  return {GlobalHandleData(block), GlobalHandleData(block) + GlobalHandleSize(block)};
}

GlobalHandle TestDibBlock(std::span<const uint8_t> bytes) {
  GlobalHandle block = NewGlobalHandle(bytes.size());
  // If no block could be made, nothing is copied and the empty handle goes back to the caller.
  if (block) std::memcpy(GlobalHandleData(block), bytes.data(), bytes.size());
  return block;
}
