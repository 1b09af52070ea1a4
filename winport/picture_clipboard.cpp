/*
 * Turns clipboard data into one packed DIB held in a new global block. PastePictureFromClipboard
 * asks DibFromMimeData, which tries BMP bytes first, then the formats Qt can decode, then the
 * image the data carry as a Qt object. BMP bytes go through DibFromBmpFile to DibFromClipboardDib,
 * which checks them and then copies or converts them; decoded images go through DibFromImage. A
 * returned block belongs to the caller, and null means no picture.
 */
#include "winport/picture_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QStringList>
#include <cstring>

#include "core/storage/dib_chunk.h"
#include "core/storage/packed_dib.h"
#include "core/storage/record_header.h"
#include "kinds/data/picture_kind_data.h"

namespace winport {

namespace {

const QString kBmpType = QStringLiteral("image/bmp");
const QString kPngType = QStringLiteral("image/png");

// Rows are padded to a multiple of 4 bytes: a width of 5 needs 120 bits, and (120 + 31) / 32 * 4
// gives 16 bytes, 15 of pixels and one of padding.
uint32_t RowBytes24(int32_t width) { return (static_cast<uint32_t>(width) * 24 + 31) / 32 * 4; }

/* A new block holding a 40-byte header of a bottom-up, uncompressed 24-bit w x h DIB and room for its rows. */
GlobalHandle NewDib24(int32_t width, int32_t height) {
  // Worked out in 64 bits, since 32767 x 32767 pixels need over 3 billion bytes; the limit below
  // then also keeps sizeImage within range.
  const uint64_t size = kDibInfoHeaderSize + uint64_t{RowBytes24(width)} * height;
  if (size > INT32_MAX) return nullptr;
  GlobalHandle dib = NewGlobalHandle(static_cast<size_t>(size));
  if (!dib) return nullptr;
  DibInfoHeader header{};
  header.size = kDibInfoHeaderSize;
  header.width = width;
  header.height = height;
  header.planes = 1;
  header.bitCount = 24;
  header.sizeImage = RowBytes24(width) * static_cast<uint32_t>(height);
  WriteDibInfoHeader(header, GlobalHandleData(dib));
  return dib;
}

/* The checked DIB as an uncompressed bottom-up 24-bit one; null when it would outgrow its data too much. */
GlobalHandle ConvertToDib24(std::span<const uint8_t> bytes, const DibLayout& l) {
  const uint64_t size = kDibInfoHeaderSize + uint64_t{RowBytes24(l.width)} * l.height;
  // Run codes let a few bytes claim a huge image, so the growth is limited before anything is
  // allocated: 100 bytes of data may become at most 51200.
  if (size > kMaxConversionGrowth * bytes.size()) return nullptr;
  GlobalHandle dib = NewDib24(l.width, l.height);
  DibRowReader* reader = dib ? NewDibRowReader(bytes, l) : nullptr;
  if (!reader) {
    FreeGlobalHandle(dib);
    return nullptr;
  }
  uint8_t* rows = GlobalHandleData(dib) + kDibInfoHeaderSize;
  for (int32_t k = 0; k < l.height; ++k) {
    const uint32_t* pixels = DibStoredRow(reader, k);
    // DibImageRow gives the image row that stored row k holds, and the output is bottom-up: with a
    // height of 3, image row 0 goes to the last output row, 2.
    uint8_t* out = rows + static_cast<size_t>(l.height - 1 - DibImageRow(l, k)) * RowBytes24(l.width);
    for (int32_t x = 0; x < l.width; ++x) {
      out[3 * x] = static_cast<uint8_t>(pixels[x]);
      out[3 * x + 1] = static_cast<uint8_t>(pixels[x] >> 8);
      out[3 * x + 2] = static_cast<uint8_t>(pixels[x] >> 16);
    }
  }
  FreeDibRowReader(reader);
  return dib;
}

/* A channel laid over white by its alpha. */
uint8_t OverWhite(int channel, int alpha) {
  // Adding 127 rounds to the nearest value: channel 100 at alpha 128 gives (12800 + 32385 + 127) /
  // 255 = 177. Alpha 0 gives 255 and alpha 255 the channel unchanged.
  return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

std::span<const uint8_t> Bytes(const QByteArray& a) {
  return {reinterpret_cast<const uint8_t*>(a.constData()), static_cast<size_t>(a.size())};
}

/* The data's image formats Qt reads, PNG first, "image/bmp" left out (it is read as a DIB). */
QStringList DecodableFormats(const QMimeData* data) {
  const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
  QStringList formats;
  for (const QString& f : data->formats()) {
    if (f == kBmpType || !readable.contains(f.toLatin1())) continue;
    if (f == kPngType) {
      formats.prepend(f);
    } else {
      formats.append(f);
    }
  }
  return formats;
}

}  // namespace

GlobalHandle DibFromClipboardDib(std::span<const uint8_t> bytes) {
  DibLayout l{};
  if (!CheckPackedDib(bytes, &l)) return nullptr;
  if (l.headerSize == kDibCoreHeader || l.compression == kDibRle8 || l.compression == kDibRle4) {
    return ConvertToDib24(bytes, l);
  }
  GlobalHandle dib = NewGlobalHandle(bytes.size());
  if (!dib) return nullptr;
  std::memcpy(GlobalHandleData(dib), bytes.data(), bytes.size());
  // Rows are turned in the copy, because the caller's bytes are read-only.
  if (MakeDibBottomUp(dib) != kResultOk) {
    FreeGlobalHandle(dib);
    return nullptr;
  }
  return dib;
}

GlobalHandle DibFromBmpFile(std::span<const uint8_t> bytes) {
  if (bytes.size() < kBmpFileHeader || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
  const std::span<const uint8_t> packed = bytes.subspan(kBmpFileHeader);
  DibLayout l{};
  if (!CheckPackedDib(packed, &l)) return nullptr;
  const uint64_t bitsAt = LoadLE32(bytes.data() + 10);
  const uint64_t packedBitsAt = kBmpFileHeader + uint64_t{l.bitsOffset};
  if (bitsAt == 0 || bitsAt == packedBitsAt) return DibFromClipboardDib(packed);
  // Bits that would overlap the header or colour table, or start past the data, are refused; this
  // also keeps the subtraction below from wrapping.
  if (bitsAt < packedBitsAt || bitsAt >= bytes.size()) return nullptr;
  // The bits lie further on: the header and the colour table, then the bits, in one block.
  GlobalHandle joined = NewGlobalHandle(static_cast<size_t>(l.bitsOffset + (bytes.size() - bitsAt)));
  if (!joined) return nullptr;
  std::memcpy(GlobalHandleData(joined), packed.data(), l.bitsOffset);
  std::memcpy(GlobalHandleData(joined) + l.bitsOffset, bytes.data() + bitsAt, bytes.size() - bitsAt);
  // The joined block needs its own check, as the first one measured the bits at another place.
  // With a 40-byte header and no colour table the bits are expected at 54; if the file says 70,
  // the 16 bytes between are dropped.
  GlobalHandle dib = DibFromClipboardDib({GlobalHandleData(joined), GlobalHandleSize(joined)});
  FreeGlobalHandle(joined);
  return dib;
}

GlobalHandle DibFromImage(const QImage& image) {
  if (image.isNull() || image.width() > kDibMaxSide || image.height() > kDibMaxSide) return nullptr;
  // ARGB32 holds colours not multiplied by alpha, which OverWhite relies on.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (argb.isNull()) return nullptr;
  const int32_t w = argb.width(), h = argb.height();
  GlobalHandle dib = NewDib24(w, h);
  if (!dib) return nullptr;
  uint8_t* rows = GlobalHandleData(dib) + kDibInfoHeaderSize;
  for (int32_t y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uint8_t* out = rows + static_cast<size_t>(h - 1 - y) * RowBytes24(w);
    for (int32_t x = 0; x < w; ++x) {
      const int a = qAlpha(line[x]);
      out[3 * x] = OverWhite(qBlue(line[x]), a);
      out[3 * x + 1] = OverWhite(qGreen(line[x]), a);
      out[3 * x + 2] = OverWhite(qRed(line[x]), a);
    }
  }
  return dib;
}

GlobalHandle DibFromMimeData(const QMimeData* data) {
  if (!data) return nullptr;
  if (data->hasFormat(kBmpType)) {
    // A BMP that fails the checks is not the end: the other formats are still tried.
    if (GlobalHandle dib = DibFromBmpFile(Bytes(data->data(kBmpType)))) return dib;
  }
  for (const QString& format : DecodableFormats(data)) {
    QImage image;
    // The first format that decodes settles the result, even when DibFromImage then returns null.
    if (image.loadFromData(data->data(format))) return DibFromImage(image);
  }
  if (data->hasImage()) return DibFromImage(qvariant_cast<QImage>(data->imageData()));
  return nullptr;
}

bool MimeDataHasPicture(const QMimeData* data) {
  return data && (data->hasFormat(kBmpType) || !DecodableFormats(data).isEmpty() || data->hasImage());
}

/* The application's clipboard; null before a GUI application exists. */
const QClipboard* Clipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

bool ClipboardHasPicture() {
  const QClipboard* clipboard = Clipboard();
  return clipboard && MimeDataHasPicture(clipboard->mimeData());
}

bool PastePictureFromClipboard(PictureData* data) {
  *data = {};
  const QClipboard* clipboard = Clipboard();
  if (!clipboard) return false;
  // The caller owns the block from here. Handles that data held on entry were overwritten, not
  // freed, so it should come in empty.
  data->dib = DibFromMimeData(clipboard->mimeData());
  return data->dib != nullptr;
}

}  // namespace winport
