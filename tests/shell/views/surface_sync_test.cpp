// Where the window's front image may differ from the off-screen image: over
// random changes of either side and copies of random boxes, copying only
// what the sync says may differ (and of that only the differing pixels)
// always leaves the surface as copying the whole box would; the pixel
// comparison against a plain reference; the memory context's change hook.
#include "shell/views/surface_sync.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"

namespace {

constexpr int kW = 23, kH = 17;

struct Buffer {
  std::vector<uint32_t> px = std::vector<uint32_t>(kW * kH, 0xFFFFFFFFu);
  DcPixels Pixels() { return {px.data(), kW, kH, kW}; }
  void Fill(const DcRect& r, uint32_t v) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, kW); ++x) px[y * kW + x] = v;
  }
  void CopyFrom(const Buffer& b, const DcRect& r) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, kW); ++x) px[y * kW + x] = b.px[y * kW + x];
  }
};

DcRect RandomBox(std::mt19937& rng) {
  std::uniform_int_distribution<int> x(-3, kW + 3), y(-3, kH + 3);
  int a = x(rng), b = x(rng), c = y(rng), d = y(rng);
  return {std::min(a, b), std::min(c, d), std::max(a, b) + 1, std::max(c, d) + 1};
}

/* A rectangle as four numbers, to compare and print. */
std::array<int32_t, 4> Box(const DcRect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool IsEmpty(const DcRect& r) { return r.left >= r.right || r.top >= r.bottom; }

/* The plain form: the bounding box of the differing pixels, one by one. */
DcRect ReferenceDiffering(const Buffer& a, const Buffer& b, const DcRect& box) {
  DcRect r{box.right, box.bottom, box.left, box.top};
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (a.px[y * kW + x] != b.px[y * kW + x]) {
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
      }
  return IsEmpty(r) ? DcRect{0, 0, 0, 0} : r;
}

TEST(SurfaceSyncTest, CopyingOnlyWhatMayDifferShowsWhatAWholeCopyShows) {
  const DcRect all{0, 0, kW, kH};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    Buffer image, surface, whole;  // whole: the surface as copying every box whole leaves it
    surface.Fill(all, 0xFF123456u);
    whole = surface;
    SurfaceSync sync;
    for (int step = 0; step < 60; ++step) {
      DcRect box = RandomBox(rng);
      uint32_t colour = 0xFF000000u | (rng() % 3);  // few colours: redrawn pixels are often the same
      switch (rng() % 4) {
        case 0:  // the image is drawn
          image.Fill(box, colour);
          sync.Mark(box);
          break;
        case 1:  // the window itself is drawn on
          surface.Fill(box, colour);
          whole.Fill(box, colour);
          sync.Mark(box);
          break;
        default: {  // a paint copies the box
          whole.CopyFrom(image, box);
          sync.Limit(all);
          DcRect needed = sync.Needed(box);
          if (IsEmpty(needed)) break;
          DcRect differ = DifferingBox(surface.Pixels(), image.Pixels(), needed);
          ASSERT_EQ(Box(differ), Box(ReferenceDiffering(surface, image, needed))) << seed << " " << step;
          surface.CopyFrom(image, differ);
          sync.Copied(needed);
          break;
        }
      }
      ASSERT_EQ(surface.px, whole.px) << "seed " << seed << " step " << step;
      // Outside the box that may differ, the two sides agree.
      const DcRect& d = sync.Differs();
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          bool inside = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
          if (!inside) ASSERT_EQ(surface.px[y * kW + x], image.px[y * kW + x]) << seed << " " << x << "," << y;
        }
    }
  }
}

TEST(SurfaceSyncTest, ACopyShrinksTheBoxOnlyWhereWhatIsLeftIsOneRectangle) {
  struct Case {
    DcRect copied;
    DcRect left;
  };
  const Case cases[] = {
      {{0, 0, 20, 20}, {0, 0, 0, 0}},    // covered whole
      {{0, 0, 20, 8}, {2, 8, 12, 12}},   // the top rows
      {{0, 9, 20, 20}, {2, 2, 12, 9}},   // the bottom rows
      {{0, 0, 5, 20}, {5, 2, 12, 12}},   // the left columns
      {{7, 0, 20, 20}, {2, 2, 7, 12}},   // the right columns
      {{4, 4, 8, 8}, {2, 2, 12, 12}},    // a hole: kept whole
      {{0, 0, 5, 5}, {2, 2, 12, 12}},    // a corner: kept whole
  };
  for (const Case& c : cases) {
    SurfaceSync sync;
    sync.Limit({0, 0, 0, 0});
    sync.Mark({2, 2, 12, 12});
    sync.Copied(c.copied);
    EXPECT_EQ(Box(sync.Differs()), Box(c.left)) << Box(c.copied)[0] << "," << Box(c.copied)[1];
  }
}

struct Report {
  int calls = 0;
  DcRect last{};
};

void Note(void* context, const DcRect& box) {
  auto* r = static_cast<Report*>(context);
  ++r->calls;
  r->last = box;
}

TEST(SurfaceSyncTest, AMemoryContextReportsItsChangesToItsHook) {
  std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
  DcObject bitmap = dc->CreateCompatibleBitmap(40, 30);
  ASSERT_NE(bitmap, 0u);
  Report report;
  EXPECT_TRUE(SetPixelChangeHook(dc.get(), &Note, &report));
  EXPECT_EQ(PixelChangeHookContext(dc.get()), &report);
  DcObject stock = dc->SelectObject(bitmap);  // other pixels: all of them changed
  EXPECT_EQ(report.calls, 1);
  EXPECT_EQ(Box(report.last), Box(kAllPixels));
  DcObject brush = dc->CreateSolidBrush(0x0000FF);
  dc->FillRect({5, 6, 9, 8}, brush);
  EXPECT_EQ(Box(report.last), Box({5, 6, 9, 8}));
  dc->SetPixel(35, 25, 0xFF0000);
  EXPECT_EQ(Box(report.last), Box({35, 25, 36, 26}));
  int before = report.calls;
  dc->GetPixel(1, 1);  // reading changes nothing
  EXPECT_EQ(report.calls, before);
  SetPixelChangeHook(dc.get(), nullptr, nullptr);
  EXPECT_EQ(PixelChangeHookContext(dc.get()), nullptr);
  dc->FillRect({0, 0, 4, 4}, brush);
  EXPECT_EQ(report.calls, before);
  dc->DeleteObject(brush);
  dc->DeleteObject(dc->SelectObject(stock));

  QImage image(8, 8, QImage::Format_RGB32);
  std::unique_ptr<DeviceContext> imageDc = CreateImageDc(&image);
  EXPECT_FALSE(SetPixelChangeHook(imageDc.get(), &Note, &report));
  EXPECT_EQ(PixelChangeHookContext(imageDc.get()), nullptr);
}

}  // namespace
