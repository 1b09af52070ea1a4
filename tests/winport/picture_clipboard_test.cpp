// Pictures from the clipboard: BMP data checked and made the kept form, any
// image Qt decodes made a 24-bit DIB with its alpha over white, and a
// transparent hole of a pasted PNG showing the page through it.
#include "winport/picture_clipboard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <memory>
#include <vector>

#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/services/ui_services.h"
#include "core/storage/packed_dib.h"
#include "core/storage/record_header.h"
#include "kinds/data/picture_kind_data.h"
#include "kinds/pictures/pictures.h"
#include "tests/support/test_dibs.h"
#include "tests/winport/test_view.h"
#include "winport/picture_data.h"

namespace {

// Colours as 0xRRGGBB, top row first. All four differ, so swapped rows, columns or red and blue
// change the result.
const uint32_t kFour[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

/* A BMP file of the DIB: "BM", the size, two reserved words and where the bits start (gap bytes before them). */
std::vector<uint8_t> BmpFile(const std::vector<uint8_t>& dib, uint32_t gap = 0) {
  DibLayout l{};
  // The check also finds bitsOffset, the length of everything before the pixels, which is where
  // the gap has to go.
  EXPECT_TRUE(CheckPackedDib(dib, &l));
  std::vector<uint8_t> file(14, 0);
  file[0] = 'B';
  file[1] = 'M';
  StoreLE32(file.data() + 2, static_cast<uint32_t>(14 + gap + dib.size()));
  // The offset counts from the start of the file. For a 24-bit DIB with a 40-byte header and a gap
  // of 6 it is 14 + 40 + 6 = 60.
  StoreLE32(file.data() + 10, 14 + l.bitsOffset + gap);
  file.insert(file.end(), dib.begin(), dib.begin() + l.bitsOffset);
  // The filler is not zero, so a reader that took the bits right after the header would get wrong
  // colours instead of black.
  file.insert(file.end(), gap, 0xEE);
  file.insert(file.end(), dib.begin() + l.bitsOffset, dib.end());
  return file;
}

/* The pixels of a DIB, top row first. */
std::vector<uint32_t> Pixels(GlobalHandle dib) {
  DibLayout l{};
  // A DIB that fails the check gives an empty list, which matches no expected picture.
  if (!CheckPackedDib({GlobalHandleData(dib), GlobalHandleSize(dib)}, &l)) return {};
  std::vector<uint32_t> p(static_cast<size_t>(l.width) * l.height);
  DecodeDib({GlobalHandleData(dib), GlobalHandleSize(dib)}, l, p.data(), l.width);
  // Only the three colour bytes are compared, whatever the decoder leaves in the top one.
  for (uint32_t& v : p) v &= 0xFFFFFF;
  return p;
}

TEST(PictureClipboardTest, BmpDataBecomeTheDibAPictureKeeps) {
  const std::vector<uint8_t> plain = MakeTestDib({40, 24}, 2, 2, kFour);
  // These masks put red in the lowest byte, the reverse of the usual order. The colours come out
  // right only if the masks are honoured.
  const std::vector<uint8_t> fields = MakeTestDib({124, 32, 3, false, {0xFF, 0xFF00, 0xFF0000}}, 2, 2, kFour);
  // what, the BMP file, the DIB kept of it (empty: converted to a bottom-up 24-bit DIB with a 40-byte header)
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<uint8_t> kept;
  } cases[] = {
      {"a plain DIB", BmpFile(plain), plain},
      {"bits further on", BmpFile(plain, 6), plain},
      {"V5 bit fields", BmpFile(fields), fields},
      {"top-down rows", BmpFile(MakeTestDib({40, 24, 0, true}, 2, 2, kFour)), {}},
      {"a core header", BmpFile(MakeTestDib({12, 8}, 2, 2, kFour)), {}},
      {"run codes", BmpFile(MakeTestDib({40, 8, 1}, 2, 2, kFour)), {}},
  };
  for (const auto& c : cases) {
    GlobalHandle dib = winport::DibFromBmpFile(c.file);
    ASSERT_NE(dib, nullptr) << c.what;
    EXPECT_EQ(Pixels(dib), std::vector<uint32_t>(std::begin(kFour), std::end(kFour))) << c.what;
    DibLayout l{};
    ASSERT_TRUE(CheckPackedDib({GlobalHandleData(dib), GlobalHandleSize(dib)}, &l));
    if (!c.kept.empty()) {
      // Kept byte for byte: the 14-byte file header and the gap are gone and the DIB itself is
      // untouched.
      EXPECT_EQ(TestBlockBytes(dib), c.kept) << c.what;
    } else {
      EXPECT_EQ(l.headerSize, 40u) << c.what;
      EXPECT_EQ(l.bitCount, 24) << c.what;
      EXPECT_EQ(l.compression, 0u) << c.what;
    }
    EXPECT_FALSE(l.topDown) << c.what;
    FreeGlobalHandle(dib);
  }
  std::vector<uint8_t> notBmp = BmpFile(plain);
  notBmp[0] = 'X';
  std::vector<uint8_t> bitsInsideTheTable = BmpFile(plain);
  // The header alone ends at 14 + 40 = 54, so bits starting at 20 would lie inside it.
  StoreLE32(bitsInsideTheTable.data() + 10, 20);
  std::vector<uint8_t> damaged = BmpFile(plain);
  StoreLE32(damaged.data() + 14 + 4, 40000);  // wider than a frame holds
  // The last entry is shorter than the 14-byte file header, so there is no offset to read from it.
  for (const auto& refused : {notBmp, bitsInsideTheTable, damaged, std::vector<uint8_t>(10, 'B')}) {
    EXPECT_EQ(winport::DibFromBmpFile(refused), nullptr);
  }
}

TEST(PictureClipboardTest, AConversionMayNotOutgrowItsData) {
  // 4000 x 4000 pixels in a few bytes of run codes: 48 MB as 24 bits.
  std::vector<uint8_t> rle = MakeTestDib({40, 8, 1}, 1, 1, std::vector<uint32_t>{0xFF0000});
  // Width and height are at offsets 4 and 8 of the header. Both still fit a 16-bit frame, so it is
  // the size of the result against the few bytes given that gets this refused.
  StoreLE32(rle.data() + 4, 4000);
  StoreLE32(rle.data() + 8, 4000);
  EXPECT_EQ(winport::DibFromClipboardDib(rle), nullptr);
}

TEST(PictureClipboardTest, ImagesBecomeDibsWithTheirAlphaOverWhite) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 255));
  image.setPixel(1, 0, qRgba(0, 0, 255, 0));
  image.setPixel(2, 0, qRgba(0, 0, 0, 128));
  GlobalHandle dib = winport::DibFromImage(image);
  ASSERT_NE(dib, nullptr);
  DibLayout l{};
  ASSERT_TRUE(CheckPackedDib({GlobalHandleData(dib), GlobalHandleSize(dib)}, &l));
  EXPECT_EQ(l.headerSize, 40u);
  EXPECT_EQ(l.bitCount, 24);
  EXPECT_FALSE(l.topDown);
  // Each channel is mixed with white by its alpha. Opaque red stays, fully transparent blue turns
  // white, and black at 128 leaves 255 - 128 = 127, or 0x7F.
  EXPECT_EQ(Pixels(dib), (std::vector<uint32_t>{0xFF0000, 0xFFFFFF, 0x7F7F7F}));
  FreeGlobalHandle(dib);
  EXPECT_EQ(winport::DibFromImage(QImage()), nullptr);
}

