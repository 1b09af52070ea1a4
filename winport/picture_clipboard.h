// Pictures from the clipboard. Whatever the clipboard offers becomes one
// packed DIB, the form a picture keeps and chunk 8002 stores:
//   - "image/bmp" data lose their 14-byte file header and are checked like
//     any DIB; a core header or run-coded rows are turned into an
//     uncompressed 24-bit DIB, top-down rows are turned the right way up;
//   - otherwise the first image Qt decodes (PNG first) becomes an
//     uncompressed bottom-up 24-bit DIB with a 40-byte header, its alpha laid
//     over white, so transparent parts let the page show through when the
//     picture is drawn with the AND transfer.
// Metafiles have no player here: a clipboard that offers only a metafile has
// no picture to paste.
#pragma once

#include <cstdint>
#include <span>

#include "core/storage/global_block.h"

class QImage;
class QMimeData;
struct PictureData;

namespace winport {

inline constexpr uint32_t kBmpFileHeader = 14;  // "BM", the file size, two reserved words, the bits' offset
// A converted DIB may be at most this many times larger than the data it
// came from (a pair of run codes paints up to 255 pixels of 3 bytes).
inline constexpr uint64_t kMaxConversionGrowth = 512;

/*
** The DIB of the clipboard's DIB data (no file header): checked against its
** block, then kept as it is (bottom-up), or converted as above; null when
** it is no DIB, or memory is short, or the conversion would outgrow its
** data.
*/
GlobalHandle DibFromClipboardDib(std::span<const uint8_t> bytes);

/*
** The DIB of "image/bmp" data: a BMP file whose header starts "BM" and
** whose bits start where the header says (after the colour table, or
** further on); then as DibFromClipboardDib. Null otherwise.
*/
GlobalHandle DibFromBmpFile(std::span<const uint8_t> bytes);

/*
** An image as an uncompressed bottom-up 24-bit DIB with a 40-byte header,
** alpha over white; null for a null image, one wider or higher than 32767,
** or when memory is short.
*/
GlobalHandle DibFromImage(const QImage& image);

/* The DIB of what the data offer: "image/bmp", else the first image Qt decodes (PNG first). */
GlobalHandle DibFromMimeData(const QMimeData* data);

/* Whether the data offer a picture this program can paste. */
bool MimeDataHasPicture(const QMimeData* data);

/* Whether the clipboard offers a picture (its DIB, or an image Qt decodes). */
bool ClipboardHasPicture();

/* Takes the clipboard's picture as a DIB; false when it offers none (data cleared either way). */
bool PastePictureFromClipboard(PictureData* data);

}  // namespace winport
