// The painter a raster context keeps open for text between its draws: it
// changes no pixel against a painter begun for each line and clipped to it,
// and every way of reaching the image ends it first.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "platform/dc_objects.h"
#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"

namespace {

DcLogFont Font(const char* face, int32_t height, bool bold, bool italic) {
  DcLogFont lf{};
  lf.height = height;
  lf.weight = bold ? 700 : 400;
  lf.italic = italic ? 1 : 0;
  lf.charSet = kCharsetDefault;
  lf.pitchAndFamily = kPitchVariable | kFamilySwiss;
  std::snprintf(lf.faceName, sizeof lf.faceName, "%s", face);
  return lf;
}

/*
** A line drawn as a painter begun for it draws it: clipped by the painter
** to the clip, the glyphs shaped in the font on its baseline.
*/
void ReferenceLine(QImage* image, const FontData& font, const QString& text, int x, int y, const QRect& clip,
                   DcColor colour) {
  QPainter painter(image);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setClipRect(clip);
  painter.setPen(QColor(DcRed(colour), DcGreen(colour), DcBlue(colour)));
  const FontData::Shaped& shaped = dc_objects::ShapedText(font, text);
  QPointF origin(x, y + font.metrics.ascent - shaped.ascent);
  for (const QGlyphRun& run : shaped.runs) painter.drawGlyphRun(origin, run);
}

// Random texts in random fonts, colours and clips (often cutting through
// the glyphs, by overhangs, descenders and italics), over noise and between
// blits that write the pixels directly: a context keeping its painter draws
// every pixel as the reference does.
TEST(TextPainter, AKeptPainterDrawsThePixelsOfAPainterPerClippedLine) {
  constexpr int kW = 240, kH = 160;
  static const char* const kTexts[] = {"J", "fj", "Wy", "A12", "gjpq", "T\xC3\xA9l\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87",
                                       "(f)", "Vy_", "|J|", "0", "ff ffi"};
  static const char* const kFaces[] = {"DejaVu Sans", "DejaVu Serif", "", "DejaVu Sans Mono"};
  std::mt19937 random(42);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  QImage image(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
  }
  QImage reference = image.copy();
  std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
  DcObject bitmap = dc->CreateCompatibleBitmap(kW, kH);
  DcObject replaced = dc->SelectObject(bitmap);
  std::unique_ptr<DeviceContext> loader = CreateImageDc(&image);
  dc->BitBlt(0, 0, kW, kH, loader.get(), 0, 0, kRopSrcCopy);
  std::unique_ptr<DeviceContext> referenceDc = CreateImageDc(&reference);
  dc->SetBkMode(kBkTransparent);
  for (int step = 0; step < 600; ++step) {
    if (pick(8) == 0) {
      // A blit between texts, on both.
      int x = pick(kW), y = pick(kH), w = pick(60), h = pick(40);
      dc->PatBlt(x, y, w, h, kRopDstInvert);
      referenceDc->PatBlt(x, y, w, h, kRopDstInvert);
      continue;
    }
    const DcLogFont lf = Font(kFaces[pick(4)], -(8 + pick(30)), pick(2), pick(3) == 0);
    const std::string text = kTexts[pick(static_cast<int>(std::size(kTexts)))];
    const DcColor colour = DcRgb(pick(256), pick(256), pick(256));
    const int x = pick(kW + 20) - 20, y = pick(kH + 20) - 20;
    DcRect clip{x + pick(12) - 4, y + pick(12) - 4, 0, 0};
    clip.right = clip.left + pick(60);
    clip.bottom = clip.top + pick(40);
    // Clipped by the context's clip (a text-out) or by the box of a
    // single-line text, within a wider clip of the context.
    const bool box = pick(2);
    DcRect wide{clip.left - pick(8), clip.top - pick(8), clip.right + pick(8), clip.bottom + pick(8)};
    DcObject font = dc->CreateFontIndirect(lf);
    DcObject previous = dc->SelectObject(font);
    dc->SetTextColor(colour);
    dc->SaveDc();
    if (box) {
      dc->IntersectClipRect(wide.left, wide.top, wide.right, wide.bottom);
      DcRect r{x, y, x + (clip.right - clip.left), y + (clip.bottom - clip.top)};
      dc->DrawText(text, &r, kDtSingleLine | kDtNoPrefix);
      clip = {std::max(r.left, wide.left), std::max(r.top, wide.top), std::min(r.right, wide.right),
              std::min(r.bottom, wide.bottom)};
    } else {
      dc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
      dc->TextOut(x, y, text);
    }
    dc->RestoreDc(-1);
    dc->SelectObject(previous);
    dc->DeleteObject(font);
    std::shared_ptr<const FontData> data = dc_objects::MakeFontData(lf);
    const QRect device = clip.right > clip.left && clip.bottom > clip.top
                             ? QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top) & reference.rect()
                             : QRect();
    if (!device.isEmpty()) {
      ReferenceLine(&reference, *data, QString::fromStdString(text), x, y, device, colour);
    }
  }
  const QImage* drawn = BitmapImage(bitmap);
  ASSERT_TRUE(drawn);
  int differing = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) differing += drawn->pixel(x, y) != reference.pixel(x, y);
  }
  EXPECT_EQ(differing, 0) << "pixels that differ from a painter per clipped line";
  dc->SelectObject(replaced);
  dc->DeleteObject(bitmap);
}