// PNG is lossless and keeps the alpha channel, so the image reaches the code under test with the
// pixels set here.
QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(PictureClipboardTest, WhatTheClipboardOffersDecidesTheDib) {
  QImage green(2, 2, QImage::Format_RGB32);
  green.fill(qRgb(0, 255, 0));
  // A metafile alone does not count as a picture, and the query and the conversion have to agree
  // on that.
  QMimeData metafileOnly;
  metafileOnly.setData("image/x-emf", QByteArray(100, 1));
  EXPECT_FALSE(winport::MimeDataHasPicture(&metafileOnly));
  EXPECT_EQ(winport::DibFromMimeData(&metafileOnly), nullptr);
  // The BMP starts with red and the PNG is all green, so the first pixel tells which of the two
  // was taken.
  QMimeData both;
  both.setData("image/png", Png(green));
  const std::vector<uint8_t> bmp = BmpFile(MakeTestDib({40, 24}, 2, 2, kFour));
  both.setData("image/bmp", QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size())));
  EXPECT_TRUE(winport::MimeDataHasPicture(&both));
  GlobalHandle dib = winport::DibFromMimeData(&both);
  EXPECT_EQ(Pixels(dib)[0], 0xFF0000u) << "the DIB first";
  FreeGlobalHandle(dib);
  // The signature is right but the data end before the file header does. A BMP that fails must not
  // end the search while another format is on offer.
  both.setData("image/bmp", QByteArray("BM broken"));
  dib = winport::DibFromMimeData(&both);
  EXPECT_EQ(Pixels(dib)[0], 0x00FF00u) << "then the PNG";
  FreeGlobalHandle(dib);
}

