// A warm frame of labelled objects asks the heap for the same handful of
// blocks however many objects it draws: each object's outline, segment, dot
// and styled label are drawn into the view's off-screen bitmap, the image
// is copied to the window's surface and the surface read as its paint event
// does. A program of its own, since it counts every allocation of the
// process (alloc_counting.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base/text_style.h"
#include "core/model/object_kinds.h"
#include "core/prefs/category_styles.h"
#include "platform/draw_port.h"
#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"
#include "tests/winport/alloc_counting.h"
#include "winport/styled_text.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// The objects of a frame: a place, a label text and one of a few styles each.
struct Scene {
  explicit Scene(int count) {
    DefaultCategoryTextStyle(kTextLabelOnly, &styles[0]);
    styles[1] = styles[0];
    styles[1].bold = kStyleOn;
    styles[2] = styles[0];
    styles[2].size = 14;
    styles[2].red = 201;
    styles[2].green = 1;
    styles[2].blue = 1;
    styles[3] = styles[1];
    styles[3].blue = 129;
    styles[3].red = styles[3].green = 1;
    names.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) std::snprintf(names[static_cast<size_t>(i)].text, sizeof names[0].text, "%c%d", 'A' + i % 26, i);
  }
  struct Name {
    char text[12];
  };
  std::vector<Name> names;
  TextStyle styles[4]{};
};

// The view: its off-screen bitmap in a memory context, the window's surface
// and context, the pens and brushes of the objects.
struct View {
  View() {
    surface.Resize(kWidth, kHeight);
    window = CreateWindowDc(&surface);
    image = window->CreateCompatibleDc();
    bitmap = window->CreateCompatibleBitmap(kWidth, kHeight);
    replaced = image->SelectObject(bitmap);
    pen = image->CreatePen(kPenSolid, 0, DcRgb(0, 0, 160));
    dot = image->CreateSolidBrush(DcRgb(255, 0, 0));
    port.currentDc = image.get();
  }
  ~View() {
    image->SelectObject(replaced);
    image->DeleteObject(bitmap);
    image->DeleteObject(pen);
    image->DeleteObject(dot);
  }

  void Frame(const Scene& scene) {
    image->PatBlt(0, 0, kWidth, kHeight, kRopWhiteness);
    DcObject oldPen = image->SelectObject(pen);
    DcObject oldBrush = image->SelectObject(image->GetStockObject(kStockNullBrush));
    for (size_t i = 0; i < scene.names.size(); ++i) {
      int32_t x = static_cast<int32_t>(20 + (i * 37) % (kWidth - 60));
      int32_t y = static_cast<int32_t>(20 + (i * 53 / 7) % (kHeight - 60));
      image->SelectObject(image->GetStockObject(kStockNullBrush));
      image->Ellipse(x - 12, y - 12, x + 13, y + 13);
      image->MoveTo(x, y);
      image->LineTo(x + 30, y + 17);
      image->SelectObject(dot);
      image->Ellipse(x - 3, y - 3, x + 4, y + 4);
      const char* name = scene.names[i].text;
      winport::DrawStyledText(&port, name, static_cast<int32_t>(std::strlen(name)), &scene.styles[i % 4],
                              static_cast<int16_t>(x + 5), static_cast<int16_t>(y + 4), nullptr);
    }
    image->SelectObject(oldPen);
    image->SelectObject(oldBrush);
    window->BitBlt(0, 0, kWidth, kHeight, image.get(), 0, 0, kRopSrcCopy);
    shown += surface.Image().constBits()[0];
  }

  WindowSurface surface;
  std::unique_ptr<DeviceContext> window;
  std::unique_ptr<DeviceContext> image;
  DcObject bitmap = 0, replaced = 0, pen = 0, dot = 0;
  DrawPort port;
  unsigned shown = 0;
};

/* The allocations of one warm frame of the scene. */
long FrameAllocations(View* view, const Scene& scene) {
  for (int warm = 0; warm < 2; ++warm) view->Frame(scene);
  g_allocations = 0;
  g_counting = true;
  view->Frame(scene);
  g_counting = false;
  return g_allocations;
}

// The frame's allocations do not grow with the objects drawn: ten times the
// labels ask for no more blocks, and a frame asks for a handful at most.
TEST(FrameAllocations, AWarmFrameAllocatesTheSameHandfulForAnyNumberOfLabels) {
  View view;
  const long small = FrameAllocations(&view, Scene(100));
  const long large = FrameAllocations(&view, Scene(1000));
  EXPECT_EQ(small, large) << "allocations of a warm frame of 100 and of 1000 labelled objects";
  EXPECT_LE(large, 8) << "allocations of a warm frame of 1000 labelled objects";
}

}  // namespace