// Each way the image can change or be reached under a kept painter: the
// painter is ended first, so another painter begins on the image and the
// image's data can go (the sanitizers see a painter left on freed data).
TEST(TextPainter, EveryWayToTheImageEndsTheKeptPainter) {
  auto text = [](DeviceContext* dc) { dc->TextOut(4, 4, "Ab"); };
  auto paintable = [](QImage* image) {
    QPainter other(image);
    return other.isActive();
  };
  struct Case {
    const char* name;
    std::function<bool()> run;  // true when the image was reachable afterwards
  };
  const Case cases[] = {
      {"the surface's image accessor",
       [&] {
         WindowSurface surface;
         surface.Resize(40, 20);
         std::unique_ptr<DeviceContext> dc = CreateWindowDc(&surface);
         text(dc.get());
         return paintable(&surface.Image());
       }},
      {"a surface resize, then text again",
       [&] {
         WindowSurface surface;
         surface.Resize(40, 20);
         std::unique_ptr<DeviceContext> dc = CreateWindowDc(&surface);
         text(dc.get());
         surface.Resize(80, 30);
         text(dc.get());
         return paintable(&surface.Image());
       }},
      {"locking the window context's pixels",
       [&] {
         WindowSurface surface;
         surface.Resize(40, 20);
         std::unique_ptr<DeviceContext> dc = CreateWindowDc(&surface);
         text(dc.get());
         dc->LockPixels();
         return paintable(&surface.ContextImage());
       }},
      {"a second window context's text",
       [&] {
         WindowSurface surface;
         surface.Resize(40, 20);
         std::unique_ptr<DeviceContext> first = CreateWindowDc(&surface);
         std::unique_ptr<DeviceContext> second = CreateWindowDc(&surface);
         text(first.get());
         text(second.get());
         text(first.get());
         first.reset();
         text(second.get());
         return paintable(&surface.Image());
       }},
      {"the surface going before its context",
       [&] {
         auto surface = std::make_unique<WindowSurface>();
         surface->Resize(40, 20);
         std::unique_ptr<DeviceContext> dc = CreateWindowDc(surface.get());
         text(dc.get());
         surface.reset();
         return true;
       }},
      {"the bitmap's image accessor",
       [&] {
         std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
         DcObject bitmap = dc->CreateCompatibleBitmap(40, 20);
         DcObject replaced = dc->SelectObject(bitmap);
         text(dc.get());
         bool ok = paintable(BitmapImage(bitmap));
         text(dc.get());
         ok = ok && BitmapPixels(bitmap).bits && paintable(BitmapImage(bitmap));
         dc->SelectObject(replaced);
         dc->DeleteObject(bitmap);
         return ok;
       }},
      {"another bitmap selected, the first deleted",
       [&] {
         std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
         DcObject a = dc->CreateCompatibleBitmap(40, 20), b = dc->CreateCompatibleBitmap(40, 20);
         DcObject replaced = dc->SelectObject(a);
         text(dc.get());
         dc->SelectObject(b);
         bool deleted = dc->DeleteObject(a);
         text(dc.get());
         dc->SelectObject(replaced);
         dc->DeleteObject(b);
         return deleted;
       }},
      {"two contexts on the stock bitmap",
       [&] {
         std::unique_ptr<DeviceContext> first = CreateMemoryDc(), second = CreateMemoryDc();
         text(first.get());
         text(second.get());
         text(first.get());
         first.reset();
         text(second.get());
         return true;
       }},
      {"the caller's image between text calls",
       [&] {
         QImage image(40, 20, QImage::Format_RGB32);
         std::unique_ptr<DeviceContext> dc = CreateImageDc(&image);
         text(dc.get());
         bool ok = paintable(&image);
         image = QImage(60, 30, QImage::Format_RGB32);
         image.fill(0xFFFFFFFFu);
         text(dc.get());
         QImage white(60, 30, QImage::Format_RGB32);
         white.fill(0xFFFFFFFFu);
         ok = ok && image != white && paintable(&image);  // the text went into the new image
         image = QImage(50, 25, QImage::Format_RGB32);
         return ok;
       }},
      {"a copy of the caller's image, then text",
       [&] {
         QImage image(40, 20, QImage::Format_RGB32);
         image.fill(0xFFFFFFFFu);
         std::unique_ptr<DeviceContext> dc = CreateImageDc(&image);
         text(dc.get());
         const QImage before = image.copy();
         const QImage copy = image;  // shares the pixels until one side writes
         dc->TextOut(20, 4, "Cd");
         return copy == before && image != before && paintable(&image);
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.run()) << c.name;
}

}  // namespace
