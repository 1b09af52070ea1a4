// The surface's region copy against the painter it stands in for: the same
// bytes in the target, and the surface widget's paint into the window's
// backing store the same as through a painter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cstring>
#include <random>

#include "platform/image_region_copy_qt.h"
#include "platform/surface_widget.h"

namespace {

/* An image whose every byte is random, the RGB32 pad byte too. */
QImage Noise(int w, int h, QImage::Format format, unsigned seed) {
  QImage image(w, h, format);
  std::mt19937 random(seed);
  for (int y = 0; y < h; ++y) {
    uchar* row = image.scanLine(y);
    for (qsizetype i = 0; i < image.bytesPerLine(); ++i) row[i] = static_cast<uchar>(random());
  }
  return image;
}

/* The target as the painter the copy stands in for leaves it. */
QImage PaintedLikeTheWidget(QImage target, const QImage& source, const QRegion& region, QPoint offset) {
  QPainter painter(&target);
  painter.translate(-offset);
  painter.setClipRegion(region);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect r = region.boundingRect();
  painter.drawImage(r, source, r);
  return target;
}

bool SameBytes(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format() || a.bytesPerLine() != b.bytesPerLine()) return false;
  return std::memcmp(a.constBits(), b.constBits(), static_cast<size_t>(a.sizeInBytes())) == 0;
}

TEST(ImageRegionCopy, GivesThePaintersBytes) {
  struct Case {
    const char* name;
    QRegion region;
    QPoint offset;
  };
  const Case cases[] = {
      // name                    region                                             offset
      {"one box", QRegion(5, 7, 12, 9), QPoint(0, 0)},
      {"two boxes", QRegion(2, 3, 10, 4) + QRegion(20, 15, 6, 11), QPoint(0, 0)},
      {"shifted into a window", QRegion(4, 4, 30, 20), QPoint(-13, -9)},
      {"past the source's edge", QRegion(30, 20, 40, 40), QPoint(0, 0)},
      {"past the target's edge", QRegion(0, 0, 40, 30), QPoint(10, 6)},
      {"before the origin", QRegion(-5, -3, 12, 10), QPoint(-2, -2)},
      {"a single pixel", QRegion(39, 29, 1, 1), QPoint(0, 0)},
      {"a single pixel shifted", QRegion(3, 2, 1, 1), QPoint(-5, -4)},
      {"a column of one", QRegion(8, 2, 1, 17), QPoint(0, 0)},
      {"a row of one", QRegion(1, 12, 25, 1), QPoint(0, 0)},
      {"two single pixels", QRegion(1, 1, 1, 1) + QRegion(9, 9, 1, 1), QPoint(0, 0)},
      {"outside both", QRegion(100, 100, 5, 5), QPoint(0, 0)},
  };
  const QImage source = Noise(40, 30, QImage::Format_RGB32, 1);
  // The window's store is 32-bit RGB or, as on X11, premultiplied ARGB.
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", target format " << format);
      QImage target = Noise(64, 48, format, 2);
      QImage expected = PaintedLikeTheWidget(target.copy(), source, c.region, c.offset);
      ASSERT_TRUE(CopyImageRegion(source, c.region, &target, c.offset));
      EXPECT_TRUE(SameBytes(target, expected));
    }
  }
}

TEST(ImageRegionCopy, LeavesOtherImagesToThePainter) {
  const QImage rgb = Noise(8, 8, QImage::Format_RGB32, 3);
  QImage straight = Noise(8, 8, QImage::Format_ARGB32, 4);
  QImage scaled = Noise(16, 16, QImage::Format_RGB32, 5);
  scaled.setDevicePixelRatio(2.0);
  const QImage before[] = {straight.copy(), scaled.copy()};
  EXPECT_FALSE(CopyImageRegion(rgb, QRegion(0, 0, 4, 4), &straight, QPoint()));
  EXPECT_FALSE(CopyImageRegion(rgb, QRegion(0, 0, 4, 4), &scaled, QPoint()));
  EXPECT_FALSE(CopyImageRegion(straight, QRegion(0, 0, 4, 4), &scaled, QPoint()));
  EXPECT_TRUE(SameBytes(straight, before[0]));
  EXPECT_TRUE(SameBytes(scaled, before[1]));
}

// The widget's paint into its window's store: a surface widget inside a
// parent, part of it repainted; the store changes only in the repainted
// region, where it holds the surface's bytes, exactly as a painter leaves it.
TEST(ImageRegionCopy, SurfaceWidgetPaintsTheStoreAsAPainterWould) {
  QWidget window;
  window.resize(90, 70);
  SurfaceWidget* widget = new SurfaceWidget(&window);
  widget->setGeometry(11, 7, 60, 50);
  window.show();
  QApplication::processEvents();
  QBackingStore* store = window.backingStore();
  ASSERT_NE(store, nullptr);
  QPaintDevice* device = store->paintDevice();
  ASSERT_EQ(device->devType(), QInternal::Image);
  QImage& shown = *static_cast<QImage*>(device);
  if (shown.format() != QImage::Format_RGB32 && shown.format() != QImage::Format_ARGB32_Premultiplied) {
    GTEST_SKIP() << "the store holds another format here";
  }
  const QImage noise = Noise(60, 50, QImage::Format_RGB32, 6);
  std::memcpy(widget->Surface().Image().bits(), noise.constBits(), static_cast<size_t>(noise.sizeInBytes()));
  const QImage before = shown.copy();
  const QRegion region = QRegion(3, 4, 20, 10) + QRegion(30, 25, 25, 20);
  widget->repaint(region);
  EXPECT_TRUE(SameBytes(shown, PaintedLikeTheWidget(before, noise, region, QPoint(-11, -7))));
  // A grab paints through a painter and shows the same pixels there.
  const QImage grabbed = widget->grab(QRect(3, 4, 20, 10)).toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(grabbed, noise.copy(3, 4, 20, 10));
}

}  // namespace
