/*
 * Converts pixel images to packed DIBs and back, reordering rows and colour bytes on the way.
 * Going out, the image's bytes are wrapped in a QImage without copying, converted by Qt to the
 * wanted depth, and written as header, colour table and rows into one global block. Coming back,
 * the header is checked first and the rows are then unpacked by hand, without a QImage. Failures
 * going out are thrown, while an unacceptable DIB coming back gives false and leaves the output
 * image untouched.
 */
#include "platform/dib_image.h"

#include <QImage>
#include <QList>
#include <cerrno>
#include <cstring>

#include "core/storage/dib_chunk.h"
#include "core/storage/xplatform_error.h"

namespace {

// Format_Invalid is how both callers learn that a depth is unsupported. Depth 4 is among these, so
// 4-bit DIBs can be read but not written.
QImage::Format FormatOfDepth(int32_t bits) {
  switch (bits) {
    case 1: return QImage::Format_Mono;
    case 8: return QImage::Format_Indexed8;
    case 24: return QImage::Format_RGB888;
    case 32: return QImage::Format_RGB32;
    default: return QImage::Format_Invalid;
  }
}

// Forces each entry opaque, whatever its top byte holds: 0x00FF0000 becomes 0xFFFF0000.
QList<QRgb> ColorTable(const std::vector<uint32_t>& palette) {
  QList<QRgb> table;
  table.reserve(static_cast<qsizetype>(palette.size()));
  for (uint32_t c : palette) table.push_back(c | 0xFF000000u);
  return table;
}

/* A QImage over the pixel image's bytes (no copy; valid while bitmap lives). */
QImage WrapPixels(const PixelImage& bitmap) {
  QImage::Format format = FormatOfDepth(bitmap.bitsPerPixel);
  // Bytes that a row's pixels need, rounded up: 10 pixels at 1 bit take (10 + 7) / 8 = 2. The
  // 64-bit arithmetic keeps a large width or stride from overflowing before the checks.
  int64_t rowBytes = (int64_t{bitmap.width} * bitmap.bitsPerPixel + 7) / 8;
  if (format == QImage::Format_Invalid || bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.stride < rowBytes || int64_t{bitmap.stride} * bitmap.height > static_cast<int64_t>(bitmap.pixels.size())) {
    throw qel_XPlatformError(EINVAL);
  }
  QImage image(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.stride, format);
  if (bitmap.bitsPerPixel <= 8) image.setColorTable(ColorTable(bitmap.palette));
  return image;
}

}  // namespace

GlobalHandle BitmapToDib(const PixelImage& bitmap, int32_t bitsPerPixel, const std::vector<uint32_t>* palette,
                         int32_t* headerSize) {
  QImage source = WrapPixels(bitmap);
  int32_t b = bitsPerPixel == 0 ? bitmap.bitsPerPixel : bitsPerPixel;
  QImage::Format format = FormatOfDepth(b);
  if (format == QImage::Format_Invalid) throw qel_XPlatformError(EINVAL);
  // Picks the closest colour for each pixel instead of spreading dither patterns.
  const Qt::ImageConversionFlags flags = Qt::ThresholdDither | Qt::AvoidDither;
  QImage image;
  if (b <= 8 && palette) {
    image = source.convertToFormat(format, ColorTable(*palette), flags);
  } else {
    image = source.convertToFormat(format, flags);
  }
  if (image.isNull()) throw GlobalAllocError();

  const int64_t w = image.width(), h = image.height();
  const int64_t colors = b <= 8 ? int64_t{1} << b : 0;
  // Rounds a row up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, so (240 + 31) / 32 *
  // 4 = 32 bytes.
  const int64_t rowSize = (w * b + 31) / 32 * 4;
  const int64_t total = rowSize * h + 4 * colors + kDibInfoHeaderSize;
  // Must precede the allocation and the narrowing casts below, which rely on the sizes fitting 32
  // bits.
  if (total > INT32_MAX) throw GlobalAllocError();
  GlobalBlock block;
  block.Allocate(static_cast<size_t>(total));
  uint8_t* out = GlobalLockGuard(block.Handle(), true).Address();

  // The zeroed fields matter: with no colour count given, a reader such as DibToBitmap assumes the
  // full table of 2 to the bits entries, which is what the loop below writes.
  DibInfoHeader header{};
  header.size = kDibInfoHeaderSize;
  header.width = static_cast<int32_t>(w);
  header.height = static_cast<int32_t>(h);
  header.planes = 1;
  header.bitCount = static_cast<uint16_t>(b);
  WriteDibInfoHeader(header, out);

  uint8_t* table = out + kDibInfoHeaderSize;
  QList<QRgb> colorsOfImage = image.colorTable();
  for (int64_t i = 0; i < colors; ++i) {
    // An image with fewer colours than the table holds gets black for the remaining entries.
    QRgb c = i < colorsOfImage.size() ? colorsOfImage[static_cast<qsizetype>(i)] : 0;
    table[4 * i] = static_cast<uint8_t>(qBlue(c));
    table[4 * i + 1] = static_cast<uint8_t>(qGreen(c));
    table[4 * i + 2] = static_cast<uint8_t>(qRed(c));
    table[4 * i + 3] = 0;
  }
  uint8_t* rows = table + 4 * colors;
  for (int64_t r = 0; r < h; ++r) {
    // The DIB's first row is the picture's bottom one, so r = 0 reads scan line h - 1.
    const uchar* line = image.constScanLine(static_cast<int>(h - 1 - r));
    uint8_t* row = rows + r * rowSize;
    if (b == 24) {
      for (int64_t x = 0; x < w; ++x) {
        row[3 * x] = line[3 * x + 2];
        row[3 * x + 1] = line[3 * x + 1];
        row[3 * x + 2] = line[3 * x];
      }
    } else if (b == 32) {
      const auto* px = reinterpret_cast<const QRgb*>(line);
      for (int64_t x = 0; x < w; ++x) {
        row[4 * x] = static_cast<uint8_t>(qBlue(px[x]));
        row[4 * x + 1] = static_cast<uint8_t>(qGreen(px[x]));
        row[4 * x + 2] = static_cast<uint8_t>(qRed(px[x]));
        row[4 * x + 3] = 0;
      }
    } else {
      // Palette indexes need no reordering; only the bytes that hold pixels are copied, not the
      // row padding.
      std::memcpy(row, line, static_cast<size_t>((w * b + 7) / 8));
    }
  }
  if (headerSize) *headerSize = static_cast<int32_t>(kDibInfoHeaderSize + 4 * colors);
  return block.Release();
}