TEST(PictureClipboardTest, APastedPngShowsTheGreyPageThroughItsHole) {
  PaintFixture f;
  f.SetBackground(Rgb(128, 128, 128));
  InstallPictureKind();
  UiServices& s = f.ui().Services();
  // The picture kind reaches the clipboard and the image data through this table, so the entries
  // must be in place before PastePicture runs.
  s.PastePictureFromClipboard = winport::PastePictureFromClipboard;
  s.SetPictureData = winport::SetPictureData;
  s.FreePictureData = winport::FreePictureData;
  // An opaque red frame, 10 pixels wide, around a hole of 20 x 20. The hole's colour is blue with
  // alpha 0, so any blue on the page would mean the alpha was ignored.
  QImage holed(40, 40, QImage::Format_ARGB32);
  holed.fill(qRgba(255, 0, 0, 255));
  for (int y = 10; y < 30; ++y) {
    for (int x = 10; x < 30; ++x) holed.setPixel(x, y, qRgba(0, 0, 255, 0));
  }
  auto* data = new QMimeData;
  data->setData("image/png", Png(holed));
  // The clipboard takes ownership of the data, so the test does not delete them.
  QGuiApplication::clipboard()->setMimeData(data);
  ASSERT_TRUE(winport::ClipboardHasPicture());
  SketchObject* picture = PastePicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->bounds.right - picture->bounds.left, 40);
  EXPECT_EQ(PictureOf(picture)->naturalHeight, 40);
  // Keeps the marks of a selection out of the pixels read below.
  DeselectAll();
  TestView view(f.page(), 200, 200);
  view.Paint();
  SaveTestImage(view, "picture_pasted_png");
  const Rect16& b = picture->bounds;
  // The hole was made white when the alpha was laid over white, and white AND grey is grey:
  // 0xFFFFFF & 0x808080 = 0x808080. No mask is needed for it.
  EXPECT_EQ(view.Pixel(b.left + 20, b.top + 20), Rgb(128, 128, 128)) << "the page through the hole";
  // The same transfer darkens the red: 0xFF0000 & 0x808080 = 0x800000.
  EXPECT_EQ(view.Pixel(b.left + 5, b.top + 5), Rgb(128, 0, 0)) << "red laid on grey by the AND transfer";
  // The clipboard belongs to the whole process, so this image would otherwise be there for later
  // tests.
  QGuiApplication::clipboard()->clear();
  // The fixture takes the kinds' entries back before the page goes: the image is freed here.
  winport::FreePictureData(&PictureOf(picture)->data);
}

}  // namespace