bool DibToBitmap(std::span<const uint8_t> dib, PixelImage* out) {
  DibInfoHeader header{};
  if (!ReadDibInfoHeader(dib, &header) || header.size != kDibInfoHeaderSize || header.compression != 0) return false;
  int64_t size = DibSize(header);
  int32_t b = header.planes * header.bitCount;
  if (size < 0 || static_cast<uint64_t>(size) > dib.size() || (b != 1 && b != 4 && b != 8 && b != 24 && b != 32)) {
    return false;
  }
  const int64_t w = header.width;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const int64_t h = header.height < 0 ? -int64_t{header.height} : header.height;
  const bool bottomUp = header.height > 0;
  // A nonzero count is honoured at 24 and 32 bits too, since such a table still lies between
  // header and rows.
  const int64_t colors = header.colorsUsed != 0 ? header.colorsUsed : (b <= 8 ? int64_t{1} << b : 0);
  const int64_t rowSize = (w * b + 31) / 32 * 4;
  const uint8_t* table = dib.data() + kDibInfoHeaderSize;
  const uint8_t* rows = table + 4 * colors;

  PixelImage image;
  image.width = static_cast<int32_t>(w);
  image.height = static_cast<int32_t>(h);
  image.bitsPerPixel = b == 4 ? 8 : b;
  // Computed from the output depth, so it can differ from rowSize: 5 pixels at 4 bits fill a
  // 4-byte DIB row but an 8-byte row here.
  image.stride = static_cast<int32_t>((w * image.bitsPerPixel + 31) / 32 * 4);
  image.pixels.assign(static_cast<size_t>(image.stride * h), 0);
  if (b <= 8) {
    // Entries that no index can reach are dropped from the palette, though they still count in
    // locating the rows.
    int64_t entries = std::min<int64_t>(colors, int64_t{1} << b);
    for (int64_t i = 0; i < entries; ++i) {
      const uint8_t* c = table + 4 * i;
      image.palette.push_back(qRgb(c[2], c[1], c[0]));
    }
  }
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* row = rows + (bottomUp ? h - 1 - y : y) * rowSize;
    uint8_t* line = image.pixels.data() + y * image.stride;
    if (b == 4) {
      // The high half of a byte is the left pixel: 0x3A gives 3, then 10.
      for (int64_t x = 0; x < w; ++x) line[x] = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    } else if (b == 24) {
      for (int64_t x = 0; x < w; ++x) {
        line[3 * x] = row[3 * x + 2];
        line[3 * x + 1] = row[3 * x + 1];
        line[3 * x + 2] = row[3 * x];
      }
    } else if (b == 32) {
      auto* px = reinterpret_cast<QRgb*>(line);
      // The fourth byte of the DIB pixel is ignored; qRgb makes every pixel opaque.
      for (int64_t x = 0; x < w; ++x) px[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    } else {
      std::memcpy(line, row, static_cast<size_t>((w * b + 7) / 8));
    }
  }
  *out = std::move(image);
  return true;
}
